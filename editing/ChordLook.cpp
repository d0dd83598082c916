/*
 * Sets a chord's scale on the object itself and its colours through the handles in its
 * FretPositions, so a chord without that component is still scaled but not recoloured. The rest
 * and lifted looks repaint panel and foreground together, while the pressed look changes the panel
 * alone.
 */
#include "editing/ChordLook.h"

#include "editing/SlotRules.h"

namespace pb {
namespace {

void setTextColor(Obj label, Color c) {
    if (TextPart* t = label.text()) t->color = c;
}

// Fretboard, markers and name in white at `alpha`.
void setForeground(FretPositions& fp, std::uint8_t alpha) {
    const Color white{255, 255, 255, alpha};
    fp.tab.setColor(white);
    for (Obj& m : fp.frets) m.setColor(white);
    setTextColor(fp.textobj, white);
}

}  // namespace

void applyRestLook(Obj chord) {
    chord.setLocalScale(kChordRestScale);
    if (FretPositions* fp = chord.component<FretPositions>()) {
        fp->panel.setColor(kPanelRest);
        setForeground(*fp, 255);
    }
}

void applyPressedPanel(Obj chord) {
    if (FretPositions* fp = chord.component<FretPositions>()) fp->panel.setColor(kPanelPressed);
}

void applyLiftedLook(Obj chord) {
    // Relative to the current scale, so lifting twice without a rest between would enlarge by
    // 1.21.
    chord.setLocalScale(chord.localScale() * kChordLiftFactor);
    if (FretPositions* fp = chord.component<FretPositions>()) {
        fp->panel.setColor(kPanelLifted);
        setForeground(*fp, kLiftedOpacity);
    }
}

void placeFretMarkers(FretPositions& fp) {
    for (std::size_t i = 0; i < fp.frets.size(); ++i) {
        Obj& m = fp.frets[i];
        // Computed from the marker's current place, so a second run would start from an already
        // moved marker.
        const MarkerPlacement p = placeMarker(m.localPosition(), m.localScale(), fp.fretHeights[i]);
        m.setLocalPosition(p.position);
        m.setLocalScale(p.scale);
    }
}

}  // namespace pb
