/*
 * Builds a scene's objects and templates from JSON text and returns its tables of fonts, pictures,
 * clips and controller values. loadSceneFile reads the text and hands it to loadSceneText, where
 * collectUnits parses the main file and its includes before the scene is touched. Loader then goes
 * through the files in passes: tables, objects, templates, and last the references and components
 * queued on the way, since those may name objects built later. The read helpers check values and
 * report a bad one by throwing Fault, which loadSceneText turns into a SceneFileError after
 * destroying what the load made. resolveSceneRef turns a textual reference into an object, both
 * during the load and later through LoadedScene.
 */
#include "platform/SceneFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

namespace pb {

namespace {

using nlohmann::json;

// A fault in the file: where and why. Turned into SceneFileError at the top.
struct Fault {
    // The place is a slash path from the top of the file, such as
    // objects/Menu/children/Play/button. Array elements of objects get their part of it from
    // Segments.
    std::string place, why;
};

// Being noreturn, this lets callers use a value right after a failed check without an else, and
// lets readArg end on it with no return.
[[noreturn]] void fail(const std::string& place, std::string why) { throw Fault{place, std::move(why)}; }

std::string keyName(std::string_view key) {
    // Built by appending: GCC 12 at -O3 warns falsely about "\"" + std::string(key).
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted.push_back('"');
    quoted.append(key);
    quoted.push_back('"');
    return quoted;
}

// Rejects keys outside `allowed` ("//" is always a comment).
void checkKeys(const json& j, const std::string& place, std::initializer_list<std::string_view> allowed,
               std::string_view what = "key") {
    for (const auto& [key, value] : j.items()) {
        if (key == "//") continue;
        // An unknown key is a fault, so a misspelt "colour" stops the load where it would
        // otherwise silently leave the default colour in place.
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            fail(place, "unknown " + std::string(what) + " '" + key + "'");
    }
}

// Callers run this before looking up keys: find on a value that is not an object gives end(), so a
// wrong type would otherwise look like an object with every key missing.
const json& requireObject(const json& j, const std::string& place, std::string_view what) {
    if (!j.is_object()) fail(place, std::string(what) + " must be a JSON object");
    return j;
}

// Gives null when the key is missing. A key whose value is JSON null is still found, so the
// readers below refuse it as a wrong type and do not use their fallback.
const json* field(const json& j, std::string_view key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// Only a missing key yields the fallback; 0, 1 or "true" are faults. The other single-value
// readers follow the same pattern.
bool readBool(const json& j, std::string_view key, const std::string& place, bool fallback) {
    const json* v = field(j, key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(place, keyName(key) + " must be true or false");
    return v->get<bool>();
}

float readNumber(const json& j, std::string_view key, const std::string& place, float fallback) {
    const json* v = field(j, key);
    if (!v) return fallback;
    if (!v->is_number()) fail(place, keyName(key) + " must be a number");
    const double d = v->get<double>();
    // The range is checked while the value is still a double, because converting one that float
    // cannot hold is undefined. For example 1e39 is refused, as the largest float is about 3.4e38.
    // Writing the test as a negated <= also refuses NaN, for which every comparison is false.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) fail(place, keyName(key) + " is out of range");
    return static_cast<float>(d);
}

// With the default fallback a missing key and an explicit "" look the same to the caller, so
// callers that require a value just test for empty.
std::string readString(const json& j, std::string_view key, const std::string& place, std::string fallback = {}) {
    const json* v = field(j, key);
    if (!v) return fallback;
    if (!v->is_string()) fail(place, keyName(key) + " must be a string");
    return v->get<std::string>();
}

// An array of `minN` to `maxN` numbers.
std::vector<float> readNumbers(const json& j, std::string_view key, const std::string& place, std::size_t minN,
                               std::size_t maxN) {
    // The key must exist, since the result of field is dereferenced unchecked; readVec2 and
    // readVec3 look for it first.
    const json& v = *field(j, key);
    // The wording fits a fixed count or two neighbouring counts: 2 and 2 give "2", 2 and 3 give "2
    // or 3". A wider range would need other words.
    const std::string shape = minN == maxN ? std::to_string(minN) : std::to_string(minN) + " or " + std::to_string(maxN);
    const std::string why = keyName(key) + " must be an array of " + shape + " numbers";
    if (!v.is_array() || v.size() < minN || v.size() > maxN) fail(place, why);
    std::vector<float> out;
    for (const json& e : v) {
        if (!e.is_number() || !(std::abs(e.get<double>()) <= std::numeric_limits<float>::max())) fail(place, why);
        out.push_back(e.get<float>());
    }
    return out;
}

Vec2 readVec2(const json& j, std::string_view key, const std::string& place, Vec2 fallback) {
    if (!field(j, key)) return fallback;
    const std::vector<float> v = readNumbers(j, key, place, 2, 2);
    return {v[0], v[1]};
}

Vec3 readVec3(const json& j, std::string_view key, const std::string& place, Vec3 fallback) {
    if (!field(j, key)) return fallback;
    const std::vector<float> v = readNumbers(j, key, place, 2, 3);
    // With two numbers, z comes from the fallback, so "scale": [2, 2] gives z = 1 because
    // readObject passes a fallback of all ones.
    return {v[0], v[1], v.size() == 3 ? v[2] : fallback.z};
}

Color readColor(const json& j, std::string_view key, const std::string& place, Color fallback) {
    const json* v = field(j, key);
    if (!v) return fallback;
    const std::string why = keyName(key) + " must be [r, g, b] or [r, g, b, a] with integers 0 to 255";
    if (!v->is_array() || v->size() < 3 || v->size() > 4) fail(place, why);
    // Alpha starts at 255, so a three-number colour comes out opaque.
    std::uint8_t c[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& e = (*v)[i];
        // A number written 128.0 is a float to the parser and is refused. An unsigned value too
        // large for int64 turns negative in the conversion, so the test against 0 catches it.
        if (!e.is_number_integer() || e.get<std::int64_t>() < 0 || e.get<std::int64_t>() > 255) fail(place, why);
        c[i] = static_cast<std::uint8_t>(e.get<std::int64_t>());
    }
    return {c[0], c[1], c[2], c[3]};
}

// 1-based line and column of a byte offset.
std::string lineColumn(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Place segment of the index-th element of an array of objects: its name when it has one its
// siblings do not share, else its index.
class Segments {
public:
    // Counts how often each name occurs, so at can tell unique names from shared ones. Names a, b,
    // a give the segments 0, b and 2.
    explicit Segments(const json& array) {
        for (const json& e : array)
            if (const std::string n = nameOf(e); !n.empty()) ++counts_[n];
    }
    // The array must be the one given to the constructor, because counts_.at throws for a name
    // that was never counted.
    std::string at(const json& array, std::size_t index) const {
        const std::string n = nameOf(array[index]);
        return (!n.empty() && counts_.at(n) == 1) ? n : std::to_string(index);
    }

private:
    // Gives an empty string for anything without a usable name, even an element that is not an
    // object. Segments are built before the elements are checked, so this must not fail on bad
    // ones.
    static std::string nameOf(const json& e) {
        if (!e.is_object()) return {};
        const json* n = field(e, "name");
        return n && n->is_string() ? n->get<std::string>() : std::string();
    }
    std::map<std::string, int> counts_;
};

// Far deeper than any screen; keeps a damaged file from exhausting the stack.
constexpr int kMaxObjectDepth = 100;

// One parsed file. The name appears in error messages, anchors the file's own includes and is
// compared to detect a second inclusion.
struct SceneUnit {
    std::string file;
    json doc;
};

// Holds the state of one load. Scene, factories and knownOp are kept as references and must
// outlive it. A loader serves for a single load call, because load moves its result out.
class Loader {
public:
    Loader(Scene& scene, const ComponentFactories& factories, const KnownOp& knownOp)
        : scene_(scene), factories_(factories), knownOp_(knownOp) {}

    // The main file first, then the files it includes. Tables come first from every file, so
    // any file's objects may use any file's fonts and pictures; then objects, then templates.
    LoadedScene load(const std::vector<SceneUnit>& units) {
        // file_ is set at the start of each turn so that a fault raised anywhere below is reported
        // against the right file.
        for (const SceneUnit& u : units) {
            file_ = u.file;
            const json& doc = u.doc;
            if (const json* f = field(doc, "fonts")) readFonts(*f);
            if (const json* p = field(doc, "pictures")) readPictures(*p);
            if (const json* c = field(doc, "clips")) readClips(*c);
            if (const json* c = field(doc, "controller")) readController(*c);
        }
        // Objects are built in the order of the units, and a "parent" is looked up at once, so the
        // object it names must come earlier in this order.
        for (const SceneUnit& u : units) {
            file_ = u.file;
            if (const json* o = field(u.doc, "objects")) readList(*o, "objects", false);
        }
        for (const SceneUnit& u : units) {
            file_ = u.file;
            if (const json* t = field(u.doc, "templates")) readList(*t, "templates", true);
        }
        // Runs after the templates pass so that references from objects can name templates too.
        resolvePending();
        // The lambda captures the scene pointer and not the loader, which is gone once
        // loadSceneText returns. The scene must therefore outlive the returned resolve function.
        Scene* scene = &scene_;
        out_.resolve = [scene](const std::string& ref) { return resolveSceneRef(*scene, ref); };
        return std::move(out_);
    }

    // Everything the load made so far, for undoing a failed load.
    const std::vector<Obj>& made() const { return made_; }
    // The file being read when a fault came up.
    const std::string& file() const { return file_; }

private:
    // Says which member of the holder a queued reference fills in: the scroll's content or the
    // text field's label.
    enum class RefSlot { ScrollContent, FieldLabel };
    // A reference waiting for its target to exist. It keeps its own file name because file_ has
    // moved on by the time it is resolved.
    struct PendingRef {
        std::string file;
        Obj holder;
        RefSlot slot;
        std::string ref, place, key;
    };
    struct PendingComponent {
        std::string file;
        Obj holder;
        const ComponentFactory* factory;
        const json* data;
        std::string place;
    };

    void readFonts(const json& j) {
        requireObject(j, "fonts", "\"fonts\"");
        for (const auto& [name, file] : j.items()) {
            if (name == "//") continue;
            // Keys within one parsed object are unique, so a clash here means that an earlier file
            // defined the same name.
            if (out_.fonts.count(name)) fail("fonts/" + name, "font '" + name + "' is defined twice");
            if (!file.is_string() || file.get<std::string>().empty()) fail("fonts/" + name, "must be a font file name");
            out_.fonts[name] = FontDef{file.get<std::string>()};
        }
    }

    void readPictures(const json& j) {
        requireObject(j, "pictures", "\"pictures\"");
        for (const auto& [name, def] : j.items()) {
            if (name == "//") continue;
            const std::string place = "pictures/" + name;
            if (out_.pictures.count(name)) fail(place, "picture '" + name + "' is defined twice");
            requireObject(def, place, "a picture");
            checkKeys(def, place, {"kind", "radius", "thickness", "codepoint"});
            PictureDef p;
            // A missing "kind" reads as an empty string, which is not in the map, so it gets the
            // same fault as a misspelt one.
            const std::string kind = readString(def, "kind", place);
            static const std::map<std::string, PictureDef::Kind> kinds = {
                {"rounded", PictureDef::Kind::RoundedRect},
                {"circle", PictureDef::Kind::Circle},
                {"ring", PictureDef::Kind::Ring},
                {"glyph", PictureDef::Kind::Glyph}};
            const auto k = kinds.find(kind);
            if (k == kinds.end()) fail(place, "\"kind\" must be rounded, circle, ring or glyph");
            p.kind = k->second;
            // Each kind takes only its own measure, so a misplaced one is caught, not ignored.
            // (`def` is captured by name: clang 14 cannot capture a structured binding.)
            const auto only = [&, &def = def](std::string_view key, bool applies) {
                if (field(def, key) && !applies) fail(place, keyName(key) + " does not apply to a '" + kind + "' picture");
            };
            only("radius", p.kind == PictureDef::Kind::RoundedRect);
            only("thickness", p.kind == PictureDef::Kind::Ring);
            only("codepoint", p.kind == PictureDef::Kind::Glyph);
            p.radius = readNumber(def, "radius", place, 0.0f);
            if (p.radius < 0) fail(place, "\"radius\" must not be negative");
            if (p.kind == PictureDef::Kind::Ring) {
                // The fallback of 0 fails the check that follows, which makes "thickness"
                // mandatory for a ring.
                p.thickness = readNumber(def, "thickness", place, 0.0f);
                if (!(p.thickness > 0)) fail(place, "a ring needs a \"thickness\" above 0");
            }
            if (p.kind == PictureDef::Kind::Glyph) p.codepoint = readCodepoint(def, place);
            out_.pictures[name] = p;
        }
    }

    // Merges the entries of all files into one object without interpreting them. A key given by
    // two files is a fault, so the order of the files cannot decide a value.
    void readController(const json& j) {
        requireObject(j, "controller", "\"controller\"");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (out_.controller.contains(it.key()))
                fail("controller/" + it.key(), "\"" + it.key() + "\" is given twice");
            out_.controller[it.key()] = *it;
        }
    }

    static char32_t readCodepoint(const json& def, const std::string& place) {
        const std::string hex = readString(def, "codepoint", place);
        const std::string why = "\"codepoint\" must be a hexadecimal code point such as \"F0141\"";
        // The limit of six hex digits means stoul cannot overflow, and the digit check keeps out
        // the signs, spaces and 0x prefix that stoul would accept.
        if (hex.empty() || hex.size() > 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail(place, why);
        const unsigned long cp = std::stoul(hex, nullptr, 16);
        // Six digits can still go past Unicode's last code point, as "110000" does. Surrogates
        // such as D800 are not characters by themselves and are refused as well. "F0141" passes
        // and gives 983361.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) fail(place, why);
        return static_cast<char32_t>(cp);
    }

    void readClips(const json& j) {
        if (!j.is_array()) fail("clips", "must be an array of clip names");
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_string() || j[i].get<std::string>().empty())
                fail("clips/" + std::to_string(i), "must be a clip name");
            const std::string name = j[i].get<std::string>();
            if (std::find(out_.clips.begin(), out_.clips.end(), name) != out_.clips.end())
                fail("clips/" + std::to_string(i), "clip '" + name + "' is listed twice");
            out_.clips.push_back(name);
        }
        // Set even for an empty list, so "clips": [] makes every audio clip unknown, while leaving
        // the section out of all files turns the clip check in readObject off.
        clipsListed_ = true;
    }

    void readList(const json& j, const std::string& place, bool templates) {
        if (!j.is_array()) fail(place, "must be an array of objects");
        const Segments seg(j);
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string p = place + "/" + seg.at(j, i);
            if (templates) {
                requireObject(j[i], p, "an object");
                const std::string name = readString(j[i], "name", p);
                if (name.empty()) fail(p, "a template needs a \"name\"");
                // Looks at the whole scene, so a template from another file, or one that was there
                // before this load, clashes too.
                if (scene_.templateNamed(name)) fail(p, "another template is named '" + name + "'");
                Obj t = scene_.createTemplate(name);
                // Recorded before its contents are read, so a fault inside the object still leaves
                // it in made_ to be destroyed. Children are not recorded; undoing a load relies on
                // destroy taking them along with their top object.
                made_.push_back(t);
                readObject(j[i], p, t);
            } else if (const json* parent = j[i].is_object() ? field(j[i], "parent") : nullptr) {
                // A top object may hang under an object built before it (an included file's
                // objects go into the main file's layers this way).
                if (!parent->is_string()) fail(p, "\"parent\" must name an object");
                Obj under = resolveSceneRef(scene_, parent->get<std::string>());
                if (!under) fail(p, "no parent object '" + parent->get<std::string>() + "'");
                json rest = j[i];
                rest.erase("parent");
                Obj o = scene_.create({}, under);
                made_.push_back(o);
                readObject(rest, p, o);
            } else {
                Obj o = scene_.create({}, scene_.root());
                made_.push_back(o);
                readObject(j[i], p, o);
            }
        }
    }

    // Fills an object that the caller has already created, then creates and fills its children by
    // recursion. References and components are only queued here, for resolvePending.
    void readObject(const json& j, const std::string& place, Obj o, int depth = 0) {
        requireObject(j, place, "an object");
        // Top objects have depth 0, so depth 100 is still accepted and 101 is refused.
        if (depth > kMaxObjectDepth) fail(place, "objects nest too deeply");
        checkKeys(j, place,
                  {"name", "active", "position", "scale", "rotation", "rect", "image", "text", "group", "button",
                   "pointerArea", "scroll", "textField", "audio", "components", "children"},
                  "part");
        // The node is completely filled before the first child is created, and n is not used after
        // that, so nothing here depends on the reference surviving scene_.create.
        SceneNode& n = *scene_.node(o);
        n.name = readString(j, "name", place);
        n.active = readBool(j, "active", place, true);
        n.scale = readVec3(j, "scale", place, {1.0f, 1.0f, 1.0f});
        n.rotation = readNumber(j, "rotation", place, 0.0f);
        if (const json* r = field(j, "rect")) {
            // Refused so that an object with a rect has one place for its position. The read of
            // "position" below then just yields its fallback.
            if (field(j, "position")) fail(place, "\"position\" of an object with a rect goes in the rect");
            n.rect = readRect(*r, place + "/rect");
        }
        n.position = readVec3(j, "position", place, {});
        if (const json* v = field(j, "image")) n.image = readImage(*v, place + "/image");
        if (const json* v = field(j, "text")) n.text = readText(*v, place + "/text");
        if (const json* v = field(j, "group")) {
            const std::string p = place + "/group";
            requireObject(*v, p, "\"group\"");
            checkKeys(*v, p, {"opacity"});
            // The part exists as soon as its key does, so an empty "group": {} gives a group with
            // opacity 1. The parts below work the same way.
            n.group.emplace();
            n.group->opacity = readNumber(*v, "opacity", p, 1.0f);
            if (n.group->opacity < 0 || n.group->opacity > 1) fail(p, "\"opacity\" must be from 0 to 1");
        }
        if (const json* v = field(j, "button")) {
            const std::string p = place + "/button";
            requireObject(*v, p, "\"button\"");
            checkKeys(*v, p, {"calls", "interactable"});
            n.button.emplace();
            n.button->calls = readCalls(*v, "calls", p);
            n.button->interactable = readBool(*v, "interactable", p, true);
        }
        if (const json* v = field(j, "pointerArea")) {
            const std::string p = place + "/pointerArea";
            requireObject(*v, p, "\"pointerArea\"");
            checkKeys(*v, p, {"down", "up"});
            n.pointerArea.emplace();
            n.pointerArea->down = readCalls(*v, "down", p);
            n.pointerArea->up = readCalls(*v, "up", p);
        }
        if (const json* v = field(j, "scroll")) {
            const std::string p = place + "/scroll";
            requireObject(*v, p, "\"scroll\"");
            checkKeys(*v, p, {"vertical", "content"});
            n.scroll.emplace();
            n.scroll->vertical = readBool(*v, "vertical", p, true);
            // Queued because the target may be a child or a later object that does not exist yet.
            // An empty "content" is queued too and then fails, since an empty reference resolves
            // to nothing.
            if (field(*v, "content")) refs_.push_back({file_, o, RefSlot::ScrollContent, readString(*v, "content", p), p, "content"});
        }
        if (const json* v = field(j, "textField")) {
            const std::string p = place + "/textField";
            requireObject(*v, p, "\"textField\"");
            checkKeys(*v, p, {"label", "text", "onChanged", "onEnd"});
            n.textField.emplace();
            n.textField->text = readString(*v, "text", p);
            n.textField->onChanged = readCalls(*v, "onChanged", p);
            n.textField->onEnd = readCalls(*v, "onEnd", p);
            if (field(*v, "label")) refs_.push_back({file_, o, RefSlot::FieldLabel, readString(*v, "label", p), p, "label"});
        }
        if (const json* v = field(j, "audio")) {
            const std::string p = place + "/audio";
            requireObject(*v, p, "\"audio\"");
            checkKeys(*v, p, {"clip", "pitch"});
            n.audio.emplace();
            n.audio->clip = readString(*v, "clip", p);
            // Covers both a missing and an empty clip. Whether the name is known is checked next,
            // but only if some file listed clips.
            if (n.audio->clip.empty()) fail(p, "an audio source needs a \"clip\"");
            if (clipsListed_ && std::find(out_.clips.begin(), out_.clips.end(), n.audio->clip) == out_.clips.end())
                fail(p, "unknown clip '" + n.audio->clip + "'");
            n.audio->pitch = readNumber(*v, "pitch", p, 1.0f);
            if (!(n.audio->pitch > 0)) fail(p, "\"pitch\" must be above 0");
        }
        if (const json* v = field(j, "components")) {
            const std::string p = place + "/components";
            requireObject(*v, p, "\"components\"");
            // The component type is the key, so an object has at most one of each type in the
            // file. The contents are not checked here; they go to the factory as they are.
            for (auto it = v->begin(); it != v->end(); ++it) {
                const std::string& type = it.key();
                if (type == "//") continue;
                const auto f = factories_.find(type);
                if (f == factories_.end()) fail(p, "unknown component type '" + type + "'");
                components_.push_back({file_, o, &f->second, &*it, p + "/" + type});
            }
        }
        if (const json* v = field(j, "children")) {
            const std::string p = place + "/children";
            if (!v->is_array()) fail(place, "\"children\" must be an array of objects");
            // Built once for all children, so that each one's place shows its name when no sibling
            // shares it.
            const Segments seg(*v);
            for (std::size_t i = 0; i < v->size(); ++i) {
                Obj c = scene_.create({}, o);
                readObject((*v)[i], p + "/" + seg.at(*v, i), c, depth + 1);
            }
        }
    }

    RectPart readRect(const json& j, const std::string& place) {
        requireObject(j, place, "\"rect\"");
        checkKeys(j, place, {"anchorMin", "anchorMax", "anchor", "pivot", "offsetMin", "offsetMax", "size", "position"});
        RectPart r;
        if (field(j, "anchor")) {
            if (field(j, "anchorMin") || field(j, "anchorMax"))
                fail(place, "\"anchor\" sets both anchors; leave out \"anchorMin\" and \"anchorMax\"");
            // The value then serves as the fallback of the two reads below, which find no key of
            // their own in this case.
            r.anchorMin = r.anchorMax = readVec2(j, "anchor", place, {});
        }
        r.anchorMin = readVec2(j, "anchorMin", place, r.anchorMin);
        r.anchorMax = readVec2(j, "anchorMax", place, r.anchorMax);
        r.pivot = readVec2(j, "pivot", place, r.pivot);
        // The two ways to size a rect exclude each other, because both end up in offsetMin and
        // offsetMax and one would overwrite the other.
        const bool offsets = field(j, "offsetMin") || field(j, "offsetMax");
        if (offsets && (field(j, "size") || field(j, "position")))
            fail(place, "give either \"offsetMin\"/\"offsetMax\" or \"size\"/\"position\", not both");
        if (offsets) {
            r.offsetMin = readVec2(j, "offsetMin", place, {});
            r.offsetMax = readVec2(j, "offsetMax", place, {});
        } else {
            // Size beyond the anchors' span and the anchored position, as offsets.
            const Vec2 size = readVec2(j, "size", place, {});
            const Vec2 pos = readVec2(j, "position", place, {});
            // The pivot splits the size around the position. With pivot 0.5, 0.5, size 200, 50 and
            // position 10, 0 the minimum is 10 - 100 = -90 and 0 - 25 = -25, and the maximum is
            // 110 and 25. The offsets differ by exactly the size.
            r.offsetMin = {pos.x - r.pivot.x * size.x, pos.y - r.pivot.y * size.y};
            r.offsetMax = {pos.x + (1 - r.pivot.x) * size.x, pos.y + (1 - r.pivot.y) * size.y};
        }
        return r;
    }

    ImagePart readImage(const json& j, const std::string& place) const {
        requireObject(j, place, "\"image\"");
        checkKeys(j, place, {"color", "picture", "raw"});
        ImagePart im;
        im.color = readColor(j, "color", place, im.color);
        im.picture = readString(j, "picture", place);
        // An empty picture name is allowed and means none was given. The check can run at once
        // because the tables of all files are already read.
        if (!im.picture.empty() && !out_.pictures.count(im.picture)) fail(place, "unknown picture '" + im.picture + "'");
        im.raw = readBool(j, "raw", place, false);
        return im;
    }

    TextPart readText(const json& j, const std::string& place) const {
        requireObject(j, place, "\"text\"");
        checkKeys(j, place, {"text", "font", "size", "color", "halign", "valign", "wrap"});
        TextPart t;
        t.text = readString(j, "text", place);
        t.font = readString(j, "font", place, t.font);
        // The default font is checked as well, so a text without a "font" still needs the default
        // name to be in some file's "fonts".
        if (!out_.fonts.count(t.font)) fail(place, "unknown font '" + t.font + "'");
        t.size = readNumber(j, "size", place, t.size);
        if (!(t.size > 0)) fail(place, "\"size\" must be above 0");
        t.color = readColor(j, "color", place, t.color);
        const std::string h = readString(j, "halign", place, "center");
        if (h == "left") t.halign = HAlign::Left;
        else if (h == "center") t.halign = HAlign::Center;
        else if (h == "right") t.halign = HAlign::Right;
        else fail(place, "\"halign\" must be left, center or right");
        const std::string v = readString(j, "valign", place, "middle");
        if (v == "top") t.valign = VAlign::Top;
        else if (v == "middle") t.valign = VAlign::Middle;
        else if (v == "bottom") t.valign = VAlign::Bottom;
        else fail(place, "\"valign\" must be top, middle or bottom");
        t.wrap = readBool(j, "wrap", place, false);
        return t;
    }

    // A missing key gives an empty list. The calls keep the order they have in the file.
    std::vector<Call> readCalls(const json& j, std::string_view key, const std::string& place) const {
        const json* v = field(j, key);
        if (!v) return {};
        if (!v->is_array()) fail(place, keyName(key) + " must be an array of calls");
        std::vector<Call> calls;
        for (std::size_t i = 0; i < v->size(); ++i) {
            const json& c = (*v)[i];
            const std::string p = place + "/" + std::string(key) + "/" + std::to_string(i);
            requireObject(c, p, "a call");
            checkKeys(c, p, {"op", "arg"});
            Call call;
            call.op = readString(c, "op", p);
            if (call.op.empty()) fail(p, "a call needs an \"op\"");
            // If knownOp_ tests false, because no check was supplied, operation names are accepted
            // unchecked.
            if (knownOp_ && !knownOp_(call.op)) fail(p, "unknown operation '" + call.op + "'");
            if (const json* a = field(c, "arg")) call.arg = readArg(*a, p);
            calls.push_back(std::move(call));
        }
        return calls;
    }

    // The JSON type decides the type of the argument: 5 becomes an integer, 5.0 a float and "5"
    // stays a string. Null, arrays and objects fall through to the fault at the end.
    static CallArg readArg(const json& a, const std::string& place) {
        if (a.is_boolean()) return a.get<bool>();
        if (a.is_string()) return a.get<std::string>();
        // Tested before is_number_integer, which is also true for unsigned values; a huge one read
        // as int64 there would turn negative. For example 3000000000 is above 2147483647 and is
        // refused here.
        if (a.is_number_unsigned()) {
            if (a.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                fail(place, "\"arg\" is out of the 32-bit integer range");
            return static_cast<std::int32_t>(a.get<std::uint64_t>());
        }
        if (a.is_number_integer()) {
            const std::int64_t v = a.get<std::int64_t>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                fail(place, "\"arg\" is out of the 32-bit integer range");
            return static_cast<std::int32_t>(v);
        }
        if (a.is_number_float()) {
            if (!(std::abs(a.get<double>()) <= std::numeric_limits<float>::max())) fail(place, "\"arg\" is out of range");
            return a.get<float>();
        }
        fail(place, "\"arg\" must be an integer, a number, true or false, or a string");
    }

    // Fills in all references before making any component, so factories see scroll contents and
    // field labels already in place.
    void resolvePending() {
        for (const PendingRef& r : refs_) {
            file_ = r.file;
            // Passing the holder lets a reference start with "." or "..", relative to the object
            // it was written on.
            const Obj target = resolveSceneRef(scene_, r.ref, r.holder);
            if (!target) fail(r.place, keyName(r.key) + ": no object '" + r.ref + "'");
            SceneNode* n = scene_.node(r.holder);
            if (r.slot == RefSlot::ScrollContent) {
                n->scroll->content = target;
            } else {
                n->textField->label = target;
                // Done after the label is set, and only for fields that have one, since a field
                // without a label queues no reference. r is const, so the call goes through a copy
                // of the handle.
                if (!n->textField->text.empty()) Obj(r.holder).setFieldText(n->textField->text);
            }
        }
        for (const PendingComponent& c : components_) {
            file_ = c.file;
            // Handed to the factory so a component can look up objects by reference; a missing one
            // is a fault, so the factory never receives an empty object. It refers to this loader
            // and to c, so it must not be kept beyond the load.
            const SceneRef resolve = [this, &c](const std::string& ref) {
                const Obj o = resolveSceneRef(scene_, ref, c.holder);
                if (!o) fail(c.place, "no object '" + ref + "'");
                return o;
            };
            std::unique_ptr<Component> made;
            try {
                made = c.factory->make(*c.data, resolve, c.place);
            } catch (const Fault&) {
                throw;
            } catch (const std::exception& e) {
                fail(c.place, e.what());
            }
            if (!made) fail(c.place, "the component could not be made");
            SceneNode* n = scene_.node(c.holder);
            n->components.emplace_back(c.factory->tag, std::move(made));
        }
    }

    Scene& scene_;
    // The file now being worked on, read by loadSceneText through file() once a fault has ended
    // the load.
    std::string file_;
    const ComponentFactories& factories_;
    const KnownOp& knownOp_;
    LoadedScene out_;
    bool clipsListed_ = false;
    std::vector<Obj> made_;
    std::vector<PendingRef> refs_;
    std::vector<PendingComponent> components_;
};

// Strips nlohmann's "[json.exception...] parse error at line 1, column 2: " to the reason.
std::string parseReason(const std::string& what) {
    // The space matters: the bracketed id in front contains "parse_error" with an underscore and
    // is skipped. The first ": " after the match ends the position, which lineColumn supplies
    // instead. If either is not found, the whole text is kept.
    const std::size_t at = what.find("parse error");
    if (at == std::string::npos) return what;
    const std::size_t colon = what.find(": ", at);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

// Tries the forms of a reference in turn: relative to the holder, a bare name, then a path. An
// empty result means nothing was found, and it is up to the caller whether that is an error.
Obj resolveSceneRef(const Scene& scene, std::string_view ref, const Obj& holder) {
    if (ref.empty()) return {};
    const auto split = [](std::string_view s) {
        std::vector<std::string_view> parts;
        while (true) {
            const std::size_t slash = s.find('/');
            // For the last part slash is npos, and substr then takes all that is left.
            parts.push_back(s.substr(0, slash));
            if (slash == std::string_view::npos) break;
            s.remove_prefix(slash + 1);
        }
        return parts;
    };
    const std::vector<std::string_view> parts = split(ref);
    // Refuses a leading, trailing or doubled slash, as in "/a", "a/" or "a//b", each of which
    // leaves an empty part.
    if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); })) return {};

