/*
 * Fits the layout to a screen and works out where each object lies on it. ScreenFit converts
 * between pixels and layout units, layoutRect() resolves one rectangle against its parent, and
 * objectFrame() repeats that from the topmost ancestor down, because a child's anchors need its
 * parent's final size. SceneLayout multiplies the local transforms along the same chain and
 * inverts the product to test a point. Each query walks the chain again, so it sees the scene as
 * it is at that moment.
 */
#include "platform/Layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pb {

namespace {

constexpr float kLayoutAspect = 0.5625f;  // 9 / 16, the layout's own proportions

// The screen's proportions against the layout's: above 1 on wide screens.
float aspectFactor(int widthPx, int heightPx) {
    // A 900 × 1600 screen gives 1, and 1080 × 2400 gives 0.45 / 0.5625 = 0.8.
    return (static_cast<float>(widthPx) / static_cast<float>(heightPx)) / kLayoutAspect;
}

Affine localTransform(Vec2 pos, float degrees, Vec3 scale) {
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Scales first, then turns, then moves. With y up a positive angle turns counter-clockwise: 90
    // degrees takes (1, 0) to about (0, 1). The z scale plays no part.
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos.x, pos.y};
}

// The object's own frame, given the frame of its parent.
ObjectFrame frameIn(const Scene& scene, std::uint32_t index, const ObjectFrame& parent, Vec2 rootSize) {
    const SceneNode* n = scene.nodeAt(index);
    // Comes before the rect test, so the root always fills the screen whatever rect it stores.
    if (index == scene.root().index()) return {rootSize, {0.5f, 0.5f}, {0.0f, 0.0f}};
    if (n->rect) {
        const RectLayout l = layoutRect(*n->rect, parent.size, parent.pivot);
        return {{l.rect.w, l.rect.h}, n->rect->pivot, l.pivotPos};
    }
    // Has no size, so the anchors of any rect below it all fall on this one point.
    return {{0.0f, 0.0f}, {0.5f, 0.5f}, {n->position.x, n->position.y}};
}

