// Time to draw one frame of a busy screen with the software renderer, caches hot: a top bar with
// icons and a title, nine rounded panels with a name and a small fretboard each, a round button.
// Set PLINKBOOK_RENDER_PNG_DIR to also write each screen size's frame there as a PNG.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/Fonts.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace {

using namespace pb;

constexpr Color kBg{38, 38, 46, 255};

// Each key here is used by buildBusyScene() as a picture name, so renaming one means changing both
// places.
PictureTable pictures() {
    return {{"panel", {PictureDef::Kind::RoundedRect, 28.0f, 0.0f, 0}},
            {"bar", {PictureDef::Kind::RoundedRect, 4.0f, 0.0f, 0}},
            {"dot", {PictureDef::Kind::Circle, 0.0f, 0.0f, 0}},
            {"ring", {PictureDef::Kind::Ring, 0.0f, 6.0f, 0}},
            {"menu", {PictureDef::Kind::Glyph, 0.0f, 0.0f, 0xF35C}},
            {"back", {PictureDef::Kind::Glyph, 0.0f, 0.0f, 0xF04D}},
            {"forward", {PictureDef::Kind::Glyph, 0.0f, 0.0f, 0xF054}},
            {"more", {PictureDef::Kind::Glyph, 0.0f, 0.0f, 0xF1D9}},
            {"plus", {PictureDef::Kind::Glyph, 0.0f, 0.0f, 0xF415}}};
}

FontTable fonts() { return {{"regular", {"Inter-Regular.otf"}}, {"bold", {"Inter-Bold.otf"}}}; }

// Turns a corner and a size into the two offsets of a RectPart: {-130, -190, 260, 380} becomes min
// (-130, -190) and max (130, 190). The numbers in buildBusyScene() are centred on the parent, so a
// child with that rect covers a 260 by 380 parent exactly.
Obj box(Scene& s, const Obj& parent, Rect r) {
    Obj o = s.create("o", parent);
    RectPart& rect = o.addRect();
    rect.offsetMin = {r.x, r.y};
    rect.offsetMax = {r.x + r.w, r.y + r.h};
    return o;
}

Obj image(Scene& s, const Obj& parent, Rect r, Color c, const char* picture = "") {
    Obj o = box(s, parent, r);
    o.addImage() = {c, picture, false};
    return o;
}

Obj label(Scene& s, const Obj& parent, Rect r, std::string text, float size, const char* font = "regular",
          Color c = {255, 255, 255, 255}) {
    Obj o = box(s, parent, r);
    TextPart& t = o.addText();
    t.text = std::move(text);
    t.size = size;
    t.font = font;
    t.color = c;
    return o;
}

