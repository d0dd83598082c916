#pragma once
// What the engine offers the screen controller besides the scene.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Geometry.h"

namespace pb {

class PrefStore;
class Scene;
class Routines;

// Opens URLs with the desktop's handler; tests record instead.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

// The pointer as the controller reads it each frame.
struct PointerState {
    bool held = false;   // primary button or a finger is down
    Vec2 positionPx{};   // pixels, origin bottom-left, y up
    int screenWidthPx = 900;
    int screenHeightPx = 1600;
};

struct Services {
    std::filesystem::path assetDir;  // the scene file, voicings and texts live here
    Scene* scene = nullptr;
    PrefStore* prefs = nullptr;
    UrlOpener* urls = nullptr;
    Routines* routines = nullptr;
    const PointerState* pointer = nullptr;
    std::function<void()> quit;                       // ends the app after this frame
    std::function<void(bool)> setBackKeyLeavesApp;    // the system back key's leave-app setting
};

}  // namespace pb
