#pragma once
// Boots the real app headless in-process: the real scene file, voicings and texts, and a real
// SQLite store in a temporary folder. Tests press, drag and release at layout positions, advance
// frames with a chosen frame time, and read controller fields, scene objects and the store.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/ControllerFactory.h"
#include "app/UkButtons1.h"
#include "platform/Engine.h"
#include "platform/OfflineAudioOutput.h"
#include "platform/PrefStore.h"
#include "tests/TempDir.h"

namespace pb::test {

class AppHarness {
public:
    // `seed` runs against the store before the app opens it (to lay down stored songs).
    template <class Seed>
    explicit AppHarness(Seed seed, int widthPx = 900, int heightPx = 1600) {
        {
            PrefStore store(data_.path());
            seed(store);
        }
        boot(widthPx, heightPx);
    }
    explicit AppHarness(int widthPx = 900, int heightPx = 1600) { boot(widthPx, heightPx); }

    // Closes the app and opens it again on the same store, as a restart would.
    void restart() {
        const int w = engine_->fit().widthPx, h = engine_->fit().heightPx;
        engine_.reset();
        boot(w, h);
    }

    Engine& engine() { return *engine_; }
    UkButtons1& controller() { return static_cast<UkButtons1&>(engine_->controller()); }
    PrefStore& prefs() { return engine_->prefs(); }
    Scene& scene() { return engine_->scene(); }
    OfflineAudioOutput& audio() { return *engine_->offlineAudio(); }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    void frames(int n, double dt = 1.0 / 60.0) { engine_->frames(n, dt); }
    void pointerAt(float x, float y) { engine_->pointerAt({x, y}); }
    void down() { engine_->down(); }
    void up() { engine_->up(); }
    bool click(std::string_view name) { return engine_->click(name); }
    bool call(std::string_view op, const CallArg& arg = {}) { return engine_->call(op, arg); }
    void screenshot(const std::filesystem::path& file) { engine_->screenshot(file); }

    // A press at (x, y) held for `holdFrames` frames, then released, with one frame after.
    void tap(float x, float y, int holdFrames = 2) {
        pointerAt(x, y);
        down();
        frames(holdFrames);
        up();
        frames(1);
    }
    // Press at `from`, move to `to` in `steps` frames, release, and let the drop settle.
    void drag(Vec2 from, Vec2 to, int steps = 10, int settleFrames = 30) {
        pointerAt(from.x, from.y);
        down();
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            pointerAt(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            frames(1);
        }
        up();
        frames(settleFrames);
    }
    // The chord picked through the picker: root 1-12, type 1-10, with the menus' animations.
    void pickChord(int root, int type) {
        call("Menu1", true);
        frames(20);
        call("NewChord1", root);
        frames(20);
        call("NewChord2", type);
        frames(20);
    }

private:
    void boot(int widthPx, int heightPx) {
        EngineOptions options;
        options.dataDir = data_.path();
        options.assetDir = PLINKBOOK_ASSET_DIR;
        options.width = widthPx;
        options.height = heightPx;
        options.drawEveryFrame = false;  // tests draw only when they take a screenshot
        options.components = sceneComponents();
        options.knownOp = isControllerOperation;
        engine_ = Engine::headless(options, &makeController);
    }

    TempDir data_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace pb::test
