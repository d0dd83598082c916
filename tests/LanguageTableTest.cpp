/*
 * Checks the table of display texts from its asset files to the lookups made in it. Language files
 * are loaded as one string per language, split at '|' into numbered entries, and read back by
 * language and entry number, with fallbacks for numbers out of range. Tests of the wording, the
 * lookups and the folder renaming share one table built from the real assets. Tests of the loader
 * work on a temporary copy of the files, which they can damage freely. Entry numbers act as fixed
 * addresses, so moving a text within a file breaks the lookups even when every text is still
 * there.
 */
#include "shell/LanguageTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <random>
#include <set>

namespace {

using pb::LanguageData;

// The real asset files are read, so a changed wording there has to be matched by the quoted texts
// below.
const std::filesystem::path kAssets = PLINKBOOK_ASSET_DIR;

// The table is built on the first call and then shared by the tests, which get it as const so that
// none can change it for the next. If loading throws, the static stays uninitialised and the
// following call tries again.
const LanguageData& table() {
    static const LanguageData data = pb::buildLanguageData(pb::loadLanguageStrings(kAssets));
    return data;
}

// One expected text, addressed by language number and by position in that language's list. Both
// count from 0.
struct Quoted {
    int language;
    int entry;
    const char* text;
};

// Texts that other parts of the app, and its users, rely on word for word.
const Quoted kQuoted[] = {
    {0, 0, "View-only"},
    {0, 1, "Edit"},
    {0, 2, "Transpose"},
    {0, 3, "Clear page"},
    {0, 4, "Delete song"},
    {0, 6, "Quit app"},
    {0, 7, "Personal"},
    {0, 8, "Sample"},
    {0, 9, "Create new song"},
    {0, 10, "My chords"},
    {0, 11, "Classics"},
    {0, 12, "Recent hits"},
    {0, 13, "Easy"},
    {0, 14, "Soundtracks"},
    {0, 15, "My first song"},
    {0, 16, "Name your progression"},
    {0, 17, "Return"},
    {0, 18, "'My first song' cannot be deleted"},
    {0, 19, "No"},
    {0, 20, "Yes"},
    {0, 21, "Clear this page?"},
    {0, 22, "Delete this song?"},
    {0, 23, "Changes won't be saved in View-only"},
    {0, 25, "Quit 'Plinkbook'?"},
    {0, 26, "Language"},
    {0, 27, "Language"},
    {0, 28, "Remove"},
    {0, 29, "Open in Spotify"},
    {0, 30, "Only 'My Chords' can be deleted"},
    {0, 32, "Please wait..."},
    {0, 33, "Are you enjoying our app?"},
    {0, 34, "Great! Please consider rating us."},
    {0, 35, "Would you like to email feedback?"},
    {0, 36, "Not really"},
    {0, 37, "Yes"},
    {0, 38, "No thanks"},
    {0, 39, "Okay"},
    {0, 41, "We have released a new and improved ukulele app."},
    {0, 42, "Cancel"},
    {0, 43, "Upgrade"},
    {0, 44, "Our new app"},

    {1, 0, "Tingnan lamang"},
    {1, 1, "I-edit"},
    {1, 10, "Aking mga chords"},
    {1, 11, "Classics"},
    {1, 12, "Kamakailang mga kanta"},
    {1, 13, "Madali"},
    {1, 14, "Mga soundtrack"},
    {1, 15, "Aking unang awit"},
    {1, 18, "Hindi mabubura"},
    {1, 21, "I-clear ang pahinang ito?"},
    {1, 22, "Tanggalin ang awit na ito?"},
    {1, 25, "Mag-quit?"},
    {1, 29, "Buksan Spotify"},
    {1, 30, "Hindi mabubura"},
    {1, 33, "Nasiyahan ka ba sa aming app?"},
    {1, 34, "Malaki! Mangyaring isaalang-alang ang rating sa amin."},
    {1, 35, "Gusto mo bang mag-email ng feedback?"},
    {1, 36, "Hindi talaga"},
    {1, 37, "Oo"},
    {1, 38, "Hindi"},
    {1, 39, "Oo"},

    {2, 0, "Il suffit de regarder"},
    {2, 1, "modifier"},
    {2, 10, "Mes accords"},
    {2, 11, "Classiques"},
    {2, 12, "Chansons récentes"},
    {2, 13, "Facile"},
    {2, 14, "Bandes sonores"},
    {2, 15, "Ma première chanson"},
    {2, 18, "Ne peut pas être supprimé"},
    {2, 21, "Effacer cette page?"},
    {2, 22, "Supprimer cette chanson?"},
    {2, 25, "Quitter?"},
    {2, 29, "Ouvrir Spotify"},
    {2, 30, "Ne peut pas être supprimé"},
    {2, 33, "Appréciez-vous notre application?"},
    {2, 34, "Génial! S'il vous plaît envisager de nous évaluer."},
    {2, 35, "Voulez-vous envoyer vos commentaires par e-mail?"},
    {2, 36, "Pas vraiment"},
    {2, 37, "Oui"},
    {2, 38, "Non"},
    {2, 39, "Oui"},

    {3, 0, "Schau einfach"},
    {3, 1, "Bearbeiten"},
    {3, 10, "Meine Akkorde"},
    {3, 11, "Klassiker"},
    {3, 12, "Letzte Lieder"},
    {3, 13, "Einfach"},
    {3, 14, "Soundtracks"},
    {3, 15, "Mein erstes Lied"},
    {3, 18, "Kann nicht gelöscht werden"},
    {3, 21, "Diese Seite löschen?"},
    {3, 22, "Löschen Sie dieses Lied?"},
    {3, 25, "Verlassen?"},
    {3, 29, "Öffnen Spotify"},
    {3, 30, "Kann nicht gelöscht werden"},
    {3, 33, "Genießt du unsere App?"},
    {3, 34, "Groß! Bitte beachten Sie, dass Sie uns bewerten."},
    {3, 35, "Möchten Sie Feedback per E-Mail senden?"},
    {3, 36, "Nicht wirklich"},
    {3, 37, "Ja"},
    {3, 38, "Nein"},
    {3, 39, "Ja"},

    {4, 0, "Hanya melihat"},
    {4, 1, "Edit"},
    {4, 10, "Akord saya"},
    {4, 11, "Klasik"},
    {4, 12, "Lagu terbaru"},
    {4, 13, "Mudah"},
    {4, 14, "Soundtrack"},
    {4, 15, "Lagu pertamaku"},
    {4, 18, "Tidak bisa dihapus"},
    {4, 21, "Hapus halaman ini?"},
    {4, 22, "Hapus lagu ini?"},
    {4, 25, "Berhenti?"},
    {4, 29, "Buka Spotify"},
    {4, 30, "Tidak bisa dihapus"},
    {4, 33, "Apakah Anda menikmati aplikasi kami?"},
    {4, 34, "Besar! Mohon pertimbangkan untuk menilai kami."},
    {4, 35, "Apakah Anda ingin mengirim umpan balik melalui email?"},
    {4, 36, "Tidak juga"},
    {4, 37, "iya nih"},
    {4, 38, "Tidak"},
    {4, 39, "iya nih"},

    {5, 0, "Solo mira"},
    {5, 1, "Editar"},
    {5, 10, "Mis acordes"},
    {5, 11, "Clásicos"},
    {5, 12, "Canciones recientes"},
    {5, 13, "Fácil"},
    {5, 14, "Bandas sonoras"},
    {5, 15, "Mi primera canción"},
    {5, 18, "No se puede eliminar"},
    {5, 21, "Borrar esta página?"},
    {5, 22, "Eliminar esta canción?"},
    {5, 25, "¿Dejar?"},
    {5, 29, "Abierto Spotify"},
    {5, 30, "No se puede eliminar"},
    {5, 33, "¿Estás disfrutando de nuestra aplicación?"},
    {5, 34, "¡Estupendo! Por favor considera calificarnos"},
    {5, 35, "¿Quieres enviar tus comentarios por correo electrónico?"},
    {5, 36, "Realmente no"},
    {5, 37, "Sí"},
    {5, 38, "No"},
    {5, 39, "Sí"},
};

// Rows are compared exactly, including case, punctuation and accents. The language and entry are
// added to the message because all rows fail on the same source line.
TEST(LanguageTable, FixedTextsStandWordForWord) {
    for (const auto& q : kQuoted) {
        EXPECT_EQ(pb::languageEntry(table(), q.language, q.entry), q.text)
            << "language " << q.language << ", entry " << q.entry;
    }
}

TEST(LanguageTable, EveryLanguageHasEveryEntry) {
    const auto& data = table();
    // A fatal check, because data[0] is read right after it and does not exist in an empty table.
    ASSERT_EQ(data.size(), static_cast<std::size_t>(pb::kLanguageCount));
    const auto& english = data[0];
    for (std::size_t lang = 0; lang < data.size(); ++lang) {
        const auto& list = data[lang];
        // This must stop the test on a wrong length, since the inner loop indexes the English list
        // with positions from this one. English is the first list visited, so its own length is
        // proven before another list relies on it.
        ASSERT_EQ(list.size(), static_cast<std::size_t>(pb::kLanguageEntryCount)) << "language " << lang;
        for (std::size_t e = 0; e < list.size(); ++e) {
            SCOPED_TRACE("language " + std::to_string(lang) + ", entry " + std::to_string(e));
            // An entry must be empty in all languages or in none. A text missing from one
            // translation would otherwise keep the count right and show up as a blank label.
            EXPECT_EQ(list[e].empty(), english[e].empty()) << '"' << list[e] << '"';
            // front() and back() are undefined on an empty string, so the reserved empty places
            // must be skipped here.
            if (!list[e].empty()) {
                EXPECT_NE(list[e].front(), ' ');
                EXPECT_NE(list[e].back(), ' ');
            }
        }
    }
    // The unused entries keep their places empty, so the numbering after them holds.
    for (int e : {5, 24, 31, 40}) EXPECT_EQ(english[static_cast<std::size_t>(e)], "") << e;
}

TEST(LanguageTable, FolderNamesAreDistinctWithinEachLanguage) {
    // Renaming folders and choosing their icons match a name against entries 10 to 14.
    for (int lang = 0; lang < pb::kLanguageCount; ++lang) {
        // The set drops duplicates, so five names remain only if entries 10 to 14 all differ. Two
        // equal names in one language would make a rename ambiguous. Equal names across languages
        // are fine: "Classics" is entry 11 in both language 0 and language 1.
        std::set<std::string> names;
        for (int e = pb::kFirstFolderNameEntry; e <= pb::kLastFolderNameEntry; ++e) {
            names.insert(pb::languageEntry(table(), lang, e));
        }
        EXPECT_EQ(names.size(), 5u) << "language " << lang;
        // The artist pack's folder keeps its name in each language, so a translated folder must
        // not be called the same.
        EXPECT_EQ(names.count("Velmoran"), 0u) << "language " << lang;
    }
}

TEST(LanguageTable, DefaultSongNameIsEntry15) {
    EXPECT_EQ(pb::languageEntry(table(), pb::kDefaultLanguage, pb::kDefaultSongNameEntry), "My first song");
}

TEST(LanguageTable, OutOfRangeLookupsFallBack) {
    struct Case {
        int language;
        int entry;
        const char* expected;
    };
    // The language is settled first and the entry second: {11, 25} reads entry 25 in English,
    // while {INT_MAX, INT_MIN} falls back to English and still finds no such entry. The INT_MIN
    // and INT_MAX rows catch arithmetic done on a number before its range is checked.
    const Case cases[] = {
        {-1, 15, "My first song"},  // a language the store should never hold reads as English
        {6, 15, "My first song"},
        {11, 25, "Quit 'Plinkbook'?"},
        {INT_MIN, 0, "View-only"},
        {INT_MAX, 1, "Edit"},
        {0, 45, ""},  // an entry no language has reads as nothing
        {3, -1, ""},
        {5, INT_MAX, ""},
        {INT_MAX, INT_MIN, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pb::languageEntry(table(), c.language, c.entry), c.expected)
            << "language " << c.language << ", entry " << c.entry;
    }

    // The controller may keep twelve lists of which only the first six are filled.
    LanguageData twelve = table();
    // resize appends six empty lists to a copy, so index 8 now exists but holds nothing. The
    // lookup must still answer in English, which a check against the table's size alone would not
    // achieve.
    twelve.resize(12);
    EXPECT_EQ(pb::languageEntry(twelve, 8, 22), "Delete this song?");

    // With no lists at all, even the English fallback has nothing to read, so the lookup must
    // return an empty text instead of indexing the first list.
    const LanguageData empty;
    EXPECT_EQ(pb::languageEntry(empty, 0, 0), "");
    EXPECT_EQ(pb::languageEntry(empty, 3, 15), "");
}

// The bar ends a piece rather than standing between two. "a|b|" therefore gives two pieces and
// "a|b" only one, while "|" gives one empty piece and "" gives none. Empty pieces in the middle
// are kept, because dropping one would shift the number of each entry after it.
TEST(LanguageTable, SplitKeepsAllButTheLastPiece) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", {}},
        {"|", {""}},
        {"a|", {"a"}},
        {"a|b|", {"a", "b"}},
        {"a||b|", {"a", "", "b"}},
        {"a|b", {"a"}},  // the piece after the last bar is dropped whatever it holds
        {"no bar", {}},
        {"Quit 'Plinkbook'?|¿Dejar?|", {"Quit 'Plinkbook'?", "¿Dejar?"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pb::splitLanguageText(c.text), c.pieces) << '"' << c.text << '"';
}

// The name is looked up among the folder names of the old language, and the entry with the same
// number in the new one is returned. "Easy" is entry 13 in language 0, so moving to language 3
// gives its entry 13, "Einfach". A name not found in the old language comes back unchanged, as
// with "Mis acordes" when the old language is 0.
TEST(LanguageTable, FolderRenameFollowsTheLanguage) {
    struct Case {
        const char* name;
        int from;
        int to;
        const char* expected;
    };
    const Case cases[] = {
        {"My chords", 0, 3, "Meine Akkorde"},
        {"Easy", 0, 3, "Einfach"},
        {"Soundtracks", 0, 3, "Soundtracks"},  // the same text in both
        {"Soundtracks", 3, 0, "Soundtracks"},
        {"Classics", 1, 2, "Classiques"},
        {"Classics", 0, 1, "Classics"},
        {"Velmoran", 0, 4, "Velmoran"},  // the artist pack is not in the table
        {"Mis acordes", 5, 0, "My chords"},
        {"Mis acordes", 0, 2, "Mis acordes"},  // a name of another language is not touched
        {"Recent hits", 0, 0, "Recent hits"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pb::renameFolderForLanguage(table(), c.name, c.from, c.to), c.expected)
            << c.name << " from " << c.from << " to " << c.to;
    }
}

TEST(LanguageTable, ButtonNamesAreTheLanguagesOwn) {
    std::set<std::string_view> names;
    for (int lang = 0; lang < pb::kLanguageCount; ++lang) names.insert(pb::languageButtonName(lang));
    EXPECT_EQ(names.size(), 6u);
    // An empty name is the answer for a number that is no language, so a real language must not
    // have one.
    EXPECT_EQ(names.count(""), 0u);
    EXPECT_EQ(pb::languageButtonName(0), "English");
    EXPECT_EQ(pb::languageButtonName(3), "Deutsch");
    EXPECT_EQ(pb::languageButtonName(-1), "");
    EXPECT_EQ(pb::languageButtonName(6), "");
    EXPECT_EQ(pb::languages()[5].englishName, "Spanish");
}

// Gives each test its own writable copy of the language files, so a test can spoil one file while
// the others remain valid and the real assets stay untouched.
class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number in the folder name keeps test processes running at the same time from
        // working in, and deleting, each other's files.
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("plinkbook-lang-" + std::to_string(rd()));
        // The folders must exist before the copying starts, because copy_file does not create
        // missing directories.
        std::filesystem::create_directories(dir_ / "languages");
        for (int lang = 0; lang < pb::kLanguageCount; ++lang) {
            std::filesystem::copy_file(pb::languageFile(kAssets, lang), pb::languageFile(dir_, lang));
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps the bytes exactly as given; text mode on Windows would turn "\n" into
    // "\r\n" and spoil the line ending test. The temporary stream closes at the end of the
    // statement, so the file is complete before the loader opens it.
    void write(int lang, const std::string& content) {
        std::ofstream(pb::languageFile(dir_, lang), std::ios::binary) << content;
    }
    // Builds a well-formed file with one entry per line, each closed by a bar: entries(2) is
    // "entry 0|\nentry 1|\n".
    static std::string entries(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += "entry " + std::to_string(i) + "|\n";
        return s;
    }
    // The error message, which must name the file at fault.
    std::string loadError() {
        // A successful load returns an empty message, in which neither the path nor the reason can
        // be found, so a fault that goes unnoticed fails the test. Exceptions of other types are
        // not caught and fail it as well.
        try {
            pb::loadLanguageStrings(dir_);
        } catch (const pb::LanguageDataError& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
};

TEST_F(LanguageFiles, LineEndingsAreNotPartOfTheText) {
    write(2, entries(45));
    std::string crlf = entries(45);
    // Inserting "\r" pushes the line break to at + 1, so the search resumes at at + 2. Starting
    // one position earlier would find the same line break again and never finish.
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
        crlf.insert(at, "\r");
    }
    write(4, crlf);
    // Only the "\n" is cut off. The last bar stays, so the file still has 45 complete entries.
    write(5, entries(45).substr(0, entries(45).size() - 1));  // no final line break
    const auto strings = pb::loadLanguageStrings(dir_);
    EXPECT_EQ(strings[2].find('\n'), std::string::npos);
    EXPECT_EQ(strings[4], strings[2]);
    EXPECT_EQ(strings[5], strings[2]);
    const auto data = pb::buildLanguageData(strings);
    EXPECT_EQ(data[4][44], "entry 44");
    // Language 0 still comes from the copied asset file, which shows that replacing other
    // languages' files leaves it alone.
    EXPECT_EQ(data[0][15], "My first song");
}

TEST_F(LanguageFiles, FaultyFilesAreRefusedByName) {
    struct Case {
        int language;
        std::string content;  // empty: remove the file
        const char* why;
    };
    // The counts 44 and 46 sit on either side of the required 45. The "stray" row has the right
    // number of entries plus unclosed text. The last row has both a wrong count and the unclosed
    // piece "three", and expects the unclosed piece to be the fault reported.
    const Case cases[] = {
        {3, "", "cannot be read"},
        {1, entries(44), "has 44 entries"},
        {5, entries(46), "has 46 entries"},
        {2, entries(45) + "stray", "after its last '|'"},
        {4, "one line|two|three", "after its last '|'"},
    };
    for (const auto& c : cases) {
        const auto file = pb::languageFile(dir_, c.language);
        if (c.content.empty()) {
            std::filesystem::remove(file);
        } else {
            write(c.language, c.content);
        }
        const std::string message = loadError();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        // The good file is put back before the next row, since a leftover fault could be reported
        // in place of the one under test. Overwriting must be allowed because the damaged file
        // still exists in all rows but the one that removes it.
        std::filesystem::copy_file(pb::languageFile(kAssets, c.language), file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
