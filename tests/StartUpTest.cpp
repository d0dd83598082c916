// Start-up against the store: the first run, a returning user, and opening a stored song.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "tests/AppHarness.h"

namespace pb {
namespace {

using test::AppHarness;

// Checks what the controller shows and what the preference store holds once the app has started.
// Each test builds an AppHarness, in most cases with a callback that seeds the store, then reads
// both back. A stored page is a string of three-digit fields, one per chord slot counted from 1,
// with 000 for an empty slot. dump gathers the store into a map, so one comparison covers keys,
// values and value types.
std::map<std::string, std::variant<std::int32_t, std::string>> dump(PrefStore& prefs) {
    std::map<std::string, std::variant<std::int32_t, std::string>> out;
    for (const PrefEntry& e : prefs.entries()) out[e.key] = e.value;
    return out;
}

TEST(StartUp, FirstRunWritesExactlyTheFirstRunEntriesAndShowsTheLanguageScreen) {
    AppHarness app;
    const auto entries = dump(app.prefs());
    const std::map<std::string, std::variant<std::int32_t, std::string>> expected = {
        {"FirstOpen1", 0},           {"LanguageValue1", 0},
        {"fileIndexKey", 1000000},   {"fileMapName1", std::string("My first song")},
        {"fileMapNum1", 1000000},    {"recentOrderIndex", 1},
        {"recentSongName", std::string("My first song")}, {"reviewActivateDoneKey", 0},
    };
    // Comparing whole maps also fails on an entry that should not be there, and the variant tells
    // the number 0 from the text "0".
    EXPECT_EQ(entries, expected);

    UkButtons1& c = app.controller();
    EXPECT_EQ(c.fileIndex, 1000000);
    EXPECT_EQ(c.totalPages, 1);
    ASSERT_EQ(c.MAINsongData.size(), 1u);
    EXPECT_EQ(c.MAINsongData[0], "000000000000000000000000000");
    EXPECT_EQ(c.songName1.labelText(), "My first song");
    EXPECT_TRUE(c.languageScreen1.activeInHierarchy());
    EXPECT_TRUE(c.firstTimeLanguageBool);
    EXPECT_TRUE(c.plusPage.activeSelf()) << "a one-page song shows the add-page control";
    EXPECT_EQ(c.slotNumber, 1);
    for (const Obj& chord : c.tabObj) EXPECT_FALSE(chord);
    EXPECT_EQ(c.chordSelect.localPosition(), (Vec3{-300, 400, 0}));
}

TEST(StartUp, AReturningUserSeesNoTutorialAndNoLanguageScreen) {
    AppHarness app([](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        // Seeded as 0 so that the check below can tell a kept entry from an absent one, which
        // would read as -1.
        p.setInt("hasShownHarpwellPrompt", 0);
    });
    const UkButtons1& c = app.controller();
    EXPECT_FALSE(c.tutContainer.activeSelf());
    EXPECT_FALSE(c.languageScreen1.activeSelf());
    EXPECT_FALSE(c.firstTimeLanguageBool);
    EXPECT_EQ(app.prefs().getInt("hasShownHarpwellPrompt", -1), 0) << "read and written back";
}

TEST(StartUp, OpensTheSongOpenedLastOnItsFirstPage) {
    AppHarness app([](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        p.setInt("fileIndexKey", 1000003);
        p.setString("recentSongName", "Rainy day");
        // Keys are the file index followed by "a" for the page count, or by the page number from
        // 0, so "10000032" is the third page of song 1000003.
        p.setString("1000003a", "3");
        p.setString("10000030", "100191000000000000000000000");
        p.setString("10000031", "000000000000000000000000000");
        p.setString("10000032", "219000000000000000000000000");
    });
    const UkButtons1& c = app.controller();
    EXPECT_EQ(c.fileIndex, 1000003);
    EXPECT_EQ(c.totalPages, 3);
    EXPECT_EQ(c.pageNum, 0);
    EXPECT_EQ(c.pageNumText.labelText(), "1");
    EXPECT_EQ(c.songName1.labelText(), "Rainy day");
    EXPECT_EQ(c.leftPageCover.color(), (Color{0, 153, 255, 150}));
    EXPECT_EQ(c.rightPageCover.color().a, 0);
    EXPECT_FALSE(c.plusPage.activeSelf()) << "page 1 of 3 is not the last";
    EXPECT_TRUE(c.tabObj[1]);
    EXPECT_TRUE(c.tabObj[2]);
    EXPECT_FALSE(c.tabObj[3]);
    EXPECT_EQ(c.slotNumber, 3) << "the selection moves on past the stored chords";
    EXPECT_EQ(app.prefs().getInt("fileIndexKey", 0), 1000003);
}

TEST(StartUp, OpeningAPageRewritesItUnchangedAndPlaysNothing) {
    // Slots 1, 3 and 9 are filled, so a rewrite that closed the gap or dropped the last field
    // would show up.
    const std::string page = "100000191000000000000000219";
    AppHarness app([&](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        p.setString("10000000", page);
    });
    EXPECT_EQ(app.prefs().getString("10000000", ""), page);
    app.audio().render(4800);
    for (const Obj& note : app.controller().ukeNotes) EXPECT_FALSE(note.isPlaying());
}

// Stored pages the app did not write: shown as far as they read, never rewritten on their own.
TEST(StartUp, DamagedStoredDataNeverCrashesAndIsKeptUntilThePlayerChangesThePage) {
    struct Case {
        const char* name;
        const char* pageCount;
        const char* page0;
        int expectPages;
        bool slot1Filled;
    };
    // Slot 1 is filled whenever the first three characters read as a chord, whatever follows:
    // "1910" gives 191 and an incomplete field. Only 099 leaves it empty. A page count that is no
    // number or is below one opens as a single page.
    const Case cases[] = {
        {"short fixed page", "1", "1910", 1, true},
        {"long fixed page", "1", "191000000000000000000000000999", 1, true},
        {"bad field", "1", "19199x000000000000000000000", 1, true},
        {"out-of-range code", "1", "099000000000000000000000000", 1, false},
        {"comma page with few fields", "1", "191,blank", 1, true},
        {"count not a number", "many", "191000000000000000000000000", 1, true},
        {"count below one", "-4", "191000000000000000000000000", 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AppHarness app([&](PrefStore& p) {
            p.setInt("FirstOpen1", 1);
            p.setString("1000000a", k.pageCount);
            p.setString("10000000", k.page0);
        });
        UkButtons1& c = app.controller();
        EXPECT_EQ(c.totalPages, k.expectPages);
        EXPECT_EQ(static_cast<bool>(c.tabObj[1]), k.slot1Filled);
        // Compares with the damaged text itself, so even a tidied page holding the same chords
        // would fail.
        EXPECT_EQ(app.prefs().getString("10000000", ""), k.page0) << "not rewritten by opening";
        EXPECT_EQ(app.prefs().getString("1000000a", ""), k.pageCount);
    }
}

TEST(StartUp, AChangeToADamagedPageWritesItCleanKeepingWhatRead) {
    AppHarness app([](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        // 191 fills slot 1 and the lone x reads as nothing, so slot 2 is selected. The pick then
        // writes 191, 100 and seven empty fields, 27 characters in all.
        p.setString("10000000", "191x");
    });
    app.pickChord(1, 1);  // C maj into the selected slot 2
    EXPECT_EQ(app.prefs().getString("10000000", ""), "191100000000000000000000000");
}

TEST(StartUp, AHugePageCountIsCappedInsteadOfExhaustingMemory) {
    AppHarness app([](PrefStore& p) {
        p.setInt("FirstOpen1", 1);
        // Twenty-three digits overflow a 64-bit integer, so this covers a count that cannot be
        // converted as well as one that is merely too large.
        p.setString("1000000a", "99999999999999999999999");
    });
    EXPECT_EQ(app.controller().totalPages, 9999);
    EXPECT_EQ(app.controller().MAINsongData.size(), 9999u);
}

}  // namespace
}  // namespace pb
