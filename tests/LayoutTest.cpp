/*
 * Checks the geometry that leads from screen pixels to objects in the scene. ScreenFit turns
 * pixels into layout units with the origin at the centre, on a canvas of at least 900 by 1600 that
 * grows along the screen's longer side. layoutRect places a rectangle in its parent from anchors,
 * pivot and offsets, and placeRect and setAnchoredPosition work back from a wanted position to the
 * offsets. SceneLayout combines both with each object's position, rotation and scale down the
 * parent chain, and uses the result for hit tests. Expected values are worked out by hand or by a
 * separate formula.
 */
#include "platform/Layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pb {
namespace {

// The pointer mapping written out independently, as the controller states it.
Vec2 mapPointer(float px, float py, float W, float H) {
    // The origin moves to the screen's centre and each axis is stretched on its own to 900 by
    // 1600. On a screen that is not 9:16 this distorts the picture until the correction below.
    float x = (px - W / 2) * 900 / W;
    float y = (py - H / 2) * 1600 / H;
    // The screen's shape relative to 9:16, above 1 when wider. For 1536x2048 it is 0.75 / 0.5625 =
    // 1.333, so the right edge moves from 450 to 600. For 1080x2400 it is 0.8, so the top edge
    // moves from 800 to 1000.
    const float a = (W / H) / 0.5625f;
    if (a > 1)
        x = a * x;
    else
        y = y / a;
    return {x, y};
}

struct PixelCase {
    int w, h;
    Vec2 px;
    Vec2 expected;
};

TEST(LayoutScreenFit, PixelsMapAsThePointerMappingSays) {
    // On 1920x1080 the height decides the scale, 1600 / 1080 = 1.4815 units per pixel, so the left
    // edge, 960 pixels from the centre, lies at -1422.22. On 900x1600 a unit equals a pixel and
    // only the origin shifts: 123 - 450 = -327.
    const PixelCase cases[] = {
        {1080, 1920, {1080, 1920}, {450, 800}},   // exactly 9:16
        {1080, 1920, {540, 960}, {0, 0}},
        {1080, 1920, {0, 0}, {-450, -800}},
        {1080, 2400, {1080, 2400}, {450, 1000}},  // tall: width fitted, more height
        {1080, 2400, {0, 1200}, {-450, 0}},
        {1536, 2048, {1536, 1024}, {600, 0}},     // wide: height fitted, more width
        {1536, 2048, {768, 2048}, {0, 800}},
        {450, 800, {450, 0}, {450, -800}},
        {1920, 1080, {0, 1080}, {-1422.2222f, 800}},
        {900, 1600, {123, 456}, {-327, -344}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.px.x << "," << c.px.y);
        const ScreenFit fit = ScreenFit::forScreen(c.w, c.h);
        const Vec2 l = fit.pixelToLayout(c.px);
        EXPECT_NEAR(l.x, c.expected.x, 1e-3);
        EXPECT_NEAR(l.y, c.expected.y, 1e-3);
        // Bit for bit what the controller computes.
        const Vec2 m = mapPointer(c.px.x, c.px.y, static_cast<float>(c.w), static_cast<float>(c.h));
        // Exact equality is intended. An algebraically equal formula with its operations in
        // another order can round differently and fail here.
        EXPECT_EQ(l.x, m.x);
        EXPECT_EQ(l.y, m.y);
        const Vec2 back = fit.layoutToPixel(l);
        EXPECT_NEAR(back.x, c.px.x, 1e-3);
        EXPECT_NEAR(back.y, c.px.y, 1e-3);
    }
}

TEST(LayoutScreenFit, CanvasAndScaleFollowTheFittedSide) {
    // The scale is 900 / width on tall screens and 1600 / height on wide ones, and the canvas is
    // the screen size times that scale. For 1080x2400 the height becomes 2400 * 900 / 1080 = 2000.
    struct Case {
        int w, h;
        float unitsPerPixel;
        Vec2 canvas;
    } cases[] = {
        {1080, 1920, 900.0f / 1080, {900, 1600}},
        {450, 800, 2.0f, {900, 1600}},
        {1080, 2400, 900.0f / 1080, {900, 2000}},
        {1536, 2048, 1600.0f / 2048, {1200, 1600}},
        {1920, 1080, 1600.0f / 1080, {1600.0f * 16 / 9, 1600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const ScreenFit fit = ScreenFit::forScreen(c.w, c.h);
        EXPECT_FLOAT_EQ(fit.unitsPerPixel, c.unitsPerPixel);
        EXPECT_NEAR(fit.canvas.x, c.canvas.x, 1e-2);
        EXPECT_NEAR(fit.canvas.y, c.canvas.y, 1e-2);
        // One pixel step is unitsPerPixel on both axes, and the screen's corners are the canvas's.
        const Vec2 o = fit.pixelToLayout({10, 10});
        // Subtracting the mapped point (10, 10) cancels the shift of the origin, which leaves the
        // bare scale of each axis.
        const Vec2 dx = fit.pixelToLayout({11, 10}) - o;
        const Vec2 dy = fit.pixelToLayout({10, 11}) - o;
        EXPECT_NEAR(dx.x, c.unitsPerPixel, 1e-4);
        EXPECT_NEAR(dy.y, c.unitsPerPixel, 1e-4);
        const Vec2 corner = fit.pixelToLayout({static_cast<float>(c.w), static_cast<float>(c.h)});
        EXPECT_NEAR(corner.x, fit.canvas.x / 2, 1e-2);
        EXPECT_NEAR(corner.y, fit.canvas.y / 2, 1e-2);
    }
}

// With a width and height of 0 the aspect ratio would be 0 / 0, and a NaN would spread into every
// later position. No particular result is required, only a finite one.
TEST(LayoutScreenFit, DegenerateScreenDoesNotDivideByZero) {
    const ScreenFit fit = ScreenFit::forScreen(0, 0);
    const Vec2 l = fit.pixelToLayout({0, 0});
    EXPECT_TRUE(std::isfinite(l.x) && std::isfinite(l.y));
}

// rect and pivotPos are measured from the parent's pivot, with rect given as lower left corner,
// width and height. anchored is the distance of the pivot from its reference point between the
// anchors.
struct RectCase {
    const char* what;
    RectPart r;
    Vec2 parentSize, parentPivot;
    Rect rect;
    Vec2 pivotPos;
    Vec2 anchored;
};

TEST(LayoutRect, AnchorsPivotsAndOffsetsAndTheirInverse) {
    // In the off-centre row the parent spans -200 to 200, so the anchors at 0.25 and 0.75 lie at
    // -100 and 100 and the width is 200. The pivot is at -100 + 0.2 * 200 = -60 and, over a height
    // of 40 starting at -10, at -10 + 0.8 * 40 = 22. Its reference point is also at x -60, which
    // makes the anchored x 0.
    const RectCase cases[] = {
        {"centred point rect", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -20}, {50, 20}},
         {900, 1600}, {0.5f, 0.5f}, {-50, -20, 100, 40}, {0, 0}, {0, 0}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 20}, {-30, -40}},
         {900, 1600}, {0.5f, 0.5f}, {-440, -780, 860, 1540}, {-10, -10}, {-10, -10}},
        {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -140}, {0, 0}},
         {900, 1600}, {0.5f, 0.5f}, {-450, 660, 900, 140}, {0, 800}, {0, 0}},
        {"corner pivot in corner-pivot parent", {{1, 0}, {1, 0}, {1, 0}, {-60, 10}, {-10, 50}},
         {200, 100}, {0, 0}, {140, 10, 50, 40}, {190, 10}, {-10, 10}},
        {"off-centre pivot", {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.2f, 0.8f}, {0, -10}, {0, 30}},
         {400, 200}, {0.5f, 0.5f}, {-100, -10, 200, 40}, {-60, 22}, {0, 22}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RectLayout l = layoutRect(c.r, c.parentSize, c.parentPivot);
        EXPECT_FLOAT_EQ(l.rect.x, c.rect.x);
        EXPECT_FLOAT_EQ(l.rect.y, c.rect.y);
        EXPECT_FLOAT_EQ(l.rect.w, c.rect.w);
        EXPECT_FLOAT_EQ(l.rect.h, c.rect.h);
        EXPECT_FLOAT_EQ(l.pivotPos.x, c.pivotPos.x);
        EXPECT_FLOAT_EQ(l.pivotPos.y, c.pivotPos.y);
        EXPECT_FLOAT_EQ(anchoredPosition(c.r).x, c.anchored.x);
        EXPECT_FLOAT_EQ(anchoredPosition(c.r).y, c.anchored.y);

        // placeRect moves the pivot exactly where asked and keeps the size.
        for (const Vec2 target : {Vec2{0, 0}, Vec2{123.5f, -77}, Vec2{-400, 700}}) {
            // placeRect changes the rectangle it is given, so each target starts from a fresh
            // copy.
            RectPart moved = c.r;
            placeRect(moved, c.parentSize, c.parentPivot, target);
            const RectLayout m = layoutRect(moved, c.parentSize, c.parentPivot);
            EXPECT_NEAR(m.pivotPos.x, target.x, 1e-3);
            EXPECT_NEAR(m.pivotPos.y, target.y, 1e-3);
            EXPECT_NEAR(m.rect.w, l.rect.w, 1e-3);
            EXPECT_NEAR(m.rect.h, l.rect.h, 1e-3);
            // Only the offsets may change. With altered anchors the rectangle would look right now
            // but follow its parent differently once the parent is resized.
            EXPECT_EQ(moved.anchorMin, c.r.anchorMin);
            EXPECT_EQ(moved.anchorMax, c.r.anchorMax);
        }
        // setAnchoredPosition moves by the same amount as placeRect would.
        RectPart a = c.r;
        // The function takes the new position and not a step, so the step of (15, -25) is added to
        // the old position first.
        setAnchoredPosition(a, c.anchored + Vec2{15, -25});
        const RectLayout al = layoutRect(a, c.parentSize, c.parentPivot);
        EXPECT_NEAR(al.pivotPos.x, l.pivotPos.x + 15, 1e-3);
        EXPECT_NEAR(al.pivotPos.y, l.pivotPos.y - 25, 1e-3);
        EXPECT_NEAR(al.rect.w, l.rect.w, 1e-3);
        EXPECT_NEAR(anchoredPosition(a).x, c.anchored.x + 15, 1e-3);
    }
}

