#pragma once
// What the app hands the engine: its scene components, used while the scene file loads, and
// the screen controller, made once the scene is built and before its start().
#include <memory>
#include <string_view>

#include "platform/Controller.h"
#include "platform/SceneFile.h"
#include "platform/Services.h"

namespace pb {

// The app's own components by the type name the scene file's "components" use.
ComponentFactories sceneComponents();

std::unique_ptr<Controller> makeController(Services& services, const LoadedScene& scene);

// Whether the controller has a public operation of that name (checks the scene's bindings).
bool isControllerOperation(std::string_view op);

}  // namespace pb
