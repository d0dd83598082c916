#pragma once
// The interface texts of the six languages: reading their source texts from the assets folder,
// splitting them into numbered entries, and looking entries up. Pure: no scene, no store.
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

inline constexpr int kLanguageCount = 6;        // 0 English … 5 Spanish
inline constexpr int kLanguageEntryCount = 45;  // entries 0 … 44 in every language
inline constexpr int kDefaultLanguage = 0;      // English
inline constexpr int kDefaultSongNameEntry = 15;  // "My first song"
inline constexpr int kFirstFolderNameEntry = 10;  // entries 10 … 14 name the folders
inline constexpr int kLastFolderNameEntry = 14;

// The six source texts, indexed by language number. In each, every entry ends with '|'.
using LanguageStrings = std::array<std::string, kLanguageCount>;
// The table: one list of entries per language, indexed by language number, then entry number.
using LanguageData = std::vector<std::vector<std::string>>;

struct LanguageInfo {
    std::string_view code;         // file stem under assets/languages/
    std::string_view englishName;  // "French"
    std::string_view nativeName;   // "Français": the label of the language's button
};

// The six languages in language-number order.
const std::array<LanguageInfo, kLanguageCount>& languages();
// The name shown on the language screen's button for `language`; empty when out of range.
std::string_view languageButtonName(int language);

// Thrown when a language file is missing or malformed; the message names the file.
class LanguageDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file holding `language`'s texts: assetDir/languages/<code>.txt.
std::filesystem::path languageFile(const std::filesystem::path& assetDir, int language);

// Reads one language file into its source text: the file's content with its line breaks
// dropped. Throws LanguageDataError unless the text splits into exactly 45 entries and ends
// with '|'.
std::string readLanguageText(const std::filesystem::path& file);

// Reads all six files (see readLanguageText) in language-number order.
LanguageStrings loadLanguageStrings(const std::filesystem::path& assetDir);

// Splits one source text at '|' and keeps every piece but the last, which is the empty text
// after the final '|'. "a||b|" gives {"a", "", "b"}; "" gives {}.
std::vector<std::string> splitLanguageText(std::string_view text);

// Splits each source text into its language's list (splitLanguageText), in order.
LanguageData buildLanguageData(const LanguageStrings& strings);

// Entry `entry` of `language`. A language outside the table (or one whose list is empty)
// reads as English; an entry outside the list reads as the empty text. Never throws.
const std::string& languageEntry(const LanguageData& data, int language, int entry);

// A folder's display name after the language changes from `oldLanguage` to `newLanguage`:
// for entries 10 to 14 in that order, a name equal to the old language's entry becomes the
// new language's entry. A name that is none of them (the artist pack) comes back unchanged.
std::string renameFolderForLanguage(const LanguageData& data, std::string name, int oldLanguage,
                                    int newLanguage);

}  // namespace pb
