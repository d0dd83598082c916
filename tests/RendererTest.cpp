/*
 * Draws small scenes into an off-screen surface and checks the colours of chosen pixels, so that a
 * wrong placement, order, blend or shape shows up as a wrong colour. A test builds its objects in
 * scene_ with box and filled, calls render, then reads the frame back through pixel, at and inked.
 * Those readers depend on the renderer and the fit left by the last draw, so a draw has to come
 * first. The tests after the fixture's own need no frame: they check font lookup, UTF-8 encoding
 * and the coverage values of shapes.
 */
#include "platform/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/Fonts.h"
#include "platform/ShapeCache.h"
#include "tests/TempDir.h"

namespace pb {
namespace {

constexpr Color kBg{38, 38, 46, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kWhite{255, 255, 255, 255};

// The values after the kind are radius, thickness and code point, zero where the kind takes none.
// The dot needs no radius because its rectangle sets its size. Tests name these keys as strings,
// so a renamed key becomes an unknown picture and fails the lastError check in render.
PictureTable testPictures() {
    PictureTable p;
    p["panel"] = {PictureDef::Kind::RoundedRect, 40.0f, 0.0f, 0};
    p["dot"] = {PictureDef::Kind::Circle, 0.0f, 0.0f, 0};
    p["ring"] = {PictureDef::Kind::Ring, 0.0f, 20.0f, 0};
    p["menu"] = {PictureDef::Kind::Glyph, 0.0f, 0.0f, 0xF35C};
    return p;
}

FontTable testFonts() { return {{"regular", {"Inter-Regular.otf"}}, {"bold", {"Inter-Bold.otf"}}}; }

// An object whose rectangle is `r` (layout units, y up) in a parent centred on the screen.
Obj box(Scene& scene, const Obj& parent, Rect r, std::string name = "box") {
    Obj o = scene.create(std::move(name), parent);
    RectPart& rect = o.addRect();
    // The offsets count from the parent's centre. {100, -200, 200, 200} becomes offsetMin (100,
    // -200) and offsetMax (300, 0), and a child at {-50, -50, 100, 100} covers a 100 by 100 parent
    // exactly.
    rect.offsetMin = {r.x, r.y};
    rect.offsetMax = {r.x + r.w, r.y + r.h};
    return o;
}

Obj filled(Scene& scene, const Obj& parent, Rect r, Color c, std::string picture = "") {
    Obj o = box(scene, parent, r);
    ImagePart& img = o.addImage();
    img.color = c;
    img.picture = std::move(picture);
    return o;
}

class RendererTest : public testing::Test {
protected:
    // Zero asks SDL for no subsystem, so the suite needs neither a display nor an audio device.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError(); }

    void render(int w, int h) {
        // The fit is replaced on every call because at and inked convert with it and must match
        // the frame just drawn.
        fit_ = ScreenFit::forScreen(w, h);
        // Built on the first call and then kept, so a second render in the same test draws with
        // caches already filled. The size given here matters for that first call; later frames
        // take theirs from the fit passed to draw.
        if (!renderer_) renderer_ = std::make_unique<Renderer>(w, h, testPictures(), testFonts(), defaultFontDirs(""));
        renderer_->draw(scene_, fit_, kBg);
        // Any reported problem fails the test, which is why the test of unknown names draws by
        // hand. A fatal assertion in a helper ends just the helper, and the calling test carries
        // on.
        ASSERT_EQ(renderer_->lastError(), "");
    }

    // Coordinates are surface pixels with row 0 at the top. There is no range check, so the caller
    // must stay inside the surface; inked clamps for that reason.
    Color pixel(int x, int y) const {
        SDL_Surface* s = renderer_->surface();
        // The pitch is the length of a row in bytes and may include padding, so the row is found
        // through a byte pointer before it is read as 32-bit pixels.
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
        Color c;
        SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // The pixel under a layout point.
    Color at(Vec2 layout) const {
        // Layout pixels count upwards from the bottom while surface rows count downwards, hence
        // the flip. At 450 by 800 the layout origin maps to (225, 400), which is row 800 - 1 - 400
        // = 399.
        const Vec2 p = fit_.layoutToPixel(layout);
        return pixel(static_cast<int>(p.x), fit_.heightPx - 1 - static_cast<int>(p.y));
    }
    // Alpha is left out of the comparison. The channels are promoted to int before subtracting, so
    // a difference below zero does not wrap.
    static bool near(Color a, Color b, int tol = 3) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    // How many pixels of a pixel rectangle differ from the background.
    int inked(int x0, int y0, int x1, int y1) const {
        int n = 0;
        // The rectangle excludes x1 and y1, and is clipped to the screen so that callers may pass
        // margins reaching past an edge. A pixel within 8 of the background in every channel does
        // not count as ink.
        for (int y = std::max(y0, 0); y < std::min(y1, fit_.heightPx); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, fit_.widthPx); ++x)
                if (!near(pixel(x, y), kBg, 8)) ++n;
        return n;
    }

    Scene scene_;
    ScreenFit fit_;
    // Null until the first render or until a test makes its own.
    std::unique_ptr<Renderer> renderer_;
};

std::string str(Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// At 400 by 200 a pixel is 1600 / 200 = 8 units, so the 900 unit frame is 112.5 pixels wide, about
// x 144 to 256. The corners lie in the bars, the centre in the red.
TEST_F(RendererTest, LetterboxBarsShowTheBackgroundOnAWideScreen) {
    filled(scene_, {}, {-450, -800, 900, 1600}, kRed);  // the whole layout frame
    render(400, 200);  // wide: height fitted, bars left and right
    EXPECT_TRUE(near(pixel(0, 0), kBg)) << str(pixel(0, 0));
    EXPECT_TRUE(near(pixel(399, 199), kBg)) << str(pixel(399, 199));
    EXPECT_TRUE(near(pixel(200, 100), kRed)) << str(pixel(200, 100));
}

TEST_F(RendererTest, RectLandsWhereTheLayoutPutsIt) {
    // Placed off both axes so that a mirrored or flipped result would miss. The left edge is 225 +
    // 100 / 2 = 275, and the top edge at layout height 0 is row 400; a flipped y would fill rows
    // 300 to 400 instead.
    filled(scene_, {}, {100, -200, 200, 200}, kRed);
    render(450, 800);  // 2 units per pixel: pixels x 275..375, rows 400..500
    const struct {
        int x, y;
        Color expected;
    } cases[] = {
        {325, 450, kRed}, {276, 401, kRed}, {373, 498, kRed},  // centre and just inside the corners
        {272, 450, kBg},  {378, 450, kBg},                     // just outside left and right
        {325, 397, kBg},  {325, 503, kBg},                     // just outside top and bottom
    };
    for (const auto& c : cases)
        EXPECT_TRUE(near(pixel(c.x, c.y), c.expected)) << c.x << "," << c.y << " is " << str(pixel(c.x, c.y));
}

TEST_F(RendererTest, HairlinesThinnerThanAPixelStillShow) {
    // Half a pixel wide and high at 2 units per pixel, placed where rounding would drop them;
    // pictured, since SDL keeps plain fills a pixel wide by itself.
    filled(scene_, {}, {-300.8f, -100, 1, 200}, kWhite, "panel");
    // The same case for height: 550.6 and 551.1 pixels from the bottom both round to 551, near row
    // 249.
    filled(scene_, {}, {100, 301.2f, 200, 1}, kWhite, "panel");
    render(450, 800);
    EXPECT_GT(inked(70, 360, 80, 440), 0);
    EXPECT_GT(inked(260, 240, 360, 260), 0);
}

TEST_F(RendererTest, GroupOpacityMultipliesDownTheSubtree) {
    struct Case {
        float outer, inner;
        std::uint8_t alpha;
        float expected;  // the white's share of the mix
    };
    // The expected share is outer times inner times alpha / 255. For 0.5, 1.0 and 128 that gives
    // 64 / 255.
    const Case cases[] = {
        {0.5f, 1.0f, 255, 0.5f},
        {0.5f, 0.5f, 255, 0.25f},
        {1.0f, 1.0f, 128, 128.0f / 255.0f},
        {0.5f, 1.0f, 128, 64.0f / 255.0f},
        {0.0f, 1.0f, 255, 0.0f},
    };
    // The boxes are 100 wide and 150 apart, from -400 to 300, so no case paints over another. The
    // checking loop must walk the same steps.
    float x = -400;
    for (const Case& c : cases) {
        Obj outer = box(scene_, {}, {x, -50, 100, 100}, "outer");
        outer.addGroup().opacity = c.outer;
        Obj inner = box(scene_, outer, {-50, -50, 100, 100}, "inner");
        inner.addGroup().opacity = c.inner;
        filled(scene_, inner, {-50, -50, 100, 100}, {255, 255, 255, c.alpha});
        x += 150;
    }
    render(450, 800);
    x = -400;
    for (const Case& c : cases) {
        const Color got = at({x + 50, 0});
        // Blends white over one background channel and rounds to nearest. With a share of 0.25, 38
        // becomes 38 + 54.25 + 0.5, cut to 92.
        const auto mix = [&](std::uint8_t bg) { return static_cast<int>(bg + (255 - bg) * c.expected + 0.5f); };
        const Color want{static_cast<std::uint8_t>(mix(kBg.r)), static_cast<std::uint8_t>(mix(kBg.g)),
                         static_cast<std::uint8_t>(mix(kBg.b)), 255};
        EXPECT_TRUE(near(got, want, 4)) << c.outer << "·" << c.inner << " alpha " << int(c.alpha) << ": got " << str(got)
                                        << " want " << str(want);
        x += 150;
    }
}

TEST_F(RendererTest, InactiveObjectsHideTheirWholeSubtree) {
    Obj parent = filled(scene_, {}, {-300, -100, 200, 200}, kRed);
    // Centred in its parent, this covers x -250 to -150 and y -50 to 50. So (-200, 0) tests the
    // child and (-290, -90) tests the parent alone.
    filled(scene_, parent, {-50, -50, 100, 100}, kBlue);
    Obj shown = filled(scene_, {}, {100, -100, 200, 200}, kBlue);
    parent.hide();
    render(450, 800);
    EXPECT_TRUE(near(at({-200, 0}), kBg));
    EXPECT_TRUE(near(at({-290, -90}), kBg));
    EXPECT_TRUE(near(at({200, 0}), kBlue));  // a later sibling still draws
    parent.show();
    shown.hide();
    render(450, 800);
    EXPECT_TRUE(near(at({-200, 0}), kBlue));  // the child over its parent
    EXPECT_TRUE(near(at({-290, -90}), kRed));
    EXPECT_TRUE(near(at({200, 0}), kBg));
}

TEST_F(RendererTest, LaterSiblingsDrawOnTop) {
    filled(scene_, {}, {-200, -100, 300, 200}, kRed);
    // The two share x 0 to 100, so the point at x 50 tells which was drawn last.
    filled(scene_, {}, {0, -100, 300, 200}, kBlue);
    render(450, 800);
    EXPECT_TRUE(near(at({-150, 0}), kRed));
    EXPECT_TRUE(near(at({50, 0}), kBlue));  // the overlap
    EXPECT_TRUE(near(at({250, 0}), kBlue));
}

TEST_F(RendererTest, RotationAndScaleTurnAboutThePivot) {
    // A wide bar centred at the origin, turned a quarter: it now stands upright.
    Obj bar = filled(scene_, {}, {-150, -30, 300, 60}, kRed);
    // Upright, the bar reaches 150 up and down but 30 sideways. The points 120 above and below are
    // red only after the turn, and those 120 left and right only before it.
    bar.setRotation(90.0f);
    // A small square scaled up three times about its centre at (250, 400).
    Obj sq = filled(scene_, {}, {230, 380, 40, 40}, kBlue);
    // The side grows from 40 to 120, so the square reaches 60 from its centre: (300, 350) is
    // inside and (320, 400) is outside.
    sq.setLocalScale({3.0f, 3.0f, 1.0f});
    render(450, 800);
    EXPECT_TRUE(near(at({0, 120}), kRed));
    EXPECT_TRUE(near(at({0, -120}), kRed));
    EXPECT_TRUE(near(at({120, 0}), kBg));
    EXPECT_TRUE(near(at({-120, 0}), kBg));
    EXPECT_TRUE(near(at({250 + 50, 400 - 50}), kBlue));
    EXPECT_TRUE(near(at({250 + 70, 400}), kBg));
    // A rotated rounded panel is drawn through the same path as the plain one.
    Obj panel = filled(scene_, {}, {-300, -600, 200, 100}, kWhite, "panel");
    panel.setRotation(90.0f);
    render(450, 800);
    EXPECT_TRUE(near(at({-200, -550 + 80}), kWhite));
    EXPECT_TRUE(near(at({-200 + 80, -550}), kBg));
}

TEST_F(RendererTest, PicturesHaveTheirShapeAndSoftEdges) {
    filled(scene_, {}, {-400, 400, 300, 200}, kWhite, "panel");
    filled(scene_, {}, {0, 400, 200, 200}, kWhite, "dot");
    filled(scene_, {}, {-400, 0, 200, 200}, kWhite, "ring");
    render(450, 800);
    // Rounded panel: filled inside and along the edges, empty at the very corner.
    EXPECT_TRUE(near(at({-250, 500}), kWhite));
    EXPECT_TRUE(near(at({-250, 402}), kWhite));
    // This point is 2 units in from both edges, about 54 from the centre of a corner arc of radius
    // 40, so it lies outside the curve.
    EXPECT_TRUE(near(at({-398, 598}), kBg));
    // Circle: filled centre, empty rectangle corners.
    EXPECT_TRUE(near(at({100, 500}), kWhite));
    EXPECT_TRUE(near(at({4, 404}), kBg));
    EXPECT_TRUE(near(at({196, 596}), kBg));
    // Ring: the line is drawn, the middle is not.
    EXPECT_TRUE(near(at({-300, 5}), kWhite));
    EXPECT_TRUE(near(at({-300, 100}), kBg));
    // Somewhere along the circle's edge a pixel is a blend: the edge is anti-aliased.
    int partial = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 225; x < 325; ++x) {
            const Color c = pixel(x, y);
            // The limits leave out pixels close to the plain background or to full white, so just
            // blends are counted. The columns scanned belong to the circle alone.
            if (c.r > kBg.r + 20 && c.r < 235) ++partial;
        }
    EXPECT_GT(partial, 20);
}

TEST_F(RendererTest, TextInksInsideItsRectangleAtItsAlignment) {
    struct Case {
        HAlign align;
        bool inkLeftHalf, inkRightHalf;
    };
    const Case cases[] = {{HAlign::Left, true, false}, {HAlign::Center, true, true}, {HAlign::Right, false, true}};
    float y = 400;
    for (const Case& c : cases) {
        Obj label = box(scene_, {}, {-400, y, 800, 120});
        TextPart& t = label.addText();
        t.text = "Cmaj7";
        // 60 units are 30 pixels here, which keeps the word shorter than half of the 400 pixel
        // rectangle. Left and right alignment can then leave the other half empty.
        t.size = 60;
        t.color = kRed;
        t.halign = c.align;
        y -= 300;
    }
    render(450, 800);
    y = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << static_cast<int>(c.align));
        // Pixel rows of the rectangle, and a margin of 30 pixels around it.
        const int top = fit_.heightPx - static_cast<int>(fit_.layoutToPixel({0, y + 120}).y);
        const int bottom = fit_.heightPx - static_cast<int>(fit_.layoutToPixel({0, y}).y);
        const int left = static_cast<int>(fit_.layoutToPixel({-400, 0}).x), right = static_cast<int>(fit_.layoutToPixel({400, 0}).x);
        const int mid = (left + right) / 2;
        EXPECT_EQ(inked(left, top, mid, bottom) > 50, c.inkLeftHalf);
        EXPECT_EQ(inked(mid, top, right, bottom) > 50, c.inkRightHalf);
        EXPECT_EQ(inked(0, top - 30, 450, top), 0);
        EXPECT_EQ(inked(0, bottom, 450, bottom + 30), 0);
        y -= 300;
    }
    // Drawn white and tinted: the ink is red.
    bool red = false;
    for (int x = 0; x < 450 && !red; ++x)
        for (int yy = 0; yy < 800 && !red; ++yy) red = pixel(x, yy).r > 200 && pixel(x, yy).g < 40;
    EXPECT_TRUE(red);
}

TEST_F(RendererTest, WrappedTextBreaksIntoLinesWithinTheWidth) {
    Obj label = box(scene_, {}, {-200, -300, 400, 600});
    TextPart& t = label.addText();
    t.text = "one two three four five six seven eight nine ten";
    t.size = 50;
    t.wrap = true;
    render(450, 800);
    // Pixels 125..325 across; nothing beyond, several lines down.
    EXPECT_EQ(inked(0, 0, 123, 800), 0);
    EXPECT_EQ(inked(327, 0, 450, 800), 0);
    // Ink both above row 350 and below row 450 spans at least 100 pixels, four times the 25 pixel
    // text size, so a single line cannot pass.
    EXPECT_GT(inked(125, 250, 325, 350), 0);
    EXPECT_GT(inked(125, 450, 325, 550), 0);
}

TEST_F(RendererTest, IconGlyphDrawsInsideItsRectangleInItsColour) {
    filled(scene_, {}, {-100, -100, 200, 200}, kBlue, "menu");
    render(450, 800);
    EXPECT_GT(inked(175, 350, 275, 450), 500);
    EXPECT_EQ(inked(0, 0, 450, 345), 0);
    EXPECT_EQ(inked(0, 455, 450, 800), 0);
    // The glyph may be open at its centre, so one hit among three points 15 pixels apart is enough
    // to prove the colour.
    EXPECT_TRUE(near(at({0, 0}), kBlue, 10) || near(at({0, 30}), kBlue, 10) || near(at({0, -30}), kBlue, 10));
}

TEST_F(RendererTest, SecondFrameDrawsFromTheCaches) {
    Obj label = box(scene_, {}, {-200, -50, 400, 100});
    label.addText().text = "Am";
    filled(scene_, {}, {-200, 200, 400, 100}, kWhite, "panel");
    render(450, 800);
    // Copied before the second frame, since drawing moves the counters. Equal misses with more
    // hits mean that the second frame built no new text or shape.
    const DrawStats first = renderer_->stats();
    EXPECT_EQ(first.objectsDrawn, 2);
    EXPECT_EQ(first.textsDrawn, 1);
    EXPECT_EQ(first.imagesDrawn, 1);
    render(450, 800);
    const DrawStats second = renderer_->stats();
    EXPECT_EQ(second.textMisses, first.textMisses);
    EXPECT_EQ(second.shapeMisses, first.shapeMisses);
    EXPECT_GT(second.textHits, first.textHits);
    EXPECT_GT(second.shapeHits, first.shapeHits);
}

TEST_F(RendererTest, HeadlessSurfaceFollowsTheScreenSize) {
    filled(scene_, {}, {-450, -800, 900, 1600}, kRed);
    render(450, 800);
    fit_ = ScreenFit::forScreen(90, 160);
    // The renderer made for 450 by 800 is reused, so its surface has to change to the size in the
    // new fit.
    renderer_->draw(scene_, fit_, kBg);
    ASSERT_EQ(renderer_->surface()->w, 90);
    ASSERT_EQ(renderer_->surface()->h, 160);
    EXPECT_TRUE(near(pixel(45, 80), kRed));
}

TEST_F(RendererTest, WritePngWritesTheFrame) {
    // Fills the top right quarter, columns 225 to 450 and rows 0 to 400, so a flipped or mirrored
    // image would be noticed.
    filled(scene_, {}, {0, 0, 450, 800}, kRed);
    render(450, 800);
    test::TempDir dir;
    const std::string path = (dir.path() / "frame.png").string();
    ASSERT_TRUE(renderer_->writePng(path)) << renderer_->lastError();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded image may use another pixel layout, and the reader below needs 32 bits a pixel. The
    // conversion makes a new surface, so the loaded one is freed before the next assertion can
    // return.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 450);
    EXPECT_EQ(rgba->h, 800);
    const auto value = [&](int x, int y) {
        Color c;
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        SDL_GetRGBA(reinterpret_cast<const std::uint32_t*>(row)[x], rgba->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    };
    // PNG is lossless, so the colours must match exactly, without a tolerance.
    EXPECT_EQ(value(400, 100), pixel(400, 100));
    EXPECT_TRUE(near(value(400, 100), kRed));
    EXPECT_TRUE(near(value(50, 700), kBg));
    SDL_FreeSurface(rgba);

    EXPECT_FALSE(renderer_->writePng((dir.path() / "no-such-folder" / "frame.png").string()));
    EXPECT_NE(renderer_->lastError(), "");
}

TEST_F(RendererTest, UnknownPictureOrFontIsReportedAndSkipped) {
    filled(scene_, {}, {-100, -100, 200, 200}, kRed, "no-such-picture");
    Obj label = box(scene_, {}, {-100, 200, 200, 100});
    TextPart& t = label.addText();
    t.text = "x";
    t.font = "no-such-font";
    // Done by hand because render would fail on the error expected here. Both objects are skipped,
    // so the frame stays plain background.
    fit_ = ScreenFit::forScreen(450, 800);
    renderer_ = std::make_unique<Renderer>(450, 800, testPictures(), testFonts(), defaultFontDirs(""));
    renderer_->draw(scene_, fit_, kBg);
    EXPECT_NE(renderer_->lastError().find("no-such-picture"), std::string::npos) << renderer_->lastError();
    EXPECT_EQ(inked(0, 0, 450, 800), 0);
}

TEST(RendererFonts, MissingFontNamesTheFileAndWhereItLooked) {
    // This test is outside the fixture, so the suite setup above does not cover it.
    ASSERT_EQ(SDL_Init(0), 0);
    test::TempDir dir;
    const FontTable fonts{{"regular", {"NoSuchFace-Regular.otf"}}};
    try {
        Renderer r(64, 64, {}, fonts, defaultFontDirs(dir.path().string()));
        FAIL() << "a missing font was accepted";
    } catch (const std::runtime_error& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("NoSuchFace-Regular.otf"), std::string::npos) << msg;
        EXPECT_NE(msg.find(dir.path().string()), std::string::npos) << msg;
        EXPECT_NE(msg.find(kInterDir), std::string::npos) << msg;
    }
}

TEST(RendererFonts, AssetsFolderComesBeforeTheInstalledFonts) {
    test::TempDir dir;
    const std::filesystem::path copy = dir.path() / "Inter-Regular.otf";
    std::filesystem::copy_file(std::string(kInterDir) + "/Inter-Regular.otf", copy);
    EXPECT_EQ(findFontFile("Inter-Regular.otf", defaultFontDirs(dir.path().string())), copy.string());
    // The bold face was not copied, so the search has to go on to the installed folder. Both
    // checks need the Inter files in kInterDir.
    EXPECT_EQ(findFontFile("Inter-Bold.otf", defaultFontDirs(dir.path().string())), std::string(kInterDir) + "/Inter-Bold.otf");
}

// The cases cover encodings of one to four bytes: 0xE9 splits into 00011 and 101001, giving C3 A9.
// Values that are not characters become U+FFFD, which is EF BF BD.
TEST(RendererFonts, Utf8EncodesEveryPlane) {
    const struct {
        char32_t cp;
        std::string utf8;
    } cases[] = {
        {U'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xF35C, "\xEF\x8D\x9C"},        // an icon in the private use area
        {0x1F3B5, "\xF0\x9F\x8E\xB5"},   // above U+FFFF
        {0xD800, "\xEF\xBF\xBD"},        // a lone surrogate is not a character
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8Encode(c.cp), c.utf8) << std::hex << static_cast<std::uint32_t>(c.cp);
}

TEST(RendererShapes, CoverageIsFullInsideEmptyOutsideAndSoftAtTheEdge) {
    const auto cov = shapeCoverage(PictureDef::Kind::RoundedRect, 40, 20, 8.0f, 0.0f);
    // Coverage is one byte a pixel, row after row, so (20, 10) is entry 10 * 40 + 20 = 420.
    const auto v = [&](int x, int y) { return cov[static_cast<std::size_t>(y) * 40 + x]; };
    EXPECT_EQ(v(20, 10), 255);
    EXPECT_EQ(v(0, 0), 0);          // the corner is rounded away
    EXPECT_GT(v(20, 0), 100);       // the straight edge is covered
    // The middle of this pixel is (1.5, 3.5), about 7.9 from the arc centre (8, 8), so the radius
    // of 8 passes through it.
    EXPECT_GT(v(1, 3), 0);          // along the curve: partly covered
    EXPECT_LT(v(1, 3), 255);
    // An odd size puts a pixel exactly in the middle. The line runs from 16.5 to 20.5 out, and
    // pixel 2 of the middle row is 18 out, fully on it.
    const auto ring = shapeCoverage(PictureDef::Kind::Ring, 41, 41, 0.0f, 4.0f);
    EXPECT_EQ(ring[20 * 41 + 20], 0);
    EXPECT_EQ(ring[20 * 41 + 2], 255);
    // A small size rounds to a whole pixel, and the larger one below lands on a multiple of 4, so
    // nearby sizes can share one shape.
    EXPECT_EQ(quantiseShapeSize(37.4f), 37);
    EXPECT_EQ(quantiseShapeSize(301.0f) % 4, 0);
}

}  // namespace
}  // namespace pb
