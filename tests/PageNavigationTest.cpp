// Turning pages: refused moves, adding a page past the last one, quick taps, the selection.
#include <gtest/gtest.h>

#include "tests/AppHarness.h"

namespace pb {
namespace {

using test::AppHarness;

// Starts the app on a prepared song: "1000000a" holds the page count as text, and the page number
// counted from 0 is appended to "1000000" for each page. pages may be shorter than the count, in
// which case the remaining pages have no key in the store. A page is a string of nine slots with
// three digits each, where "000" is an empty slot.
AppHarness withPages(const char* count, std::vector<std::string> pages) {
    return AppHarness([&](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        p.setInt("hasShownHarpwellPrompt", 1);
        p.setString("1000000a", count);
        for (std::size_t i = 0; i < pages.size(); ++i) p.setString("1000000" + std::to_string(i), pages[i]);
    });
}

TEST(PageNavigation, BackOnTheFirstPageDoesNothing) {
    AppHarness app = withPages("2", {});
    UkButtons1& c = app.controller();
    // true turns back and false turns forward. pageMove1 stays 0 when no turn has started.
    app.call("PageAnimation", true);
    EXPECT_EQ(c.pageMove1, 0);
    EXPECT_FALSE(c.whiteCircleAnimate) << "a refused move shows no tap circle";
    app.frames(30);
    EXPECT_EQ(c.pageNum, 0);
    EXPECT_EQ(c.leftPageCover.color().a, 150);
}

TEST(PageNavigation, ForwardFromTheLastPageAddsAPageAndStoresTheNewCount) {
    AppHarness app = withPages("2", {"191000000000000000000000000", "100000000000000000000000000"});
    UkButtons1& c = app.controller();
    // pageNum counts from 0, so this turn goes to the existing second page and must leave the
    // stored count alone. Only the next one goes past the end and raises it to 3.
    app.call("PageAnimation", false);
    app.frames(40);
    ASSERT_EQ(c.pageNum, 1);
    EXPECT_EQ(app.prefs().getString("1000000a", ""), "2") << "page 2 exists already";
    EXPECT_TRUE(c.plusPage.activeSelf());
    app.call("PageAnimation", false);
    app.frames(40);
    EXPECT_EQ(c.pageNum, 2);
    EXPECT_EQ(c.totalPages, 3);
    EXPECT_EQ(app.prefs().getString("1000000a", ""), "3");
    EXPECT_FALSE(app.prefs().hasKey("10000002")) << "the new page has no entry until something is saved";
    EXPECT_EQ(c.pageNumText.labelText(), "3");
    EXPECT_TRUE(c.plusPage.activeSelf());
    EXPECT_EQ(c.pageMove1, 0);
    // After the slide the page must be back at its origin and the top bar back in its usual layer,
    // or the next turn would start from a shifted state.
    EXPECT_EQ(c.pageMove.localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(c.topBar.parent().name(), "TopBarDefaultLayer");
    for (std::size_t s = 1; s <= 9; ++s) EXPECT_FALSE(c.tabObj[s]);
}

TEST(PageNavigation, TwoQuickTapsTurnTwoPages) {
    AppHarness app = withPages("3", {});
    UkButtons1& c = app.controller();
    app.call("PageAnimation", false);
    // After 3 frames the page is still sliding out, so the second tap restarts the movement and
    // the pair turns one page. After 12 frames, as in the second pair, the page has already
    // changed and the tap counts as a new turn.
    app.frames(3);
    app.call("PageAnimation", false);
    app.frames(60);
    EXPECT_EQ(c.pageNum, 1) << "the second tap restarts the slide-out before the first turn";
    app.call("PageAnimation", false);
    app.frames(12);
    app.call("PageAnimation", false);
    app.frames(60);
    EXPECT_EQ(c.pageNum, 3) << "a tap after the turn turns again (and adds page 4)";
}

TEST(PageNavigation, ForwardOnTheLastOfTheMostPagesASongCanHoldAddsNone) {
    AppHarness app = withPages("9999", {});
    UkButtons1& c = app.controller();
    ASSERT_EQ(c.totalPages, 9999);
    c.pageNum = 9998;  // the last page; turning there page by page would take minutes
    app.call("PageAnimation", false);
    EXPECT_EQ(c.pageMove1, 0);
    EXPECT_FALSE(c.whiteCircleAnimate);
    // The state is checked again after 40 frames, so that a turn that starts late would be noticed
    // too.
    app.frames(40);
    EXPECT_EQ(c.pageNum, 9998);
    EXPECT_EQ(c.totalPages, 9999);
    EXPECT_EQ(app.prefs().getString("1000000a", ""), "9999");

    app.call("PageAnimation", true);  // back still turns
    app.frames(40);
    EXPECT_EQ(c.pageNum, 9997);
}

TEST(PageNavigation, AfterATurnTheSelectionIsTheFirstEmptySlotOrNoneOnAFullPage) {
    // The second page has chords in slots 1, 2 and 4, so the answer 3 tells the first gap apart
    // from the slot after the last chord. On the full third page, slotNumber 0 stands for no
    // selection.
    AppHarness app = withPages("3", {"", "191191000191000000000000000", "191191191191191191191191191"});
    UkButtons1& c = app.controller();
    app.call("PageAnimation", false);
    app.frames(40);
    EXPECT_EQ(c.slotNumber, 3);
    EXPECT_TRUE(c.chordSelect.activeSelf());
    EXPECT_EQ(c.chordSelect.localPosition(), c.slotPosition[3]);
    app.call("PageAnimation", false);
    app.frames(40);
    EXPECT_EQ(c.slotNumber, 0);
    EXPECT_FALSE(c.chordSelect.activeSelf());
}

TEST(PageNavigation, ArrowsDoNothingWhileAChordIsLiftedOrThePickerAnimates) {
    AppHarness app = withPages("2", {"191000000000000000000000000"});
    UkButtons1& c = app.controller();
    // The chord in slot 1 is pressed and then moved in a later frame, which turns the press into a
    // drag. The assertion makes sure that it is really lifted before the arrow is tried.
    app.pointerAt(-300, 400);
    app.down();
    app.frames(1);
    app.pointerAt(-200, 300);
    app.frames(1);
    ASSERT_TRUE(c.dragCheck);
    app.call("PageAnimation", false);
    EXPECT_EQ(c.pageMove1, 0);
    // The drag has to be over before the picker is tested, or the arrow would still be refused for
    // the first reason.
    app.up();
    app.frames(40);

    app.call("Menu1", true);
    // menuLooper is -1 at rest. No frame runs between opening the picker and the arrow, so the
    // animation is still under way.
    ASSERT_NE(c.menuLooper, -1.0f);
    app.call("PageAnimation", false);
    EXPECT_EQ(c.pageMove1, 0);
}

TEST(PageNavigation, AChordPlacedOnTheSecondPageIsStoredUnderItsKey) {
    AppHarness app = withPages("2", {});
    app.call("PageAnimation", false);
    app.frames(40);
    app.tap(0, -80 + 34);  // slot 5
    ASSERT_EQ(app.controller().slotNumber, 5);
    app.pickChord(10, 2);  // A min
    const std::string page = app.prefs().getString("10000001", "");
    // A fatal check, because substr throws when its start lies past the end. Slot 5 starts at
    // character (5 - 1) * 3 = 12.
    ASSERT_EQ(page.size(), 27u);
    EXPECT_EQ(page.substr(12, 3), "191");
    EXPECT_EQ(page, "000000000000191000000000000");
}

TEST(PageNavigation, CommaFormSongsStayInTheCommaForm) {
    const std::string page = "blank,blank,191,blank,blank,blank,blank,blank,blank";
    AppHarness app = withPages("1", {page});
    EXPECT_EQ(app.prefs().getString("10000000", ""), page) << "loading writes back the same fields";
    // Slots 1 and 2 are free as well, but the selection after loading follows the stored chord.
    // After a page turn it goes to the first gap instead. Only the fourth field may change, and
    // the song must not switch to the digit form when it is saved.
    app.pickChord(1, 1);  // C maj into slot 4, the next empty slot after the stored chord
    EXPECT_EQ(app.prefs().getString("10000000", ""), "blank,blank,191,100,blank,blank,blank,blank,blank");
}

}  // namespace
}  // namespace pb
