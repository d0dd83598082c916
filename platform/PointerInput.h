#pragma once
// The one pointer (mouse or first finger) and the keyboard of the focused text field, as a
// written state machine:
//
//   Up ──press on a target──▶ Pressed(target) ──release──▶ Up   (button fires if still inside)
//   Up ──press on nothing───▶ Held ─────────────release──▶ Up
//   Pressed ──target hidden / destroyed / drag handed to a scroll view──▶ Held or Scrolling
//   Pressed(scroll view) or Scrolling ──release──▶ Up, the content coasting with its velocity
//
// The pressed target captures the pointer until release. Every call out of the engine may
// change or destroy anything, so handles are re-read after each one.
#include <SDL.h>

#include <functional>
#include <string_view>
#include <vector>

#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace pb {

class PointerInput {
public:
    using Dispatch = std::function<void(const Call&)>;

    // Travel in pixels after which a press on a button or text field inside a scroll view
    // becomes a drag of that scroll view (the press then fires nothing).
    static constexpr float kDragThresholdPx = 10.0f;
    // Coasting speed left after one second, as a fraction (exponential decay).
    static constexpr float kScrollDecayPerSecond = 0.135f;
    // Below this speed (layout units per second) a coasting scroll view stops.
    static constexpr float kScrollStopSpeed = 1.0f;
    // Layout units moved by one notch of a mouse wheel.
    static constexpr float kWheelStep = 60.0f;

    PointerInput(Scene& scene, Dispatch dispatch);

    // The screen the pointer moves over; pixel positions and the reported size follow it.
    void setScreen(const ScreenFit& fit);
    const ScreenFit& screen() const { return fit_; }

    // Pointer events in pixels with the origin at the bottom-left corner, y up.
    void moveTo(Vec2 px);
    void press(Vec2 px);
    void release(Vec2 px);
    void wheel(float notches);  // positive: the content moves down (towards its start)

    // Keyboard of the focused text field; ignored when no field has focus.
    void typeText(std::string_view utf8);
    void backspace();
    void submit();  // the Return key

    // Once per frame, before the controller's frame: drops a press whose target is gone and
    // moves coasting scroll views.
    void update(float dt);

    // Mouse, touch and text events. `pointToPixel` scales window points to output pixels
    // (HiDPI); the window's height in pixels comes from the screen. True when consumed.
    bool handleSdlEvent(const SDL_Event& e, Vec2 pointToPixel);

    const PointerState& state() const { return state_; }
    // The target holding the pointer, empty when none does.
    Obj target() const { return target_; }
    // The topmost active target whose rectangle contains the layout point, or empty.
    Obj hitTest(Vec2 layoutPoint) const;

private:
    enum class Phase { Up, Held, Pressed, Scrolling };

    SceneLayout layout() const { return SceneLayout(scene_, fit_); }
    static bool isTarget(const SceneNode& n);
    bool targetStillValid() const;
    void cancelPress();
    void dispatchAll(const std::vector<Call>& calls);
    Obj enclosingScroll(const Obj& from) const;
    void beginScroll(const Obj& scroll);
    void dragScroll(Vec2 px);
    // Moves the scroll view's content by dy (layout units in its parent's frame), clamped to
    // the content's bounds; returns the distance actually moved.
    float scrollBy(const Obj& scroll, float dy);
    float pixelsToParentUnits(const Obj& content, float dyPx) const;

    Scene& scene_;
    Dispatch dispatch_;
    ScreenFit fit_ = ScreenFit::forScreen(900, 1600);
    PointerState state_;

    Phase phase_ = Phase::Up;
    Obj target_;           // Pressed: the captured target; Scrolling: the scroll view
    Vec2 pressPx_{};       // where the press began
    Vec2 lastDragPx_{};    // Scrolling: the pointer at the last applied move
    float dragAccum_ = 0;  // Scrolling: content travel since the last update, for the velocity
    std::vector<Obj> coasting_;

    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

// Removes the last UTF-8 character of `text` (whole, never half of one).
void popUtf8Char(std::string& text);

}  // namespace pb
