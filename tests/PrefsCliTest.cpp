/*
 * Checks the text form of the preferences and the dump and import commands built on it. The
 * PrefsText tests escape, format and parse single fields and lines; the PrefsCli tests call
 * runPrefsCommand with string streams and look at its exit code, output and error text. The
 * helpers fill and contents open a store only briefly, because the command needs the folder's lock
 * for itself. An import is all or nothing: one bad line leaves the store as it was.
 */
#include "platform/PrefsCli.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "platform/PrefStore.h"
#include "platform/PrefsText.h"
#include "tests/TempDir.h"

namespace pb {
namespace {
namespace fs = std::filesystem;

// Compares position by position. The store returns entries sorted by key, so the expected lists
// must be written in that order.
bool sameEntries(const std::vector<PrefEntry>& a, const std::vector<PrefEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
    return true;
}

// Must stay sorted by key bytes, because it is compared directly with dumps and store contents.
// The split literal in the last key ends the hex escape, which would otherwise take in the letters
// "de".
const std::vector<PrefEntry> kNasty = {
    {"", std::string("empty key")},
    {"back\\slash\\", std::string("\\n is not a newline")},
    {"cr\rkey", std::string("crlf\r\n")},
    {"it's \"q\"; DROP TABLE prefs; --", INT32_MIN},
    {"max", INT32_MAX},
    {"nl\nkey", std::string("a\nb\n")},
    {"tab\tkey", std::string("\t\t")},
    {"trailing space ", std::string(" ")},
    {"zero", 0},
    {"zz empty", std::string()},
    {"\xc3\xbcnic\xc3\xb8" "de \xe2\x99\xaa", std::string("\xe5\xbc\xa6")},
};

TEST(PrefsText, EscapingTable) {
    // Only backslash, tab, newline and carriage return are escaped; quotes and UTF-8 bytes pass
    // through. Escaping the backslash too keeps a typed \n, which becomes \\n, apart from a real
    // newline, which becomes \n.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\\b", "a\\\\b"},
        {"\t", "\\t"},
        {"x\ny", "x\\ny"},
        {"\r\n", "\\r\\n"},
        {"\\n", "\\\\n"},
        {"\xe5\xbc\xa6 'q' \"d\"", "\xe5\xbc\xa6 'q' \"d\""},
    };
    for (const auto& [raw, escaped] : cases) {
        EXPECT_EQ(escapeField(raw), escaped);
        std::string why;
        EXPECT_EQ(unescapeField(escaped, why), std::optional<std::string>(raw)) << escaped << ": " << why;
    }
}

TEST(PrefsText, EveryEntryFormatsToOneLineThatParsesBack) {
    for (const auto& e : kNasty) {
        const std::string line = formatDumpLine(e);
        // A dump has one entry per line, so a raw newline inside a field would split the entry in
        // two.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        std::string why;
        auto back = parseDumpLine(line, why);
        ASSERT_TRUE(back) << line << ": " << why;
        EXPECT_EQ(back->key, e.key);
        EXPECT_TRUE(back->value == e.value) << line;
    }
}

TEST(PrefsText, WellFormedLines) {
    struct Case {
        std::string line;
        PrefEntry expected;
    };
    // A line is key, kind and value, separated by tabs, and a string entry may have both key and
    // value empty. Dropping a carriage return at the end loses no data, since one that belongs to
    // the value is written as an escape.
    const std::vector<Case> cases = {
        {"LanguageValue1\tint\t3", {"LanguageValue1", 3}},
        {"m\tint\t-2147483648", {"m", INT32_MIN}},
        {"m\tint\t2147483647", {"m", INT32_MAX}},
        {"\tstring\t", {"", std::string()}},
        {"k\\tx\tstring\tline\\nbreak\\\\", {"k\tx", std::string("line\nbreak\\")}},
        {"crlf\tstring\tv\r", {"crlf", std::string("v")}},  // a file saved with CRLF endings
        {"10000000\tstring\t000000000000000000000000000", {"10000000", std::string("000000000000000000000000000")}},
    };
    for (const auto& c : cases) {
        std::string why;
        auto e = parseDumpLine(c.line, why);
        ASSERT_TRUE(e) << c.line << ": " << why;
        EXPECT_EQ(e->key, c.expected.key);
        EXPECT_TRUE(e->value == c.expected.value) << c.line;
    }
}

TEST(PrefsText, MalformedLinesSayWhy) {
    // The second text is a part of the expected message. "found n" counts the fields between tabs,
    // so an empty line has 1. A number just past the range, such as 2147483648, is reported
    // differently from text that is no decimal number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "found 1"},
        {"only a key", "found 1"},
        {"k\tint", "found 2"},
        {"k\tint\t1\textra", "found 4"},
        {"k\tfloat\t1.5", "unknown kind"},
        {"k\tINT\t1", "unknown kind"},
        {"k\tint\t2147483648", "32-bit"},
        {"k\tint\t-2147483649", "32-bit"},
        {"k\tint\t99999999999999999999", "32-bit"},
        {"k\tint\t", "not a decimal"},
        {"k\tint\t12x", "not a decimal"},
        {"k\tint\t 1", "not a decimal"},
        {"k\tint\t+1", "not a decimal"},
        {"k\tint\t0x10", "not a decimal"},
        {"k\\q\tstring\tv", "key: unknown escape"},
        {"k\tstring\tv\\", "value: backslash at the end"},
        {"k\tstring\t\\x", "value: unknown escape"},
        {std::string("k\0ey\tstring\tv", 12), "NUL"},
    };
    for (const auto& [line, why] : cases) {
        std::string got;
        // Escaping the line keeps its tabs readable in the failure message.
        EXPECT_FALSE(parseDumpLine(line, got)) << escapeField(line);
        EXPECT_NE(got.find(why), std::string::npos) << escapeField(line) << " -> " << got;
    }
}

