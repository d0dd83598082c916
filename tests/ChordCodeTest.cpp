/*
 * Checks how a chord, a root from 0 to 11 with a type from 0 to 9, converts to its three-digit
 * code, its number and its printed name, and back again. One test walks the full grid and confirms
 * that the conversions agree and never collide. The others fix the spelling of the names and feed
 * in values just outside the range, malformed text and extreme integers, which must come back as
 * "no chord" or an empty string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "song/ChordCode.h"

namespace pb {
namespace {

TEST(ChordCode, EveryChordRoundTripsThroughCodeTextNumberAndName) {
    // Sets drop duplicates, so two chords sharing a name or a code would leave fewer than 120
    // entries at the end.
    std::set<std::string> names;
    std::set<std::string> codes;
    for (int root = 0; root < kRootCount; ++root) {
        for (int type = 0; type < kTypeCount; ++type) {
            SCOPED_TRACE(testing::Message() << "root " << root << " type " << type);
            const Chord chord{root, type};
            const int code = chordCode(chord);
            const int number = chordNumber(chord);
            // Root 9 with type 1 gives code 191 and number 91.
            EXPECT_EQ(code, 100 + 10 * root + type);
            EXPECT_EQ(number, code - 100);

            const std::string text = chordCodeText(chord);
            ASSERT_EQ(text.size(), 3u);
            EXPECT_EQ(std::stoi(text), code);
            EXPECT_EQ(parseChordCode(text), chord);
            EXPECT_EQ(chordFromCode(code), chord);
            EXPECT_EQ(chordFromNumber(number), chord);

            const std::string name = chordName(chord);
            EXPECT_EQ(name, std::string(rootName(root)) + std::string(typeName(type)));
            EXPECT_EQ(chordFromName(name), chord) << name;
            names.insert(name);
            codes.insert(text);
        }
    }
    EXPECT_EQ(names.size(), 120u);
    EXPECT_EQ(codes.size(), 120u);
    // Codes have equal length, so the set's text order is also their numeric order: root 0 type 0
    // comes first, root 11 type 9 last.
    EXPECT_EQ(*codes.begin(), "100");
    EXPECT_EQ(*codes.rbegin(), "219");
}

// Between them the rows use every root name and every type name once at least.
TEST(ChordCode, NamesAreSpelledAsShownOnTheChord) {
    struct Case {
        int root, type;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "Cmaj"},   {1, 1, "C#min"},  {2, 2, "Ddim7"}, {3, 3, "Ebaug"},
        {4, 4, "E7"},     {5, 5, "Fmaj7"},  {6, 6, "F#m7"},  {7, 7, "Gsus2"},
        {8, 8, "G#sus4"}, {9, 9, "A6"},     {10, 1, "Bbmin"}, {11, 6, "Bm7"},
        {9, 4, "A7"},     {1, 6, "C#m7"},   {3, 0, "Ebmaj"}, {10, 9, "Bb6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chordName(c.root, c.type), c.name);
        EXPECT_EQ(chordFromName(c.name), (Chord{c.root, c.type})) << c.name;
    }
}

TEST(ChordCode, CodeTextDecodesOnlyInsideTheRange) {
    struct Case {
        const char* text;
        std::optional<Chord> chord;
    };
    // Besides the range 100 to 219, the rows try what a lenient integer parser would accept:
    // signs, spaces, a leading zero and trailing characters.
    const Case cases[] = {
        {"100", Chord{0, 0}},  {"219", Chord{11, 9}}, {"209", Chord{10, 9}},
        {"110", Chord{1, 0}},  {"191", Chord{9, 1}},  {"099", std::nullopt},
        {"220", std::nullopt}, {"000", std::nullopt}, {"999", std::nullopt},
        {"blank", std::nullopt}, {"", std::nullopt},  {"10", std::nullopt},
        {"1000", std::nullopt}, {"0100", std::nullopt}, {" 10", std::nullopt},
        {"10 ", std::nullopt}, {"+10", std::nullopt}, {"-10", std::nullopt},
        {"1a0", std::nullopt}, {"1.0", std::nullopt}, {",10", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseChordCode(c.text), c.chord) << '"' << c.text << '"';
}

TEST(ChordCode, OutOfRangeValuesDecodeToNothing) {
    // The extremes are listed because taking 100 off INT_MIN would overflow an int.
    for (const int code : {99, 220, 0, -1, -100, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(chordFromCode(code)) << code;
    }
    for (const int number : {-1, 120, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(chordFromNumber(number)) << number;
    }
    EXPECT_EQ(chordFromNumber(0), (Chord{0, 0}));
    EXPECT_EQ(chordFromNumber(119), (Chord{11, 9}));
}

// Invalid chords give empty text, not an exception, whether one part is out of range or both are.
TEST(ChordCode, OutOfRangeChordsHaveNoNameAndNoCode) {
    const Chord cases[] = {{-1, 0}, {12, 0}, {0, -1}, {0, 10}, {INT_MIN, INT_MAX}};
    for (const Chord& c : cases) {
        SCOPED_TRACE(testing::Message() << "root " << c.root << " type " << c.type);
        EXPECT_FALSE(isValidChord(c));
        EXPECT_EQ(chordName(c.root, c.type), "");
        EXPECT_EQ(chordCodeText(c), "");
    }
}

TEST(ChordCode, TextThatIsNotAChordNameIsRejected) {
    // Matching is exact in case and spacing, and each root has one spelling: Db7 and A#min fail
    // although C#7 and Bbmin are names.
    for (const char* name : {"", "C", "C#", "maj", "Cm", "H7", "cmaj", "Cmaj ", " Cmaj", "Db7",
                             "A#min", "CMaj", "C#maj7x", "Bbbmin", "C7maj"}) {
        EXPECT_FALSE(chordFromName(name)) << '"' << name << '"';
    }
}

}  // namespace
}  // namespace pb
