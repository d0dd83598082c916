// Drives the real app headless in-process and measures what the bench script reports from it.
//
// Run under callgrind with --collect-atstart=no: each phase switches instruction counting on only
// around the work it measures (the controller's frame operation, its start-up, a direct call),
// then dumps the count under the phase's name. Each phase prints one line
//     phase NAME UNITS
// (the dump's instructions divided by UNITS give the figure per frame, call or turn), and the
// tap phase prints
//     tap_frames N
// the frames from the release of a tap on a chord until its strings start. Without valgrind the
// counting requests do nothing and the lines are still printed.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PB_ZERO() CALLGRIND_ZERO_STATS
#define PB_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define PB_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define PB_ZERO() ((void)0)
#define PB_TOGGLE() ((void)0)
#define PB_DUMP(name) ((void)(name))
#endif

#include "app/ControllerFactory.h"
#include "app/UkButtons1.h"
#include "platform/Engine.h"
#include "platform/Mixer.h"
#include "platform/OfflineAudioOutput.h"
#include "platform/PrefStore.h"
#include "song/PrefKeys.h"
#include "tests/TempDir.h"

namespace {

using namespace pb;

constexpr double kFrame = 1.0 / 60.0;
constexpr Vec2 kSlot5{0, -80};

// Counting on for the lifetime of the object, when asked to.
class Counting {
public:
    explicit Counting(bool on) : on_(on) {
        if (on_) PB_TOGGLE();
    }
    ~Counting() {
        if (on_) PB_TOGGLE();
    }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;

private:
    bool on_;
};

// The real controller, with counting around its start-up and its frame operation on request.
class Metered final : public Controller {
public:
    explicit Metered(std::unique_ptr<Controller> inner) : inner_(std::move(inner)) {}
    bool countStart = false;
    bool countFrames = false;

    void start() override {
        Counting c(countStart);
        inner_->start();
    }
    void frame(float dt) override {
        Counting c(countFrames);
        inner_->frame(dt);
    }
    bool call(std::string_view op, const CallArg& arg) override { return inner_->call(op, arg); }
    bool hasOperation(std::string_view op) const override { return inner_->hasOperation(op); }
    nlohmann::json state() const override { return inner_->state(); }
    UkButtons1& app() { return static_cast<UkButtons1&>(*inner_); }

private:
    std::unique_ptr<Controller> inner_;
};

std::string fullPage(int shift) {
    std::string page;
    for (int s = 0; s < 9; ++s) page += std::to_string(100 + (shift * 9 + s * 13) % 120);
    return page;
}

// One own song of `pages` full pages, past the first run.
std::vector<PrefEntry> ownSong(int pages) {
    std::vector<PrefEntry> e{{std::string(kFirstOpenPref.key), 1}, {std::string(kHarpwellShownPref.key), 1},
                             {pageCountKey(kFirstSongNumber), std::to_string(pages)}};
    for (int p = 0; p < pages; ++p) e.push_back({pageKey(kFirstSongNumber, p), fullPage(p)});
    return e;
}

// A thousand saved songs of four pages each, the first one open.
std::vector<PrefEntry> thousandSongs() {
    std::vector<PrefEntry> e{{std::string(kFirstOpenPref.key), 1},
                             {std::string(kHarpwellShownPref.key), 1},
                             {std::string(kTotalSavedPref.key), 1000},
                             {std::string(kFileIndexMaxPref.key), kFirstSongNumber + 999},
                             {std::string(kFileIndexPref.key), kFirstSongNumber},
                             {std::string(kRecentSongNameKey), std::string("Song 1")}};
    for (int n = 1; n <= 1000; ++n) {
        const std::int32_t song = kFirstSongNumber + n - 1;
        e.push_back({fileMapNumKey(n), song});
        e.push_back({fileMapNameKey(n), "Song " + std::to_string(n)});
        e.push_back({pageCountKey(song), std::string("4")});
        for (int p = 0; p < 4; ++p) e.push_back({pageKey(song, p), fullPage(n + p)});
    }
    return e;
}

struct App {
    test::TempDir data;
    std::unique_ptr<Engine> engine;
    Metered* metered = nullptr;

