/*
 * Turns a song's stored page count into a number within the allowed range and back into text.
 * Reading tolerates odd input by falling back to the minimum, while isCleanPageCount applies the
 * stricter written form.
 */
#include "song/PageCount.h"

#include <algorithm>

namespace pb {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int parsePageCount(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    // Saturates just above the maximum, so no number of digits can overflow.
    long value = 0;
    for (; i < n && isDigit(text[i]); ++i) {
        // For "12345" the value reaches 1234, then 12345 is cut to 10000; further digits keep it
        // there, and the final clamp gives 9999.
        value = std::min<long>(value * 10 + (text[i] - '0'), kMaxPageCount + 1L);
    }
    if (i == digitsStart) return kMinPageCount;
    while (i < n && isSpace(text[i])) ++i;
    // Leftover text rejects the whole count: "12x" reads as 1, not 12.
    if (i != n) return kMinPageCount;
    if (negative) return kMinPageCount;
    return static_cast<int>(std::clamp<long>(value, kMinPageCount, kMaxPageCount));
}

bool isCleanPageCount(std::string_view text) {
    // Four digits without a leading zero cannot exceed 9999, so the length check also bounds the
    // value.
    if (text.empty() || text.size() > 4 || text.front() == '0') return false;
    return std::all_of(text.begin(), text.end(), isDigit);
}

std::string pageCountText(int pages) {
    return std::to_string(std::clamp(pages, kMinPageCount, kMaxPageCount));
}

}  // namespace pb
