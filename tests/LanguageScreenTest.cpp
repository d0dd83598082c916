// The language screen: the first tap marks a language, the second confirms it.
#include <gtest/gtest.h>

#include "tests/AppHarness.h"

namespace pb {
namespace {

TEST(LanguageScreen, MarkThenConfirmStoresAndAppliesTheLanguage) {
    test::AppHarness app;
    UkButtons1& c = app.controller();
    ASSERT_TRUE(c.languageScreen1.activeInHierarchy());
    const Obj title = app.scene().find("LanguageTitle");
    EXPECT_EQ(title.labelText(), "Language");

    // This call only sets languageValueChange. languageValue and the stored number stay 0 until
    // the same number arrives again, so the checks between the two calls would catch a language
    // applied too early.
    app.call("LanguageSelected", 2);
    EXPECT_EQ(c.languageValueChange, 2);
    EXPECT_EQ(c.languageValue, 0) << "marked, not yet confirmed";
    // At a third of the remaining way per frame, 30 frames leave about 0.000005 of the distance.
    // The exact comparison below therefore also needs the glide to end on its target and clear
    // updateLanguagePointer.
    app.frames(30);
    EXPECT_FALSE(c.updateLanguagePointer);
    EXPECT_EQ(c.languagePointer1.anchoredPosition(), (Vec2{-170, 35}));
    // The fallback is -1, so reading 0 shows that the key is present in the store and not merely
    // absent.
    EXPECT_EQ(app.prefs().getInt("LanguageValue1", -1), 0);

    app.call("LanguageSelected", 2);
    EXPECT_EQ(c.languageValue, 2);
    EXPECT_EQ(app.prefs().getInt("LanguageValue1", -1), 2);
    EXPECT_FALSE(c.languageScreen1.activeSelf());
    EXPECT_NE(title.labelText(), "Language") << "the labels follow the new language";
    EXPECT_EQ(c.songName1.labelText(), "My first song") << "stored song names never change";

    app.restart();
    EXPECT_EQ(app.controller().languageValue, 2);
}

TEST(LanguageScreen, ANumberOutsideTheSixLanguagesIsNeitherMarkedNorStored) {
    test::AppHarness app;
    UkButtons1& c = app.controller();
    // 6 is the first number past the languages and -1 lies below them. 11 is still a valid index
    // into the twelve lists, so a check against the list count alone would let it through.
    for (const int bad : {6, -1, 11}) {
        SCOPED_TRACE(bad);
        app.call("LanguageSelected", bad);
        // The number is sent twice because a single tap confirms nothing; only the repeat could
        // store it.
        app.call("LanguageSelected", bad);
        EXPECT_EQ(c.languageValueChange, 0);
        EXPECT_EQ(c.languageValue, 0);
        EXPECT_TRUE(c.languageScreen1.activeSelf()) << "nothing was confirmed";
        EXPECT_EQ(app.prefs().getInt("LanguageValue1", -1), 0);
    }
}

// The state snapshot shows the twelve lists one by one: six languages, then six empty ones.
TEST(LanguageScreen, TheStateShowsEveryLanguageList) {
    test::AppHarness app;
    const nlohmann::json state = app.controller().state();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "languageData" + std::to_string(i);
        ASSERT_TRUE(state.contains(name));
        EXPECT_EQ(state[name], state["languageData"][static_cast<std::size_t>(i)]);
        EXPECT_EQ(state[name].size(), i < 6 ? 45u : 0u);
    }
    EXPECT_EQ(state["languageData3"][22], "Löschen Sie dieses Lied?");
}

TEST(LanguageScreen, TheMarkerGlidesAThirdOfTheWayEachFrame) {
    test::AppHarness app;
    UkButtons1& c = app.controller();
    app.frames(30);
    c.languagePointer1.setAnchoredPosition({-170, 285});
    app.call("LanguageSelected", 5);
    // From (-170, 285) the expected step is a third of (340, -500), giving about (-56.67, 118.33).
    // With a frame time of 0.001, a glide scaled by time would hardly have moved.
    app.frames(1, 0.001);  // the glide ignores the frame time
    const Vec2 p = c.languagePointer1.anchoredPosition();
    EXPECT_NEAR(p.x, -170 + 340.0f / 3, 0.01);
    EXPECT_NEAR(p.y, 285 - 500.0f / 3, 0.01);
}

}  // namespace
}  // namespace pb