// Compares with a tolerance, because a float rotation by 90 degrees need not give exact zeros.
void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
}

TEST(LayoutWorld, TransformsComposeTranslateRotateScale) {
    Scene s;
    Obj parent = s.create("parent");
    parent.setLocalPosition({100, 200, 0});
    parent.setRotation(90);  // counter-clockwise
    parent.setLocalScale({2, 2, 1});
    Obj child = s.create("child", parent);
    child.setLocalPosition({10, 0, 0});
    child.setLocalScale({1, 3, 1});

    const SceneLayout layout(s, ScreenFit::forScreen(1080, 1920));
    const Affine pw = layout.worldTransform(parent);
    expectNear(pw.apply({0, 0}), {100, 200});
    expectNear(pw.apply({1, 0}), {100, 202});  // x axis turned to +y, doubled
    // The child applies its own scale and position first, then the parent's scale, rotation and
    // position. Its point (0, 1) becomes (10, 3), doubles to (20, 6), turns to (-6, 20) and ends
    // at (94, 220).
    const Affine cw = layout.worldTransform(child);
    expectNear(cw.apply({0, 0}), {100, 220});
    expectNear(cw.apply({1, 0}), {100, 222});
    expectNear(cw.apply({0, 1}), {94, 220});  // y scaled by 3, turned to −x, doubled
    expectNear(layout.worldTransform(s.root()).apply({5, 6}), {5, 6});
    EXPECT_EQ(layout.size(s.root()), (Vec2{900, 1600}));
}

