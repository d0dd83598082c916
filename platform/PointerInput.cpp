/*
 * Turns SDL mouse, touch, wheel and key events into one pointer that presses, drags, scrolls and
 * types in the scene. handleSdlEvent converts positions to pixels with y pointing up and feeds
 * press, moveTo and release, which step the phase from Up to Held or Pressed, perhaps on to
 * Scrolling, and back to Up. update() must run every frame: it measures the drag speed and moves
 * views that coast after release. Dispatched calls may change the scene, so call lists are copied
 * first and nodes are looked up again afterwards.
 */
#include "platform/PointerInput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pb {

// Drops trailing continuation bytes (10xxxxxx) and then the lead byte, so a whole code point goes
// at once: for C3 A9 the loop removes A9 and the last step C3. Empty text stays empty.
void popUtf8Char(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

PointerInput::PointerInput(Scene& scene, Dispatch dispatch)
    : scene_(scene), dispatch_(std::move(dispatch)) {
    // Copies the default fit's size into state_, so the two agree before the first real setScreen.
    setScreen(fit_);
}

void PointerInput::setScreen(const ScreenFit& fit) {
    fit_ = fit;
    state_.screenWidthPx = fit.widthPx;
    state_.screenHeightPx = fit.heightPx;
}

// A button that is not interactable does not count by itself, so a press passes through it to
// whatever lies beneath.
bool PointerInput::isTarget(const SceneNode& n) {
    return (n.button && n.button->interactable) || n.pointerArea || n.scroll || n.textField;
}

Obj PointerInput::hitTest(Vec2 layoutPoint) const {
    const SceneLayout l = layout();
    const std::vector<Obj> order = scene_.drawOrder();
    // Later in drawing order means on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const SceneNode* n = scene_.node(*it);
        if (!n || !isTarget(*n) || !it->activeInHierarchy()) continue;
        if (l.contains(*it, layoutPoint)) return *it;
    }
    return {};
}

bool PointerInput::targetStillValid() const { return target_.alive() && target_.activeInHierarchy(); }

// Ends the press without running up or click calls. While the pointer is still down the phase
// becomes Held, so further moves act on nothing until the release.
void PointerInput::cancelPress() {
    if (phase_ == Phase::Scrolling) {
        if (SceneNode* n = scene_.node(target_); n && n->scroll) {
            n->scroll->dragging = false;
            n->scroll->velocity = 0.0f;
        }
    }
    target_ = {};
    phase_ = state_.held ? Phase::Held : Phase::Up;
}

void PointerInput::dispatchAll(const std::vector<Call>& calls) {
    // `calls` is the caller's copy: a call may destroy the object the list came from.
    for (const Call& c : calls) dispatch_(c);
}

// The search starts at the object itself, so a scroll view hit directly is its own answer. An
// empty start gives an empty result.
Obj PointerInput::enclosingScroll(const Obj& from) const {
    for (Obj o = from; o.alive(); o = o.parent()) {
        const SceneNode* n = scene_.node(o);
        if (n && n->scroll) return o;
    }
    return {};
}

void PointerInput::moveTo(Vec2 px) {
    state_.positionPx = px;
    if (phase_ == Phase::Pressed) {
        if (!targetStillValid()) {
            cancelPress();
            return;
        }
        const Vec2 d = px - pressPx_;
        // Small movements leave the press a click. The distance is taken from the point of the
        // press, not from the last move, so a slow drift still adds up to a drag.
        if (std::hypot(d.x, d.y) <= kDragThresholdPx) return;
        const SceneNode* n = scene_.node(target_);
        if (n->scroll) {
            beginScroll(target_);
        } else if (!n->pointerArea) {
            // A button or field inside a scroll view lets the view take the drag; a pointer
            // area keeps it, since it wants its up call.
            const Obj scroll = enclosingScroll(target_.parent());
            // With no view to scroll the press stays Pressed, so releasing inside the button still
            // clicks it.
            if (!scroll) return;
            beginScroll(scroll);
        } else {
            return;
        }
        // Applies the movement made so far at once, since beginScroll set the last drag point back
        // to where the press began.
        dragScroll(px);
    } else if (phase_ == Phase::Scrolling) {
        if (!targetStillValid()) {
            cancelPress();
            return;
        }
        dragScroll(px);
    }
}

