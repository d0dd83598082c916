/*
 * Checks how the nine chord slots of a page become stored text and come back, in a fixed form
 * (three characters per slot, 27 in total) and a comma form (fields separated by commas). Text
 * goes through splitPage, which yields one field per slot and a damaged flag; decodeField turns a
 * field into a chord, chordField turns a chord into a field, and joinPage writes the text again.
 * Slots are numbered from 1 but stored from index 0, hence the slot - 1 casts. The tests share
 * only constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/PageString.h"

namespace pb {
namespace {

// Fills through at(), so a list with too many strings throws instead of writing past the last
// slot.
SlotFields fieldsOf(std::initializer_list<const char*> nine) {
    SlotFields fields;
    std::size_t i = 0;
    for (const char* f : nine) fields.at(i++) = f;
    return fields;
}

// The marker depends on the form, "000" or "blank", so an expectation built for one form does not
// compare equal to an empty page of the other.
SlotFields allEmpty(PageForm form) {
    SlotFields fields;
    fields.fill(std::string(emptyField(form)));
    return fields;
}

const char* formName(PageForm form) { return form == PageForm::Comma ? "comma" : "fixed"; }

// Both strings hold the same nine codes. The fixed one has no separators, so only the position
// tells where a code starts: 191, 121, 174 and so on.
const std::string kExampleFixed = "191121174105150121144191194";
const std::string kExampleComma = "191,121,174,105,150,121,144,191,194";

TEST(PageString, WorkedExampleSplitsAndDecodesInBothForms) {
    // Expected names in slot order. A code is 100 + 10 * first + second, so 191 is {9, 1}, Amin,
    // and 174 is {7, 4}, G7.
    const char* names[] = {"Amin", "Dmin", "G7", "Cmaj7", "Fmaj", "Dmin", "E7", "Amin", "A7"};
    for (const auto& [page, form] : {std::pair{kExampleFixed, PageForm::Fixed},
                                     std::pair{kExampleComma, PageForm::Comma}}) {
        SCOPED_TRACE(formName(form));
        const ParsedPage parsed = splitPage(page, form);
        EXPECT_FALSE(parsed.damaged);
        EXPECT_EQ(parsed.fields, fieldsOf({"191", "121", "174", "105", "150", "121", "144", "191", "194"}));
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const auto chord = decodeField(parsed.fields[static_cast<std::size_t>(slot - 1)], form);
            // The assertion ends the test before an empty result could be dereferenced on the next
            // line.
            ASSERT_TRUE(chord) << "slot " << slot;
            EXPECT_EQ(chordName(*chord), names[slot - 1]) << "slot " << slot;
        }
        EXPECT_EQ(joinPage(parsed.fields, form), page);
    }
}

TEST(PageString, EmptyPagesAreAllEmptyMarkers) {
    EXPECT_EQ(emptyPage(PageForm::Fixed), std::string(27, '0'));
    EXPECT_EQ(emptyPage(PageForm::Fixed), kFixedEmptyPage);
    EXPECT_EQ(emptyPage(PageForm::Comma), "blank,blank,blank,blank,blank,blank,blank,blank,blank");
    for (const PageForm form : {PageForm::Fixed, PageForm::Comma}) {
        SCOPED_TRACE(formName(form));
        const ParsedPage parsed = splitPage(emptyPage(form), form);
        EXPECT_FALSE(parsed.damaged);
        EXPECT_EQ(parsed.fields, allEmpty(form));
        // An empty slot is not damage: the marker passes splitPage cleanly, yet decodes to no
        // chord.
        for (const std::string& f : parsed.fields) EXPECT_FALSE(decodeField(f, form));
    }
}

TEST(PageString, SlotKSitsAtCharacters3kMinus3To3kMinus1InTheFixedForm) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // Slot 1 starts at 0, slot 5 at 12 and slot 9 at 24.
        EXPECT_EQ(slotOffset(slot), static_cast<std::size_t>(3 * (slot - 1)));
        // One chord moves through an otherwise empty page, so a wrong offset shows up as a
        // misplaced 219 (100 + 110 + 9).
        SlotFields fields = allEmpty(PageForm::Fixed);
        fields[static_cast<std::size_t>(slot - 1)] = chordField({11, 9});
        const std::string page = joinPage(fields, PageForm::Fixed);
        ASSERT_EQ(page.size(), kFixedPageLength);
        std::string expected(27, '0');
        expected.replace(slotOffset(slot), 3, "219");
        EXPECT_EQ(page, expected);
    }
}

TEST(PageString, ChordPlacedInSlot5LandsInCharacters12To14) {
    SlotFields fields = splitPage(kFixedEmptyPage, PageForm::Fixed).fields;
    fields[5 - 1] = chordField({2, 1});  // Dmin
    const std::string page = joinPage(fields, PageForm::Fixed);
    EXPECT_EQ(page.substr(12, 3), "121");
    EXPECT_EQ(page, "000000000000121000000000000");
}

// Slots 2 to 8 are seven slots of three characters, which gives the 21 zeros.
TEST(PageString, ChordsOnlyInFirstAndLastSlotLeaveTwentyOneZerosBetween) {
    SlotFields fields = allEmpty(PageForm::Fixed);
    fields[0] = chordField({0, 0});
    fields[8] = chordField({11, 9});
    EXPECT_EQ(joinPage(fields, PageForm::Fixed), "100" + std::string(21, '0') + "219");
}

TEST(PageString, CommaFormPlacesTheCodeInTheSlotsField) {
    SlotFields fields = splitPage(emptyPage(PageForm::Comma), PageForm::Comma).fields;
    // Index 2 is the third field, and {7, 4} gives 100 + 70 + 4 = 174.
    fields[2] = chordField({7, 4});
    EXPECT_EQ(joinPage(fields, PageForm::Comma), "blank,blank,174,blank,blank,blank,blank,blank,blank");
}

// Loading a page writes it back: what is read must join to exactly the text that was stored.
TEST(PageString, EveryChordRoundTripsThroughSplitAndJoinInBothForms) {
    for (const PageForm form : {PageForm::Fixed, PageForm::Comma}) {
        SCOPED_TRACE(formName(form));
        // Stepping by 7 moves the empty slots, since 7 leaves 1 when divided by 3: page 0 has
        // indices 0, 3 and 6 empty, page 7 has 2, 5 and 8.
        for (int first = 0; first < kChordCount; first += 7) {
            SlotFields fields;
            for (int slot = 0; slot < kSlotCount; ++slot) {
                // The modulo wraps the number below kChordCount, so chordFromNumber has a value to
                // dereference.
                const int number = (first + slot * 13) % kChordCount;
                // Every third slot empty, at a different place on each page.
                fields[static_cast<std::size_t>(slot)] =
                    (slot + first) % 3 == 0 ? std::string(emptyField(form))
                                            : chordField(*chordFromNumber(number));
            }
            const std::string page = joinPage(fields, form);
            const ParsedPage parsed = splitPage(page, form);
            EXPECT_FALSE(parsed.damaged) << page;
            // Fields are compared as well as text, because two matching mistakes in split and join
            // could still reproduce the text.
            EXPECT_EQ(parsed.fields, fields) << page;
            EXPECT_EQ(joinPage(parsed.fields, form), page);
        }
    }
}

TEST(PageString, SongFormIsDecidedByTheFirstPageOnly) {
    const std::string commaPage = "100,blank,blank,blank,blank,blank,blank,blank,blank";
    // A song without pages has no first page to look at and counts as fixed.
    EXPECT_EQ(formOfSong({}), PageForm::Fixed);
    EXPECT_EQ(formOfSong({kFixedEmptyPage.data()}), PageForm::Fixed);
    EXPECT_EQ(formOfSong({kFixedEmptyPage.data(), commaPage}), PageForm::Fixed);
    EXPECT_EQ(formOfSong({commaPage, kExampleFixed}), PageForm::Comma);
    // One comma anywhere makes a page comma form; without one it is fixed, even when the text is
    // empty.
    EXPECT_EQ(formOfPage(""), PageForm::Fixed);
    EXPECT_EQ(formOfPage(","), PageForm::Comma);
    EXPECT_EQ(formOfPage("xyz,"), PageForm::Comma);

    // A later page in the other form is cut by the song's form, like any other page.
    const ParsedPage asFixed = splitPage(commaPage, PageForm::Fixed);
    // Cut in threes the text reads "100", ",bl", "ank", ",bl" and so on, so only the first piece
    // is a code.
    EXPECT_TRUE(asFixed.damaged);
    EXPECT_EQ(asFixed.fields[0], "100");
    for (std::size_t i = 1; i < asFixed.fields.size(); ++i) EXPECT_EQ(asFixed.fields[i], "000");

    const ParsedPage asComma = splitPage(kExampleFixed, PageForm::Comma);
    // Without commas the 27 digits are one long field, which is no code, and the other eight
    // fields are absent.
    EXPECT_TRUE(asComma.damaged);
    EXPECT_EQ(asComma.fields, allEmpty(PageForm::Comma));
}

TEST(PageString, EachEmptyMarkerBelongsToOneFormOnly) {
    EXPECT_TRUE(isEmptyField("000", PageForm::Fixed));
    EXPECT_TRUE(isEmptyField("blank", PageForm::Comma));
    EXPECT_FALSE(isEmptyField("blank", PageForm::Fixed));
    EXPECT_FALSE(isEmptyField("000", PageForm::Comma));
    EXPECT_FALSE(isValidField("000", PageForm::Comma));
    EXPECT_FALSE(isValidField("blank", PageForm::Fixed));
    EXPECT_FALSE(decodeField("000", PageForm::Comma));
    // Codes are read alike in both forms; only the empty marker differs. Here 150 - 100 = 50 gives
    // {5, 0}.
    EXPECT_EQ(decodeField("150", PageForm::Comma), (Chord{5, 0}));
    EXPECT_EQ(decodeField("150", PageForm::Fixed), (Chord{5, 0}));
}

// Damage is either a wrong length or field count, or a field that is neither code nor marker.
// Surplus text is dropped, and a slot that is missing or cut short becomes empty: at 26 characters
// the last slot holds only "19" and reads as "000".
TEST(PageString, DamagedPagesReadWithUnreadableSlotsEmpty) {
    struct Case {
        const char* what;
        // A std::string rather than a C string, so that a case can carry a NUL byte.
        std::string page;
        PageForm form;
        SlotFields fields;
    };
    // Fills slots 2 to 9, so the cases using it vary slot 1 alone.
    const std::string z24(24, '0');
    // In the NUL case the octal escape takes three digits, so the literal is '1', NUL, '0'; the
    // explicit length 3 keeps the string from ending at the NUL. The 100000 commas make 100001
    // empty fields, of which nine slots remain.
    const Case cases[] = {
        {"fixed, empty text", "", PageForm::Fixed, allEmpty(PageForm::Fixed)},
        {"fixed, one slot long", "100", PageForm::Fixed,
         fieldsOf({"100", "000", "000", "000", "000", "000", "000", "000", "000"})},
        {"fixed, 26 characters", kExampleFixed.substr(0, 26), PageForm::Fixed,
         fieldsOf({"191", "121", "174", "105", "150", "121", "144", "191", "000"})},
        {"fixed, 28 characters", kExampleFixed + "1", PageForm::Fixed,
         splitPage(kExampleFixed, PageForm::Fixed).fields},
        {"fixed, letters", "abc" + z24, PageForm::Fixed, allEmpty(PageForm::Fixed)},
        {"fixed, below the first code", "099" + z24, PageForm::Fixed, allEmpty(PageForm::Fixed)},
        {"fixed, above the last code", "220" + z24, PageForm::Fixed, allEmpty(PageForm::Fixed)},
        {"fixed, one bad slot among good", "191121999105150121144191194", PageForm::Fixed,
         fieldsOf({"191", "121", "000", "105", "150", "121", "144", "191", "194"})},
        {"fixed, a sign", "-10" + z24, PageForm::Fixed, allEmpty(PageForm::Fixed)},
        {"fixed, NUL inside", std::string("1\0000", 3) + z24, PageForm::Fixed,
         allEmpty(PageForm::Fixed)},
        {"comma, empty text", "", PageForm::Comma, allEmpty(PageForm::Comma)},
        {"comma, eight fields", "100,101,102,103,104,105,106,107", PageForm::Comma,
         fieldsOf({"100", "101", "102", "103", "104", "105", "106", "107", "blank"})},
        {"comma, ten fields", kExampleComma + ",100", PageForm::Comma,
         splitPage(kExampleComma, PageForm::Comma).fields},
        {"comma, trailing comma", kExampleComma + ",", PageForm::Comma,
         splitPage(kExampleComma, PageForm::Comma).fields},
        {"comma, fixed empty marker", "000,blank,blank,blank,blank,blank,blank,blank,100",
         PageForm::Comma,
         fieldsOf({"blank", "blank", "blank", "blank", "blank", "blank", "blank", "blank", "100"})},
        {"comma, empty field", "100,,blank,blank,blank,blank,blank,blank,blank", PageForm::Comma,
         fieldsOf({"100", "blank", "blank", "blank", "blank", "blank", "blank", "blank", "blank"})},
        {"comma, spaces", "100, 101,blank,blank,blank,blank,blank,blank,BLANK", PageForm::Comma,
         fieldsOf({"100", "blank", "blank", "blank", "blank", "blank", "blank", "blank", "blank"})},
        {"comma, four digits", "1000,blank,blank,blank,blank,blank,blank,blank,219",
         PageForm::Comma,
         fieldsOf({"blank", "blank", "blank", "blank", "blank", "blank", "blank", "blank", "219"})},
        {"comma, only commas", std::string(100000, ','), PageForm::Comma, allEmpty(PageForm::Comma)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedPage parsed = splitPage(c.page, c.form);
        EXPECT_TRUE(parsed.damaged);
        EXPECT_EQ(parsed.fields, c.fields);
        // Whatever the input was, the returned fields must be codes or markers of the requested
        // form.
        for (const std::string& f : parsed.fields) EXPECT_TRUE(isValidField(f, c.form)) << f;
    }
}

// The stored text of a damaged page is kept until the player changes the page; then the page
// is written clean, with the unreadable slots empty and the readable ones kept.
TEST(PageString, ChangingOneSlotOfADamagedPageWritesACleanPage) {
    struct Case {
        std::string page;
        PageForm form;
        std::string written;
    };
    // In the first case xyz spoils slot 2 and the text ends after slot 3, so slots 2, 4 and 6 to 9
    // are written as 000 around the new 150 in slot 5.
    const Case cases[] = {
        {"191xyz174", PageForm::Fixed, "191000174000150000000000000"},
        {"100,oops,102", PageForm::Comma, "100,blank,102,blank,150,blank,blank,blank,blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ParsedPage parsed = splitPage(c.page, c.form);
        ASSERT_TRUE(parsed.damaged);
        parsed.fields[5 - 1] = chordField({5, 0});
        const std::string written = joinPage(parsed.fields, c.form);
        EXPECT_EQ(written, c.written);
        // Reading the written text again shows that the damage does not outlive the rewrite.
        EXPECT_FALSE(splitPage(written, c.form).damaged);
    }
}

TEST(PageString, JoinWritesFieldsThatDoNotBelongAsEmpty) {
    // The fields are judged by the form being written: "blank" and "000" each belong to one form,
    // yet both come out as that form's marker. 99 and 220 lie just outside the codes 100 to 219.
    // Copying "1000" or "" unchanged into the fixed form would shift the slots after it.
    const SlotFields mixed = fieldsOf({"blank", "000", "", "100", "99", "220", "abc", "1000", "219"});
    EXPECT_EQ(joinPage(mixed, PageForm::Fixed), "000000000100000000000000219");
    EXPECT_EQ(joinPage(mixed, PageForm::Comma), "blank,blank,blank,100,blank,blank,blank,blank,219");
}

}  // namespace
}  // namespace pb
