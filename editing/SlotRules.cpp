/*
 * Does the chord editor's arithmetic: finding slots for presses and drops, gliding values, placing
 * markers, pitching strings and stepping two fades. Nothing here keeps state of its own; what must
 * last between frames comes in as an argument or sits in a state struct that the caller holds and
 * passes back. The stepping functions take f, which grows with frame time, so a longer frame moves
 * further. Slots count from 1, and a result of 0 from slotAt or nextEmptySlot means none.
 */
#include "editing/SlotRules.h"

#include <algorithm>
#include <cmath>

namespace pb {

namespace {
constexpr float kHitWidthFactor = 0.9f;   // half-width = 0.9 × radius
constexpr float kHitHeightFactor = 1.5f;  // half-height = 1.5 × radius
constexpr float kHitRaise = 34.0f;        // the area's centre sits this far above the slot
}  // namespace

int slotAt(const SlotPositions& slots, Vec3 p, float clickRadius) {
    for (int k = 1; k <= 9; ++k) {
        const Vec3 s = slots[static_cast<std::size_t>(k)];
        // With radius 50 and a slot at y 100, the centre is at y 134 and the area reaches 45 to
        // each side and from y 59 to 209.
        if (std::fabs(p.x - s.x) < kHitWidthFactor * clickRadius &&
            std::fabs(p.y - (s.y + kHitRaise)) < kHitHeightFactor * clickRadius)
            return k;
    }
    return 0;
}

int nextEmptySlot(const SlotFill& filled, int after) {
    // The k >= 1 test keeps a negative `after` from indexing before the array. With `after` 9 this
    // loop does nothing and the search starts over at 1.
    for (int k = after + 1; k <= 9; ++k)
        if (k >= 1 && !filled[static_cast<std::size_t>(k)]) return k;
    for (int k = 1; k <= 9; ++k)
        if (!filled[static_cast<std::size_t>(k)]) return k;
    return 0;
}

NearestSlotResult nearestSlot(const SlotPositions& slots, Vec3 p, float runningMin, int runningSlot) {
    // Starting from the caller's running pair means that slot is returned unchanged when none is
    // nearer.
    NearestSlotResult r{runningSlot, runningMin};
    for (int k = 1; k <= 9; ++k) {
        const float d = distance(p, slots[static_cast<std::size_t>(k)]);
        if (d < r.distance) r = {k, d};
    }
    return r;
}

float easeStep(float value, float target, float f, float divisor) {
    return value + (target - value) * f / divisor;
}

Vec3 easeStep(Vec3 value, Vec3 target, float f, float divisor) {
    return {easeStep(value.x, target.x, f, divisor), easeStep(value.y, target.y, f, divisor),
            easeStep(value.z, target.z, f, divisor)};
}

std::uint8_t opacityByte(float percent) {
    const float byte = std::floor(percent * 2.55f);
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. 50 percent gives 127.
    return static_cast<std::uint8_t>(std::clamp(byte, 0.0f, 255.0f));
}

MarkerPlacement placeMarker(Vec3 templatePosition, Vec3 templateScale, float fret) {
    // Fret 1 is the template's own position, so fret 3 lies 2 × 77 = 154 units lower.
    if (fret > 0) return {templatePosition - Vec3{0, (fret - 1) * kFretSpacing, 0}, templateScale};
    return {templatePosition, Vec3{0, 0, 0}};
}

float pitchFactor(float frets) { return std::pow(2.0f, frets / 12.0f); }

float voicingValue(const std::vector<std::array<float, 4>>& table, std::int32_t chordNum,
                   std::int32_t element) {
    if (chordNum < 0 || static_cast<std::size_t>(chordNum) >= table.size()) return 0.0f;
    const auto& e = table[static_cast<std::size_t>(chordNum)];
    switch (element) {
        case 1: return e[0];
        case 2: return e[1];
        case 3: return e[2];
        default: return e[3];
    }
}

int highestFret(const std::vector<std::array<float, 4>>& table) {
    float top = 0;
    for (const auto& e : table)
        for (float v : e) top = std::max(top, v);
    return static_cast<int>(std::ceil(top));
}

float rootMenuSwing(float menuLooper) { return std::pow(menuLooper + 1.0f, 1.7f) - 1.0f; }

Vec3 pressFeedbackStep(Vec3 scale, float f) {
    Vec3 s = easeStep(scale, kChordPressedScale, f, 1.5f);
    // A step with f above 1.5 overshoots the target; x alone decides, and all three axes snap
    // together.
    if (s.x < kChordPressedScale.x) s = kChordPressedScale;
    return s;
}

void tapCircleStep(TapCircleState& s, float f) {
    if (s.opacity < 40 && s.fadeIn) {
        s.opacity += 3.8f * f;
        return;
    }
    // Cleared for good once 40 is reached, or the circle would brighten again as soon as it faded
    // below 40.
    s.fadeIn = false;
    if (s.opacity > 0) {
        s.opacity -= 3.8f * f;
    } else {
        s.opacity = 0;
        s.running = false;
    }
}

DeleteBarChange deleteBarStep(DeleteBarState& s, bool lifted, float f) {
    DeleteBarChange change;
    if (!s.active) {
        s.active = true;
        change.shown = true;
    }
    if (lifted) {
        s.opacity += 8.0f * f;
    } else if (s.opacity > 0) {
        s.opacity -= 12.0f * f;
    } else {
        s.opacity = 0;
        s.active = false;
        change.hidden = true;
    }
    // A fade-out step may pass 0: from 5 with f = 1 it reaches -7 and is held at 0. The bar is
    // reported hidden on the next unlifted call.
    s.opacity = std::clamp(s.opacity, 0.0f, 100.0f);
    return change;
}

}  // namespace pb
