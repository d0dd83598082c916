#pragma once
// Layout: the 900 × 1600 frame with its origin at the centre and y up, fitted to a screen of any
// size (height on wide screens, width on tall ones), and each object's rectangle and transform.
// Drawing and the pointer both go through this, so a press lands on what is drawn under it.
#include <cstdint>

#include "platform/Geometry.h"
#include "platform/Scene.h"

namespace pb {

constexpr float kLayoutWidth = 900.0f;
constexpr float kLayoutHeight = 1600.0f;

// How layout units meet screen pixels for one screen size.
struct ScreenFit {
    int widthPx = 900, heightPx = 1600;
    float unitsPerPixel = 1.0f;  // the same on both axes
    Vec2 canvas{kLayoutWidth, kLayoutHeight};  // the whole screen in layout units (≥ 900 × 1600)

    static ScreenFit forScreen(int widthPx, int heightPx);
    // Pixels have their origin at the bottom-left corner with y up, as the pointer reports them.
    Vec2 pixelToLayout(Vec2 px) const;
    Vec2 layoutToPixel(Vec2 layout) const;
};

// Pure rectangle maths of a RectPart inside a parent rectangle of size `parentSize`, both in
// the parent's local frame whose origin is the parent's pivot.
struct RectLayout {
    Rect rect;       // the object's rectangle in the parent's frame
    Vec2 pivotPos;   // where its pivot lies in the parent's frame: the local position
};
RectLayout layoutRect(const RectPart& r, Vec2 parentSize, Vec2 parentPivot);
// The inverse: offsets that put the pivot at `localPos`, keeping the size.
void placeRect(RectPart& r, Vec2 parentSize, Vec2 parentPivot, Vec2 localPos);
// Anchored position: the pivot relative to the anchor reference point.
Vec2 anchoredPosition(const RectPart& r);
void setAnchoredPosition(RectPart& r, Vec2 p);

// One object's own rectangle (size and pivot) and its pivot's place in its parent's frame, with
// the root `rootSize` big and its pivot at the centre. An object without a rect is a point at its
// stored position; an object with no parent (the root, a template) sits in a root-sized frame.
struct ObjectFrame {
    Vec2 size;
    Vec2 pivot{0.5f, 0.5f};
    Vec2 localPos;
};
ObjectFrame objectFrame(const Scene& scene, std::uint32_t index, Vec2 rootSize);
// The frame an object's rect is laid out in: its parent's size and pivot (root-sized when it
// has no parent).
ObjectFrame parentFrame(const Scene& scene, std::uint32_t index, Vec2 rootSize);

// World (layout-unit) frame of every object for one screen, recomputed on demand.
class SceneLayout {
public:
    SceneLayout(const Scene& scene, const ScreenFit& fit) : scene_(scene), fit_(fit) {}
    // The object's local frame → layout units (origin at the screen centre, y up).
    Affine worldTransform(const Obj& obj) const;
    // The object's rectangle in its own local frame (origin at its pivot).
    Rect localRect(const Obj& obj) const;
    // Size of the object's rectangle (the root's is the canvas).
    Vec2 size(const Obj& obj) const;
    // Whether a layout-unit point lies inside the object's rectangle.
    bool contains(const Obj& obj, Vec2 layoutPoint) const;
    const ScreenFit& fit() const { return fit_; }

private:
    const Scene& scene_;
    ScreenFit fit_;
};

}  // namespace pb
