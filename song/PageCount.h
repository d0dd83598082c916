#pragma once
// The stored number of pages of a song: decimal text, written only as 1 to 9999.
#include <string>
#include <string_view>

namespace pb {

inline constexpr int kMinPageCount = 1;
inline constexpr int kMaxPageCount = 9999;  // adding a page stops here
inline constexpr std::string_view kDefaultPageCountText = "1";  // a song never written

// Reads a stored page count; never fails. Accepted: optional spaces/tabs/newlines around an
// optional sign and decimal digits (leading zeros allowed). The result is clamped to
// [kMinPageCount, kMaxPageCount]: text that does not parse, and any value below 1, reads as 1;
// a value above 9999 (however many digits) reads as 9999.
int parsePageCount(std::string_view text);

// True only for text the app itself writes: digits without sign, spaces or leading zero,
// value 1 to 9999. A page count that is not clean was damaged outside the app.
bool isCleanPageCount(std::string_view text);

// The text to store for `pages`, clamped to [kMinPageCount, kMaxPageCount].
std::string pageCountText(int pages);

}  // namespace pb