void buildBusyScene(Scene& s, bool swing) {
    const Color white{255, 255, 255, 255}, secondary{255, 255, 255, 153}, accent{0, 153, 255, 255};
    // Top bar.
    Obj bar = image(s, {}, {-450, 660, 900, 140}, {47, 47, 55, 255});
    image(s, bar, {-440, -35, 70, 70}, white, "menu");
    image(s, bar, {-340, -35, 70, 70}, accent, "back");
    label(s, bar, {-250, -10, 500, 60}, "Island Evening", 46, "bold");
    label(s, bar, {-250, -60, 500, 44}, "Page 2 / 5", 30, "regular", secondary);
    image(s, bar, {270, -35, 70, 70}, accent, "forward");
    image(s, bar, {370, -35, 70, 70}, white, "more");
    // The grid: nine chord panels.
    const char* names[9] = {"C", "Am", "F", "G7", "Dm", "E7", "Cmaj7", "Bb", "F#m"};
    for (int i = 0; i < 9; ++i) {
        // The remainder gives the column and integer division the row: i = 0 centres at (-290,
        // 400), i = 4 at (0, -20) and i = 8 at (290, -440).
        const float cx = -290.0f + 290.0f * (i % 3), cy = 400.0f - 420.0f * (i / 3);
        Obj slot = box(s, {}, {cx - 130, cy - 190, 260, 380});
        // The rest of the panel hangs below the slot, so this one rotation turns the middle panel,
        // its name and its fretboard together.
        if (swing && i == 4) slot.setRotation(12.0f);
        Obj group = box(s, slot, {-130, -190, 260, 380});
        group.addGroup().opacity = i == 8 ? 0.6f : 1.0f;
        image(s, group, {-130, -190, 260, 380}, {72, 72, 98, 153}, "panel");
        label(s, group, {-120, 90, 240, 90}, names[i], 72, "bold");
        // Fretboard: nut, four frets 77 apart, four strings, markers.
        image(s, group, {-90, 60, 180, 8}, white, "bar");
        // f = 1, 2, 3 puts the lines at y = -17, -94 and -171, stepping down from the nut at 60.
        for (int f = 1; f <= 3; ++f) image(s, group, {-90, 60.0f - 77.0f * f, 180, 3}, secondary);
        // Strings are centred on x = -90, -30, 30 and 90, half their width of 3 being taken off.
        // They run from the lowest line at -171 up to 64, which is inside the nut's 60 to 68.
        for (int k = 0; k < 4; ++k) image(s, group, {-90.0f + 60.0f * k - 1.5f, -171, 3, 235}, white);
        // Marker k sits midway between two lines, at y = 21.5, -55.5 and -132.5, on string (i + k)
        // % 4, so i = 3 uses strings 3, 0 and 1. Taking off 16 centres the dot of 32.
        for (int k = 0; k < 3; ++k)
            image(s, group, {-90.0f + 60.0f * ((i + k) % 4) - 16, 60.0f - 77.0f * (k + 0.5f) - 16, 32, 32}, white, "dot");
    }
    // The picker toggle and a help line.
    Obj toggle = image(s, {}, {330, -800 + 30, 100, 100}, accent, "dot");
    image(s, toggle, {-32, -32, 64, 64}, white, "plus");
    image(s, {}, {-440, -800 + 30, 100, 100}, white, "ring");
    Obj help = label(s, {}, {-330, -790, 640, 110}, "Tap a chord to hear it. Hold and drag to move it to another slot.", 28);
    help.text()->wrap = true;
}

// Google Benchmark may call this several times with different iteration counts, so the scene, the
// renderer and the warm-up are redone on each call and must stay outside the timed loop.
void drawFrame(benchmark::State& state, int w, int h, bool swing) {
    SDL_Init(0);
    Scene scene;
    buildBusyScene(scene, swing);
    const ScreenFit fit = ScreenFit::forScreen(w, h);
    Renderer r(w, h, pictures(), fonts(), defaultFontDirs(""));
    r.draw(scene, fit, kBg);  // warm the caches
    // Written before the loop so that encoding and disk time are not measured. The suffix keeps
    // the two 1080x2400 benchmarks from overwriting each other's image.
    if (const char* dir = std::getenv("PLINKBOOK_RENDER_PNG_DIR"))
        r.writePng(std::string(dir) + "/busy-" + std::to_string(w) + "x" + std::to_string(h) + (swing ? "-swing" : "") + ".png");
    // Taken after the warm-up draw, so that draw's misses drop out of the differences below. A
    // miss count above zero means the timed frames did not run entirely from the caches.
    const DrawStats before = r.stats();
    for (auto _ : state) {
        r.draw(scene, fit, kBg);
        benchmark::DoNotOptimize(r.surface()->pixels);
    }
    const DrawStats after = r.stats();
    state.counters["objects"] = after.objectsDrawn;
    state.counters["textMisses"] = static_cast<double>(after.textMisses - before.textMisses);
    state.counters["shapeMisses"] = static_cast<double>(after.shapeMisses - before.shapeMisses);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawBusyFrame_450x800(benchmark::State& s) { drawFrame(s, 450, 800, false); }
void BM_DrawBusyFrame_1080x2400(benchmark::State& s) { drawFrame(s, 1080, 2400, false); }
// One panel turned (the picker's swing): its triangles take the general path.
void BM_DrawBusyFrameSwing_1080x2400(benchmark::State& s) { drawFrame(s, 1080, 2400, true); }

BENCHMARK(BM_DrawBusyFrame_450x800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusyFrame_1080x2400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusyFrameSwing_1080x2400)->Unit(benchmark::kMillisecond);

}  // namespace