    if (parts.front() == "." || parts.front() == "..") {
        Obj at = holder;
        for (std::string_view p : parts) {
            // Checked before every step, so a missing holder, or a step that led nowhere, ends the
            // walk. From an object Play, "../Title" goes to its parent and then to that parent's
            // child Title.
            if (!at) return {};
            if (p == "..") at = at.parent();
            else if (p != ".") at = at.child(p);
        }
        // Tested only at the end: a path may pass through the root to reach a top object, but the
        // root itself does not count as a result.
        return at == scene.root() ? Obj{} : at;
    }
    if (parts.size() == 1) {
        // Objects win over templates of the same name; the path form below has the same
        // preference.
        if (Obj o = scene.find(ref)) return o;
        return scene.templateNamed(ref);
    }
    if (Obj o = scene.findPath(ref)) return o;
    // Here the first part names a template and the rest lead down through its children, so
    // "Row/Label" is the child Label of template Row. The loop stops at the first missing child
    // and returns the empty result.
    Obj at = scene.templateNamed(parts.front());
    for (std::size_t i = 1; i < parts.size() && at; ++i) at = at.child(parts[i]);
    return at;
}

namespace {

std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // errno is read straight away, before another call can change it.
    if (!in) throw std::runtime_error(std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the input and not text: inserting an empty file sets the fail bit on text, yet an
    // empty file is not a read error. It comes back as an empty string, which the parser then
    // refuses.
    if (in.bad()) throw std::runtime_error("read error");
    return text.str();
}

// Far deeper than kMaxObjectDepth needs. Copying a JSON value recurses, so a file nesting
// without end would exhaust the stack.
constexpr int kMaxJsonDepth = 2048;
// A type of its own, so the handler in parseUnit can tell this stop from the parser's own errors.
struct TooDeep {};

json parseUnit(std::string_view text, const std::string& fileName) {
    // The outermost value has depth 0, so 2048 nested levels pass and the next one is refused as
    // it opens, before it is built. Returning true keeps the value.
    const json::parser_callback_t depthLimit = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), depthLimit);
    } catch (const TooDeep&) {
        throw SceneFileError(fileName + ": values nest more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    } catch (const json::parse_error& e) {
        throw SceneFileError(fileName + ": " + lineColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": " +
                             parseReason(e.what()));
    } catch (const json::out_of_range& e) {
        // A number beyond a double ("1e400") is refused as out_of_range, not as a parse error.
        const std::string what = e.what();
        // Cuts off the bracketed id in front of the message. This exception carries no byte
        // offset, so no line or column is given.
        const std::size_t at = what.find("] ");
        throw SceneFileError(fileName + ": " + (at == std::string::npos ? what : what.substr(at + 2)));
    }
}