TEST(LayoutWorld, RectsFollowTheScreenCanvas) {
    Scene s;
    Obj bar = s.create("bar");
    RectPart& r = bar.addRect();
    r.anchorMin = {0, 1};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 1};
    r.offsetMin = {0, -140};
    Obj icon = s.create("icon", bar);
    RectPart& ir = icon.addRect();  // 60 × 60 at the bar's left end, 20 in
    ir.anchorMin = {0, 0.5f};
    ir.anchorMax = {0, 0.5f};
    ir.offsetMin = {20, -30};
    ir.offsetMax = {80, 30};

    // The bar's top edge is at y 1000. The icon's centre lies 20 + 30 units from the left edge,
    // -450 + 50 = -400, and half the bar's height below the top, 1000 - 70 = 930. On the wide
    // canvas the same sums give -550 and 730.
    const SceneLayout tall(s, ScreenFit::forScreen(1080, 2400));  // canvas 900 × 2000
    EXPECT_EQ(tall.size(bar), (Vec2{900, 140}));
    expectNear(tall.worldTransform(bar).apply({0, 0}), {0, 1000});
    expectNear(tall.worldTransform(icon).apply({0, 0}), {-400, 930});
    const Rect lr = tall.localRect(icon);
    EXPECT_EQ(lr.x, -30);
    EXPECT_EQ(lr.w, 60);

    const SceneLayout wide(s, ScreenFit::forScreen(1536, 2048));  // canvas 1200 × 1600
    EXPECT_EQ(wide.size(bar), (Vec2{1200, 140}));
    expectNear(wide.worldTransform(icon).apply({0, 0}), {-550, 730});
}

