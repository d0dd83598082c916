#pragma once
// The chord editor's rules that need no scene: where a press lands, where the selection moves,
// where a dropped chord lands, how values glide, where fret markers go and how strings are
// pitched. The controller's members apply them to scene objects.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace pb {

// Entry k is the centre of slot k (1-9); entry 0 stands for no slot.
using SlotPositions = std::array<Vec3, 10>;
// Entry k tells whether slot k holds a chord; entry 0 is ignored.
using SlotFill = std::array<bool, 10>;

// The first slot (1-9, in order) whose hit area holds `p`, or 0. A hit area is 1.8 × radius wide
// and 3 × radius tall, centred 34 units above the slot's position; its borders do not count.
int slotAt(const SlotPositions& slots, Vec3 p, float clickRadius);

// The first empty slot after `after`, wrapping once to the start; 0 when every slot is filled.
// May return `after` itself when it is the only empty slot.
int nextEmptySlot(const SlotFill& filled, int after);

// One pass of the nearest-slot search: each slot closer than the running minimum replaces it,
// strictly, so the lower-numbered of two equally near slots wins.
struct NearestSlotResult {
    int slot;
    float distance;
};
NearestSlotResult nearestSlot(const SlotPositions& slots, Vec3 p, float runningMin, int runningSlot);

// value + (target − value) × f / divisor, with f = frame time × animation speed factor.
float easeStep(float value, float target, float f, float divisor);
Vec3 easeStep(Vec3 value, Vec3 target, float f, float divisor);

// Percent (0-100, a little over is fine) as an opacity byte: floor(percent × 2.55), clamped.
std::uint8_t opacityByte(float percent);

// Fret markers: placed at fret 1 in the template, frets kFretSpacing apart downwards.
inline constexpr float kFretSpacing = 77.0f;
struct MarkerPlacement {
    Vec3 position;
    Vec3 scale;
};
// Where a marker placed at `templatePosition` goes for fret value `fret`: moved down to its fret,
// or shrunk to nothing for an open string.
MarkerPlacement placeMarker(Vec3 templatePosition, Vec3 templateScale, float fret);

// The playback-rate factor that raises an open string by `frets` semitones.
float pitchFactor(float frets);

// Value `element` of voicing entry `chordNum`: 1 → string 1, 2 → string 2, 3 → string 3, any
// other element → string 4. A chord number outside the table reads as 0 (the open string).
float voicingValue(const std::vector<std::array<float, 4>>& table, std::int32_t chordNum,
                   std::int32_t element);

// The highest fret any entry uses: how many frets the fretboard picture needs.
int highestFret(const std::vector<std::array<float, 4>>& table);

// The root menu's swing, in degrees, for the picker countdown's value.
float rootMenuSwing(float menuLooper);

// Press feedback: the chord shrinks towards 0.96 × rest and snaps there once below it.
inline constexpr Vec3 kChordRestScale{0.74f, 0.8f, 1.0f};
inline constexpr Vec3 kChordPressedScale{0.7104f, 0.768f, 0.96f};
inline constexpr float kChordLiftFactor = 1.1f;
Vec3 pressFeedbackStep(Vec3 scale, float f);
// A released tap sounds only once the feedback has taken the chord below this x scale.
inline constexpr float kTapPlaysBelowScaleX = 0.73f;
inline bool tapPlays(float scaleX) { return scaleX < kTapPlaysBelowScaleX; }

// The tap circle: fades in to a little over 40 percent, then out, swelling all the while.
struct TapCircleState {
    float opacity = 0.0f;  // percent
    bool fadeIn = true;
    bool running = false;
};
// One frame's fade (the swell is 0.01 × f per frame on each axis, applied by the caller); clears
// `running` and zeroes the opacity on the frame it ends.
void tapCircleStep(TapCircleState& s, float f);

// The delete bar: fades in while a chord is lifted, out after; hidden once back at 0.
struct DeleteBarState {
    float opacity = 0.0f;  // percent, 0-100
    bool active = false;   // shown
};
struct DeleteBarChange {
    bool shown = false;   // this frame showed the bar (first frame of a lift)
    bool hidden = false;  // this frame hid it
};
DeleteBarChange deleteBarStep(DeleteBarState& s, bool lifted, float f);

}  // namespace pb
