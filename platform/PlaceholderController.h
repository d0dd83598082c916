#pragma once
// The controller of the placeholder scene (placeholder_scene.json): a few plain fields and
// operations, enough to drive every engine service from a script or a test without the app.
// The engine picks it whenever the scene file it loads is the placeholder.
#include <memory>
#include <string_view>

#include "platform/Controller.h"
#include "platform/Services.h"

namespace pb {

constexpr const char* kPlaceholderSceneFile = "placeholder_scene.json";

// Operations: Ping(int), Toggle(bool), Later(int milliseconds: a routine then counts a run),
// OpenLink(text), Pluck(int: the n-th audio source), Named() (the name field's Return), Quit().
std::unique_ptr<Controller> makePlaceholderController(Services& services);
bool isPlaceholderOperation(std::string_view op);

}  // namespace pb
