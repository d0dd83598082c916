#pragma once
// One page of a song as text: nine slot fields, slot 1 first.
//   fixed form: 27 digits, three per slot, "000" for an empty slot;
//   comma form: nine fields joined by ",", "blank" for an empty slot.
// A song keeps the form of its first page for every page, read and written.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/ChordCode.h"

namespace pb {

enum class PageForm { Fixed, Comma };

inline constexpr int kSlotCount = 9;
inline constexpr std::size_t kFieldWidth = 3;                        // fixed form
inline constexpr std::size_t kFixedPageLength = kSlotCount * kFieldWidth;  // 27
inline constexpr std::string_view kFixedEmptyField = "000";
inline constexpr std::string_view kCommaEmptyField = "blank";
inline constexpr std::string_view kFixedEmptyPage = "000000000000000000000000000";

// Index 0-8 for slots 1-9, each field in the song's form.
using SlotFields = std::array<std::string, kSlotCount>;

// A page as read. `fields` are always valid for the form they were read in: a chord code or the
// empty marker. When the text was not a well-formed page (wrong length, wrong number of fields,
// a field that is neither marker nor code 100-219) `damaged` is set and every unreadable field
// reads as empty. A caller that only shows the page must not write it back while it is damaged:
// the stored text is replaced only when the player changes the page, and then joinPage() of
// these fields writes a clean page whose unreadable slots are empty.
struct ParsedPage {
    SlotFields fields;
    bool damaged = false;
};

// The form of a song: the comma form exactly when its first page contains a comma.
PageForm formOfPage(std::string_view firstPage);
// Same, for a whole song; a song with no pages is in the fixed form (new pages are).
PageForm formOfSong(const std::vector<std::string>& pages);

std::string_view emptyField(PageForm form);
std::string emptyPage(PageForm form);

// The text for a chord in a slot; the same in both forms. Empty for an out-of-range chord.
inline std::string chordField(Chord c) { return chordCodeText(c); }

// True only for the empty marker of `form` ("blank" is not empty in the fixed form, nor "000"
// in the comma form).
bool isEmptyField(std::string_view field, PageForm form);
// The chord in a field; nullopt for the empty marker and for anything unreadable.
std::optional<Chord> decodeField(std::string_view field, PageForm form);
// The empty marker of `form` or a chord code.
bool isValidField(std::string_view field, PageForm form);

// Fixed form: slot k (1-9) occupies characters slotOffset(k) .. slotOffset(k) + 2.
constexpr std::size_t slotOffset(int slot) { return static_cast<std::size_t>(slot - 1) * kFieldWidth; }

// Cuts a page into its nine fields in `form`, which must be the song's form (not the page's own).
// Fixed form: the three-character pieces at 0, 3, ... 24; missing pieces read as empty and text
// past 27 characters is ignored. Comma form: the pieces between commas; missing fields read as
// empty and fields past the ninth are ignored. Never reads past `page`.
ParsedPage splitPage(std::string_view page, PageForm form);

// Builds a page in `form` from nine fields. A field that is not valid in `form` (for instance a
// marker of the other form) is written as the empty marker, so the result is always well formed.
std::string joinPage(const SlotFields& fields, PageForm form);

}  // namespace pb
