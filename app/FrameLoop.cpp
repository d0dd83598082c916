// The frame operation: the app's only clock and its only reader of the pointer.
#include <algorithm>
#include <cmath>

#include "app/UkButtons1.h"
#include "platform/Layout.h"

namespace pb {
namespace {

// A countdown runs `step` while above 0, then `end` once when found at or below 0, then idles at -1.
template <class Step, class End>
void countdown(float& timer, float dt, Step step, End end) {
    // The work comes before the subtraction, so a timer set to 3 at 60 frames a second loses about
    // 0.17 a frame and runs `step` some 18 times. The frame that crosses 0 still steps; `end`
    // waits for the next one.
    if (timer > 0) {
        step();
        timer -= 10.0f * dt;
    } else if (timer > -1) {
        // Setting a timer to exactly 0 skips the steps and runs `end` once, which is how
        // PageAnimation() and PageMoveReturn() use menuLooper2.
        end();
        timer = -1;
    }
}

}  // namespace

// Records the press only; gridDispatch() acts on it in the next frame's step 13. The release below
// has no movementInactive test, so a press cannot stay held because movement became active
// meanwhile.
void UkButtons1::ClickDown1() {
    if (movementInactive) isClick = true;
}

void UkButtons1::ClickDown2() { isClick = false; }

void UkButtons1::frame(float dt) {
    // Kept in a field because gridDispatch() and PageSlideStep() take no dt and scale their motion
    // by it, so it must be set before any step.
    frameTime = dt;

    RatingRequestStep();                                           // 1

    if (quitApp1 && pleaseWaitObj1.activeInHierarchy()) {          // 2
        quitApp1 = false;
        // The count starts falling in this same frame, 5 to 4, and reaches -1 on the sixth, so
        // several frames pass with the wait panel active before quit is called. The -2 afterwards
        // parks the counter below the test.
        quitWait1 = 5;
    }
    if (quitWait1 >= 0) {
        --quitWait1;
        if (quitWait1 == -1) {
            if (services.quit) services.quit();
            quitWait1 = -2;
        }
    }

    if (!side1Open) ScrollGateStep();                              // 3
    if (updateLanguagePointer) UpdateLanguagePointerFunction();    // 4
    if (tutTimer > -1 || tutLock1) tutAnim1();                     // 5
    if (tutTimer2 > -1 || tutLock2) tutAnim2();

    const float contentTop = LeftContentObj.offsetMax().y;         // 6
    // One section is 650 layout units: a top of 1400 gives 2, and a negative top is clamped to 0.
    // The list is refilled only when the section changes, not on each frame of a scroll.
    scrollSection = std::max(0, static_cast<std::int32_t>(std::floor(contentTop / 650.0f)));
    if (scrollSection != scrollSectionOLD && folderSecondPage) PopulateFolderList2(folPublic1);
    scrollSectionOLD = scrollSection;

    DropMenuStep();                                                // 7
    if (side1Begin) OpenSide1();                                   // 8
    if (dragCheck || redBarActive) DeleteBarStep();                // 9
    if (whiteCircleAnimate) TapCircleStep();                       // 10
    if (pageMove1 != 0) PageSlideStep();                           // 11

    countdown(slideTimer, dt,                                      // 12
              [&] { AnimatedSlide(slide1); AnimatedSlide(slide2); },
              [&] { EndAnimatedSlide(slide1); EndAnimatedSlide(slide2); });

    // Runs before step 14 so that a drag started here moves in the same frame, and one released
    // here has dragCheck cleared before DragUpdate() could move it again.
    if (!viewOnly1 && menuLooper == -1) gridDispatch();            // 13

    if (dragCheck && moveSlot >= 1) {                              // 14
        DragUpdate(moveSlot);
        // notColored limits ColorDrag() to the first frame after the flag was set, while
        // DragUpdate() runs on each frame of the drag.
        if (notColored) {
            ColorDrag(moveSlot);
            notColored = false;
        }
    }

    countdown(menuLooper, dt,                                      // 15
              [&] { AnimatedMenu(menuObject1); AnimatedMenu(menuObject2); },
              [&] { EndAnimatedMenu(menuObject1); EndAnimatedMenu(menuObject2); });

    countdown(menuLooper2, dt, [&] { AnimateSlot1(); }, [&] { EndAnimatedSlot1(); });  // 16
    countdown(menuLooper3, dt, [&] { AnimateSlot1(); }, [&] { EndAnimatedSlot1(); });

    // Unlike countdown(), this branch does not lower the timer itself; it only calls
    // ResizeChord().
    if (resizeChordTimer > 0) {                                    // 17
        ResizeChord();
    } else if (resizeChordTimer > -1) {
        EndResizeChord();
        resizeChordTimer = -1;
    }

    if (VOCCtimer > 0) VOCCtimer -= 14.0f * dt;                    // 18
    else VOCCtimer = -1;

    if (isMenuOpen && chordSelect.localScale().x < 0.78f) {        // 19
        isMenuOpen = false;
        // Set after step 16, so the slot animation begins on the next frame.
        menuLooper2 = 3;
        CloseMenu(1);
        CloseMenu(2);
    }

    // Fade in: above 1 the timer is only a delay, and below 1 the opacity is 1 minus it, so 0.25
    // gives 0.75. When idle, this writes full opacity each frame, so the fade out and the
    // view-only rule must come later to override it.
    if (editorButParent1Timer1 > 0) {                              // 20
        if (editorButParent1Timer1 < 1) editorContainer1.setGroupOpacity(1 - editorButParent1Timer1);
        editorButParent1Timer1 -= 6.0f * dt;
    } else {
        editorButParent1Timer1 = -1;
        editorContainer1.setGroupOpacity(1);
    }
    if (editorButParent1Timer2 > 0) {
        // Fade out: the timer is itself the opacity, falling by 8 a second.
        editorContainer1.setGroupOpacity(editorButParent1Timer2);
        editorButParent1Timer2 -= 8.0f * dt;
    } else if (editorButParent1Timer2b) {
        editorButParent1Timer2 = -1;
        editorContainer1.setGroupOpacity(0);
        AdvancedFalse(false);
    }

    if (viewOnly1 && editorContainer1.groupOpacity() != 0) editorContainer1.setGroupOpacity(0);  // 21

    if (transposeWarningTimer1 > 0) {                              // 22
        unsavedChangesObj.show();
        transposeWarningTimer1 -= 2.5f * dt;
        const float t = transposeWarningTimer1;
        // Fades in from 8 to 7, holds at 1, then fades out from 1 to 0: 7.5 and 0.5 both give 0.5.
        // The lower clamp is needed because the subtraction above can take t just below 0.
        unsavedChangesObj.setGroupOpacity(t > 4 ? std::min(1.0f, 8 - t) : std::max(0.0f, std::min(1.0f, t)));
    } else {
        unsavedChangesObj.hide();
        transposeWarningTimer1 = -1;
    }
}

Vec3 UkButtons1::pointerToLayout() const {
    const PointerState& p = *services.pointer;
    const Vec2 v = ScreenFit::forScreen(p.screenWidthPx, p.screenHeightPx).pixelToLayout(p.positionPx);
    return {v.x, v.y, 0};
}

// Turns the held flag into a tap, a drag or a delete. The first frame of a press records its start
// and hit-tests; later held frames decide whether it is a drag; the first frame after release
// finishes it.
void UkButtons1::gridDispatch() {
    const float f = frameTime * universalFpsSpeed;
    if (isClick) {
        dragMapPosition = pointerToLayout();
        if (!justClicked) {
            initialDragPostion = dragMapPosition;
            clickTimer1 = 0;
            SlotHitTest(dragMapPosition);
        } else {
            clickTimer1 += f;
        }
        // Holding still also starts a drag. With a universalFpsSpeed of 60, 20 units are about a
        // third of a second.
        if (clickTimer1 > 20 && moveSlot >= 1) dragCheck = true;
        justClicked = true;
        // Moving beyond clickRadius2 starts the drag without waiting, and the -1 stops a running
        // chord resize without calling EndResizeChord().
        if (distance(dragMapPosition, initialDragPostion) > clickRadius2 && moveSlot >= 1) {
            dragCheck = true;
            resizeChordTimer = -1;
        }
        return;
    }
    // Needs justClicked, or the idle frames after a tap would open the options again.
    if (!dragCheck && moveSlot >= 1 && justClicked) TabOptions(moveSlot);
    // This test also runs on idle frames, so moveSlot and the remembered position are both cleared
    // below to keep the delete from repeating.
    if (moveSlot >= 1 && dragMapPosition.y > 700) {
        EndDragUpdate(moveSlot, moveSlot);
        DeleteChord(moveSlot);
        minDragSlot = 5000;
        moveSlot = 0;
        dragCheck = false;
        dragMapPosition = {0, 0, 0};
    } else if (dragCheck && moveSlot >= 1) {
        // Must precede EndDragUpdate(), which is handed dragSlot as the place to drop on.
        NearestSlot(dragMapPosition);
        minDragSlot = 5000;
        EndDragUpdate(moveSlot, dragSlot);
        dragCheck = false;
    }
    justClicked = false;
}

}  // namespace pb
