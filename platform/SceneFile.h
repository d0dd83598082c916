#pragma once
// The scene file (assets/scene.json): the whole screen as JSON, checked as it loads. The first
// fault stops the load with where it is and why: "scene.json: objects/TopBar/children/2/image:
// unknown picture 'rounde'".
//
// {
//   "fonts":    { "regular": "Inter-Regular.otf", "icons": "materialdesignicons-webfont.ttf" },
//   "pictures": { "panel": {"kind": "rounded", "radius": 24}, "dot": {"kind": "circle"},
//                 "halo": {"kind": "ring", "thickness": 6}, "menu": {"kind": "glyph", "codepoint": "F035C"} },
//   "clips":    ["G4", "C4", "E4", "A4"],         optional; when present, audio clips must be listed
//   "objects":  [ object, ... ],                  the tree under the root, in drawing order
//   "templates": [ object, ... ],                 detached objects (with subtrees) to copy at run time
//   "controller": { ... },                        handed to the app as it is
//   "include":  ["scene/editing.json", ...]       more files of the same form, below this file's folder
// }
// Included files add to every section: their objects and templates come after the including
// file's own (in the order listed), and a font, picture, clip or controller key may be defined
// only once over all files. Faults in an included file name that file.
//
// object: { "name": "TopBar", "active": true, "position": [x, y] | [x, y, z] (objects without a
//   rect only), "scale": [x, y] | [x, y, z], "rotation": degrees counter-clockwise,
//   parts, "components": { "TypeName": any JSON for the app's factory }, "children": [ object, ... ] }
// parts:
//   "rect":   { "anchorMin": [x, y], "anchorMax": [x, y] | "anchor": [x, y] (both at one point),
//               "pivot": [x, y], then either "offsetMin": [x, y], "offsetMax": [x, y]
//               or "size": [w, h] (beyond the anchors' span; the size when they meet),
//               "position": [x, y] (the anchored position) }. Anchors default to the centre.
//   "image":  { "color": [r, g, b] | [r, g, b, a] (0-255), "picture": name, "raw": bool }
//   "text":   { "text", "font": name (default "regular"), "size", "color",
//               "halign": left|center|right, "valign": top|middle|bottom, "wrap": bool }
//   "group":  { "opacity": 0..1 }
//   "button": { "calls": [call, ...], "interactable": bool }
//   "pointerArea": { "down": [call, ...], "up": [call, ...] }
//   "scroll": { "vertical": bool, "content": ref }
//   "textField": { "label": ref, "text", "onChanged": [call, ...], "onEnd": [call, ...] }
//   "audio":  { "clip": name, "pitch": factor > 0 }
// call: { "op": "NewChord1", "arg": 3 | true | 0.5 | "text" }; no "arg": no argument. A JSON
//   integer is a 32-bit integer, any other number a float.
// ref: "a/b/c" (names from a top object of the tree, or from a template's name), "Name" (the
//   first object of that name in drawing order, else the template of that name), or relative to
//   the object holding the reference: "./Tab/Marker1", "../Label". References are resolved once
//   the whole file is built, so they may point forwards.
// Every object level also takes a "//" key for a comment. Any other unknown key is a fault.
//
// Places: "objects/<name>" for a top object; a child adds "/children/<name>"; an object without
// a name, or whose name its siblings share, is named by its index instead ("objects/Editor/
// children/3"). Templates are under "templates/". Parts add their key ("objects/TopBar/image"),
// calls their list and index (".../button/calls/0").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Picture.h"
#include "platform/Scene.h"

namespace pb {

// what() is "<file>: <place>: <why>".
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds the object a reference names, or an empty handle.
using SceneRef = std::function<Obj(const std::string& ref)>;

// Makes one app component from its JSON. `resolve` finds objects (relative references start
// at the object holding the component) and stops the load when one is missing; a factory
// reports its own faults by throwing any std::exception, whose message becomes the why.
struct ComponentFactory {
    const void* tag = nullptr;  // componentTag<T>() of the type it makes
    std::function<std::unique_ptr<Component>(const nlohmann::json& data, const SceneRef& resolve,
                                             const std::string& place)>
        make;
};
using ComponentFactories = std::map<std::string, ComponentFactory, std::less<>>;

// A factory for components of type T: `make` returns std::unique_ptr<T> (or <Component>).
template <class T, class F>
ComponentFactory componentFactory(F make) {
    return {componentTag<T>(), std::move(make)};
}

// Whether a call's operation exists; empty accepts every name.
using KnownOp = std::function<bool(std::string_view op)>;

struct LoadedScene {
    PictureTable pictures;
    FontTable fonts;
    std::vector<std::string> clips;
    nlohmann::json controller = nlohmann::json::object();
    // Resolves a reference from the root, as the file's own references are (relative ones name
    // nothing here); an empty handle when nothing matches. Valid while the scene lives.
    SceneRef resolve;
};

// Builds the file's objects and templates into `scene` (under its root). On a fault nothing
// of the file is left in the scene and SceneFileError is thrown.
LoadedScene loadSceneFile(Scene& scene, const std::filesystem::path& file,
                          const ComponentFactories& components = {}, const KnownOp& knownOp = {});
// The same from text; `fileName` starts every message.
LoadedScene loadSceneText(Scene& scene, std::string_view text, const std::string& fileName = "scene.json",
                          const ComponentFactories& components = {}, const KnownOp& knownOp = {});

// A reference as the scene file writes it; `holder` anchors "./" and "../". Empty when nothing
// matches or the reference is malformed.
Obj resolveSceneRef(const Scene& scene, std::string_view ref, const Obj& holder = {});

}  // namespace pb
