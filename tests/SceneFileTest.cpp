/*
 * Loads scene descriptions from JSON text and files, then checks either the objects and tables
 * that come out or the exact place named in the error. Fault tests feed short snippets through
 * withTables and loadError and look for part of the message. Load tests share one large scene,
 * kGoodScene, and compare its parts, references and template copies with values worked out by
 * hand. Include tests write several files to a temporary folder to see how sections join and which
 * file gets the blame. The loader works in two stages that the tests rely on: objects are created
 * first and references between them are resolved afterwards.
 */
#include "platform/SceneFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Layout.h"
#include "tests/TempDir.h"

namespace pb {
namespace {

using nlohmann::json;

// An app component holding handles, as the chord template's does.
struct Links final : Component {
    // One handle is meant for an object below the holder and one for an object elsewhere, because
    // copying treats the two differently.
    Obj inside, outside;
    std::int32_t value = 0;
    // The copy starts with the same handles as the original, so its inside still points into the
    // original until remap has run.
    std::unique_ptr<Component> clone() const override { return std::make_unique<Links>(*this); }
    void remap(const HandleRemap& r) override {
        // map gives the counterpart in the new copy for an object that was copied along, and hands
        // back the same handle for one that was not. Both handles can therefore go through it
        // without a test.
        inside = r.map(inside);
        outside = r.map(outside);
    }
};

ComponentFactories factories() {
    ComponentFactories f;
    f["Links"] = componentFactory<Links>(
        [](const json& data, const SceneRef& resolve, const std::string&) -> std::unique_ptr<Links> {
            // A plain exception is enough here. The loader turns it into a SceneFileError and puts
            // the place in front, as in objects/A/components/Links.
            if (!data.contains("inside")) throw std::runtime_error("needs \"inside\"");
            auto l = std::make_unique<Links>();
            // No check of the result is needed, because a reference that finds nothing is reported
            // as a fault of this component.
            l->inside = resolve(data.at("inside").get<std::string>());
            // This one is optional and stays an empty handle when the key is absent.
            if (data.contains("outside")) l->outside = resolve(data.at("outside").get<std::string>());
            l->value = data.value("value", 0);
            return l;
        });
    return f;
}

// Stands in for an app's list of operations. Calls in the snippets must use one of these names
// unless the case is about an unknown one.
bool knownOp(std::string_view op) { return op == "Open" || op == "Pick" || op == "Noop"; }

// The tables every snippet may use, around the snippet's own sections.
std::string withTables(const std::string& sections) {
    // The text ends in a comma before the sections are added, so sections must hold at least one
    // key or the result is not valid JSON. Cases that are about fonts, pictures or clips
    // themselves start with '!' and bypass this.
    return R"({"fonts": {"regular": "Inter-Regular.otf", "bold": "Inter-Bold.otf"},
               "pictures": {"panel": {"kind": "rounded", "radius": 12}},
               "clips": ["G4", "C4"], )" +
           sections + "}";
}

// Loads into a fresh scene and gives back the message, or a marker that none of the expected
// messages contain. Another exception type is not caught and fails the test.
std::string loadError(const std::string& text) {
    Scene scene;
    try {
        loadSceneText(scene, text, "scene.json", factories(), knownOp);
    } catch (const SceneFileError& e) {
        return e.what();
    }
    return "(loaded)";
}

struct FaultCase {
    const char* sections;  // inside withTables; a leading '!' means the whole text as it is
    const char* message;   // a substring of what()
};

TEST(SceneFileFaults, FirstFaultIsReportedWithItsPlace) {
    const FaultCase cases[] = {
        {R"("objects": [{"name": "Editor", "children": [{}, {}, {}, {"imgae": {}}]}])",
         "scene.json: objects/Editor/children/3: unknown part 'imgae'"},
        {R"("objects": [{"name": "TopBar", "position": [1]}])",
         R"(scene.json: objects/TopBar: "position" must be an array of 2 or 3 numbers)"},
        {R"("objects": [{"name": "TopBar", "position": ["a", 2]}])",
         R"(objects/TopBar: "position" must be an array of 2 or 3 numbers)"},
        {R"("objects": [{"name": "TopBar", "scale": [1, 2, 3, 4]}])",
         R"(objects/TopBar: "scale" must be an array of 2 or 3 numbers)"},
        {R"("objects": [{"name": "A", "image": {"colour": [1, 2, 3]}}])", "objects/A/image: unknown key 'colour'"},
        {R"("objects": [{"name": "A", "image": {"color": [1, 2, 300]}}])",
         R"(objects/A/image: "color" must be [r, g, b] or [r, g, b, a] with integers 0 to 255)"},
        {R"("objects": [{"name": "A", "image": {"color": [0.5, 2, 3]}}])", R"(objects/A/image: "color" must be)"},
        {R"("objects": [{"name": "A", "image": {"color": [1, 2]}}])", R"(objects/A/image: "color" must be)"},
        {R"("objects": [{"name": "A", "image": {"picture": "rounde"}}])", "objects/A/image: unknown picture 'rounde'"},
        {R"("objects": [{"name": "A", "text": {"font": "light"}}])", "objects/A/text: unknown font 'light'"},
        {R"("objects": [{"name": "A", "text": {"halign": "centre"}}])",
         R"(objects/A/text: "halign" must be left, center or right)"},
        {R"("objects": [{"name": "A", "text": {"size": 0}}])", R"(objects/A/text: "size" must be above 0)"},
        {R"("objects": [{"name": "A", "button": {"calls": [{"op": "Nope"}]}}])",
         "objects/A/button/calls/0: unknown operation 'Nope'"},
        {R"("objects": [{"name": "A", "button": {"calls": [{"arg": 1}]}}])", R"(objects/A/button/calls/0: a call needs an "op")"},
        {R"("objects": [{"name": "A", "button": {"calls": [{"op": "Open", "arg": [1]}]}}])",
         R"(objects/A/button/calls/0: "arg" must be)"},
        {R"("objects": [{"name": "A", "pointerArea": {"up": [{"op": "Open"}, {"op": "Open", "arg": 3000000000}]}}])",
         R"(objects/A/pointerArea/up/1: "arg" is out of the 32-bit integer range)"},
        {R"("objects": [{"name": "A", "button": {"calls": {"op": "Open"}}}])", R"(objects/A/button: "calls" must be an array)"},
        {R"("objects": [{"name": "A", "components": {"Wat": {}}}])", "objects/A/components: unknown component type 'Wat'"},
        {R"("objects": [{"name": "A", "components": {"Links": {}}}])", R"(objects/A/components/Links: needs "inside")"},
        {R"("objects": [{"name": "A", "components": {"Links": {"inside": "./Ghost"}}}])",
         "objects/A/components/Links: no object './Ghost'"},
        {R"("objects": [{"name": "A", "scroll": {"content": "Missing"}}])",
         R"(objects/A/scroll: "content": no object 'Missing')"},
        {R"("objects": [{"name": "A", "textField": {"label": "../../Up"}}])",
         R"(objects/A/textField: "label": no object '../../Up')"},
        {R"("objects": [{"name": "X"}, {"name": "X", "active": 1}])", R"(objects/1: "active" must be true or false)"},
        {R"("objects": [{"name": "P", "children": [{"name": "Q", "children": [{"rotation": "x"}]}]}])",
         R"(objects/P/children/Q/children/0: "rotation" must be a number)"},
        {R"("objects": [{"name": 5}])", R"(objects/0: "name" must be a string)"},
        {R"("objects": [{"name": "A", "children": {}}])", R"(objects/A: "children" must be an array of objects)"},
        {R"("objects": [{"name": "A", "children": [3]}])", "objects/A/children/0: an object must be a JSON object"},
        {R"("objects": [{"name": "A", "position": [1, 2], "rect": {"size": [1, 1]}}])",
         R"(objects/A: "position" of an object with a rect goes in the rect)"},
        {R"("objects": [{"name": "A", "rect": {"size": [1, 1], "offsetMin": [0, 0]}}])", "objects/A/rect: give either"},
        {R"("objects": [{"name": "A", "rect": {"anchor": [0, 0], "anchorMax": [1, 1]}}])",
         R"(objects/A/rect: "anchor" sets both anchors)"},
        {R"("objects": [{"name": "A", "rect": {"pivot": [0.5]}}])", R"(objects/A/rect: "pivot" must be an array of 2 numbers)"},
        {R"("objects": [{"name": "A", "group": {"opacity": 2}}])", R"(objects/A/group: "opacity" must be from 0 to 1)"},
        {R"("objects": [{"name": "A", "audio": {"clip": "B4"}}])", "objects/A/audio: unknown clip 'B4'"},
        {R"("objects": [{"name": "A", "audio": {"clip": "G4", "pitch": 0}}])", R"(objects/A/audio: "pitch" must be above 0)"},
        {R"("objects": [], "templates": [{"name": "T", "children": [{"name": "N", "text": {"valign": "up"}}]}])",
         R"(templates/T/children/N/text: "valign" must be top, middle or bottom)"},
        {R"("templates": [{"text": {}}])", R"(templates/0: a template needs a "name")"},
        {R"("templates": [{"name": "T"}, {"name": "T"}])", "templates/1: another template is named 'T'"},
        {R"("objects": {})", "objects: must be an array of objects"},
        {R"("controller": [])", R"(controller: "controller" must be a JSON object)"},
        {"!{\"obejcts\": []}", "scene.json: file: unknown section 'obejcts'"},
        {"![]", "scene.json: file: the file must be a JSON object"},
        {"!{\"pictures\": {\"p\": {\"kind\": \"squircle\"}}}", R"(pictures/p: "kind" must be rounded, circle, ring or glyph)"},
        {"!{\"pictures\": {\"g\": {\"kind\": \"glyph\", \"codepoint\": \"XYZ\"}}}", R"(pictures/g: "codepoint" must be a hexadecimal)"},
        {"!{\"pictures\": {\"g\": {\"kind\": \"glyph\", \"codepoint\": \"110000\"}}}", R"(pictures/g: "codepoint" must be)"},
        {"!{\"pictures\": {\"r\": {\"kind\": \"ring\"}}}", R"(pictures/r: a ring needs a "thickness" above 0)"},
        {"!{\"pictures\": {\"c\": {\"kind\": \"circle\", \"radius\": 3}}}", R"(pictures/c: "radius" does not apply to a 'circle' picture)"},
        {"!{\"fonts\": {\"regular\": 7}}", "fonts/regular: must be a font file name"},
        {"!{\"clips\": [\"G4\", \"G4\"]}", "clips/1: clip 'G4' is listed twice"},
        {"!{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "scene.json: line 3, column 18: syntax error"},
        {"!", "scene.json: line 1, column 1: syntax error"},
        {R"("objects": [{"name": "A", "rotation": 1e400}])", "scene.json: number overflow parsing '1e400'"},
    };
    for (const FaultCase& c : cases) {
        // The mark itself is dropped, so a lone "!" stands for an empty file.
        const std::string text = c.sections[0] == '!' ? std::string(c.sections + 1) : withTables(c.sections);
        SCOPED_TRACE(text);
        const std::string got = loadError(text);
        // A substring is enough, so a case may leave out the file name in front or the rest of a
        // long message.
        EXPECT_NE(got.find(c.message), std::string::npos) << "got: " << got << "\nwanted: " << c.message;
    }
}

TEST(SceneFileFaults, DeepNestingIsRefusedNotOverflowed) {
    std::string objects;
    // An object and its children array make two JSON levels, so 500 objects come to about 1000.
    // That is below the limit of 2048 for plain values, and the fault has to come from the limit
    // on objects.
    for (int i = 0; i < 500; ++i) objects += R"({"children": [)";
    for (int i = 0; i < 500; ++i) objects += "]}";
    EXPECT_NE(loadError(withTables(R"("objects": [)" + objects + "]")).find("objects nest too deeply"), std::string::npos);
}

// Values the loader copies as they are (the controller, an object hung under a parent) must
// not recurse without end either.
TEST(SceneFileFaults, DeepValuesAreRefusedNotOverflowed) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The first text puts the deep value in the controller, the second in a component of an object
    // hung under M. Both must stop with the same message rather than exhaust the stack.
    for (const std::string& text : {R"({"controller": {"a": )" + deep + "}}",
                                    R"({"objects": [{"name": "M"}, {"parent": "M", "components": {"Links": )" + deep + "}}]}"}) {
        EXPECT_NE(loadError(text).find("scene.json: values nest more than 2048 levels deep"), std::string::npos);
    }
    // Just inside the limit still loads.
    const std::string ok = std::string(2040, '[') + std::string(2040, ']');
    EXPECT_EQ(loadError(R"({"controller": {"a": )" + ok + "}}"), "(loaded)");
}

TEST(SceneFileFaults, FailedLoadLeavesTheSceneAsItWas) {
    Scene scene;
    Obj keep = scene.create("keep");
    // Taken with one object already present, so the test can tell undoing this load from emptying
    // the scene.
    const std::size_t before = scene.objectCount();
    // The fault comes only after every object and template exists.
    const std::string text = withTables(R"("objects": [{"name": "A", "children": [{"name": "B"}]}],
        "templates": [{"name": "T", "scroll": {"content": "Nowhere"}}])");
    // The scroll content of the template names nothing, and that is found when references are
    // resolved. By then A, B and T have been created and must be taken out again.
    EXPECT_THROW(loadSceneText(scene, text), SceneFileError);
    EXPECT_EQ(scene.objectCount(), before);
    EXPECT_EQ(scene.root().children(), std::vector<Obj>{keep});
    // Templates are not among the root's children, so their removal needs its own check.
    EXPECT_FALSE(scene.templateNamed("T").alive());
}

// A file that cannot be opened gives the same exception type as a fault in its contents, so
// callers need one handler.
TEST(SceneFileFaults, UnreadableFileIsNamed) {
    Scene scene;
    try {
        loadSceneFile(scene, "/nonexistent/scene.json");
        FAIL() << "loaded";
    } catch (const SceneFileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/scene.json: cannot be read"), std::string::npos) << e.what();
    }
}

// Shared by two tests that look objects up by name and compare numbers, so a change here has to be
// carried into both. It mixes the ways to write a reference: a bare name, a path from the top such
// as List/Content, and one relative to the holder such as ./Text. The "//" key is accepted as a
// remark.
const char* kGoodScene = R"({
  "//": "everything the loader knows",
  "fonts": {"regular": "Inter-Regular.otf", "icons": "materialdesignicons-webfont.ttf"},
  "pictures": {
    "panel": {"kind": "rounded", "radius": 24},
    "dot": {"kind": "circle"},
    "halo": {"kind": "ring", "thickness": 6},
    "back": {"kind": "glyph", "codepoint": "F0141"}
  },
  "clips": ["G4", "C4", "E4", "A4"],
  "objects": [
    {"name": "Outside", "position": [10, 20, 3], "scale": [2, 3], "rotation": 45, "active": false},
    {"name": "TopBar",
     "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "offsetMin": [0, -140], "offsetMax": [0, 0]},
     "image": {"color": [38, 38, 46], "picture": "panel"},
     "group": {"opacity": 0.5},
     "children": [
       {"name": "Back", "rect": {"anchor": [0, 0.5], "pivot": [0, 0.5], "size": [100, 80], "position": [20, 0]},
        "image": {"color": [0, 153, 255, 128], "picture": "back", "raw": true},
        "button": {"calls": [{"op": "Noop"}, {"op": "Open", "arg": 7}, {"op": "Open", "arg": -2},
                             {"op": "Pick", "arg": true}, {"op": "Pick", "arg": 0.25}, {"op": "Pick", "arg": "x y"}],
                   "interactable": false}},
       {"name": "Title", "rect": {"size": [400, 60]},
        "text": {"text": "Song", "size": 50, "color": [255, 255, 255, 153], "halign": "left", "valign": "top", "wrap": true}}
     ]},
    {"name": "List", "rect": {"size": [600, 800]},
     "scroll": {"vertical": false, "content": "List/Content"},
     "pointerArea": {"down": [{"op": "Noop"}], "up": [{"op": "Open", "arg": 1}]},
     "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 2000]}}]},
    {"name": "Field", "rect": {"size": [600, 90]},
     "textField": {"label": "./Text", "text": "hello", "onChanged": [{"op": "Noop"}], "onEnd": [{"op": "Open", "arg": 2}]},
     "children": [{"name": "Text", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "text": {}}]},
    {"name": "String1", "audio": {"clip": "E4", "pitch": 1.5}}
  ],
  "templates": [
    {"name": "Chord", "active": false, "rect": {"size": [250, 300]},
     "components": {"Links": {"inside": "./Tab/Marker", "outside": "Outside", "value": 9}},
     "children": [{"name": "Tab", "children": [{"name": "Marker", "image": {"picture": "dot"}}]}]}
  ],
  "controller": {"universalFpsSpeed": 60, "topBar": "TopBar", "names": ["a", "b"]}
})";

