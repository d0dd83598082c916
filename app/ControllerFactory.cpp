// Hands the engine the app's scene components and its one screen controller.
#include "app/ControllerFactory.h"

#include "app/UkButtons1.h"
#include "editing/FretPositionsFile.h"

namespace pb {

ComponentFactories sceneComponents() {
    ComponentFactories factories;
    addEditingComponents(factories);
    return factories;
}

std::unique_ptr<Controller> makeController(Services& services, const LoadedScene& scene) {
    auto controller = std::make_unique<UkButtons1>(services);
    controller->bindScene(scene);
    return controller;
}

}  // namespace pb
