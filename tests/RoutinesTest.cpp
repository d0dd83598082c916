// Routines wait a fixed time across frames, then run on the frame thread in start order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Routines.h"

namespace pb {
namespace {

TEST(Routines, DueRoutinesRunInStartOrder) {
    Routines r;
    std::vector<std::string> ran;
    r.after(0.5f, [&] { ran.push_back("a"); });
    r.after(0.25f, [&] { ran.push_back("b"); });
    r.after(0.25f, [&] { ran.push_back("c"); });
    r.after(0.375f, [&] { ran.push_back("d"); });
    EXPECT_EQ(r.pending(), 4u);

    // Each step is exact in binary floating point, so the due frame is exact too.
    const std::vector<std::vector<std::string>> expectedAfterStep = {
        {}, {"b", "c"}, {"b", "c", "d"}, {"b", "c", "d", "a"}, {"b", "c", "d", "a"}};
    for (std::size_t step = 0; step < expectedAfterStep.size(); ++step) {
        r.advance(0.125f);
        EXPECT_EQ(ran, expectedAfterStep[step]) << "after step " << step + 1;
    }
    EXPECT_EQ(r.pending(), 0u);
}

TEST(Routines, WaitSpansFramesAtSixtyHertz) {
    Routines r;
    int frame = 0, ranAt = -1;
    r.after(0.5f, [&] { ranAt = frame; });
    for (frame = 1; frame <= 40 && ranAt < 0; ++frame) r.advance(1.0f / 60.0f);
    // 30 frames make half a second; float rounding may put it one frame either side.
    EXPECT_GE(ranAt, 29);
    EXPECT_LE(ranAt, 31);
}

TEST(Routines, RoutineStartedByARoutineWaitsItsOwnTime) {
    Routines r;
    std::vector<std::string> ran;
    r.after(0.125f, [&] {
        ran.push_back("outer");
        r.after(0.25f, [&] { ran.push_back("inner"); });
        r.after(0.0f, [&] { ran.push_back("next frame"); });
    });
    r.advance(0.125f);
    EXPECT_EQ(ran, std::vector<std::string>{"outer"}) << "time before it started does not count";
    r.advance(0.125f);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "next frame"}));
    r.advance(0.125f);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "next frame", "inner"}));
}

TEST(Routines, ZeroWaitRunsAtTheNextAdvance) {
    Routines r;
    int runs = 0;
    r.after(0.0f, [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "never inside after()";
    r.advance(0.0f);
    EXPECT_EQ(runs, 1);
    r.advance(1.0f);
    EXPECT_EQ(runs, 1) << "once only";
}

}  // namespace
}  // namespace pb
