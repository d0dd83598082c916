#pragma once
// One frame of the app: pointer events have already reached their targets as they arrived;
// then the input's own per-frame work, the controller's frame with the clamped frame time, the
// routines that are due, and drawing. The window runner paces frames to 60 Hz with FramePacer.
#include <SDL.h>

#include <cstdint>
#include <functional>

#include "platform/Controller.h"
#include "platform/PointerInput.h"
#include "platform/Routines.h"

namespace pb {

class FrameDriver {
public:
    // A stall longer than this must not make an easing step overshoot.
    static constexpr float kMaxFrameTime = 0.05f;
    static constexpr double kFrameRate = 60.0;

    FrameDriver(PointerInput& input, Routines& routines);

    // The controller whose frame runs each frame; frames before one is set skip it.
    void setController(Controller* controller) { controller_ = controller; }

    // Called at the end of every frame: draw (and present, in a window).
    void setDraw(std::function<void()> draw) { draw_ = std::move(draw); }
    // Called after drawing with the real frame time (the offline audio renders that much sound).
    void setAfterFrame(std::function<void(double)> after) { after_ = std::move(after); }

    // Runs one frame whose real duration was `dt` seconds.
    void step(double dt);
    static float clampFrameTime(double dt);

    // A window event: pointer and keyboard go to the input at once; the back key (AC_BACK, or
    // Escape on a desktop) leaves the app when the controller asked for that; closing the
    // window quits. Resizes are the caller's business. Returns true when consumed.
    bool handleEvent(const SDL_Event& e, Vec2 pointToPixel);

    // The system back key: quits when the leave-app setting is on, else does nothing.
    void backKey();
    void setBackKeyLeavesApp(bool on) { backLeaves_ = on; }
    bool backKeyLeavesApp() const { return backLeaves_; }

    // Ends the app after the current frame.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    std::uint64_t frameCount() const { return frames_; }

private:
    PointerInput& input_;
    Controller* controller_ = nullptr;
    Routines& routines_;
    std::function<void()> draw_;
    std::function<void(double)> after_;
    bool backLeaves_ = false;
    bool quit_ = false;
    std::uint64_t frames_ = 0;
};

// Measures the real time between frames and waits out what is left of a 1/60 s frame (vsync
// may already have done most of it).
class FramePacer {
public:
    FramePacer();
    // Waits until the next frame is due; returns the seconds since the previous call.
    double next();

private:
    std::uint64_t last_;
    double frequency_;
};

}  // namespace pb
