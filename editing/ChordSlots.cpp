// Chord slots: the hit test, placing a chord, building chord objects, the next empty slot, the
// highlight glide and the tap circle.
#include <iostream>

#include "app/UkButtons1.h"
#include "editing/ChordLook.h"
#include "editing/FretPositions.h"
#include "editing/SlotRules.h"
#include "song/ChordCode.h"

namespace pb {

void UkButtons1::NewChord1(std::int32_t key) {
    if (key < 1 || key > kRootCount) {
        std::cerr << "plinkbook: NewChord1: key " << key << " is outside 1..12; ignored\n";
        return;
    }
    // Menu keys count from 1, keyNum from 0: key 12 is stored as 11.
    keyNum = key - 1;
    CloseMenu(1);
    OpenMenu(2);
}

void UkButtons1::NewChord2(std::int32_t chord) {
    // A full page has no selected slot: the choice is dropped.
    if (slotNumber < 1 || slotNumber > 9) return;
    // While loading1 is set the argument is ignored and the chordType already in place is used.
    if (!loading1) {
        if (chord < 1 || chord > kTypeCount) {
            std::cerr << "plinkbook: NewChord2: chord " << chord << " is outside 1..10; ignored\n";
            return;
        }
        chordType = chord - 1;
    }
    UpdateTabData(slotNumber);

    slotNumber = NextEmptySlot(slotNumber);
    // Zero means the page is full. The highlight goes away, and the check at the top drops further
    // choices until a slot is selected again.
    if (slotNumber == 0) chordSelect.hide();
    CloseMenu(2);
    isMenuOpen = false;
    menuLooper2 = 3;
    if (advancedBool) {
        AdvancedFalse(false);
        AdvancedTrue(false, 0.0f);
    }
}

// Replaces whatever object the slot holds with a fresh copy of the template, built from keyNum and
// chordType, which must be set beforehand.
void UkButtons1::BuildChordObject(std::int32_t slot) {
    if (slot < 1 || slot > 9) return;
    Obj& entry = tabObj[static_cast<std::size_t>(slot)];
    if (entry) services.scene->destroy(entry);  // never leave an object nobody refers to

    const Obj grid = services.scene->find("TabCollection");
    Obj chord = services.scene->instantiate(chordTemplate, grid);
    chord.setParent(grid);
    chord.show();
    // Stored before the FretPositions check, so even a copy lacking that component belongs to the
    // slot and is destroyed by the next build.
    entry = chord;
    chord.setLocalScale(kChordRestScale);
    chord.setLocalPosition(slotPosition[static_cast<std::size_t>(slot)]);

    // Ten types per root: keyNum 3 with chordType 4 gives 34, and the last chord is 11 * 10 + 9 =
    // 119.
    const std::int32_t n = keyNum * 10 + chordType;
    FretPositions* fp = chord.component<FretPositions>();
    if (!fp) return;
    fp->textobj.setLabelText(ChordString(keyNum, chordType));
    // The heights must be filled in before placeFretMarkers() reads them below.
    for (std::int32_t i = 1; i <= 4; ++i) fp->fretHeights[static_cast<std::size_t>(i - 1)] = ChordTableArray(n, i);
    // Loading builds chords silently; otherwise a page would sound each of its chords as it
    // appears.
    if (!loading1) PlayChord(n);
    fp->chordNum1 = n;
    placeFretMarkers(*fp);
}

// A point outside the slots clears moveSlot, an empty slot becomes the selected one, and a filled
// slot starts a press. The press only records the slot, the point and a timer; the sound comes
// from TabOptions().
void UkButtons1::SlotHitTest(Vec3 point) {
    const int k = slotAt(slotPosition, point, clickRadius1);
    if (k == 0) {
        moveSlot = 0;
        return;
    }
    if (!chordInSlot(tabObj, k)) {
        slotNumber = k;
        chordSelect.show();
        menuLooper3 = 3;
        moveSlot = 0;
        dragCheck = false;
        isClick = false;
        return;
    }
    resizeChordNum = k;
    resizeChordTimer = 10;
    initialDragPostion = point;
    moveSlot = k;
}

std::int32_t UkButtons1::NextEmptySlot(std::int32_t after) const {
    SlotFill filled{};
    // Entry 0 stays false because slots count from 1. Handles to destroyed objects count as empty,
    // since chordInSlot() checks that they are alive.
    for (int k = 1; k <= 9; ++k) filled[static_cast<std::size_t>(k)] = static_cast<bool>(chordInSlot(tabObj, k));
    return nextEmptySlot(filled, after);
}

void UkButtons1::AnimateSlot1() {
    const float f = frameTime * universalFpsSpeed;
    // With no slot selected the target is the local origin, which avoids indexing slotPosition
    // with an unused number.
    const Vec3 target = slotNumber >= 1 && slotNumber <= 9 ? slotPosition[static_cast<std::size_t>(slotNumber)] : Vec3{};
    chordSelect.setLocalPosition(easeStep(chordSelect.localPosition(), target, f, 4.0f));
    chordSelect.setLocalScale(easeStep(chordSelect.localScale(), chordrtInitialScale, f, 4.0f));
}

void UkButtons1::EndAnimatedSlot1() {
    const Vec3 target = slotNumber >= 1 && slotNumber <= 9 ? slotPosition[static_cast<std::size_t>(slotNumber)] : Vec3{};
    chordSelect.setLocalPosition(target);
    chordSelect.setLocalScale(chordrtInitialScale);
}

void UkButtons1::WhiteClick(const Obj& button1) {
    whiteCircle.show();
    // The circle joins the button's parent first, so that the button's local position means the
    // same place for both.
    whiteCircle.setParent(button1.parent());
    whiteCircle.setLocalPosition(button1.localPosition());
    whiteCircle.setLocalScale({1.1f, 1.1f, 1.1f});
    whiteCircle.setColor({255, 255, 255, 0});
    clickFadeIn = true;
    opacityClick = 0;
    whiteCircleAnimate = true;
}

void UkButtons1::TapCircleStep() {
    const float f = frameTime * universalFpsSpeed;
    whiteCircle.setLocalScale(whiteCircle.localScale() + Vec3{0.01f * f, 0.01f * f, 0.01f * f});
    // Drawn with the opacity from before this step, so the first frame after WhiteClick() is still
    // fully transparent.
    whiteCircle.setColor({255, 255, 255, opacityByte(opacityClick)});
    TapCircleState s{opacityClick, clickFadeIn, whiteCircleAnimate};
    tapCircleStep(s, f);
    opacityClick = s.opacity;
    clickFadeIn = s.fadeIn;
    if (!s.running) {
        whiteCircle.hide();
        whiteCircle.setColor({255, 255, 255, 0});
        whiteCircleAnimate = false;
    }
}

}  // namespace pb
