#pragma once
// The interface the engine drives: one screen controller, started once, then called per frame.
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/Scene.h"

namespace pb {

class Controller {
public:
    virtual ~Controller() = default;
    // Once, before the first frame.
    virtual void start() = 0;
    // Once per frame, with the frame time in seconds (already clamped by the engine).
    virtual void frame(float dt) = 0;
    // A public operation by name, as a scene control calls it. False when there is no such
    // operation or the argument has the wrong kind.
    virtual bool call(std::string_view op, const CallArg& arg) = 0;
    // Whether `op` names a public operation (the scene file's bindings are checked with this).
    virtual bool hasOperation(std::string_view op) const = 0;
    // Every plain field under its own name: numbers, booleans, texts, arrays of them,
    // positions as [x, y, z].
    virtual nlohmann::json state() const = 0;
};

}  // namespace pb