TEST(LayoutWorld, ContainsHonoursRotationScaleAndEmptiness) {
    Scene s;
    Obj box = s.create("box");
    RectPart& r = box.addRect();
    r.offsetMin = {-100, -10};
    r.offsetMax = {100, 10};
    box.setLocalPosition({50, 50, 0});
    // The layout is built once, before the loop turns and scales the box, so contains has to work
    // from the box's current values and not from ones kept at construction.
    const SceneLayout layout(s, ScreenFit::forScreen(900, 1600));

    // Unturned, the box covers x -50 to 150 and y 40 to 60. A quarter turn swaps the two spans
    // around the centre (50, 50), and an x scale of 0.5 narrows x to 0 to 100, which excludes 140
    // but keeps 99.
    struct Case {
        float rotation;
        Vec3 scale;
        Vec2 point;
        bool inside;
    } cases[] = {
        {0, {1, 1, 1}, {140, 55}, true},
        {0, {1, 1, 1}, {50, 70}, false},
        {0, {1, 1, 1}, {150, 60}, true},  // edges count as inside
        {90, {1, 1, 1}, {55, 140}, true},  // turned upright
        {90, {1, 1, 1}, {140, 55}, false},
        {0, {0.5f, 1, 1}, {140, 55}, false},
        {0, {0.5f, 1, 1}, {99, 55}, true},
        {0, {0, 1, 1}, {50, 50}, false},  // squashed flat: nothing to hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << "° " << c.point.x << "," << c.point.y);
        box.setRotation(c.rotation);
        box.setLocalScale(c.scale);
        EXPECT_EQ(layout.contains(box, c.point), c.inside);
    }

    Obj point = s.create("point");  // no rect: never hit
    EXPECT_FALSE(layout.contains(point, {0, 0}));
    EXPECT_FALSE(layout.contains(Obj{}, {0, 0}));
}

}  // namespace
}  // namespace pb