    App(const std::vector<PrefEntry>& seed, bool countStart) {
        if (!seed.empty()) PrefStore(data.path()).setAll(seed);
        EngineOptions options;
        options.dataDir = data.path();
        options.drawEveryFrame = false;  // the frame operation alone; drawing is measured elsewhere
        options.components = sceneComponents();
        options.knownOp = isControllerOperation;
        engine = Engine::headless(options, [&](Services& s, const LoadedScene& l) {
            auto m = std::make_unique<Metered>(makeController(s, l));
            metered = m.get();
            metered->countStart = countStart;
            return m;
        });
        metered->countStart = false;
    }
    UkButtons1& c() { return metered->app(); }
    // n frames, counted or not.
    void frames(int n, bool counted) {
        metered->countFrames = counted;
        engine->frames(n, kFrame);
        metered->countFrames = false;
    }
    // Frames until the page slide has ended (at most `limit`); returns how many ran.
    int slide(bool counted, int limit = 240) {
        int n = 0;
        while (c().pageMove1 != 0 && n < limit) {
            frames(1, counted);
            ++n;
        }
        return n;
    }
};

void report(const char* name, long units) {
    PB_DUMP(name);
    std::printf("phase %s %ld\n", name, units);
    std::fflush(stdout);
}

void startUp(const char* name, const std::vector<PrefEntry>& seed) {
    PB_ZERO();
    App app(seed, true);
    report(name, 1);
}

void editorPhases() {
    App app(ownSong(3), false);
    app.frames(60, false);  // start-up animations end

    PB_ZERO();
    app.frames(120, true);
    report("idle", 120);

    // Presses held below the lift (the 22nd frame), released, and left to settle uncounted.
    PB_ZERO();
    long pressed = 0;
    for (int i = 0; i < 6; ++i) {
        app.engine->pointerAt(kSlot5);
        app.engine->down();
        app.frames(15, true);
        pressed += 15;
        app.engine->up();
        app.frames(60, false);
    }
    report("press", pressed);

    // The chord of slot 5 lifted and moved round in a circle over the grid.
    app.engine->pointerAt(kSlot5);
    app.engine->down();
    app.frames(1, false);
    app.engine->pointerAt({0, 0});
    app.frames(2, false);
    if (!app.c().dragCheck) std::fprintf(stderr, "app_probe: the chord was not lifted\n");
    PB_ZERO();
    for (int i = 0; i < 120; ++i) {
        const float a = static_cast<float>(i) * 0.05f;
        app.engine->pointerAt({250.0f * std::cos(a), 250.0f * std::sin(a)});
        app.frames(1, true);
    }
    report("drag", 120);
    app.engine->pointerAt(kSlot5);  // drop it back where it was
    app.engine->up();
    app.frames(60, false);

    // Forward to page 2 and back: every frame of both slides, the turns included.
    PB_ZERO();
    long slid = 0;
    for (bool back : {false, true}) {
        app.engine->call("PageAnimation", CallArg{back});
        slid += app.slide(true);
        app.frames(30, false);
    }
    report("slide", slid);

    // A tap on the chord in slot 5, held three frames (50 ms); frames from its release until a
    // string starts. The release reaches the grid at once; a string that starts then counts 0.
    OfflineAudioOutput& out = *app.engine->offlineAudio();
    long total = 0;
    const int taps = 5;
    for (int i = 0; i < taps; ++i) {
        out.mixer().stopAll();
        app.frames(30, false);
        app.engine->pointerAt(kSlot5);
        app.engine->down();
        app.frames(3, false);
        app.engine->up();
        int n = 0;
        while (out.mixer().playingCount() == 0 && n < 60) {
            app.frames(1, false);
            ++n;
        }
        total += n;
    }
    std::printf("tap_frames %.2f\n", static_cast<double>(total) / taps);
}

void longSongPhases() {
    App app(ownSong(100), false);
    app.frames(60, false);

    PB_ZERO();
    const int reads = 20;
    for (int i = 0; i < reads; ++i) {
        Counting on(true);
        app.c().GetSongData();
    }
    report("read100", reads);

    // Whole turns: the arrow's operation and every frame of its slide.
    PB_ZERO();
    const int turns = 4;
    long frames = 0;
    for (int i = 0; i < turns; ++i) {
        {
            Counting on(true);
            app.engine->call("PageAnimation", CallArg{false});
        }
        frames += app.slide(true);
        app.frames(30, false);
    }
    report("turn100", turns);
    std::printf("turn100_frames %.1f\n", static_cast<double>(frames) / turns);
    if (app.c().pageNum != turns) std::fprintf(stderr, "app_probe: the song did not turn %d pages\n", turns);
}

}  // namespace

int main() {
    try {
        startUp("start_empty", {});
        startUp("start_1000", thousandSongs());
        editorPhases();
        longSongPhases();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "app_probe: %s\n", e.what());
        return 1;
    }
    return 0;
}
