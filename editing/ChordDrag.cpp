// Pressing, lifting, dragging, dropping (move or swap), sliding and deleting chords, and the
// delete bar.
#include <iostream>
#include <utility>

#include "app/UkButtons1.h"
#include "editing/ChordLook.h"
#include "editing/FretPositions.h"
#include "editing/SlotRules.h"
#include "song/PageString.h"

namespace pb {
namespace {
constexpr Color kDeleteBarRed{253, 37, 51, 255};
}  // namespace

// Takes a tap on the chord in a slot. An early return leaves moveSlot and the timers untouched, so
// a later call can still take the same tap. The chord number comes from the object itself, so a
// chord that was moved plays the same in its new slot.
void UkButtons1::TabOptions(std::int32_t tabNum) {
    Obj chord = chordInSlot(tabObj, tabNum);
    if (!chord) return;
    // Until the press feedback has shrunk the chord far enough the tap is not taken.
    if (!tapPlays(chord.localScale().x)) return;
    VOCCbool = false;
    VOCCtimer = 1;
    resizeChordTimer = 0;
    if (const FretPositions* fp = chord.component<FretPositions>()) PlayChord(fp->chordNum1);
    moveSlot = 0;
}

void UkButtons1::ResizeChord() {
    Obj chord = chordInSlot(tabObj, resizeChordNum);
    if (!chord) return;
    chord.setLocalScale(pressFeedbackStep(chord.localScale(), frameTime * universalFpsSpeed));
    applyPressedPanel(chord);
}

void UkButtons1::EndResizeChord() {
    Obj chord = chordInSlot(tabObj, resizeChordNum);
    if (!chord) return;
    chord.setLocalScale(kChordRestScale);
    if (FretPositions* fp = chord.component<FretPositions>()) fp->panel.setColor(kPanelRest);
}

// EndResizeChord() must come first: the lifted look multiplies the current scale, so a chord still
// shrunk by the press would otherwise be lifted to a smaller size.
void UkButtons1::ColorDrag(std::int32_t start) {
    resizeChordTimer = -1;
    EndResizeChord();
    if (Obj chord = chordInSlot(tabObj, start)) applyLiftedLook(chord);
}

void UkButtons1::DragUpdate(std::int32_t start) {
    movementInactive = false;
    Obj chord = chordInSlot(tabObj, start);
    if (!chord) return;
    // Reparent before positioning, because the position is relative to the drag layer.
    chord.setParent(services.scene->find("TabDrag"));
    chord.setLocalPosition(dragMapPosition);
}

// Finishes a drop by swapping song text and chord objects, then starting the slides. Dropping slot
// 2 on an empty slot 5 swaps songPieces[1] and [4], moves the object to tabObj[5], clears
// tabObj[2] and sets slide1 = 5, slide2 = 0. With a chord in slot 5, that chord goes to slot 2 and
// slide2 = 2.
void UkButtons1::EndDragUpdate(std::int32_t start, std::int32_t end) {
    if (start < 1 || start > 9 || end < 1 || end > 9) return;
    std::swap(songPieces[static_cast<std::size_t>(start - 1)], songPieces[static_cast<std::size_t>(end - 1)]);
    UpdateMAINSongData();
    notColored = true;
    // Done before the swap, while start still names the dragged chord.
    if (Obj dragged = chordInSlot(tabObj, start)) applyRestLook(dragged);

    // Read before the swap; afterwards slot end holds the dragged chord.
    const Obj displaced = chordInSlot(tabObj, end);
    std::swap(tabObj[static_cast<std::size_t>(start)], tabObj[static_cast<std::size_t>(end)]);
    if (!displaced) tabObj[static_cast<std::size_t>(start)] = Obj{};
    slide1 = end;
    slide2 = displaced ? start : 0;
    slideTimer = 2;

    // The drop has filled the highlighted slot, so the highlight moves on. The search runs after
    // the swap and therefore counts a vacated start slot as empty.
    if (end == slotNumber) {
        chordSelect.show();
        slotNumber = NextEmptySlot(end);
        menuLooper3 = 3;
    }
    if (advancedBool) {
        AdvancedFalse(false);
        AdvancedTrue(true, 2.0f);
    }
}

void UkButtons1::AnimatedSlide(std::int32_t sl) {
    Obj chord = chordInSlot(tabObj, sl);
    if (!chord) return;
    const Obj grid = services.scene->find("TabCollection");
    // A displaced chord slides in its own layer; the dropped one stays in the drag layer.
    if (chord.parent() == grid) chord.setParent(services.scene->find("TabDrag2"));
    // The objects were already swapped at the drop, so a chord's target is simply the position of
    // the slot that now holds it.
    chord.setLocalPosition(easeStep(chord.localPosition(), slotPosition[static_cast<std::size_t>(sl)],
                                    frameTime * universalFpsSpeed, 3.0f));
}

void UkButtons1::EndAnimatedSlide(std::int32_t sl) {
    if (Obj chord = chordInSlot(tabObj, sl)) {
        chord.setParent(services.scene->find("TabCollection"));
        chord.setLocalPosition(slotPosition[static_cast<std::size_t>(sl)]);
    }
    // Set even when the slot holds no chord, so movement is released after a drop with nothing
    // displaced.
    movementInactive = true;
}

void UkButtons1::DeleteChord(std::int32_t delNum1) {
    if (delNum1 < 1 || delNum1 > 9) return;
    if (Obj chord = chordInSlot(tabObj, delNum1)) services.scene->destroy(chord);
    tabObj[static_cast<std::size_t>(delNum1)] = Obj{};
    const PageForm form = formOfSong(MAINsongData);
    if (form == PageForm::Comma) std::clog << "Contains ,\n";
    // The empty field is written in the form the song already uses, so the page does not end up
    // mixing two notations.
    songPieces[static_cast<std::size_t>(delNum1 - 1)] = std::string(emptyField(form));
    chordSelect.show();
    menuLooper2 = 3;
    slotNumber = delNum1;
    UpdateMAINSongData();
    if (advancedBool) {
        AdvancedFalse(false);
        AdvancedTrue(true, 1.0f);
    }
}

void UkButtons1::DeleteBarStep() {
    // deleteBarStep() works on a copy of the two fields; both are written back below, before the
    // new opacity is used for the colours.
    DeleteBarState bar{redBarOpacity, redBarActive};
    const DeleteBarChange change = deleteBarStep(bar, dragCheck, frameTime * universalFpsSpeed);
    if (change.shown) {
        if (advancedBool) {
            editorButParent1Timer2b = true;
            editorButParent1Timer2 = 1;
        }
        redBar1.show();
    }
    if (change.hidden) redBar1.hide();
    redBarOpacity = bar.opacity;
    redBarActive = bar.active;

    const std::uint8_t a = opacityByte(redBarOpacity);
    redBar1.setColor({kDeleteBarRed.r, kDeleteBarRed.g, kDeleteBarRed.b, a});
    redBar2.setColor({255, 255, 255, a});
    if (TextPart* label = redBar3.text()) label->color = {255, 255, 255, a};
}

std::int32_t UkButtons1::NearestSlot(Vec3 point) {
    // The last distance and slot go in and the new ones are stored, so successive calls build on
    // each other's result.
    const NearestSlotResult r = nearestSlot(slotPosition, point, minDragSlot, dragSlot);
    minDragSlot = r.distance;
    dragSlot = r.slot;
    return dragSlot;
}

}  // namespace pb
