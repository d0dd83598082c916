#pragma once
// Every key of the preference store, with its kind and the value read when it is missing.
// Numbers inside keys are plain decimal digits: no sign, no separators, no leading zeros.
// These texts are the app's file format; changing one makes stored songs unreadable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "song/PageCount.h"
#include "song/PageString.h"

namespace pb {

enum class PrefKind { Integer, String };

struct IntPref {
    std::string_view key;
    std::int32_t fallback;
};

// --- Songs --------------------------------------------------------------------------------
// The first song; each new one gets the highest number handed out so far plus one.
inline constexpr std::int32_t kFirstSongNumber = 1000000;

// String, a page string: song number directly followed by the page index from 0
// (song 1000000: page 0 is "10000000", page 12 is "100000012").
std::string pageKey(std::int32_t songNumber, int pageIndex);
inline constexpr std::string_view kPageFallback = kFixedEmptyPage;

// String, the decimal page count: song number followed by "a" ("1000000a").
std::string pageCountKey(std::int32_t songNumber);
inline constexpr std::string_view kPageCountFallback = kDefaultPageCountText;

// --- Saved-song list, by 1-based list position n ------------------------------------------
// Integer: song number at position n ("fileMapNum1").
std::string fileMapNumKey(int position);
inline constexpr std::int32_t kFileMapNumAtStartup = kFirstSongNumber;  // position 1, written back
inline constexpr std::int32_t kFileMapNumWhenOpening = 0;               // opening from the list
inline constexpr std::int32_t kFileMapNumPastEnd = 1500000;             // the shift on delete

// String: display name at position n ("fileMapName1"). At start-up position 1 reads with the
// default song name, which is entry 15 of the current language (kDefaultSongNameEntry).
std::string fileMapNameKey(int position);
inline constexpr std::string_view kFileMapNameInList = "";          // the song list
inline constexpr std::string_view kFileMapNameWhenOpening = "...";  // opening an own song
inline constexpr std::string_view kFileMapNamePastEnd = "ErrorName";  // the shift on delete


// Integer: number of saved songs, the last list position. Not written back at start-up.
inline constexpr IntPref kTotalSavedPref{"fileIndexTotalSavedKey", 1};
// Integer: highest song number handed out. Not written back at start-up.
inline constexpr IntPref kFileIndexMaxPref{"fileIndexMaxKey", kFirstSongNumber};
// Integer: the own song opened last, reopened at start-up.
inline constexpr IntPref kFileIndexPref{"fileIndexKey", kFirstSongNumber};
// Integer: list position of the own song opened last; renaming and deleting act on it.
// Read with 1 at start-up (written back) and when renaming, with 0 when deleting.
inline constexpr IntPref kRecentOrderPref{"recentOrderIndex", 1};
inline constexpr std::int32_t kRecentOrderWhenDeleting = 0;
// String: title of the own song opened last; read with the default song name (written back).
inline constexpr std::string_view kRecentSongNameKey = "recentSongName";

// --- Settings and one-time flags (all integers, all written back at start-up) -------------
inline constexpr IntPref kLanguagePref{"LanguageValue1", 0};      // 0-5
inline constexpr IntPref kFirstOpenPref{"FirstOpen1", 0};         // 1 once the tutorial ended
inline constexpr IntPref kReviewDonePref{"reviewActivateDoneKey", 0};   // 1: never ask again
inline constexpr IntPref kHarpwellShownPref{"hasShownHarpwellPrompt", 0};  // 1: notice shown

// The kind of any key the app reads or writes; nullopt for a key it never uses.
std::optional<PrefKind> kindOfKey(std::string_view key);

}  // namespace pb