struct CliResult {
    int code;
    std::string out, err;
};

// Runs the command inside the test process, with input standing for standard input.
CliResult run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = runPrefsCommand(args, in, out, err);
    return {code, out.str(), err.str()};
}

void fill(const fs::path& dir, const std::vector<PrefEntry>& entries) {
    // The store closes on return, which releases the folder for the command that follows.
    PrefStore store(dir);
    store.setAll(entries);
}

// The temporary store lives only for this statement, so the folder is free again afterwards.
std::vector<PrefEntry> contents(const fs::path& dir) { return PrefStore(dir).entries(); }

TEST(PrefsCli, DumpWritesSortedEscapedLines) {
    test::TempDir tmp;
    fill(tmp.path(), {{"b", std::string("two\tparts")}, {"a", -5}, {"c\nd", std::string("\\")}});
    CliResult r = run({"dump", "--data", tmp.path().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // Sorting goes by the unescaped key. The value of the last entry is one backslash, which the
    // dump writes as two.
    EXPECT_EQ(r.out, "a\tint\t-5\nb\tstring\ttwo\\tparts\nc\\nd\tstring\t\\\\\n");
    EXPECT_EQ(r.err, "");
}

TEST(PrefsCli, DumpThenImportRoundTripsEveryEntry) {
    test::TempDir tmp;
    const fs::path from = tmp.path() / "from", viaStdin = tmp.path() / "stdin", viaFile = tmp.path() / "file";
    fill(from, kNasty);
    CliResult dump = run({"dump", "--data", from.string()});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out, formatDump(kNasty));  // kNasty is sorted by key bytes

    // "-" makes the command read standard input. The import below names a file instead and puts it
    // after the option, so both orders are accepted.
    CliResult in1 = run({"import", "-", "--data", viaStdin.string()}, dump.out);
    EXPECT_EQ(in1.code, 0) << in1.err;
    EXPECT_TRUE(sameEntries(contents(viaStdin), kNasty));

    const fs::path dumpFile = tmp.path() / "prefs.txt";
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before the import reads it.
    std::ofstream(dumpFile, std::ios::binary) << dump.out;
    CliResult in2 = run({"import", "--data", viaFile.string(), dumpFile.string()});
    EXPECT_EQ(in2.code, 0) << in2.err;
    EXPECT_TRUE(sameEntries(contents(viaFile), kNasty));
}

TEST(PrefsCli, ImportKeepsEntriesNotInTheFile) {
    test::TempDir tmp;
    fill(tmp.path(), {{"kept", 1}, {"replaced", std::string("old")}});
    // Import merges into the store: "replaced" changes from text to number, "new" is added and
    // "kept" is left alone.
    CliResult r = run({"import", "-", "--data", tmp.path().string()}, "replaced\tint\t2\nnew\tstring\tn\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(sameEntries(contents(tmp.path()), {{"kept", 1}, {"new", std::string("n")}, {"replaced", 2}}));
}

TEST(PrefsCli, AMalformedLineStopsTheImportAndChangesNothing) {
    test::TempDir tmp;
    const std::vector<PrefEntry> before = {{"a", 1}, {"b", std::string("x")}};
    fill(tmp.path(), before);
    const fs::path file = tmp.path() / "bad.txt";
    // The fourth line is one past the largest 32-bit value. Valid lines stand before and after it,
    // and none may take effect, so "a" must stay 1 and not become 100.
    std::ofstream(file, std::ios::binary) << "a\tint\t100\nc\tstring\tnew\nd\tint\t7\nb\tint\t2147483648\ne\tint\t1\n";
    CliResult r = run({"import", file.string(), "--data", tmp.path().string()});
    EXPECT_EQ(r.code, 2);
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the file name and line number.
    EXPECT_EQ(r.err.rfind(file.string() + ":4: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("32-bit"), std::string::npos) << r.err;
    EXPECT_TRUE(sameEntries(contents(tmp.path()), before));

    CliResult s = run({"import", "-", "--data", tmp.path().string()}, "ok\tint\t1\nbroken line\n");
    EXPECT_EQ(s.code, 2);
    EXPECT_NE(s.err.find(":2: "), std::string::npos) << s.err;
    EXPECT_TRUE(sameEntries(contents(tmp.path()), before));
}

TEST(PrefsCli, UsageErrorsPrintTheUsageAndExit2) {
    test::TempDir tmp;
    // Covers no command, an unknown one, too many or too few operands, and an option that is
    // unknown, repeated or lacks its value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"dump", "extra"},
        {"import"},
        {"import", "a", "b"},
        {"dump", "--data"},
        {"dump", "--data", tmp.path().string(), "--data", tmp.path().string()},
        {"dump", "--bogus"},
    };
    for (const auto& args : cases) {
        CliResult r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: plinkbook prefs"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Arguments have to be checked before the store is opened, because opening would create a file
    // in this folder.
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "a usage error must not create a store";
}

TEST(PrefsCli, StoreFaultsExitWithTheStoreCode) {
    test::TempDir tmp;
    const fs::path damaged = tmp.path() / "damaged", held = tmp.path() / "held", none = tmp.path() / "none";
    fs::create_directory(damaged);
    std::ofstream(damaged / PrefStore::kFileName, std::ios::binary) << "not a store, not at all, no.";

    CliResult d = run({"dump", "--data", damaged.string()});
    EXPECT_EQ(d.code, 2);
    EXPECT_NE(d.err.find((damaged / PrefStore::kFileName).string()), std::string::npos) << d.err;
    CliResult i = run({"import", "-", "--data", damaged.string()}, "k\tint\t1\n");
    EXPECT_EQ(i.code, 2);

    // Stays open until the end of the test, so the dump of this folder meets a held lock and exits
    // with 1 instead of 2.
    PrefStore app(held);
    CliResult h = run({"dump", "--data", held.string()});
    EXPECT_EQ(h.code, 1);
    EXPECT_NE(h.err.find("already running"), std::string::npos) << h.err;

    // The input file can't be read, and the folder named by --data must not come into being
    // because of it. The last check of this test covers this run as well as the dump.
    CliResult missing = run({"import", (tmp.path() / "no-such-file").string(), "--data", none.string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("no-such-file"), std::string::npos);

    // Dumping a folder that does not exist is no error: it gives empty output and code 0.
    CliResult empty = run({"dump", "--data", none.string()});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_FALSE(fs::exists(none)) << "looking must not create a store";
}

}  // namespace
}  // namespace pb