void PointerInput::press(Vec2 px) {
    if (phase_ != Phase::Up) release(state_.positionPx);  // a lost release: end that press first
    state_.held = true;
    state_.positionPx = px;
    pressPx_ = px;
    const Obj hit = hitTest(fit_.pixelToLayout(px));

    // A press stops the content it lands on from coasting.
    if (const Obj scroll = enclosingScroll(hit)) {
        SceneNode* n = scene_.node(scroll);
        n->scroll->velocity = 0.0f;
        // Without this, update() would go on treating the view as coasting while it is held.
        std::erase(coasting_, scroll);
    }

    // Pressing a text field focuses it; pressing elsewhere, even on nothing, takes the focus away.
    const SceneNode* n = scene_.node(hit);
    if (n && n->textField)
        scene_.setFocusedField(hit);
    else if (scene_.focusedField() && !(scene_.focusedField() == hit))
        scene_.setFocusedField({});

    if (!n) {
        phase_ = Phase::Held;
        target_ = {};
        return;
    }
    phase_ = Phase::Pressed;
    target_ = hit;
    if (n->pointerArea) {
        const std::vector<Call> down = n->pointerArea->down;
        dispatchAll(down);
        // The down calls may have hidden or destroyed the target. The phase is tested too, because
        // they may already have ended the press.
        if (phase_ == Phase::Pressed && !targetStillValid()) cancelPress();
    }
}

void PointerInput::release(Vec2 px) {
    state_.positionPx = px;
    state_.held = false;
    const Phase phase = phase_;
    const Obj target = target_;
    // Reset before any call runs, so the calls already see the press as over.
    phase_ = Phase::Up;
    target_ = {};

    if (phase == Phase::Scrolling) {
        SceneNode* n = scene_.node(target);
        if (!n || !n->scroll) return;
        n->scroll->dragging = false;
        // A view coasts only if it was moving fast enough at release; otherwise its leftover speed
        // is cleared.
        if (std::fabs(n->scroll->velocity) >= kScrollStopSpeed && target.activeInHierarchy())
            coasting_.push_back(target);
        else
            n->scroll->velocity = 0.0f;
        return;
    }
    if (phase != Phase::Pressed || !target.alive() || !target.activeInHierarchy()) return;

    const SceneNode* n = scene_.node(target);
    // Measured before the up calls, which might move the target and so change whether this counts
    // as a click. The up calls themselves run wherever the pointer is released.
    const bool inside = layout().contains(target, fit_.pixelToLayout(px));
    if (n->pointerArea) {
        const std::vector<Call> up = n->pointerArea->up;
        dispatchAll(up);
    }
    // Re-read: the up calls may have hidden or destroyed the button.
    n = scene_.node(target);
    if (!inside || !n || !target.activeInHierarchy() || !n->button || !n->button->interactable) return;
    // Both lists are copied before the first call, since a call may destroy the button that owns
    // them.
    const std::vector<Call> calls = n->button->calls;
    const std::vector<std::function<void()>> runtime = n->button->runtime;
    dispatchAll(calls);
    for (const auto& fn : runtime)
        if (fn) fn();
}

void PointerInput::wheel(float notches) {
    const Obj scroll = enclosingScroll(hitTest(fit_.pixelToLayout(state_.positionPx)));
    if (!scroll || !scroll.activeInHierarchy()) return;
    SceneNode* n = scene_.node(scroll);
    if (!n->scroll->vertical) return;
    n->scroll->velocity = 0.0f;
    std::erase(coasting_, scroll);
    // Positive notches move the content down, which brings what lies above into view.
    scrollBy(scroll, -notches * kWheelStep);
}

void PointerInput::beginScroll(const Obj& scroll) {
    phase_ = Phase::Scrolling;
    target_ = scroll;
    lastDragPx_ = pressPx_;  // the content follows the finger from where it went down
    dragAccum_ = 0.0f;
    SceneNode* n = scene_.node(scroll);
    n->scroll->dragging = true;
    n->scroll->velocity = 0.0f;
    std::erase(coasting_, scroll);
}

