// Time to draw one frame of the real editor screen with the software renderer, caches hot: the
// app booted headless from its own scene file on a page with five chords, drawn at a phone's
// point size (450 x 800) and at a large phone's pixels (1080 x 2400).
// Set PLINKBOOK_RENDER_PNG_DIR to also write each size's frame there as a PNG.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/ControllerFactory.h"
#include "platform/Engine.h"
#include "platform/Fonts.h"
#include "platform/PrefStore.h"
#include "platform/Renderer.h"
#include "song/PrefKeys.h"
#include "tests/AppHarness.h"

namespace {

using namespace pb;

constexpr Color kPageBackground{38, 38, 46, 255};  // the engine's letterbox colour

void drawEditor(benchmark::State& state, int w, int h) {
    test::AppHarness app(
        [](PrefStore& store) {
            store.setInt(kFirstOpenPref.key, 1);
            store.setInt(kHarpwellShownPref.key, 1);
            store.setString(pageKey(kFirstSongNumber, 0), "100000127000155000169183000");
        },
        w, h);
    Engine* engine = &app.engine();
    engine->frames(60);  // start-up animations end
    // The engine's own drawing path, on a renderer of our own so the loop draws and nothing else.
    Renderer r(w, h, engine->loaded().pictures, engine->loaded().fonts,
               defaultFontDirs(engine->services().assetDir.string()));
    r.draw(engine->scene(), engine->fit(), kPageBackground);  // warm the caches
    if (const char* dir = std::getenv("PLINKBOOK_RENDER_PNG_DIR"))
        r.writePng(std::string(dir) + "/editor-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    for (auto _ : state) {
        r.draw(engine->scene(), engine->fit(), kPageBackground);
        benchmark::DoNotOptimize(r.surface()->pixels);
    }
    state.counters["objects"] = r.stats().objectsDrawn;
}

void BM_DrawEditor_450x800(benchmark::State& s) { drawEditor(s, 450, 800); }
void BM_DrawEditor_1080x2400(benchmark::State& s) { drawEditor(s, 1080, 2400); }

BENCHMARK(BM_DrawEditor_450x800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEditor_1080x2400)->Unit(benchmark::kMillisecond);

}  // namespace