constexpr int kMaxIncludeDepth = 8;

// Adds `doc` and, after it, every file it includes (depth first). Included names are relative
// to the including file's folder and stay below it.
void collectUnits(std::vector<SceneUnit>& units, std::string file, json doc, int depth) {
    const auto bad = [&](const std::string& place, const std::string& why) {
        throw SceneFileError(file + ": " + place + ": " + why);
    };
    if (!doc.is_object()) bad("file", "the file must be a JSON object");
    // Sections are checked here, before loading begins, so Loader::load can simply ask for those
    // it knows.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "//" && it.key() != "include" && it.key() != "fonts" && it.key() != "pictures" &&
            it.key() != "clips" && it.key() != "objects" && it.key() != "templates" && it.key() != "controller")
            bad("file", "unknown section '" + it.key() + "'");
    std::vector<std::string> includes;
    if (const json* inc = field(doc, "include")) {
        if (!inc->is_array()) bad("include", "must be an array of file names");
        for (std::size_t i = 0; i < inc->size(); ++i) {
            const std::string place = "include/" + std::to_string(i);
            const json& e = (*inc)[i];
            if (!e.is_string() || e.get<std::string>().empty()) bad(place, "must be a file name");
            const std::filesystem::path rel(e.get<std::string>());
            const auto up = std::find(rel.begin(), rel.end(), "..");
            if (rel.is_absolute() || up != rel.end()) bad(place, "must be a path below this file's folder");
            // The main file has depth 0, so a file at depth 8 may still be read but may not
            // include anything itself.
            if (depth >= kMaxIncludeDepth) bad(place, "files include each other too deeply (a cycle?)");
            // Include "parts/menu.json" in "ui/main.json" becomes "ui/parts/menu.json".
            // Normalising removes "./" steps, so two spellings of one path compare equal in the
            // check below.
            includes.push_back((std::filesystem::path(file).parent_path() / rel).lexically_normal().string());
        }
    }
    // The include names are gathered first because doc is moved away here. file is copied, since
    // bad and the loop below still need it.
    units.push_back({file, std::move(doc)});
    for (std::size_t i = 0; i < includes.size(); ++i) {
        // Checked just before each file is read, because earlier includes may have added it
        // meanwhile. If the main file includes a and b, and a also includes b, the main file's own
        // b is refused.
        for (const SceneUnit& u : units)
            if (u.file == includes[i]) bad("include/" + std::to_string(i), "'" + includes[i] + "' is already included");
        std::string text;
        try {
            text = readWholeFile(includes[i]);
        } catch (const std::exception& e) {
            bad("include/" + std::to_string(i), "cannot read '" + includes[i] + "': " + e.what());
        }
        // Parsing happens outside the try, so a syntax error is reported against the included
        // file, while an unreadable file is reported against the entry that includes it.
        collectUnits(units, includes[i], parseUnit(text, includes[i]), depth + 1);
    }
}

}  // namespace

