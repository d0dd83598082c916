// The `prefs import` reader on any file, line by line as the import reads it before it touches
// the store. Every entry it accepts must dump to one line that imports back as the same entry,
// and escaping must undo exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/PrefsText.h"

namespace {

void checkEscape(std::string_view text) {
    const std::string escaped = pb::escapeField(text);
    FUZZ_CHECK(escaped.find_first_of("\t\n\r") == std::string::npos);
    std::string why;
    const auto back = pb::unescapeField(escaped, why);
    // NUL is refused on the way in, so it cannot round-trip; everything else must.
    if (text.find('\0') == std::string_view::npos) {
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == text);
    } else {
        FUZZ_CHECK(!back.has_value() && !why.empty());
    }
}

void checkLine(std::string_view line) {
    std::string why;
    const auto entry = pb::parseDumpLine(line, why);
    if (!entry) {
        FUZZ_CHECK(!why.empty());
        return;
    }
    const std::string dumped = pb::formatDumpLine(*entry);
    FUZZ_CHECK(dumped.find('\n') == std::string::npos);
    std::string why2;
    const auto again = pb::parseDumpLine(dumped, why2);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->key == entry->key);
    FUZZ_CHECK(again->value == entry->value);
    FUZZ_CHECK(pb::formatDumpLine(*again) == dumped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    // Lines as std::getline gives them: split at '\n', no empty line after a final newline.
    for (std::size_t start = 0; start < file.size();) {
        const std::size_t nl = file.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? file.size() : nl;
        checkLine(file.substr(start, end - start));
        start = end + 1;
    }
    checkEscape(file);
    return 0;
}