// The chain from the topmost ancestor down to `index`.
std::vector<std::uint32_t> chainTo(const Scene& scene, std::uint32_t index) {
    std::vector<std::uint32_t> chain;
    // `index` must name a node, and the parent links must not form a ring, or this loop would not
    // end.
    for (std::uint32_t i = index; i != SceneNode::kNoNode; i = scene.nodeAt(i)->parent) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

// --- Screen fit -------------------------------------------------------------------------------

ScreenFit ScreenFit::forScreen(int widthPx, int heightPx) {
    ScreenFit f;
    // At least one pixel each way, so that a zero-sized window does not lead to a division by
    // zero.
    f.widthPx = std::max(widthPx, 1);
    f.heightPx = std::max(heightPx, 1);
    const float W = static_cast<float>(f.widthPx), H = static_cast<float>(f.heightPx);
    // The free side is computed from the pixels (900 · max(a, 1) and 1600 · max(1/a, 1) with
    // fewer roundings), so that 1080 × 2400 gives exactly 2000 units of height.
    if (aspectFactor(f.widthPx, f.heightPx) > 1.0f) {
        f.unitsPerPixel = kLayoutHeight / H;
        f.canvas = {W * kLayoutHeight / H, kLayoutHeight};
    } else {
        // For 1080 × 2400 the width is fixed at 900, one pixel is 900 / 1080 = 0.833 units, and
        // the canvas is 900 × 2000.
        f.unitsPerPixel = kLayoutWidth / W;
        f.canvas = {kLayoutWidth, H * kLayoutWidth / W};
    }
    return f;
}

// Written exactly as the pointer mapping is stated, operation by operation, so that the
// controller's mapping and the drawing agree to the last bit.
Vec2 ScreenFit::pixelToLayout(Vec2 px) const {
    const float W = static_cast<float>(widthPx), H = static_cast<float>(heightPx);
    float x = (px.x - W / 2.0f) * 900.0f / W;
    float y = (px.y - H / 2.0f) * 1600.0f / H;
    // On 1080 × 2400 the top right corner has x = 450 and y = 800 at this point; a = 0.8 then
    // makes y = 1000, half the canvas height.
    const float a = (W / H) / 0.5625f;
    if (a > 1.0f)
        x = a * x;
    else
        y = y / a;
    return {x, y};
}

// Undoes pixelToLayout() in reverse order; rounding may still keep a round trip from being exact.
Vec2 ScreenFit::layoutToPixel(Vec2 layout) const {
    const float W = static_cast<float>(widthPx), H = static_cast<float>(heightPx);
    const float a = (W / H) / 0.5625f;
    float x = layout.x, y = layout.y;
    if (a > 1.0f)
        x = x / a;
    else
        y = y * a;
    return {x * W / 900.0f + W / 2.0f, y * H / 1600.0f + H / 2.0f};
}

// --- Rectangle maths --------------------------------------------------------------------------

RectLayout layoutRect(const RectPart& r, Vec2 parentSize, Vec2 parentPivot) {
    // The parent's lower-left corner seen from its pivot: a 900 × 1600 parent with a centred pivot
    // gives (-450, -800). Anchors from 0 to 1 with offsets 10 and -10 then run from -440 to 440 in
    // x, a width of 880.
    const Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
    const Vec2 lo{parentMin.x + r.anchorMin.x * parentSize.x + r.offsetMin.x,
                  parentMin.y + r.anchorMin.y * parentSize.y + r.offsetMin.y};
    const Vec2 hi{parentMin.x + r.anchorMax.x * parentSize.x + r.offsetMax.x,
                  parentMin.y + r.anchorMax.y * parentSize.y + r.offsetMax.y};
    RectLayout out;
    out.rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    out.pivotPos = {lo.x + r.pivot.x * out.rect.w, lo.y + r.pivot.y * out.rect.h};
    return out;
}

void placeRect(RectPart& r, Vec2 parentSize, Vec2 parentPivot, Vec2 localPos) {
    const Vec2 d = localPos - layoutRect(r, parentSize, parentPivot).pivotPos;
    // Both offsets move by the same amount, which shifts the rectangle without changing its size.
    r.offsetMin = r.offsetMin + d;
    r.offsetMax = r.offsetMax + d;
}

// The pivot minus the anchor reference point (the anchors blended by the pivot); the parent's
// size cancels out, so this needs only the offsets.
Vec2 anchoredPosition(const RectPart& r) {
    return {r.offsetMin.x + r.pivot.x * (r.offsetMax.x - r.offsetMin.x),
            r.offsetMin.y + r.pivot.y * (r.offsetMax.y - r.offsetMin.y)};
}

void setAnchoredPosition(RectPart& r, Vec2 p) {
    const Vec2 d = p - anchoredPosition(r);
    r.offsetMin = r.offsetMin + d;
    r.offsetMax = r.offsetMax + d;
}

// --- Object frames ----------------------------------------------------------------------------

ObjectFrame objectFrame(const Scene& scene, std::uint32_t index, Vec2 rootSize) {
    // Stands in as the parent of the topmost object in the chain.
    ObjectFrame f{rootSize, {0.5f, 0.5f}, {0.0f, 0.0f}};
    for (std::uint32_t i : chainTo(scene, index)) f = frameIn(scene, i, f, rootSize);
    return f;
}

ObjectFrame parentFrame(const Scene& scene, std::uint32_t index, Vec2 rootSize) {
    const std::uint32_t p = scene.nodeAt(index)->parent;
    if (p == SceneNode::kNoNode) return {rootSize, {0.5f, 0.5f}, {0.0f, 0.0f}};
    return objectFrame(scene, p, rootSize);
}

// --- Scene layout -----------------------------------------------------------------------------

Affine SceneLayout::worldTransform(const Obj& obj) const {
    // An object the scene does not find gets the identity transform.
    if (!scene_.node(obj)) return {};
    Affine world;
    ObjectFrame f{fit_.canvas, {0.5f, 0.5f}, {0.0f, 0.0f}};
    for (std::uint32_t i : chainTo(scene_, obj.index())) {
        f = frameIn(scene_, i, f, fit_.canvas);
        const SceneNode* n = scene_.nodeAt(i);
        // The parent's transform stays on the left, so a point passes through the child's first.
        // Swapping the factors would turn and scale children about the wrong origin.
        world = world * localTransform(f.localPos, n->rotation, n->scale);
    }
    return world;
}

Rect SceneLayout::localRect(const Obj& obj) const {
    const SceneNode* n = scene_.node(obj);
    if (!n) return {};
    const ObjectFrame f = objectFrame(scene_, obj.index(), fit_.canvas);
    // A 200 × 100 object with pivot (0.5, 0) gives x = -100, y = 0.
    return {-f.pivot.x * f.size.x, -f.pivot.y * f.size.y, f.size.x, f.size.y};
}

Vec2 SceneLayout::size(const Obj& obj) const {
    if (!scene_.node(obj)) return {};
    return objectFrame(scene_, obj.index(), fit_.canvas).size;
}

bool SceneLayout::contains(const Obj& obj, Vec2 layoutPoint) const {
    if (!scene_.node(obj)) return false;
    const Rect r = localRect(obj);
    // Offsets that cross give a negative size, refused here too; the negated form also refuses
    // NaN.
    if (!(r.w > 0.0f && r.h > 0.0f)) return false;  // nothing to hit
    const Affine t = worldTransform(obj);
    if (t.a * t.d - t.b * t.c == 0.0f) return false;  // squashed flat
    // Moving the point into the object's frame lets a plain upright rectangle test serve rotated
    // and scaled objects.
    return r.contains(t.inverse().apply(layoutPoint));
}

}  // namespace pb