TEST(SceneFileLoad, GoodFileBuildsEveryPart) {
    Scene scene;
    const LoadedScene l = loadSceneText(scene, kGoodScene, "scene.json", factories(), knownOp);

    EXPECT_EQ(l.fonts.at("icons").file, "materialdesignicons-webfont.ttf");
    EXPECT_EQ(l.pictures.at("panel").kind, PictureDef::Kind::RoundedRect);
    EXPECT_EQ(l.pictures.at("panel").radius, 24);
    EXPECT_EQ(l.pictures.at("dot").kind, PictureDef::Kind::Circle);
    EXPECT_EQ(l.pictures.at("halo").thickness, 6);
    // The code point is written as hexadecimal digits in a string, without a prefix.
    EXPECT_EQ(l.pictures.at("back").codepoint, U'\U000F0141');
    EXPECT_EQ(l.clips, (std::vector<std::string>{"G4", "C4", "E4", "A4"}));
    // The controller section is handed over as JSON, unchanged and uninterpreted, for the app to
    // read.
    EXPECT_EQ(l.controller, json::parse(R"({"universalFpsSpeed": 60, "topBar": "TopBar", "names": ["a", "b"]})"));

    Obj outside = scene.find("Outside");
    EXPECT_FALSE(outside.activeSelf());
    EXPECT_EQ(outside.localPosition(), (Vec3{10, 20, 3}));
    // The file gives two numbers for the scale, and the third becomes 1 so that depth is not
    // flattened.
    EXPECT_EQ(outside.localScale(), (Vec3{2, 3, 1}));
    EXPECT_EQ(outside.rotation(), 45.0f);

    Obj bar = scene.findPath("TopBar");
    // The anchors span the full 900 units of the frame, and the offsets add nothing sideways and
    // reach 140 down from the top.
    EXPECT_EQ(bar.size(), (Vec2{900, 140}));
    // The position is that of the pivot, the middle of the bar's top edge, which lies 800 above
    // the centre of the 1600 unit frame.
    EXPECT_EQ(bar.localPosition(), (Vec3{0, 800, 0}));
    EXPECT_EQ(bar.color(), (Color{38, 38, 46, 255}));
    EXPECT_EQ(bar.groupOpacity(), 0.5f);

    Obj back = scene.findPath("TopBar/Back");
    EXPECT_EQ(back.size(), (Vec2{100, 80}));
    EXPECT_EQ(back.anchoredPosition(), (Vec2{20, 0}));
    // Measured from the bar's pivot, its left edge is at -450 and its mid-height at -70, so 20 to
    // the right gives -430.
    EXPECT_EQ(back.localPosition(), (Vec3{-430, -70, 0}));  // 20 in from the bar's left edge, mid-height
    EXPECT_EQ(back.image()->color, (Color{0, 153, 255, 128}));
    EXPECT_TRUE(back.image()->raw);
    EXPECT_EQ(back.image()->picture, "back");
    const ButtonPart& b = *back.button();
    EXPECT_FALSE(b.interactable);
    // Stops the test if the count is wrong, because the lines below index the calls directly.
    ASSERT_EQ(b.calls.size(), 6u);
    // A call without "arg" holds the empty alternative, which is distinct from zero, false or an
    // empty string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.calls[0].arg));
    // The argument is a variant, so the comparison covers the type as well as the value: a 7
    // stored as a float would not be equal.
    EXPECT_EQ(b.calls[1].arg, CallArg{std::int32_t{7}});
    EXPECT_EQ(b.calls[2].arg, CallArg{std::int32_t{-2}});
    EXPECT_EQ(b.calls[3].arg, CallArg{true});
    EXPECT_EQ(b.calls[4].arg, CallArg{0.25f});
    EXPECT_EQ(b.calls[5].arg, CallArg{std::string("x y")});

    const TextPart& t = *scene.find("Title").text();
    EXPECT_EQ(t.text, "Song");
    // The file names no font for this text, so it gets "regular".
    EXPECT_EQ(t.font, "regular");
    EXPECT_EQ(t.size, 50);
    EXPECT_EQ(t.color, (Color{255, 255, 255, 153}));
    EXPECT_EQ(t.halign, HAlign::Left);
    EXPECT_EQ(t.valign, VAlign::Top);
    EXPECT_TRUE(t.wrap);

    Obj list = scene.find("List");
    EXPECT_FALSE(list.scroll()->vertical);
    EXPECT_EQ(list.scroll()->content, list.child("Content"));
    // The size is added to the span of the anchors. Across, that span is the list's 600 and the
    // size adds 0; upwards the anchors meet, so the height is the full 2000.
    EXPECT_EQ(list.child("Content").size(), (Vec2{600, 2000}));
    EXPECT_EQ(list.pointerArea()->down.size(), 1u);
    EXPECT_EQ(list.pointerArea()->up[0].arg, CallArg{std::int32_t{1}});

    Obj field = scene.find("Field");
    EXPECT_EQ(field.textField()->label, field.child("Text"));
    EXPECT_EQ(field.fieldText(), "hello");
    EXPECT_EQ(field.child("Text").labelText(), "hello");  // the label shows the starting text
    EXPECT_EQ(field.textField()->onEnd[0].op, "Open");

    EXPECT_EQ(scene.find("String1").audio()->clip, "E4");
    EXPECT_EQ(scene.find("String1").pitch(), 1.5f);

    // The template stays out of the tree; its component's handles were resolved in place.
    Obj chord = scene.templateNamed("Chord");
    // Checked before going on, since the rest of the test reads through this handle.
    ASSERT_TRUE(chord.alive());
    EXPECT_FALSE(scene.find("Chord").alive());
    const Links* links = chord.component<Links>();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->inside, chord.child("Tab").child("Marker"));
    // A template may refer to an object in the tree although it is not in the tree itself.
    EXPECT_EQ(links->outside, outside);
    EXPECT_EQ(links->value, 9);

    // A copy of it carries its own component pointing into the copy.
    Obj copy = scene.instantiate(chord);
    const Links* cl = copy.component<Links>();
    ASSERT_NE(cl, nullptr);
    // The copy was cloned and then remapped. Without the second step this handle would still lead
    // to the Marker of the template.
    EXPECT_EQ(cl->inside, copy.child("Tab").child("Marker"));
    EXPECT_EQ(cl->outside, outside);
}

