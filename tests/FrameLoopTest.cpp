// The press lifecycle on the grid, the countdown rule, and the quit countdown, through the app.
#include <gtest/gtest.h>

#include "tests/AppHarness.h"

namespace pb {
namespace {

using test::AppHarness;

// A returning user's song with A min in slot 1 and C maj in slot 2.
AppHarness withTwoChords() {
    return AppHarness([](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        p.setInt("hasShownHarpwellPrompt", 1);
        p.setString("10000000", "191100000000000000000000000");
    });
}

TEST(FrameLoop, AHeldPressLiftsTheChordOnItsTwentySecondFrame) {
    AppHarness app = withTwoChords();
    UkButtons1& c = app.controller();
    app.pointerAt(-300, 400);
    app.down();
    // The pointer stays where it went down, so only the length of the hold can lift the chord.
    // clickTimer1 runs one behind the frame count, and the lift needs one step more than 20.
    app.frames(21);
    EXPECT_EQ(c.moveSlot, 1);
    EXPECT_FALSE(c.dragCheck) << "clickTimer1 is 20 after 21 frames: not yet";
    app.frames(1);
    EXPECT_TRUE(c.dragCheck);
    app.up();
    app.frames(40);
}

TEST(FrameLoop, TravelOfExactlyThirtyUnitsDoesNotLiftButMoreDoes) {
    // The limit is strict and works both ways: 30.0 and -30.0 stay put, 30.01 and -30.05 lift. Two
    // frames pass in each case, far short of the 22 a still press needs, so a lift here can come
    // only from travel.
    const struct {
        float dx;
        bool lifted;
    } cases[] = {{30.0f, false}, {30.01f, true}, {-30.0f, false}, {-30.05f, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dx);
        AppHarness app = withTwoChords();
        UkButtons1& c = app.controller();
        app.pointerAt(0, 400);
        app.down();
        app.frames(1);
        app.pointerAt(0 + k.dx, 400);
        app.frames(1);
        EXPECT_EQ(c.dragCheck, k.lifted);
    }
}

TEST(FrameLoop, APressOnAnEmptySlotSelectsItAndEndsThePress) {
    AppHarness app = withTwoChords();
    UkButtons1& c = app.controller();
    // (0, -80) is the place of slot 5, which withTwoChords leaves empty. For the app the press is
    // over after one frame, even though the pointer stays down.
    app.pointerAt(0, -80);
    app.down();
    app.frames(1);
    EXPECT_EQ(c.slotNumber, 5);
    EXPECT_FALSE(c.isClick);
    EXPECT_EQ(c.moveSlot, 0);
    app.frames(30);
    EXPECT_EQ(c.chordSelect.localPosition(), (Vec3{0, -80, 0})) << "the highlight glided there";
    app.up();
    app.frames(2);
    app.audio().render(480);
    for (const Obj& n : c.ukeNotes) EXPECT_FALSE(n.isPlaying()) << "releasing it later plays nothing";
}

TEST(FrameLoop, APressOutsideEverySlotDraggedAboveTheDeleteLineChangesNothing) {
    AppHarness app = withTwoChords();
    app.pointerAt(-150, 100);  // between the columns and rows
    app.down();
    app.frames(2);
    // No slot was picked up at the press, so a release up here has no chord to delete.
    app.pointerAt(-150, 750);
    app.frames(2);
    app.up();
    app.frames(20);
    EXPECT_EQ(app.prefs().getString("10000000", ""), "191100000000000000000000000");
    EXPECT_TRUE(app.controller().tabObj[1]);
}

TEST(FrameLoop, APressDuringThePickerAnimationWaitsUntilItEnds) {
    AppHarness app = withTwoChords();
    UkButtons1& c = app.controller();
    app.call("Menu1", true);
    app.pointerAt(0, -80);
    app.down();
    app.frames(1);
    // menuLooper reads -1 when idle, so another value means the picker still moves. The pointer is
    // not released before the last check, which is why there is still a press to handle.
    EXPECT_NE(c.menuLooper, -1.0f);
    EXPECT_NE(c.slotNumber, 5) << "not processed while the picker animates";
    app.frames(30);
    EXPECT_EQ(c.menuLooper, -1.0f);
    EXPECT_EQ(c.slotNumber, 5) << "the held press is handled once the gate opens";
    app.up();
}

TEST(FrameLoop, CountdownsRunTheirEndStepOnceAndThenIdle) {
    AppHarness app = withTwoChords();
    UkButtons1& c = app.controller();
    // The highlight is first moved away, so finding it back on its slot proves the end step ran.
    // Starting the counter at 0 skips the steps before it.
    c.chordSelect.setLocalPosition({123, 45, 0});
    c.menuLooper2 = 0;  // only the end step
    app.frames(1);
    EXPECT_EQ(c.menuLooper2, -1.0f);
    EXPECT_EQ(c.chordSelect.localPosition(), c.slotPosition[static_cast<std::size_t>(c.slotNumber)]);
}

TEST(FrameLoop, TheAppQuitsInTheFifthFrameAfterTheWaitScreenIsSeen) {
    AppHarness app = withTwoChords();
    UkButtons1& c = app.controller();
    c.pleaseWaitObj1.show();
    ASSERT_TRUE(c.pleaseWaitObj1.activeInHierarchy());
    c.quitApp1 = true;
    app.frames(1);  // the wait screen is seen shown: the countdown starts
    EXPECT_FALSE(c.quitApp1);
    // The check comes before each frame, so the loop covers the state after 0 to 3 countdown
    // frames and the line below it covers the fourth.
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(app.engine().quitRequested());
        app.frames(1);
    }
    EXPECT_FALSE(app.engine().quitRequested());
    app.frames(1);
    EXPECT_TRUE(app.engine().quitRequested());
    EXPECT_EQ(c.quitWait1, -2);
}

// The rating request's clock counts plain seconds, and an opening only counts once they are up.
TEST(FrameLoop, TheRatingRequestComesAfterSevenHundredSecondsAndThreeOpenings) {
    const struct {
        const char* name;
        double seconds;  // of this run so far
        int opened;      // songs opened in this run
        bool shown;
        bool stillPending;
    } cases[] = {
        {"too early", 699.0, 3, false, false},
        {"time up, two songs", 701.0, 2, false, true},
        {"time up, three songs", 701.0, 3, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        AppHarness app = withTwoChords();
        UkButtons1& c = app.controller();
        // Setting the clock directly saves running 700 seconds of frames. A frame of 0.05 s then
        // takes 699.0 to 699.05 but leaves 701.0 as it is.
        c.reviewCoefficient = static_cast<float>(k.seconds);  // the run so far
        app.frames(1, 0.05);
        if (k.seconds < 700) EXPECT_NEAR(c.reviewCoefficient, k.seconds + 0.05, 1e-3) << "plain seconds";
        else EXPECT_FLOAT_EQ(c.reviewCoefficient, static_cast<float>(k.seconds)) << "stops counting";
        c.FILEJUSTOPENEDreviewobj = true;
        c.FILEJUSTOPENEDreviewobjTOTALINT = k.opened;
        app.frames(1, 1.0 / 60.0);
        EXPECT_EQ(c.reviewActivateDone, k.shown);
        // The fallback of -1 tells a missing key from a stored 0, so the key must have been
        // written even when nothing was shown.
        EXPECT_EQ(app.prefs().getInt("reviewActivateDoneKey", -1), k.shown ? 1 : 0);
        // The flag falls only in the too-early case, where the opening is dropped. It stays up
        // while a third song is awaited and also once the request is shown.
        EXPECT_EQ(c.FILEJUSTOPENEDreviewobj, k.stillPending || k.shown);
    }
}

}  // namespace
}  // namespace pb
