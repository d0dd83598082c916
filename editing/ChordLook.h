#pragma once
// The three looks of a chord object (rest, pressed, lifted) and its fret markers, applied to the
// parts its FretPositions names.
#include <array>

#include "editing/FretPositions.h"
#include "platform/Scene.h"

namespace pb {

inline constexpr Color kPanelRest{72, 72, 98, 255};
inline constexpr Color kPanelPressed{66, 66, 92, 255};
inline constexpr Color kPanelLifted{102, 102, 148, 153};
inline constexpr std::uint8_t kLiftedOpacity = 153;

// The chord object in slot `slot` (1-9), or an empty handle for an empty or unknown slot.
inline Obj chordInSlot(const std::array<Obj, 10>& tabObj, int slot) {
    if (slot < 1 || slot > 9) return {};
    const Obj& o = tabObj[static_cast<std::size_t>(slot)];
    return o.alive() ? o : Obj{};
}

// Rest scale, rest panel, fretboard, markers and name white and opaque.
void applyRestLook(Obj chord);
// The panel darkens while the chord is held (the scale is eased by the caller).
void applyPressedPanel(Obj chord);
// Enlarged by 1.1 from its current scale, panel lighter, everything translucent.
void applyLiftedLook(Obj chord);
// Moves each marker from its template place down to its fret, or hides it for an open string.
// Run once on a freshly copied chord object.
void placeFretMarkers(FretPositions& fp);

}  // namespace pb