// A name or a path from the top needs no holder, while references starting with a dot are followed
// from the holder and find nothing without one. Names are found at any depth, and a template can
// be the first step of a path. Empty steps, as in a doubled or trailing slash, make the whole
// reference fail.
TEST(SceneFileLoad, ResolverFollowsPathsNamesAndTemplates) {
    Scene scene;
    const LoadedScene l = loadSceneText(scene, kGoodScene, "scene.json", factories(), knownOp);
    const Obj holder = scene.find("Field");
    struct Case {
        const char* ref;
        Obj holder;
        Obj expected;
    } cases[] = {
        {"TopBar/Back", {}, scene.findPath("TopBar/Back")},
        {"Back", {}, scene.findPath("TopBar/Back")},
        {"Chord", {}, scene.templateNamed("Chord")},
        {"Chord/Tab/Marker", {}, scene.templateNamed("Chord").child("Tab").child("Marker")},
        {"./Text", holder, holder.child("Text")},
        {"../List/Content", holder, scene.findPath("List/Content")},
        {".", holder, holder},
        {"..", holder, {}},  // the root is not an object of the file
        {"./Text", {}, {}},
        {"TopBar//Back", {}, {}},
        {"TopBar/", {}, {}},
        {"", {}, {}},
        {"Nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        // A failed lookup gives an empty handle rather than an exception, which is what the cases
        // with {} compare against.
        EXPECT_EQ(resolveSceneRef(scene, c.ref, c.holder), c.expected);
    }
    // The resolver returned with the scene takes no holder, so it suits names and paths from the
    // top.
    EXPECT_EQ(l.resolve("TopBar"), scene.find("TopBar"));
    EXPECT_FALSE(l.resolve("Missing").alive());
}

TEST(SceneFileLoad, AcceptsEveryOperationWithoutAPredicate) {
    Scene scene;
    const std::string text = withTables(R"("objects": [{"name": "A", "button": {"calls": [{"op": "Anything"}]}}])");
    // Neither factories nor a predicate is passed. The same name would be refused by knownOp.
    loadSceneText(scene, text);
    EXPECT_EQ(scene.find("A").button()->calls[0].op, "Anything");
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    // Creates the missing folders above the file; folders that exist already are left alone.
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a loader opens it. An earlier file of the same name is replaced.
    std::ofstream(p) << text;
}

TEST(SceneFileInclude, IncludedFilesAddToEverySection) {
    test::TempDir dir;
    writeFile(dir.path() / "scene.json", R"({"include": ["parts/grid.json"],
        "fonts": {"regular": "Inter-Regular.otf"},
        "objects": [{"name": "Background"}],
        "controller": {"topBar": "Background"}})");
    // The references cross between the files: Grid scrolls an object of the including file, and
    // uses a picture defined in its own. They can be resolved only once both files have been read.
    writeFile(dir.path() / "parts/grid.json", R"({"pictures": {"panel": {"kind": "rounded"}},
        "objects": [{"name": "Grid", "image": {"picture": "panel"}, "scroll": {"content": "Background"}}],
        "templates": [{"name": "Row", "text": {}}],
        "controller": {"grid": "Grid"}})");
    Scene scene;
    const LoadedScene l = loadSceneFile(scene, dir.path() / "scene.json");
    // Background and Grid, but not Row, which is a template.
    EXPECT_EQ(scene.root().children().size(), 2u);
    EXPECT_EQ(scene.root().children()[1], scene.find("Grid"));  // after the including file's own
    EXPECT_TRUE(scene.templateNamed("Row").alive());
    EXPECT_EQ(scene.find("Grid").scroll()->content, scene.find("Background"));
    // The two controller sections are joined key by key, so both entries are present.
    EXPECT_EQ(l.controller.at("grid"), "Grid");
    EXPECT_EQ(l.controller.at("topBar"), "Background");
}

