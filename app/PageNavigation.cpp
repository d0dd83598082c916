// Turning pages: the slide out, the page turn (which may add a page), and the slide back in.
#include <cmath>

#include "app/UkButtons1.h"
#include "platform/PrefStore.h"
#include "song/PageCount.h"
#include "song/PrefKeys.h"

namespace pb {
namespace {

// The covers differ only in alpha, so opening one makes it transparent and leaves it active.
constexpr Color kCoverShut{0, 153, 255, 150};
constexpr Color kCoverOpen{0, 153, 255, 0};
constexpr float kTurnDistance = 80.0f;  // the page layer's |x| at which the page turns

}  // namespace

void UkButtons1::PageAnimation(bool left) {
    // Refused while a menu animates or a chord is dragged, since the turn destroys the chord
    // objects those would be working on.
    if (menuLooper != -1 || dragCheck) return;
    if (left && pageNum <= 0) return;
    // Going right from the last page adds one, which view-only mode must not do. With 3 pages and
    // pageNum 2, the turn is refused there but allowed in the editor.
    if (!left && pageNum + 1 == totalPages && viewOnly1) return;
    // A page past the largest count the song can be read back with would be lost on the next read.
    if (!left && pageNum + 1 >= totalPages && totalPages >= kMaxPageCount) return;
    if (!side1Open) {
        side1Open = true;
        // Picked up by step 8 of frame(), which calls OpenSide1().
        side1Begin = true;
    }
    WhiteClick(left ? UIbut2 : UIbut3);
    fadePage.show();
    opacity2 = 0;
    isMenuOpen = false;
    CloseMenu(1);
    CloseMenu(2);
    pageSlideStage = 1;
    if (Obj top = services.scene->find("TOP_PARENT")) topBar.setParent(top);
    // A value other than 0 makes frame() call PageSlideStep(); the sign is also the direction of
    // the turn.
    pageMove1 = left ? -1 : 1;
    menuLooper2 = 0;
}

void UkButtons1::PageSlideStep() {
    const float m = static_cast<float>(pageMove1);
    const float u = frameTime * universalFpsSpeed;
    // ease() closes u/3 of the gap per frame: with u = 1, an opacity of 0 goes to 33.3, then 55.6.
    // A frame of no length gives k = 0, which leaves values unchanged instead of dividing by zero.
    // Above u = 3 it overshoots, hence the clamps on opacity2.
    const float k = u > 0 ? 3.0f / u : 0.0f;
    const auto ease = [k](float value, float target) { return k > 0 ? value + (target - value) / k : value; };

    // opacity2 runs from 0 to 100 and is scaled to an alpha byte: 50 gives 127.
    fadePage.setColor({47, 47, 55, static_cast<std::uint8_t>(std::floor(opacity2 * 2.55f))});
    Vec3 pos = pageMove.localPosition();
    if (pageSlideStage == 1) {
        // The slide out accelerates. With u = 1 the layer moves 1.5, 3, 4.5 and so on, passing 80
        // on the tenth frame at 82.5. A right turn moves it left.
        speedPage += 1.5f * u;
        pos.x += -m * speedPage * u;
        pageMove.setLocalPosition(pos);
        if (opacity2 != 100) {
            opacity2 = ease(opacity2, 100);
            if (opacity2 > 100) opacity2 = 100;
        }
        if (std::fabs(pos.x) <= kTurnDistance) return;

        // The page turn.
        speedPage = 0;
        pageNum += pageMove1;
        // Turning right from page 3 of 3 makes pageNum 3, so a fourth page is counted. A built-in
        // song grows only in memory; its count is not stored.
        if (pageNum + 1 > totalPages) {
            if (!builtInActive) services.prefs->setString(pageCountKey(fileIndex), pageCountText(totalPages + 1));
            totalPages += 1;
        }
        // True on the last page: with 4 pages, pageNum 3 gives 4 < 5, while pageNum 2 gives 4 < 4.
        const bool last = totalPages < pageNum + 2;
        plusPage.setActive(last);
        leftPageCover.setColor(pageNum > 0 ? kCoverOpen : kCoverShut);
        rightPageCover.setColor(last && viewOnly1 ? kCoverShut : kCoverOpen);
        if (!builtInActive) GetSongData();
        const Vec3 farSide{kTurnDistance * m, 0, 0};
        // Moves the layer to the opposite side for the slide in. A right turn at x = -82.5 with k
        // = 3 gives (80 + 82.5) / 3, about 54.2. The next line limits the result to the turn
        // distance.
        if (!(pos == farSide) && k > 0) pos = (farSide - pos) * (1.0f / k);
        if (std::fabs(pos.x) > kTurnDistance) pos = farSide;
        pageMove.setLocalPosition(pos);
        // Sets pageSlideStage to 2, so the next frame takes the slide-in half below.
        PageMoveReturn(pageNum);
        return;
    }

    if (opacity2 != 0) {
        opacity2 = ease(opacity2, 0);
        if (opacity2 < 0) opacity2 = 0;
    }
    pos = {ease(pos.x, 0), ease(pos.y, 0), ease(pos.z, 0)};
    pageMove.setLocalPosition(pos);
    // Looks one step ahead, because easing nears 0 without reaching it: with u = 1, an x of 1.4
    // would next be 0.93, so the slide ends now and snaps to 0.
    const float next = ease(pos.x, 0);
    if ((pageMove1 == 1 && next < 1) || (pageMove1 == -1 && next > -1)) {
        fadePage.hide();
        pageMove.setLocalPosition({0, 0, 0});
        if (Obj home = services.scene->find("TopBarDefaultLayer")) topBar.setParent(home);
        pageMove1 = 0;
    }
}

void UkButtons1::PageMoveReturn(std::int32_t page) {
    pageNumText.setLabelText(std::to_string(pageNum + 1));
    pageSlideStage = 2;
    // The old chords must go before LoadFromMAIN() fills the slots for the new page. Slot numbers
    // start at 1, so index 0 is left alone.
    for (std::size_t s = 1; s < tabObj.size(); ++s) {
        if (tabObj[s]) services.scene->destroy(tabObj[s]);
        tabObj[s] = Obj{};
    }
    LoadFromMAIN(page);
    chordSelect.show();
    // Finds the first empty slot after loading. Zero means that all nine are taken, and
    // chordSelect is then hidden.
    slotNumber = 0;
    for (std::int32_t s = 1; s <= 9; ++s)
        if (!tabObj[static_cast<std::size_t>(s)]) {
            slotNumber = s;
            break;
        }
    if (slotNumber == 0) chordSelect.hide();
    menuLooper2 = 0;
    if (builtInActive) ShowCataloguePageMarks();
    if (advancedBool) {
        // Closed and reopened so that the advanced view is set up again for the newly loaded
        // chords.
        AdvancedFalse(false);
        AdvancedTrue(false, 0.0f);
    }
}

}  // namespace pb
