/*
 * Converts preference entries to lines of text and back. Formatting escapes the key and any string
 * value, then joins key, kind and value with raw tabs. Parsing works in the opposite order: it
 * splits on raw tabs first and unescapes each field afterwards, which works because an escaped
 * field holds no raw tab. Malformed input is reported through the why argument and an empty
 * result, not by an exception.
 */
#include "platform/PrefsText.h"

#include <charconv>
#include <cstdint>

namespace pb {

std::string escapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A key made of a, a tab and b comes out as the four characters a\tb, so it can't be mistaken
    // for two fields.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapeField(std::string_view field, std::string& why) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\0') {
            why = "NUL byte";
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // Moves on to the character after the backslash; the loop's own step then passes it, so
        // \\n reads as a backslash and a plain n.
        if (++i == field.size()) {
            why = "backslash at the end of a field (write \\\\ for a backslash)";
            return std::nullopt;
        }
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default:
            why = std::string("unknown escape \\") + field[i] + " (known: \\\\ \\t \\n \\r)";
            return std::nullopt;
        }
    }
    return out;
}

std::string formatDumpLine(const PrefEntry& entry) {
    std::string line = escapeField(entry.key);
    if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
        line += "\tint\t";
        line += std::to_string(*i);
    } else {
        line += "\tstring\t";
        line += escapeField(std::get<std::string>(entry.value));
    }
    return line;
}

std::string formatDump(const std::vector<PrefEntry>& entries) {
    std::string out;
    for (const auto& e : entries) {
        out += formatDumpLine(e);
        out += '\n';
    }
    return out;
}

std::optional<PrefEntry> parseDumpLine(std::string_view line, std::string& why) {
    // Only one carriage return is dropped. One that belongs to a value was written as \r, so it is
    // not lost here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view fields[3];
    std::size_t count = 0;
    // Counting goes on past the third field, though only three are stored, so the message can give
    // the true number. An empty line counts as one field.
    for (std::size_t start = 0;;) {
        std::size_t tab = line.find('\t', start);
        std::string_view f = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (count < 3) fields[count] = f;
        ++count;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != 3) {
        why = "expected 3 tab-separated fields (key, kind, value), found " + std::to_string(count);
        return std::nullopt;
    }
    auto key = unescapeField(fields[0], why);
    if (!key) {
        why = "key: " + why;
        return std::nullopt;
    }
    if (fields[1] == "int") {
        std::string_view v = fields[2];
        std::int32_t n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // Tested before the general check so that 2147483648 is reported as too large and not as
        // malformed.
        if (ec == std::errc::result_out_of_range) {
            why = "integer " + std::string(v) + " is outside the 32-bit range";
            return std::nullopt;
        }
        // from_chars stops at the first character it can't use: 12x parses as 12 with end at the
        // x, so end must be compared with the end of the field.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
            why = "int value \"" + escapeField(v) + "\" is not a decimal integer";
            return std::nullopt;
        }
        return PrefEntry{std::move(*key), n};
    }
    if (fields[1] == "string") {
        auto value = unescapeField(fields[2], why);
        if (!value) {
            why = "value: " + why;
            return std::nullopt;
        }
        return PrefEntry{std::move(*key), std::move(*value)};
    }
    why = "unknown kind \"" + escapeField(fields[1]) + "\" (expected int or string)";
    return std::nullopt;
}

}  // namespace pb
