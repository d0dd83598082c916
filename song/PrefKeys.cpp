/*
 * Builds the preference keys from song numbers and list positions, and tells from a key's text
 * which kind of value it holds. kindOfKey compares the fixed names first, then the two list
 * prefixes, then the digit-led page and page-count keys. The number checks accept just the form
 * std::to_string gives for values from zero up, so builders and recogniser have to change
 * together.
 */
#include "song/PrefKeys.h"

#include <algorithm>
#include <array>

namespace pb {
namespace {

constexpr std::string_view kFileMapNumPrefix = "fileMapNum";
constexpr std::string_view kFileMapNamePrefix = "fileMapName";

// A number as the app writes it inside a key.
bool isKeyNumber(std::string_view text) {
    // A lone "0" passes but "01" does not, as keys carry no leading zeros.
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A list position: 1-based.
bool isPosition(std::string_view text) { return isKeyNumber(text) && text != "0"; }

}  // namespace

std::string pageKey(std::int32_t songNumber, int pageIndex) {
    return std::to_string(songNumber) + std::to_string(pageIndex);
}

// The letter keeps this key apart from page keys, which are digits alone.
std::string pageCountKey(std::int32_t songNumber) { return std::to_string(songNumber) + 'a'; }

std::string fileMapNumKey(int position) {
    return std::string(kFileMapNumPrefix) + std::to_string(position);
}

std::string fileMapNameKey(int position) {
    return std::string(kFileMapNamePrefix) + std::to_string(position);
}

std::optional<PrefKind> kindOfKey(std::string_view key) {
    constexpr std::array<std::string_view, 8> kIntegerKeys = {
        kTotalSavedPref.key, kFileIndexMaxPref.key, kFileIndexPref.key, kRecentOrderPref.key,
        kLanguagePref.key,   kFirstOpenPref.key,    kReviewDonePref.key, kHarpwellShownPref.key};
    if (std::find(kIntegerKeys.begin(), kIntegerKeys.end(), key) != kIntegerKeys.end()) {
        return PrefKind::Integer;
    }
    if (key == kRecentSongNameKey) return PrefKind::String;
    // "fileMapName" does not start with "fileMapNum", and neither suffix may hold letters.
    if (key.starts_with(kFileMapNumPrefix) && isPosition(key.substr(kFileMapNumPrefix.size()))) {
        return PrefKind::Integer;
    }
    if (key.starts_with(kFileMapNamePrefix) && isPosition(key.substr(kFileMapNamePrefix.size()))) {
        return PrefKind::String;
    }
    // Song number and page index are not separated here; the digits are checked as one run.
    if (isKeyNumber(key)) return PrefKind::String;  // a page
    // For "1000000a" the part before the letter is checked; a bare "a" leaves empty text, which
    // isKeyNumber refuses.
    if (key.ends_with('a') && isKeyNumber(key.substr(0, key.size() - 1))) return PrefKind::String;
    return std::nullopt;
}

}  // namespace pb