float PointerInput::pixelsToParentUnits(const Obj& content, float dyPx) const {
    const Obj view = content.parent();
    const Affine inv = layout().worldTransform(view).inverse();
    const float dy = dyPx * fit_.unitsPerPixel;
    return inv.apply({0.0f, dy}).y - inv.apply({0.0f, 0.0f}).y;
}

void PointerInput::dragScroll(Vec2 px) {
    SceneNode* n = scene_.node(target_);
    const float dyPx = px.y - lastDragPx_.y;
    lastDragPx_ = px;
    if (!n || !n->scroll || !n->scroll->vertical || !n->scroll->content.alive()) return;
    // Adds the distance actually moved, not the distance asked for, so pulling against a bound
    // builds up no speed.
    dragAccum_ += scrollBy(target_, pixelsToParentUnits(n->scroll->content, dyPx));
}

// Moves the content by at most dy, positive being up, and returns the distance applied. Dragging,
// coasting and the wheel all come through here, so the bounds are enforced in one place.
float PointerInput::scrollBy(const Obj& scroll, float dy) {
    const SceneNode* n = scene_.node(scroll);
    if (!n || !n->scroll) return 0.0f;
    Obj content = n->scroll->content;
    const Obj view = content.parent();
    if (!content.alive() || !view.alive()) return 0.0f;

    // Content and viewport edges, both in the viewport's frame.
    const SceneLayout l = layout();
    const Affine toView = l.worldTransform(view).inverse() * l.worldTransform(content);
    const Rect cr = l.localRect(content);
    const float y0 = toView.apply({cr.x, cr.y}).y;
    const float y1 = toView.apply({cr.x + cr.w, cr.y + cr.h}).y;
    // A transform that flips the content swaps its corners, so top and bottom are picked by value.
    const float contentTop = std::max(y0, y1);
    const float contentBottom = std::min(y0, y1);
    const Rect vr = l.localRect(view);
    const float viewTop = vr.y + vr.h;
    const float viewBottom = vr.y;

    // Allowed travel: down until the tops meet, up until the bottoms meet; content shorter
    // than the viewport stays aligned to its top.
    float lo = viewTop - contentTop;
    // With a viewport from 0 to 400 and content from -600 to 400, lo is 0 and hi is 600: the
    // content can rise by 600 and cannot go down.
    float hi = viewBottom - contentBottom;
    // Content from 50 to 350 in that viewport gives lo = 50 and hi = -50; setting hi to 50 leaves
    // only the move that brings its top to 400.
    if (contentTop - contentBottom < viewTop - viewBottom) hi = lo;
    // Never pull against the drag: content already out of bounds only moves back in.
    const float d = std::clamp(dy, std::min(lo, 0.0f), std::max(hi, 0.0f));
    if (d != 0.0f) content.setAnchoredPosition(content.anchoredPosition() + Vec2{0.0f, d});
    return d;
}

void PointerInput::update(float dt) {
    // The target may have been hidden or destroyed since the last event, with no pointer movement
    // to reveal it.
    if ((phase_ == Phase::Pressed || phase_ == Phase::Scrolling) && !targetStillValid()) cancelPress();

    if (phase_ == Phase::Scrolling && dt > 0.0f) {
        if (SceneNode* n = scene_.node(target_); n && n->scroll) {
            const float now = dragAccum_ / dt;
            // Smooths the speed over several frames: at dt = 0.02 it goes a fifth of the way to
            // the new value, so from 0 towards 500 it reaches 100. A finger held still measures 0,
            // so a pause before release dampens the coasting.
            n->scroll->velocity += (now - n->scroll->velocity) * std::min(1.0f, dt * 10.0f);
        }
        dragAccum_ = 0.0f;
    }

    if (dt <= 0.0f) return;
    // Raising to the power dt makes the slowdown independent of frame rate: two steps of 0.01 s
    // decay as much as one of 0.02 s.
    const float decay = std::pow(kScrollDecayPerSecond, dt);
    // The loop removes entries from coasting_, so it walks a copy.
    const std::vector<Obj> coasting = coasting_;
    for (const Obj& s : coasting) {
        SceneNode* n = scene_.node(s);
        if (!n || !n->scroll || !s.activeInHierarchy() || !n->scroll->vertical) {
            if (n && n->scroll) n->scroll->velocity = 0.0f;
            std::erase(coasting_, s);
            continue;
        }
        const float want = n->scroll->velocity * dt;
        const float moved = scrollBy(s, want);
        n = scene_.node(s);
        if (std::fabs(moved) + 1e-4f < std::fabs(want)) n->scroll->velocity = 0.0f;  // hit a bound
        n->scroll->velocity *= decay;
        if (std::fabs(n->scroll->velocity) < kScrollStopSpeed) {
            n->scroll->velocity = 0.0f;
            std::erase(coasting_, s);
        }
    }
}

