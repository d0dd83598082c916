// The chord picker: the toggle, the root and type menus and their swing-in animation.
#include "app/UkButtons1.h"
#include "editing/SlotRules.h"

namespace pb {
namespace {
constexpr float kToggleOpenDegrees = 45.0f;
constexpr float kRootMenuStartDegrees = 6.5f;
constexpr float kMenuStartScale = 0.8f;
constexpr float kHighlightGrowth = 1.3f;  // the highlight's size at the centre while the picker is up
}  // namespace

void UkButtons1::Menu1(bool menuChange) {
    if (!menuChange) return;
    // Closing hides both menus, since either the root or the type menu may be the one showing.
    if (isMenuOpen) {
        isMenuOpen = false;
        menuLooper2 = 3;
        CloseMenu(1);
        CloseMenu(2);
    } else {
        isMenuOpen = true;
        OpenMenu(1);
    }
}

void UkButtons1::OpenMenu(std::int32_t menuNumber) {
    isClick = false;
    Obj menu;
    if (menuNumber == 1) menu = menuObject1;
    else if (menuNumber == 2) menu = menuObject2;
    else return;
    menu.show();
    InitialAnimatedMenu(menu);
}

// Besides hiding the menu this stops the shared animation counter. When switching menus, close the
// old one before opening the new one: the other order would overwrite the 2 that
// InitialAnimatedMenu() puts in menuLooper.
void UkButtons1::CloseMenu(std::int32_t menuNumber) {
    if (menuNumber == 1) menuObject1.hide();
    else if (menuNumber == 2) menuObject2.hide();
    chordSelect2.setRotation(0);
    menuLooper = -1;
}

void UkButtons1::InitialAnimatedMenu(const Obj& menu) {
    Obj m = menu;
    currentRotation = {0, 0, 0};
    m.setLocalScale(rtIntialScale * kMenuStartScale);
    if (!(m == menuObject2)) m.setRotation(kRootMenuStartDegrees);
    menuLooper = 2;
}

// One frame of the opening. The root menu swings by an angle taken from menuLooper, while the type
// menu stays unturned and holds the toggle at 45 degrees. In both cases the highlight eases to the
// centre and grows.
void UkButtons1::AnimatedMenu(const Obj& menu) {
    Obj m = menu;
    const float f = frameTime * universalFpsSpeed;
    m.setLocalScale(easeStep(m.localScale(), rtIntialScale, f, 4.0f));
    if (m == menuObject2) {
        currentRotation = {0, 0, kToggleOpenDegrees};
        chordSelect2.setRotation(kToggleOpenDegrees);
    } else {
        m.setRotation(rootMenuSwing(menuLooper));
    }
    chordSelect.setLocalPosition(easeStep(chordSelect.localPosition(), Vec3{}, f, 6.0f));
    chordSelect.setLocalScale(easeStep(chordSelect.localScale(), chordrtInitialScale * kHighlightGrowth, f, 4.0f));
}

// Sets the exact values the easing was heading for, so the final look does not depend on frame
// times.
void UkButtons1::EndAnimatedMenu(const Obj& menu) {
    Obj m = menu;
    m.setLocalScale(rtIntialScale);
    m.setRotation(0);
    currentRotation = {0, 0, kToggleOpenDegrees};
    chordSelect2.setRotation(kToggleOpenDegrees);
    chordSelect.setLocalPosition({});
    chordSelect.setLocalScale(chordrtInitialScale * kHighlightGrowth);
}

}  // namespace pb
