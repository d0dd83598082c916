#pragma once
// The text form of the preference store: one entry a line, `key<TAB>int<TAB>value` or
// `key<TAB>string<TAB>value`, with backslash, tab, newline and carriage return written as
// \\ \t \n \r so that every key and value fits on its line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PrefStore.h"

namespace pb {

std::string escapeField(std::string_view text);
// Undoes escapeField. Returns nothing and says why for an unknown or unfinished escape.
std::optional<std::string> unescapeField(std::string_view field, std::string& why);

// One line, without its newline.
std::string formatDumpLine(const PrefEntry& entry);
// Every entry in the order given, each line ending in a newline.
std::string formatDump(const std::vector<PrefEntry>& entries);
// Reads one line (without its newline; a trailing carriage return is taken as a CRLF ending).
// Returns nothing and says why when the line is malformed.
std::optional<PrefEntry> parseDumpLine(std::string_view line, std::string& why);

}  // namespace pb
