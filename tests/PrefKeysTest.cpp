/*
 * Pins down the text of the preference keys and of a song's page count. The key tests build keys
 * from song numbers, pages and file map indexes, compare them with literal text, look for
 * collisions and hand literal and built keys to kindOfKey. The page count tests put stored text
 * through two functions with different jobs: parsePageCount gives a number from 1 to 9999 even for
 * junk, while isCleanPageCount tells whether the text has exactly the written form. The last test
 * ties the writer, pageCountText, to both.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "song/PageCount.h"
#include "song/PageString.h"
#include "song/PrefKeys.h"

namespace pb {
namespace {

// Page keys join the song number and the page with no separator and no padding: song 1000000 with
// page 12 gives "100000012", and page 0 still adds its digit. A count key ends in a letter, so it
// can't equal a page key, which is digits only.
TEST(PrefKeys, SongEntriesAreKeyedBySongNumberDigits) {
    struct Case {
        std::string built;
        const char* expected;
    };
    const Case cases[] = {
        {pageKey(kFirstSongNumber, 0), "10000000"},
        {pageKey(kFirstSongNumber, 1), "10000001"},
        {pageKey(kFirstSongNumber, 12), "100000012"},
        {pageKey(kFirstSongNumber + 1, 3), "10000013"},
        {pageKey(9999999, 9998), "99999999998"},
        {pageCountKey(kFirstSongNumber), "1000000a"},
        {pageCountKey(kFirstSongNumber + 2), "1000002a"},
        {fileMapNumKey(1), "fileMapNum1"},
        {fileMapNumKey(2), "fileMapNum2"},
        {fileMapNumKey(10), "fileMapNum10"},
        {fileMapNameKey(1), "fileMapName1"},
        {fileMapNameKey(37), "fileMapName37"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Seven-digit song numbers keep the pages of different songs apart.
TEST(PrefKeys, PageKeysOfDifferentSongsNeverCoincide) {
    // The set drops duplicates, so its size matches the number of keys built only if no two were
    // equal. Pages 0 to 119 cover suffixes of one, two and three digits, giving 25 * (120 + 1) =
    // 3025 keys.
    std::set<std::string> keys;
    std::size_t built = 0;
    for (std::int32_t song = kFirstSongNumber; song < kFirstSongNumber + 25; ++song) {
        for (int page = 0; page < 120; ++page) {
            keys.insert(pageKey(song, page));
            ++built;
        }
        keys.insert(pageCountKey(song));
        ++built;
    }
    EXPECT_EQ(keys.size(), built);
}

TEST(PrefKeys, EveryKeyTheAppUsesHasOneKind) {
    struct Case {
        std::string key;
        // Empty when the key is not one the app uses.
        std::optional<PrefKind> kind;
    };
    // The refused keys are mostly near misses. Index 0 and the padded "01" fail although
    // "fileMapNum1" passes, and a change of letter case is enough to make a key unknown.
    const Case cases[] = {
        // Keys of a store after the first run and one new song.
        {"LanguageValue1", PrefKind::Integer},
        {"FirstOpen1", PrefKind::Integer},
        {"reviewActivateDoneKey", PrefKind::Integer},
        {"hasShownHarpwellPrompt", PrefKind::Integer},
        {"fileIndexTotalSavedKey", PrefKind::Integer},
        {"fileIndexMaxKey", PrefKind::Integer},
        {"fileIndexKey", PrefKind::Integer},
        {"recentOrderIndex", PrefKind::Integer},
        {"recentSongName", PrefKind::String},
        {"fileMapNum1", PrefKind::Integer},
        {"fileMapNum2", PrefKind::Integer},
        {"fileMapName1", PrefKind::String},
        {"fileMapName2", PrefKind::String},
        {"10000000", PrefKind::String},
        {"100000012", PrefKind::String},
        {"1000000a", PrefKind::String},
        // Built keys agree with the table.
        {pageKey(kFirstSongNumber + 7, 40), PrefKind::String},
        {pageCountKey(kFirstSongNumber + 7), PrefKind::String},
        {fileMapNumKey(120), PrefKind::Integer},
        {fileMapNameKey(120), PrefKind::String},
        {std::string(kTotalSavedPref.key), PrefKind::Integer},
        {std::string(kFileIndexMaxPref.key), PrefKind::Integer},
        {std::string(kFileIndexPref.key), PrefKind::Integer},
        {std::string(kRecentOrderPref.key), PrefKind::Integer},
        {std::string(kLanguagePref.key), PrefKind::Integer},
        {std::string(kFirstOpenPref.key), PrefKind::Integer},
        {std::string(kReviewDonePref.key), PrefKind::Integer},
        {std::string(kHarpwellShownPref.key), PrefKind::Integer},
        {std::string(kRecentSongNameKey), PrefKind::String},
        // Keys the app never uses.
        {"", std::nullopt},
        {"a", std::nullopt},
        {"fileMapNum", std::nullopt},
        {"fileMapName", std::nullopt},
        {"fileMapNum0", std::nullopt},
        {"fileMapNum01", std::nullopt},
        {"fileMapNumx", std::nullopt},
        {"fileMapName-1", std::nullopt},
        {"1000000b", std::nullopt},
        {"01000000", std::nullopt},
        {"-10000000", std::nullopt},
        {"1000000aa", std::nullopt},
        {"languageValue1", std::nullopt},
        {"recentSongname", std::nullopt},
    };
    // The quotes make the empty key visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(kindOfKey(c.key), c.kind) << '"' << c.key << '"';
}

// A song that was never written reads as one empty page.
TEST(PrefKeys, MissingSongEntriesReadAsOneEmptyPage) {
    EXPECT_EQ(parsePageCount(kPageCountFallback), 1);
    EXPECT_TRUE(isCleanPageCount(kPageCountFallback));
    const ParsedPage page = splitPage(kPageFallback, formOfPage(kPageFallback));
    EXPECT_FALSE(page.damaged);
    for (const std::string& f : page.fields) EXPECT_TRUE(isEmptyField(f, PageForm::Fixed));
}

TEST(PageCount, StoredTextReadsAsAPageCountFrom1To9999) {
    struct Case {
        std::string text;
        int pages;
        bool clean;
    };
    // Numbers out of range go to the nearer limit, so "10000" reads as 9999 and "-5" as 1, even
    // with too many digits for a 64-bit integer. Text that is no number reads as 1. The explicit
    // length in the last row keeps the NUL, which a plain literal would end at.
    const Case cases[] = {
        {"1", 1, true},
        {"2", 2, true},
        {"42", 42, true},
        {"9999", 9999, true},
        {"10000", 9999, false},
        {"2147483648", 9999, false},
        {"99999999999999999999", 9999, false},
        {std::string(100000, '9'), 9999, false},
        {"0", 1, false},
        {"-5", 1, false},
        {"-0", 1, false},
        {"-99999999999999999999", 1, false},
        {"", 1, false},
        {"abc", 1, false},
        {" ", 1, false},
        {"+", 1, false},
        {"-", 1, false},
        // Surrounding white space and a plus sign still read as the number they frame.
        {" 3", 3, false},
        {"3 ", 3, false},
        {"\t12\r\n", 12, false},
        {"+4", 4, false},
        {"007", 7, false},
        // Anything else around or inside the digits does not parse.
        {"3.0", 1, false},
        {"3abc", 1, false},
        {"1e3", 1, false},
        {"0x10", 1, false},
        {"5 5", 1, false},
        {"- 5", 1, false},
        {"++5", 1, false},
        {std::string("5\0", 2), 1, false},
    };
    for (const Case& c : cases) {
        // One case is 100000 digits long, so the trace shows only its start.
        SCOPED_TRACE(testing::Message() << '"' << c.text.substr(0, 30) << '"');
        EXPECT_EQ(parsePageCount(c.text), c.pages);
        EXPECT_EQ(isCleanPageCount(c.text), c.clean);
    }
}

TEST(PageCount, WrittenTextIsCleanAndReadsBack) {
    for (int pages = kMinPageCount; pages <= kMaxPageCount; ++pages) {
        const std::string text = pageCountText(pages);
        // ASSERT stops at the first bad count, where EXPECT could report thousands.
        ASSERT_TRUE(isCleanPageCount(text)) << text;
        ASSERT_EQ(parsePageCount(text), pages);
    }
    struct Case {
        int pages;
        const char* text;
    };
    // The writer clamps too, so a count out of range is still stored as clean text: INT_MIN
    // becomes "1" and INT_MAX "9999".
    const Case clamped[] = {{0, "1"}, {-3, "1"}, {INT_MIN, "1"}, {10000, "9999"}, {INT_MAX, "9999"}};
    for (const Case& c : clamped) EXPECT_EQ(pageCountText(c.pages), c.text) << c.pages;
}

}  // namespace
}  // namespace pb