TEST(SceneFileInclude, FaultsNameTheFileTheyAreIn) {
    test::TempDir dir;
    const auto main = dir.path() / "scene.json";
    // Messages give the full path of the file at fault, so the expected texts are built from the
    // temporary folder.
    const std::string inc = (dir.path() / "parts/more.json").string();
    // A name defined in both files is a fault of the included one, not an override. Included paths
    // are taken from the folder of the file that names them, so more.json inside parts refers to
    // itself and is refused, which keeps a file from including itself without end. A path that is
    // absolute or climbs with ".." is rejected for its form, and the blame falls on the file that
    // asked for it.
    struct Case {
        const char* mainText;
        const char* included;  // null: no included file
        std::string message;
    } cases[] = {
        {R"({"include": ["parts/more.json"]})", R"({"objects": [{"name": "A", "imgae": 1}]})",
         inc + ": objects/A: unknown part 'imgae'"},
        {R"({"include": ["parts/more.json"]})", "{\"objects\": [}", inc + ": line 1, column 14: syntax error"},
        {R"({"include": ["parts/more.json"], "fonts": {"regular": "a.otf"}})", R"({"fonts": {"regular": "b.otf"}})",
         inc + ": fonts/regular: font 'regular' is defined twice"},
        {R"({"include": ["parts/more.json"], "controller": {"x": 1}})", R"({"controller": {"x": 2}})",
         inc + R"(: controller/x: "x" is given twice)"},
        {R"({"include": ["parts/more.json"]})", R"({"include": ["more.json"]})",
         inc + ": include/0: '" + inc + "' is already included"},
        {R"({"include": ["parts/none.json"]})", nullptr, main.string() + ": include/0: cannot read"},
        {R"({"include": ["../outside.json"]})", nullptr, main.string() + ": include/0: must be a path below"},
        {R"({"include": ["/etc/passwd"]})", nullptr, main.string() + ": include/0: must be a path below"},
        {R"({"include": "parts/more.json"})", nullptr, main.string() + ": include: must be an array of file names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainText);
        // Clears what the previous case wrote. Otherwise a file left behind could be read by a
        // case that expects none.
        std::filesystem::remove_all(dir.path() / "parts");
        writeFile(main, c.mainText);
        if (c.included) writeFile(inc, c.included);
        Scene scene;
        try {
            loadSceneFile(scene, main);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << "got: " << e.what();
        }
    }
}

TEST(SceneFileLoad, PlaceholderSceneLoadsAndShowsItsTitle) {
    Scene scene;
    // The folder comes from the build as a macro. No factories are passed, so this scene has to
    // load without app components.
    const LoadedScene l = loadSceneFile(scene, std::filesystem::path(PLINKBOOK_ASSET_DIR) / "placeholder_scene.json");
    EXPECT_EQ(scene.find("Title").labelText(), "Plinkbook");
    EXPECT_TRUE(scene.find("StartButton").button());
    // Follows the panel's picture name into the table of the same file; at throws if the name is
    // not there.
    EXPECT_EQ(l.pictures.at(scene.find("Panel").image()->picture).kind, PictureDef::Kind::RoundedRect);
    // The background fills the screen whatever its shape.
    const SceneLayout layout(scene, ScreenFit::forScreen(1080, 2400));
    EXPECT_EQ(layout.size(scene.find("Background")), (Vec2{900, 2000}));
}

}  // namespace
}  // namespace pb
