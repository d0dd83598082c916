#include "shell/LanguageTable.h"

#include <fstream>
#include <sstream>

namespace pb {

namespace {

constexpr std::array<LanguageInfo, kLanguageCount> kLanguages{{
    {"en", "English", "English"},
    {"fil", "Filipino", "Filipino"},
    {"fr", "French", "Français"},
    {"de", "German", "Deutsch"},
    {"id", "Indonesian", "Bahasa Indonesia"},
    {"es", "Spanish", "Español"},
}};

bool inRange(int value, std::size_t size) {
    return value >= 0 && static_cast<std::size_t>(value) < size;
}

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& why) {
    throw LanguageDataError(file.string() + ": " + why);
}

}  // namespace

const std::array<LanguageInfo, kLanguageCount>& languages() { return kLanguages; }

std::string_view languageButtonName(int language) {
    return inRange(language, kLanguages.size()) ? kLanguages[static_cast<std::size_t>(language)].nativeName
                                                : std::string_view{};
}

std::filesystem::path languageFile(const std::filesystem::path& assetDir, int language) {
    if (!inRange(language, kLanguages.size())) {
        throw std::out_of_range("no language number " + std::to_string(language));
    }
    const auto& info = kLanguages[static_cast<std::size_t>(language)];
    return assetDir / "languages" / (std::string(info.code) + ".txt");
}

std::string readLanguageText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, "cannot be read");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) fail(file, "cannot be read");

    // The file keeps one entry per line for people; the table's text has no line breaks.
    std::string text;
    for (char c : content.str()) {
        if (c != '\n' && c != '\r') text += c;
    }
    if (!text.empty() && text.back() != '|') {
        fail(file, "has text after its last '|'");
    }
    const auto entries = splitLanguageText(text);
    if (entries.size() != static_cast<std::size_t>(kLanguageEntryCount)) {
        fail(file, "has " + std::to_string(entries.size()) + " entries; every language needs " +
                       std::to_string(kLanguageEntryCount));
    }
    return text;
}

LanguageStrings loadLanguageStrings(const std::filesystem::path& assetDir) {
    LanguageStrings strings;
    for (int i = 0; i < kLanguageCount; ++i) {
        strings[static_cast<std::size_t>(i)] = readLanguageText(languageFile(assetDir, i));
    }
    return strings;
}

std::vector<std::string> splitLanguageText(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|', start)) {
        pieces.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    // Whatever follows the last '|' is the dropped last piece.
    return pieces;
}

LanguageData buildLanguageData(const LanguageStrings& strings) {
    LanguageData data;
    data.reserve(strings.size());
    for (const auto& text : strings) data.push_back(splitLanguageText(text));
    return data;
}

const std::string& languageEntry(const LanguageData& data, int language, int entry) {
    // A stored language number comes from the store, which may hold anything after damage or
    // a newer version; English is the default language, so the screen stays readable. An entry
    // number past the table exists in no language, so nothing is the only honest text for it.
    static const std::string kNone;
    if (!inRange(language, data.size()) || data[static_cast<std::size_t>(language)].empty()) {
        language = kDefaultLanguage;
    }
    if (!inRange(language, data.size())) return kNone;
    const auto& list = data[static_cast<std::size_t>(language)];
    return inRange(entry, list.size()) ? list[static_cast<std::size_t>(entry)] : kNone;
}

std::string renameFolderForLanguage(const LanguageData& data, std::string name, int oldLanguage,
                                    int newLanguage) {
    // No early exit: each entry is compared with the name as the earlier entries left it.
    for (int e = kFirstFolderNameEntry; e <= kLastFolderNameEntry; ++e) {
        if (name == languageEntry(data, oldLanguage, e)) name = languageEntry(data, newLanguage, e);
    }
    return name;
}

}  // namespace pb
