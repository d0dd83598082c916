// Takes every scene reference and scene value the controller holds from the scene file, once,
// at start-up. A missing object stops start-up with its name; nothing is looked up later.
#include <stdexcept>
#include <utility>

#include "app/SceneBindings.h"
#include "app/UkButtons1.h"
#include "editing/VoicingTable.h"
#include "platform/SceneFile.h"
#include "shell/LanguageTable.h"

namespace pb {
namespace {

using Json = nlohmann::json;

// Pairs a key with a pointer to member, so one loop in bindScene() can fill the fields. A new
// single-object field needs a row in the table below; without one it stays unbound, and the scene
// file is not checked for it.
struct ObjField {
    const char* name;
    Obj UkButtons1::*member;
};

// Every single-object field, under the name the scene file's "controller" section uses.
constexpr ObjField kObjFields[] = {
    {"songName1", &UkButtons1::songName1},           {"chordTemplate", &UkButtons1::chordTemplate},
    {"chordSelect", &UkButtons1::chordSelect},       {"menuObject1", &UkButtons1::menuObject1},
    {"menuObject2", &UkButtons1::menuObject2},       {"chordSelect2", &UkButtons1::chordSelect2},
    {"redBar1", &UkButtons1::redBar1},               {"redBar2", &UkButtons1::redBar2},
    {"redBar3", &UkButtons1::redBar3},               {"all", &UkButtons1::all},
    {"whiteCircle", &UkButtons1::whiteCircle},       {"UIbut1", &UkButtons1::UIbut1},
    {"UIbut2", &UkButtons1::UIbut2},                 {"UIbut3", &UkButtons1::UIbut3},
    {"UIbut4", &UkButtons1::UIbut4},                 {"pageMove", &UkButtons1::pageMove},
    {"fadePage", &UkButtons1::fadePage},             {"topBar", &UkButtons1::topBar},
    {"leftPageCover", &UkButtons1::leftPageCover},   {"rightPageCover", &UkButtons1::rightPageCover},
    {"plusPage", &UkButtons1::plusPage},             {"pageNumText", &UkButtons1::pageNumText},
    {"editorContainer1", &UkButtons1::editorContainer1}, {"editorBut1", &UkButtons1::editorBut1},
    {"advancedEditObj", &UkButtons1::advancedEditObj}, {"HALF1", &UkButtons1::HALF1},
    {"HALF2", &UkButtons1::HALF2},                   {"chordMultObj1", &UkButtons1::chordMultObj1},
    {"pageMultiplyObj", &UkButtons1::pageMultiplyObj}, {"mult1", &UkButtons1::mult1},
    {"unsavedChangesObj", &UkButtons1::unsavedChangesObj}, {"viewOnlyObj1", &UkButtons1::viewOnlyObj1},
    {"selTransparent1", &UkButtons1::selTransparent1}, {"viewOnlyText", &UkButtons1::viewOnlyText},
    {"PencilIcon1", &UkButtons1::PencilIcon1},       {"underlineObj1a", &UkButtons1::underlineObj1a},
    {"dropObj2", &UkButtons1::dropObj2},             {"dropContainer1", &UkButtons1::dropContainer1},
    {"dropBG", &UkButtons1::dropBG},                 {"promptObj1", &UkButtons1::promptObj1},
    {"promptText1", &UkButtons1::promptText1},       {"promptObj2", &UkButtons1::promptObj2},
    {"publicSongCannotBeDeleted", &UkButtons1::publicSongCannotBeDeleted},
    {"promptObj3", &UkButtons1::promptObj3},         {"pleaseWaitObj1", &UkButtons1::pleaseWaitObj1},
    {"BothPanels", &UkButtons1::BothPanels},         {"PanelBGOpacity", &UkButtons1::PanelBGOpacity},
    {"leftScroller1", &UkButtons1::leftScroller1},   {"LeftContentObj", &UkButtons1::LeftContentObj},
    {"SideButton1", &UkButtons1::SideButton1},       {"SideButton3", &UkButtons1::SideButton3},
    {"SideButton4", &UkButtons1::SideButton4},       {"backButton1", &UkButtons1::backButton1},
    {"createNew1", &UkButtons1::createNew1},         {"fileNamer", &UkButtons1::fileNamer},
    {"inputFieldName", &UkButtons1::inputFieldName}, {"newNameText1", &UkButtons1::newNameText1},
    {"copiedText1", &UkButtons1::copiedText1},       {"tutContainer", &UkButtons1::tutContainer},
    {"tutImage", &UkButtons1::tutImage},             {"languageScreen1", &UkButtons1::languageScreen1},
    {"languagePointer1", &UkButtons1::languagePointer1}, {"reviewObj1", &UkButtons1::reviewObj1},
};

// Builds the place shown in error messages, such as "scene.json: controller/songName1".
std::string where(const std::string& field) { return "scene.json: controller/" + field; }

// Returns a reference into the section, so the loaded JSON must outlive its use. A key that is
// present but null passes here and is left to the caller's type check.
const Json& require(const Json& section, const std::string& field) {
    const auto it = section.find(field);
    if (it == section.end()) throw SceneBindingError(where(field) + ": missing");
    return *it;
}

// Does not return an empty object: a value that is not a string and a name that does not resolve
// both throw. `place` is passed in complete, so list entries can add their index to it.
Obj resolveRef(const LoadedScene& loaded, const Json& value, const std::string& place) {
    if (!value.is_string()) throw SceneBindingError(place + ": must name an object");
    Obj obj = loaded.resolve(value.get<std::string>());
    if (!obj) throw SceneBindingError(place + ": no object '" + value.get<std::string>() + "'");
    return obj;
}

// A list of references; null entries stay empty (for lists whose slots may be empty).
std::vector<Obj> resolveList(const LoadedScene& loaded, const Json& section, const std::string& field,
                             bool allowEmpty) {
    // Accepts an array, or an object with index keys where empty slots are allowed. Both forms
    // keep each reference at its written index, as callers address these lists by position.
    const Json& value = require(section, field);
    std::vector<Obj> out;
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string place = where(field) + "/" + std::to_string(i);
            // A null still takes up a slot: ["A", null, "B"] gives three entries with B at index
            // 2. In a list that allows no empty slots, the null goes to resolveRef() and throws.
            if (value[i].is_null() && allowEmpty) out.emplace_back();
            else out.push_back(resolveRef(loaded, value[i], place));
        }
        return out;
    }
    if (value.is_object() && allowEmpty) {  // {"index": ref, ...} for sparse lists
        for (const auto& [key, ref] : value.items()) {
            std::size_t index = 0;
            try {
                // stoul throws for text that does not start with a number and for one too large
                // for its type; both become an error that names the key.
                index = std::stoul(key);
            } catch (const std::exception&) {
                throw SceneBindingError(where(field) + "/" + key + ": not an index");
            }
            // Tested before the resize, so a mistyped index cannot ask for a huge list.
            if (index > 1000) throw SceneBindingError(where(field) + "/" + key + ": index too large");
            // Only ever grows, so the order of the keys does not matter. {"2": ..., "5": ...}
            // gives six entries, with 0, 1, 3 and 4 empty.
            if (out.size() <= index) out.resize(index + 1);
            out[index] = resolveRef(loaded, ref, where(field) + "/" + key);
        }
        return out;
    }
    // Also reached by an object with index keys when the list allows no empty slots.
    throw SceneBindingError(where(field) + ": must be a list of objects");
}

