#pragma once
// Everything one running app is made of: store, scene, screen fit, drawing, audio, pointer,
// routines, links, the controller and the frame driver. The window runner and the headless
// runner (scripts and tests) boot the same Engine; tests drive it through the same calls the
// script commands use.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/Controller.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Services.h"

namespace pb {

class PrefStore;
class PointerInput;
class Routines;
class FrameDriver;
class MixerAudioPlayer;
class AudioOutput;
class OfflineAudioOutput;
class RecordingUrlOpener;
class Renderer;

using ControllerFactory = std::function<std::unique_ptr<Controller>(Services&, const LoadedScene&)>;

struct EngineOptions {
    std::filesystem::path dataDir;    // empty: PrefStore::defaultDataDir()
    std::filesystem::path assetDir;   // empty: the built-in assets folder
    // Empty: assetDir/scene.json, else assetDir/placeholder_scene.json. A file named
    // placeholder_scene.json runs with the placeholder controller instead of the factory's.
    std::filesystem::path sceneFile;
    // Headless: the screen in pixels. Window: the window's size in points.
    int width = 0, height = 0;        // 0: 900 × 1600 headless, 450 × 800 in a window
    // Headless: a screenshot shows the last frame exactly, as if every frame were drawn. It is
    // drawn only when needed: for a screenshot, or before the first engine call after it that
    // may change the scene. Off, a screenshot draws the scene as it is then (tests that touch
    // the scene directly between frames want this).
    bool drawEveryFrame = true;
    // Headless: each URL the app opens is also written here as "url <URL>".
    std::ostream* urlEcho = nullptr;
    // The app's own scene components, by the type name the scene file uses.
    ComponentFactories components;
    // Whether a scene control's operation exists; empty accepts every name.
    KnownOp knownOp;
};

// A boot failure other than the store's: the message says what and where. `exitCode` is what
// the app exits with: 2 for a bad scene or assets folder, 3 when the system refuses a window.
class EngineError : public std::runtime_error {
public:
    EngineError(int exitCode, const std::string& message) : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

class Engine {
public:
    // Boots with no window and no sound card: offline audio, software drawing on a surface.
    // Throws StoreError, SceneFileError or EngineError; the controller's start() has run.
    static std::unique_ptr<Engine> headless(const EngineOptions& options, const ControllerFactory& make);
    // Boots with a resizable, HiDPI-aware window and the sound device (silent if it has none).
    static std::unique_ptr<Engine> window(const EngineOptions& options, const ControllerFactory& make);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The window's loop until the app quits or the window closes; returns the exit status.
    int runWindow();

    // --- Driving it (headless) -------------------------------------------------------------
    // Runs n frames of `dt` seconds each; stops early once the app has asked to quit.
    void frames(int n, double dt = 1.0 / 60.0);
    // Puts the pointer at a layout position (a drag, while it is down).
    void pointerAt(Vec2 layout);
    Vec2 pointerLayout() const;
    // Press and release at the pointer, as a touch would: targets react at once.
    void down();
    void up();
    bool pointerDown() const;
    // The topmost active object of that name, or empty.
    Obj findActive(std::string_view name) const;
    // Its rectangle's centre in layout units.
    Vec2 centreOf(const Obj& obj) const;
    // Pointer to the centre of the topmost active object named `name`, down, one frame, up,
    // one frame. False (and nothing done) when there is no such object.
    bool click(std::string_view name);
    // A controller operation as a scene control calls it; false when it has no such operation
    // or refuses the argument.
    bool call(std::string_view op, const CallArg& arg);
    // Text into the focused field.
    void type(std::string_view text);
    // "Return", "Backspace" or "Back"; false for another name.
    bool key(std::string_view name);
    // The last drawn frame as PNG (draws one first when none has been). Throws on failure.
    void screenshot(const std::filesystem::path& file);
    // {"controller": state(), "objects": [{path, active, shown, position, scale, opacity, text}]}
    nlohmann::json stateJson() const;
    bool quitRequested() const;

    // --- Parts, for tests ------------------------------------------------------------------
    Scene& scene();
    const LoadedScene& loaded() const;
    Controller& controller();
    PrefStore& prefs();
    PointerInput& input();
    Routines& routines();
    FrameDriver& driver();
    MixerAudioPlayer& audio();
    // The offline output, or null when sound goes to a device.
    OfflineAudioOutput* offlineAudio();
    // The recorder of opened URLs (headless), or null when URLs go to the desktop.
    RecordingUrlOpener* recordedUrls();
    const ScreenFit& fit() const;
    Services& services();

private:
    struct Impl;
    explicit Engine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pb
