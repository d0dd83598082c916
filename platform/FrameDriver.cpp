/*
 * Turns window events into input or a quit request, runs the steps of one frame in a fixed order
 * and holds frames to the frame rate. Input, controller and routines all advance by the same
 * clamped time. Quitting only sets a flag, so a frame under way still finishes.
 */
#include "platform/FrameDriver.h"

#include <algorithm>

namespace pb {

FrameDriver::FrameDriver(PointerInput& input, Routines& routines) : input_(input), routines_(routines) {}

float FrameDriver::clampFrameTime(double dt) {
    return static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(kMaxFrameTime)));
}

void FrameDriver::step(double dt) {
    const float f = clampFrameTime(dt);
    input_.update(f);
    if (controller_) controller_->frame(f);
    routines_.advance(f);
    if (draw_) draw_();
    // Gets the unclamped time: a 0.2 s stall moves the game by 0.05 s but still reports 0.2 s
    // here.
    if (after_) after_(std::max(dt, 0.0));
    ++frames_;
}

void FrameDriver::backKey() {
    if (backLeaves_) requestQuit();
}

bool FrameDriver::handleEvent(const SDL_Event& e, Vec2 pointToPixel) {
    if (e.type == SDL_QUIT) {
        requestQuit();
        return true;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.sym == SDLK_AC_BACK || e.key.keysym.sym == SDLK_ESCAPE)) {
        backKey();
        return true;
    }
    return input_.handleSdlEvent(e, pointToPixel);
}

FramePacer::FramePacer()
    : last_(SDL_GetPerformanceCounter()),
      frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

double FramePacer::next() {
    const double period = 1.0 / FrameDriver::kFrameRate;
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_) / frequency_;
    // Sleep in whole milliseconds while more than one is left, then spin the remainder briefly.
    while (elapsed < period) {
        const double left = period - elapsed;
        // With 10.5 ms left this sleeps 9 ms. SDL_Delay can overrun, so about the last millisecond
        // is spun.
        if (left > 0.0015) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_) / frequency_;
    }
    last_ = SDL_GetPerformanceCounter();
    return elapsed;
}

}  // namespace pb
