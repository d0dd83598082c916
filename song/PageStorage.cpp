// Moving pages between the preference store and the screen.
#include "app/UkButtons1.h"
#include "platform/PrefStore.h"
#include "song/ChordCode.h"
#include "song/PageCount.h"
#include "song/PageString.h"
#include "song/PrefKeys.h"

namespace pb {

std::string UkButtons1::ChordString(std::int32_t key, std::int32_t type) const { return chordName(key, type); }

// Reads the page count first, since it sets how many page keys are read. parsePageCount returns at
// least 1, so MAINsongData is never left empty here, and a page missing from the store reads as
// the empty page.
void UkButtons1::GetSongData() {
    PrefStore& prefs = *services.prefs;
    totalPages = parsePageCount(prefs.getString(pageCountKey(fileIndex), kPageCountFallback));
    MAINsongData.assign(static_cast<std::size_t>(totalPages), std::string{});
    for (int p = 0; p < totalPages; ++p)
        MAINsongData[static_cast<std::size_t>(p)] = prefs.getString(pageKey(fileIndex, p), kPageFallback);
}

void UkButtons1::LoadFromMAIN(std::int32_t page1) {
    if (MAINsongData.size() <= 1) plusPage.show();
    // Taken from the song's first page, not from page1, so that reading and writing agree on one
    // form for the whole song.
    const PageForm form = formOfSong(MAINsongData);
    const bool inRange = page1 >= 0 && static_cast<std::size_t>(page1) < MAINsongData.size();
    const ParsedPage parsed = splitPage(inRange ? std::string_view(MAINsongData[static_cast<std::size_t>(page1)])
                                                : std::string_view(emptyPage(form)),
                                        form);
    pageDamaged = parsed.damaged;
    songPieces.assign(parsed.fields.begin(), parsed.fields.end());

    // Each placed chord rewrites the page once; a batch makes that one commit.
    PrefStore::Batch batch(*services.prefs);
    // While this is set, UpdateMAINSongData leaves the stored text of a damaged page alone. It is
    // cleared after the loop so that later changes are written.
    loading1 = true;
    for (int k = 1; k <= kSlotCount; ++k) {
        const std::optional<Chord> chord = decodeField(songPieces[static_cast<std::size_t>(k - 1)], form);
        if (!chord) continue;
        // The chord is passed through members: UpdateTabData builds the slot's code from keyNum
        // and chordType, so they must be set before the chord is placed.
        slotNumber = k;
        chordType = chord->type;
        keyNum = chord->root;
        NewChord2(chordType + 1);
    }
    loading1 = false;
    keyNum = 0;
    chordType = 0;
}

// Puts the current chord into the slot's piece, then saves the page. Slot 3 with keyNum 1 and
// chordType 1 stores "111" in songPieces[2].
void UkButtons1::UpdateTabData(std::int32_t slot) {
    if (slot >= 1 && slot <= kSlotCount)
        songPieces[static_cast<std::size_t>(slot - 1)] = chordCodeText(Chord{keyNum, chordType});
    UpdateMAINSongData();
    BuildChordObject(slot);
}

void UkButtons1::UpdateMAINSongData() {
    if (builtInActive) return;
    // A damaged page is shown as far as it reads, but its stored text stays until the player
    // changes something on it.
    if (loading1 && pageDamaged) return;
    // From here the page is written in clean form, with unreadable slots as empty ones, so the
    // damage mark no longer applies.
    pageDamaged = false;
    const PageForm form = formOfSong(MAINsongData);
    SlotFields fields;
    for (int k = 0; k < kSlotCount; ++k) fields[static_cast<std::size_t>(k)] = songPieces[static_cast<std::size_t>(k)];
    const std::string page = joinPage(fields, form);
    if (pageNum >= 0 && static_cast<std::size_t>(pageNum) < MAINsongData.size())
        MAINsongData[static_cast<std::size_t>(pageNum)] = page;
    services.prefs->setString(pageKey(fileIndex, pageNum), page);
}

}  // namespace pb