// For lists of plain values. The JSON library's conversion error is replaced by one that names the
// field, since its own text would not say which controller entry was wrong.
template <class T>
std::vector<T> valueList(const Json& section, const std::string& field) {
    const Json& value = require(section, field);
    try {
        return value.get<std::vector<T>>();
    } catch (const Json::exception&) {
        throw SceneBindingError(where(field) + ": wrong kind of list");
    }
}

}  // namespace

// Called by makeController() before the controller is handed over, so start() can rely on these
// fields. The first fault throws and leaves the later fields unset; the half-bound controller is
// then destroyed on the way out and is not used.
void UkButtons1::bindScene(const LoadedScene& loaded) {
    const Json& c = loaded.controller;
    // resolveRef() throws rather than return an empty object, so the fields in this table are
    // non-empty after the loop.
    for (const ObjField& f : kObjFields) this->*f.member = resolveRef(loaded, require(c, f.name), where(f.name));

    const Json& speed = require(c, "universalFpsSpeed");
    // The type is tested first, because get<float>() would throw the library's own error on a
    // string. Zero is refused because it would stop motion scaled by it: PageSlideStep() would
    // neither move nor end.
    if (!speed.is_number() || speed.get<float>() <= 0) throw SceneBindingError(where("universalFpsSpeed") + ": must be a positive number");
    universalFpsSpeed = speed.get<float>();

    ukeNotes = resolveList(loaded, c, "ukeNotes", false);
    // The size is exact, neither fewer nor more, and no entry can be empty because the list was
    // read with allowEmpty false.
    if (ukeNotes.size() != 4) throw SceneBindingError(where("ukeNotes") + ": needs four string sounds");
    // May be an empty list, which is why start() tests it before using entry 0.
    sidePanelContent = resolveList(loaded, c, "sidePanelContent", false);
    // This list and the next may hold empty slots, so code that indexes them has to test the entry
    // first.
    languageObjs1 = resolveList(loaded, c, "languageObjs1", true);
    PanelObjList = resolveList(loaded, c, "PanelObjList", true);
    uiIcons1a = valueList<std::string>(c, "uiIcons1a");
    tutImages = valueList<std::string>(c, "tutImages");
    // Read as 32-bit integers; a list holding text is refused by valueList().
    tutProg1 = valueList<std::int32_t>(c, "tutProg1");

    const Json& voicings = require(c, "voicings");
    if (!voicings.is_string()) throw SceneBindingError(where("voicings") + ": must name the voicing file");
    // The scene file gives a path relative to the asset folder, so another --assets folder brings
    // its own voicings. An error thrown while loading is not caught here and stops start-up.
    const VoicingTable table = loadVoicingTable(services.assetDir / voicings.get<std::string>());
    // Copied into the controller's own list, as the loaded table is a local that ends with this
    // function.
    chordTable.assign(table.begin(), table.end());

    // Loaded here so that the texts are in place when start() calls PopulateLanguageData().
    const LanguageStrings texts = loadLanguageStrings(services.assetDir);
    languageStrings.assign(texts.begin(), texts.end());
}

}  // namespace pb