// fileName is more than a label: includes are looked up in its folder, so a bare name means the
// current directory.
LoadedScene loadSceneText(Scene& scene, std::string_view text, const std::string& fileName,
                          const ComponentFactories& components, const KnownOp& knownOp) {
    std::vector<SceneUnit> units;
    // Runs outside the try below because nothing has been created yet, so an unreadable include or
    // a syntax error needs no undoing.
    collectUnits(units, fileName, parseUnit(text, fileName), 0);
    Loader loader(scene, components, knownOp);
    try {
        return loader.load(units);
    } catch (const Fault& f) {
        // Leave the scene as it was: a half-built screen is worse than none.
        for (const Obj& o : loader.made()) scene.destroy(o);
        throw SceneFileError(loader.file() + ": " + f.place + ": " + f.why);
    } catch (...) {
        // Any other exception gets the same clean-up and then goes on unchanged.
        for (const Obj& o : loader.made()) scene.destroy(o);
        throw;
    }
}

// The path is passed on as the file name, which makes includes relative to the folder of the file
// just read.
LoadedScene loadSceneFile(Scene& scene, const std::filesystem::path& file, const ComponentFactories& components,
                          const KnownOp& knownOp) {
    std::string text;
    try {
        text = readWholeFile(file);
    } catch (const std::exception& e) {
        throw SceneFileError(file.string() + ": cannot be read: " + e.what());
    }
    return loadSceneText(scene, text, file.string(), components, knownOp);
}

}  // namespace pb
