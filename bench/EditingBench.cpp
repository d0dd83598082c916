// The chord editor in the real app, headless:
//  - Tap latency: frames from the release of a tap on a chord until its strings start, then the
//    samples until the first one of the chord reaches the output, plus the device's buffer
//    (128 frames at 48 kHz). Reported as counters of the first benchmark.
//  - The frame operation's cost while a chord is dragged across the grid (the controller's
//    frame alone, and the whole engine frame with its offline audio).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/ControllerFactory.h"
#include "app/UkButtons1.h"
#include "platform/Engine.h"
#include "platform/OfflineAudioOutput.h"
#include "platform/PrefStore.h"
#include "song/PrefKeys.h"
#include "tests/AppHarness.h"

namespace {

using namespace pb;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kDeviceRate = 48000;
constexpr int kDeviceBufferFrames = 128;

// A full page of chords, past the first run, on a real store in a temporary folder.
struct App : test::AppHarness {
    App()
        : test::AppHarness([](PrefStore& store) {
              store.setInt(kFirstOpenPref.key, 1);
              store.setInt(kHarpwellShownPref.key, 1);
              store.setString(pageKey(kFirstSongNumber, 0), "100191150174123165106137183199");
          }) {
        frames(2, kFrame);
    }
};

void BM_TapToFirstSample(benchmark::State& state) {
    App app;
    OfflineAudioOutput& out = *app.engine().offlineAudio();
    out.setRecording(true);
    double framesToPlay = 0, samplesToSound = 0;
    int taps = 0;
    for (auto _ : state) {
        out.mixer().stopAll();
        app.engine().frames(3, kFrame);  // the cut-off fade dies away
        app.engine().pointerAt({0, -80});  // the chord in slot 5
        app.engine().down();
        app.engine().frames(3, kFrame);
        out.clearRecording();
        app.engine().up();
        int frames = 0;
        std::size_t before = 0;
        while (out.mixer().playingCount() == 0 && frames < 30) {
            before = out.recorded().size();
            app.engine().frames(1, kFrame);  // input, the frame operation, then this frame's audio
            ++frames;
        }
        const std::vector<float>& rec = out.recorded();
        std::size_t first = before;
        while (first < rec.size() && std::fabs(rec[first]) < 1e-6f) ++first;
        framesToPlay += frames;
        samplesToSound += static_cast<double>(first - before) / out.channels();
        ++taps;
    }
    const double frames = framesToPlay / taps, samples = samplesToSound / taps;
    const double frameMs = 1000.0 * kFrame;
    const double bufferMs = 1000.0 * kDeviceBufferFrames / kDeviceRate;
    state.counters["frames_after_release"] = frames;
    state.counters["mixer_samples_to_sound"] = samples;
    state.counters["buffer_ms"] = bufferMs;
    // A release lands anywhere in a frame, so up to one frame passes before the frame that sees
    // it (half on average); the strings then wait for the next device callback (up to one
    // buffer) and play out through its buffer (one more).
    state.counters["latency_ms_worst"] = frames * frameMs + 1000.0 * samples / kDeviceRate + 2 * bufferMs;
    state.counters["latency_ms_typical"] = (frames - 0.5) * frameMs + 1000.0 * samples / kDeviceRate + 1.5 * bufferMs;
}
BENCHMARK(BM_TapToFirstSample)->Iterations(20)->Unit(benchmark::kMillisecond);

// Lift the chord in slot 5 and keep it moving in a circle over the grid.
void startDrag(App& app) {
    app.engine().pointerAt({0, -80});
    app.engine().down();
    app.engine().frames(1, kFrame);
    app.engine().pointerAt({0, 0});
    app.engine().frames(2, kFrame);
}

Vec2 around(int i) {
    const float a = static_cast<float>(i) * 0.05f;
    return {250.0f * std::cos(a), 250.0f * std::sin(a)};
}

void BM_DragFrameControllerOnly(benchmark::State& state) {
    App app;
    startDrag(app);
    UkButtons1& c = app.controller();
    int i = 0;
    for (auto _ : state) {
        app.engine().pointerAt(around(i++));
        c.frame(static_cast<float>(kFrame));
    }
    if (!c.dragCheck) state.SkipWithError("the chord was not lifted");
}
BENCHMARK(BM_DragFrameControllerOnly);

void BM_DragFrameWholeEngine(benchmark::State& state) {
    App app;
    startDrag(app);
    int i = 0;
    for (auto _ : state) {
        app.engine().pointerAt(around(i++));
        app.engine().frames(1, kFrame);
    }
    if (!app.controller().dragCheck) state.SkipWithError("the chord was not lifted");
}
BENCHMARK(BM_DragFrameWholeEngine);

}  // namespace
