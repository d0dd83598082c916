// The chord editor: the chord object's component as the scene file declares it, its looks and
// fret markers on real scene objects.
#include <gtest/gtest.h>

#include <string>

#include "editing/ChordLook.h"
#include "editing/FretPositions.h"
#include "editing/FretPositionsFile.h"
#include "editing/SlotRules.h"
#include "platform/SceneFile.h"

namespace pb {
namespace {

// A chord template as small as the component allows.
std::string chordScene(const std::string& component) {
    return R"({"fonts": {"regular": "Inter-Regular.otf"}, "objects": [{"name": "Grid"}],
               "templates": [{"name": "Chord", "scale": [0.74, 0.8],
                 "children": [
                   {"name": "Panel", "image": {"color": [72, 72, 98]}},
                   {"name": "Name", "text": {"text": "C"}},
                   {"name": "Tab", "image": {}, "children": [
                     {"name": "M1", "position": [-105, -38.5], "image": {}},
                     {"name": "M2", "position": [-35, -38.5], "image": {}},
                     {"name": "M3", "position": [35, -38.5], "image": {}},
                     {"name": "M4", "position": [105, -38.5], "image": {}}]}],
                 "components": {"FretPositions": )" +
           component + "}}]}";
}

const std::string kGoodComponent =
    R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
        "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"]})";

LoadedScene load(Scene& scene, const std::string& text) {
    ComponentFactories f;
    addEditingComponents(f);
    return loadSceneText(scene, text, "editing.json", f);
}

TEST(FretPositionsComponent, EachCopyPointsIntoItself) {
    Scene scene;
    load(scene, chordScene(kGoodComponent));
    const Obj grid = scene.find("Grid");
    const Obj tmpl = scene.templateNamed("Chord");
    Obj a = scene.instantiate(tmpl, grid);
    Obj b = scene.instantiate(tmpl, grid);
    for (const Obj& copy : {a, b}) {
        const FretPositions* fp = copy.component<FretPositions>();
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(fp->panel.parent(), copy);
        EXPECT_EQ(fp->textobj.parent(), copy);
        EXPECT_EQ(fp->tab.parent(), copy);
        for (const Obj& m : fp->frets) EXPECT_EQ(m.parent(), fp->tab);
        EXPECT_EQ(fp->frets[2].name(), "M3");
    }
    // Changing one copy leaves the other and the template alone.
    a.component<FretPositions>()->textobj.setLabelText("Am");
    scene.destroy(a);
    EXPECT_EQ(b.component<FretPositions>()->textobj.labelText(), "C");
    EXPECT_TRUE(b.component<FretPositions>()->frets[0].alive());
    EXPECT_EQ(tmpl.component<FretPositions>()->textobj.labelText(), "C");
}

TEST(FretPositionsComponent, FaultsNameTheirPlace) {
    struct Case {
        const char* what;
        std::string component;
        std::string message;
    };
    const Case cases[] = {
        {"three markers", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
                               "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3"]})",
         "frets must list 4 references"},
        {"no panel", R"({"textobj": "./Name", "tab": "./Tab",
                          "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"]})",
         "needs \"panel\""},
        {"a marker that is not there", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
                                            "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M5"]})",
         "./Tab/M5"},
        {"a misspelt key", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab", "fret": [],
                                "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"]})",
         "unknown key \"fret\""},
        {"a fret that is not a number", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
                                             "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"],
                                             "fretHeights": [0, 1, "2", 3]})",
         "fretHeights must hold 4 numbers"},
    };
    for (const Case& c : cases) {
        Scene scene;
        try {
            load(scene, chordScene(c.component));
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const SceneFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("templates/Chord/components/FretPositions"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.what << ": " << what;
        }
    }
}

TEST(ChordLook, MarkersFollowTheVoicingAndLooksRecolourEveryPart) {
    Scene scene;
    load(scene, chordScene(kGoodComponent));
    Obj chord = scene.instantiate(scene.templateNamed("Chord"), scene.find("Grid"));
    FretPositions& fp = *chord.component<FretPositions>();
    fp.fretHeights = {0, 1, 3, 5};
    placeFretMarkers(fp);
    EXPECT_EQ(fp.frets[0].localScale(), (Vec3{0, 0, 0}));  // open string: no marker
    EXPECT_EQ(fp.frets[1].localPosition(), (Vec3{-35, -38.5f, 0}));
    EXPECT_FLOAT_EQ(fp.frets[2].localPosition().y, -38.5f - 154.0f);
    EXPECT_FLOAT_EQ(fp.frets[3].localPosition().y, -38.5f - 308.0f);
    EXPECT_EQ(fp.frets[3].localScale(), (Vec3{1, 1, 1}));

    applyLiftedLook(chord);
    EXPECT_NEAR(chord.localScale().x, 0.814f, 1e-5);
    EXPECT_NEAR(chord.localScale().y, 0.88f, 1e-5);
    EXPECT_EQ(fp.panel.color(), kPanelLifted);
    EXPECT_EQ(fp.tab.color(), (Color{255, 255, 255, 153}));
    EXPECT_EQ(fp.frets[1].color().a, 153);
    EXPECT_EQ(fp.textobj.text()->color, (Color{255, 255, 255, 153}));

    applyRestLook(chord);
    EXPECT_EQ(chord.localScale(), kChordRestScale);
    EXPECT_EQ(fp.panel.color(), kPanelRest);
    EXPECT_EQ(fp.frets[3].color(), (Color{255, 255, 255, 255}));
    EXPECT_EQ(fp.textobj.text()->color, (Color{255, 255, 255, 255}));
}

}  // namespace
}  // namespace pb
