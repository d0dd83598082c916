// The chord editor's scene-free rules: hit areas, the next empty slot, the nearest slot, easing,
// fret markers, string pitch, the voicing lookup and the two fades.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editing/SlotRules.h"

namespace pb {
namespace {

// Indexed by slot number. Slots 1 to 9 form three rows of three, 300 apart across and 480 apart
// down. Entry 0 is a filler, since 0 stands for no slot in the results.
const SlotPositions kSlots{Vec3{0, 0, 0},      Vec3{-300, 400, 0}, Vec3{0, 400, 0},   Vec3{300, 400, 0},
                           Vec3{-300, -80, 0}, Vec3{0, -80, 0},    Vec3{300, -80, 0}, Vec3{-300, -560, 0},
                           Vec3{0, -560, 0},   Vec3{300, -560, 0}};

// Slots not listed stay false through the value initialisation. The index is not checked, so
// numbers must lie within the array.
SlotFill fill(std::initializer_list<int> filled) {
    SlotFill f{};
    for (int k : filled) f[static_cast<std::size_t>(k)] = true;
    return f;
}

TEST(SlotRules, HitAreasAre270WideAnd450TallCentred34Above) {
    struct Case {
        const char* what;
        Vec3 p;
        int slot;
    };
    // With radius 150 an area reaches 135 to each side. Vertically it is 225 either way from a
    // point 34 above the centre, so it ends 259 above and 191 below, and the borders themselves
    // miss. Slot 8 at y -560 therefore ends at -751, and y -750 still hits.
    const Case cases[] = {
        {"centre of slot 5", {0, -80, 0}, 5},
        {"centre of slot 9", {300, -560, 0}, 9},
        {"140 right of slot 5 misses", {140, -80, 0}, 0},
        {"135 right is on the border and misses", {135, -80, 0}, 0},
        {"134 right hits", {134, -80, 0}, 5},
        {"140 left of slot 1 misses", {-440, 400, 0}, 0},
        {"230 above slot 5 hits", {0, 150, 0}, 5},
        {"258 above slot 5 hits", {0, 178, 0}, 5},
        {"259 above is on the border and misses", {0, 179, 0}, 0},
        {"190 below slot 5 hits", {0, -270, 0}, 5},
        {"191 below is on the border and misses", {0, -271, 0}, 0},
        {"230 above slot 1 hits slot 1", {-300, 630, 0}, 1},
        {"the top bar (y 700) hits nothing", {0, 700, 0}, 0},
        {"between columns hits nothing", {150, 400, 0}, 0},
        {"bottom of slot 8's area", {0, -750, 0}, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(slotAt(kSlots, c.p, 150.0f), c.slot) << c.what;
    // The area follows the radius.
    EXPECT_EQ(slotAt(kSlots, {140, -80, 0}, 160.0f), 5);
}

TEST(SlotRules, NextEmptySlotSearchesForwardThenWrapsOnce) {
    struct Case {
        const char* what;
        SlotFill filled;
        int after;
        int expected;
    };
    // The search runs from the slot after the given one up to 9, then from 1 up to and including
    // the given one. From 9 with only 2 empty it wraps to 2; from 3 with only 3 empty it comes
    // back to 3. A result of 0 means the page is full.
    const Case cases[] = {
        {"slot 5 placed, 6 and 7 filled: 8", fill({5, 6, 7}), 5, 8},
        {"slot 9 placed, only 2 empty: wraps to 2", fill({1, 3, 4, 5, 6, 7, 8, 9}), 9, 2},
        {"last empty slot filled: none", fill({1, 2, 3, 4, 5, 6, 7, 8, 9}), 4, 0},
        {"empty page from slot 1: 2", fill({1}), 1, 2},
        {"the slot itself when it is the only empty one", fill({1, 2, 4, 5, 6, 7, 8, 9}), 3, 3},
        {"an earlier empty slot before a later filled run", fill({3, 4, 5, 6, 7, 8, 9}), 3, 1},
        {"from no slot: the first empty one", fill({1, 2}), 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(nextEmptySlot(c.filled, c.after), c.expected) << c.what;
}

TEST(SlotRules, NearestSlotTakesTheStrictlyCloserAndLowerWinsATie) {
    struct Case {
        const char* what;
        Vec3 p;
        int slot;
        float distance;
    };
    // The first two points are equally far from two slots, 150 from 1 and 2, and 240 from 5 and 8.
    // Because a later slot must be strictly closer to win, the lower number stays.
    const Case cases[] = {
        {"half way between 1 and 2 lands in 1", {-150, 400, 0}, 1, 150},
        {"half way between 5 and 8 lands in 5", {0, -320, 0}, 5, 240},
        {"on slot 6", {300, -80, 0}, 6, 0},
        {"far below the grid still lands", {0, -3000, 0}, 8, 2440},
        {"at the delete line", {0, 700, 0}, 2, 300},
    };
    for (const Case& c : cases) {
        // The last two arguments are the smallest distance so far and the slot it belongs to. A
        // start of 5000 is larger than the distances in these cases, so a slot is found each time.
        const NearestSlotResult r = nearestSlot(kSlots, c.p, 5000.0f, 0);
        EXPECT_EQ(r.slot, c.slot) << c.what;
        EXPECT_NEAR(r.distance, c.distance, 0.5f) << c.what;
    }
    // Nothing under the running minimum keeps the running result.
    const NearestSlotResult far = nearestSlot(kSlots, {0, -9000, 0}, 5000.0f, 3);
    // The closest slot is 8, at 9000 - 560 = 8440. That is not under 5000, so both starting values
    // come back unchanged.
    EXPECT_EQ(far.slot, 3);
    EXPECT_EQ(far.distance, 5000.0f);
}

TEST(SlotRules, EaseStepMovesAFractionOfTheRemainingDistance) {
    // The step is the remaining distance times the frame factor over the divisor: 12 * 1 / 4 = 3.
    // With factor 0.5 and divisor 6, as in the fourth check, it is 1.
    EXPECT_FLOAT_EQ(easeStep(0.0f, 12.0f, 1.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(easeStep(12.0f, 0.0f, 1.0f, 3.0f), 8.0f);
    EXPECT_FLOAT_EQ(easeStep(5.0f, 5.0f, 2.0f, 4.0f), 5.0f);
    EXPECT_FLOAT_EQ(easeStep(0.0f, 12.0f, 0.5f, 6.0f), 1.0f);
    const Vec3 v = easeStep(Vec3{-300, 400, 0}, Vec3{0, 0, 0}, 1.0f, 4.0f);
    EXPECT_EQ(v, (Vec3{-225, 300, 0}));
}

TEST(SlotRules, OpacityBytesFloorPercentTimes255Over100) {
    struct Case {
        float percent;
        int byte;
    };
    // The result is cut, not rounded: 41.8 percent gives 106.59 and so 106. Input outside 0 to 100
    // is clamped, because 130 percent would otherwise give 331, too large for a byte.
    const Case cases[] = {{0, 0}, {40, 102}, {41.8f, 106}, {60, 153}, {100, 255}, {-3, 0}, {130, 255}};
    for (const Case& c : cases) EXPECT_EQ(opacityByte(c.percent), c.byte) << c.percent;
}

TEST(SlotRules, FretMarkersMoveDown77PerFretAndOpenStringsHide) {
    const Vec3 at1{-105, -38.5f, 0};
    const Vec3 scale{1, 1, 1};
    struct Case {
        float fret;
        Vec3 position;
        Vec3 scale;
    };
    // Fret 1 is the reference, so fret 3 lies two steps lower: -38.5 - 2 * 77 = -192.5. Fret 0
    // keeps the reference position and hides the marker through a zero scale.
    const Case cases[] = {
        {0, at1, {0, 0, 0}},
        {1, at1, scale},
        {2, {-105, -115.5f, 0}, scale},
        {3, {-105, -192.5f, 0}, scale},
        {5, {-105, -346.5f, 0}, scale},
    };
    for (const Case& c : cases) {
        const MarkerPlacement m = placeMarker(at1, scale, c.fret);
        EXPECT_EQ(m.scale, c.scale) << c.fret;
        EXPECT_NEAR(m.position.x, c.position.x, 1e-3) << c.fret;
        EXPECT_NEAR(m.position.y, c.position.y, 1e-3) << c.fret;
    }
}

TEST(SlotRules, StringsRiseOneSemitonePerFret) {
    struct Case {
        float fret;
        double factor;
    };
    // The factor is 2 to the power of fret / 12, so fret 12 doubles the pitch and fret 0 leaves it
    // alone.
    const Case cases[] = {{0, 1.0}, {1, 1.059463}, {3, 1.189207}, {5, 1.334840}, {12, 2.0}};
    for (const Case& c : cases) EXPECT_NEAR(pitchFactor(c.fret), c.factor, 1e-5) << c.fret;
}

TEST(SlotRules, VoicingLookupReadsByElementAndNeverReadsOutsideTheTable) {
    const std::vector<std::array<float, 4>> table{{0, 0, 0, 3}, {2, 0, 1, 0}, {1, 2, 3, 4}};
    struct Case {
        std::int32_t chord, element;
        float value;
    };
    // Elements count from 1 while columns count from 0, so element 1 of chord 2 reads the first
    // column. A chord below 0 or past the last row gives 0, even at the largest 32-bit value, and
    // no row is read.
    const Case cases[] = {
        {2, 1, 1}, {2, 2, 2}, {2, 3, 3}, {2, 4, 4},
        {2, 0, 4}, {2, 5, 4}, {2, -1, 4},  // any other element reads string 4
        {0, 4, 3}, {1, 1, 2},
        {-1, 1, 0}, {3, 1, 0}, {119, 2, 0}, {2147483647, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(voicingValue(table, c.chord, c.element), c.value) << c.chord << "/" << c.element;
    EXPECT_EQ(voicingValue({}, 0, 1), 0.0f);
    EXPECT_EQ(highestFret(table), 4);
    EXPECT_EQ(highestFret({}), 0);
}

TEST(SlotRules, RootMenuSwingsFrom6Point5DegreesToNone) {
    // Both this value and the zero further down fit (t + 1)^1.7 - 1. The subtraction makes the
    // swing end exactly at rest when t reaches 0.
    EXPECT_NEAR(rootMenuSwing(2.0f), std::pow(3.0f, 1.7f) - 1.0f, 1e-5);
    EXPECT_NEAR(rootMenuSwing(2.0f), 5.47f, 0.01f);
    EXPECT_NEAR(rootMenuSwing(0.0f), 0.0f, 1e-6);
    EXPECT_LT(rootMenuSwing(1.0f), rootMenuSwing(1.5f));
}

TEST(SlotRules, PressFeedbackShrinksTowards96PercentAndSnapsBelowIt) {
    // At 60 Hz (f = 1) the chord is small enough to play after one frame and never undershoots.
    Vec3 s = kChordRestScale;
    s = pressFeedbackStep(s, 1.0f);
    // The target 0.7104 is 96 percent of 0.74. One full frame covers the gap divided by 1.5, which
    // leaves about 0.7203.
    EXPECT_NEAR(s.x, 0.74f + (0.7104f - 0.74f) / 1.5f, 1e-6);
    EXPECT_TRUE(tapPlays(s.x));
    // Two thirds of the remaining gap go in each frame, so after thirty more the scale has settled
    // on the target without passing it.
    for (int i = 0; i < 30; ++i) s = pressFeedbackStep(s, 1.0f);
    EXPECT_GE(s.x, kChordPressedScale.x);
    EXPECT_NEAR(s.y, 0.768f, 1e-4);
    // A long frame would overshoot: it snaps to the target instead.
    EXPECT_EQ(pressFeedbackStep(kChordRestScale, 3.0f), kChordPressedScale);
    // A short frame leaves the chord too big for a tap to play.
    EXPECT_FALSE(tapPlays(pressFeedbackStep(kChordRestScale, 0.25f).x));
    // A tap plays at about 0.7203 but not at the rest scale of 0.74, so the limit lies between
    // them and a chord must shrink a little first.
    EXPECT_FALSE(tapPlays(kChordRestScale.x));
}

TEST(SlotRules, TapCircleFadesInPast40ThenOutAndStops) {
    TapCircleState s{0.0f, true, true};
    float peak = 0;
    int frames = 0;
    // The cap on frames makes a circle that never stops fail the check below instead of hanging
    // the test.
    while (s.running && frames < 100) {
        tapCircleStep(s, 1.0f);
        peak = std::max(peak, s.opacity);
        ++frames;
    }
    EXPECT_FALSE(s.running);
    EXPECT_FALSE(s.fadeIn);
    EXPECT_EQ(s.opacity, 0.0f);
    EXPECT_GT(peak, 40.0f);
    // The fade turns round only after opacity has passed 40, so the peak can exceed it by less
    // than one step of 3.8. Ten steps reach 38 and the eleventh 41.8.
    EXPECT_LT(peak, 40.0f + 3.8f);
    // 11 frames up, 11 down, one to notice it is out.
    EXPECT_NEAR(frames, 23, 1);
}

TEST(SlotRules, DeleteBarFadesInWhileLiftedAndHidesAtZeroAfter) {
    DeleteBarState bar;
    DeleteBarChange first = deleteBarStep(bar, true, 1.0f);
    EXPECT_TRUE(first.shown);
    EXPECT_FLOAT_EQ(bar.opacity, 8.0f);
    // The bar is reported as shown only on the step that brings it up. At 8 per frame it would
    // pass 100 on the thirteenth step, so twenty more calls also exercise the clamp.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(deleteBarStep(bar, true, 1.0f).shown);
    EXPECT_EQ(bar.opacity, 100.0f);  // clamped
    int frames = 0;
    DeleteBarChange c;
    do {
        // Hiding is reported one frame after opacity reaches 0, so the loop waits for the flag and
        // not for the opacity.
        c = deleteBarStep(bar, false, 1.0f);
        ++frames;
        EXPECT_GE(bar.opacity, 0.0f);
    } while (!c.hidden && frames < 50);
    EXPECT_TRUE(c.hidden);
    EXPECT_FALSE(bar.active);
    EXPECT_EQ(frames, 10);  // 100 → 4 in 8 frames, clamped to 0 in the 9th, hidden in the 10th
}

}  // namespace
}  // namespace pb