// Text is appended at the end, as there is no cursor position. Without a visible focused field, or
// with empty input, nothing changes and no call runs.
void PointerInput::typeText(std::string_view utf8) {
    Obj f = scene_.focusedField();
    const SceneNode* n = scene_.node(f);
    if (!n || !n->textField || !f.activeInHierarchy() || utf8.empty()) return;
    f.setFieldText(f.fieldText() + std::string(utf8));
    const std::vector<Call> changed = n->textField->onChanged;
    dispatchAll(changed);
}

void PointerInput::backspace() {
    Obj f = scene_.focusedField();
    const SceneNode* n = scene_.node(f);
    if (!n || !n->textField || !f.activeInHierarchy()) return;
    std::string text = f.fieldText();
    // Nothing to delete means no change, so the onChanged calls are not run.
    if (text.empty()) return;
    popUtf8Char(text);
    f.setFieldText(std::move(text));
    const std::vector<Call> changed = n->textField->onChanged;
    dispatchAll(changed);
}

// Runs the field's end calls but does not itself clear the focus or the text, so typing can go on.
void PointerInput::submit() {
    const Obj f = scene_.focusedField();
    const SceneNode* n = scene_.node(f);
    if (!n || !n->textField || !f.activeInHierarchy()) return;
    const std::vector<Call> end = n->textField->onEnd;
    dispatchAll(end);
}

// Returns true for events it takes, including duplicates it drops on purpose, and false for those
// left to the caller.
bool PointerInput::handleSdlEvent(const SDL_Event& e, Vec2 pointToPixel) {
    const float h = static_cast<float>(fit_.heightPx);
    const float w = static_cast<float>(fit_.widthPx);
    auto mousePx = [&](int x, int y) {
        // SDL counts y downwards in window points, while the pointer uses pixels counted upwards:
        // in an 800 px high screen with a scale of 2, y = 100 becomes 600.
        return Vec2{static_cast<float>(x) * pointToPixel.x, h - static_cast<float>(y) * pointToPixel.y};
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Touches arrive as finger events; SDL's mouse copies of them are dropped.
            if (e.motion.which != SDL_TOUCH_MOUSEID) moveTo(mousePx(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            // While a finger drives the pointer, mouse buttons must not start or end its press.
            if (e.button.button != SDL_BUTTON_LEFT || fingerDown_) return false;
            const Vec2 p = mousePx(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                press(p);
            else if (state_.held)
                release(p);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            float y = static_cast<float>(e.wheel.y);
            // A flipped direction reports the opposite sign, so it is turned back before
            // scrolling.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            wheel(y);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // These are finger events SDL made from the mouse; the mouse cases already handle the
            // originals.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            // Finger positions run from 0 to 1 with y downwards, so y = 0.25 lands at three
            // quarters of the height.
            const Vec2 p{e.tfinger.x * w, (1.0f - e.tfinger.y) * h};
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown_ || state_.held) return true;  // one pointer: later fingers are ignored
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                press(p);
            } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERMOTION) {
                    moveTo(p);
                } else {
                    fingerDown_ = false;
                    release(p);
                }
            }
            return true;
        }
        case SDL_TEXTINPUT:
            typeText(e.text.text);
            return true;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_BACKSPACE) {
                backspace();
                return true;
            }
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                submit();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace pb
