/*
 * Exercises PrefStore on real SQLite files in temporary folders: values and their kinds, batches,
 * sync modes, survival of a killed writer, the lock against a second opener, refused files and the
 * choice of folder. A store holds its folder until it is destroyed, so the tests use inner scopes
 * to close one before opening the next. RawDb goes round the store with plain SQLite to build
 * foreign files, count committed rows or hold the write lock. Failures arrive as StoreError, whose
 * exit code is 1 when the folder is in use and 2 in the other cases tested here.
 */
#include "platform/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

#include "tests/TempDir.h"

namespace pb {
namespace {
namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so callers that compare contents must
// first make sure there are some.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    // Leaving the function closes the stream, so the bytes are in the file before the caller opens
    // it.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A plain SQLite connection beside the store, to build foreign files and watch what is committed.
struct RawDb {
    sqlite3* db = nullptr;
    // EXPECT is used because ASSERT returns from the function, which GoogleTest does not support
    // in a constructor.
    explicit RawDb(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db); }
    void exec(const std::string& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }
    // Counts what this connection can see, which is committed rows only. Finalizing the statement
    // ends its read transaction, so the next call sees commits made in between.
    long long count() {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &s, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
        long long n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    }
};

// Values compare by kind as well as content, so the number 12 and the text "12" differ.
bool sameEntry(const PrefEntry& a, const PrefEntry& b) { return a.key == b.key && a.value == b.value; }

// Every way to read `expected` back agrees with it, and the wrong kind reads as the default.
void expectHolds(const PrefStore& store, std::vector<PrefEntry> expected) {
    // The store returns entries in key order, so the by-value copy of the expectation is sorted to
    // match and callers may list entries in any order.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    auto got = store.entries();
    // Stops here on a size mismatch, which keeps the indexing below in range for both lists.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(sameEntry(got[i], expected[i])) << "entry " << i << " key \"" << got[i].key << "\"";
    for (const auto& e : expected) {
        SCOPED_TRACE("key \"" + e.key + "\"");
        EXPECT_TRUE(store.hasKey(e.key));
        if (const auto* i = std::get_if<std::int32_t>(&e.value)) {
            // The default must differ from the stored number, or a lost entry would pass: a stored
            // 7 is asked for with default 8, any other number with 7.
            EXPECT_EQ(store.getInt(e.key, *i == 7 ? 8 : 7), *i);
            // The wrong getter gives its default and does not convert, so a stored 12 does not
            // come back as "12".
            EXPECT_EQ(store.getString(e.key, "fallback"), "fallback");
        } else {
            EXPECT_EQ(store.getString(e.key, "fallback-that-differs"), std::get<std::string>(e.value));
            EXPECT_EQ(store.getInt(e.key, -77), -77);
        }
    }
}

// A missing key must look missing through hasKey and give back the caller's default from both
// getters.
void expectAbsent(const PrefStore& store, const std::vector<std::string>& keys) {
    for (const auto& k : keys) {
        EXPECT_FALSE(store.hasKey(k)) << k;
        EXPECT_EQ(store.getInt(k, 42), 42) << k;
        EXPECT_EQ(store.getString(k, "dflt"), "dflt") << k;
    }
}

// Holds keys and values likely to break quoting, text encoding or length handling: SQL fragments,
// wildcards, control characters, the empty key and both ends of the 32-bit range. The 100000-byte
// value is larger than the largest SQLite page (65536 bytes), so it has to span several.
const std::vector<PrefEntry>& nastyEntries() {
    static const std::vector<PrefEntry> entries = {
        {"plain", 1},
        {"it's \"quoted\"", std::string("O'Brien said \"hi\"")},
        {"x'); DROP TABLE prefs; --", std::string("'; DELETE FROM prefs; --")},
        {"semi;colon", 5},
        {"tab\there", std::string("tab\tvalue")},
        {"line\nbreak", std::string("two\nlines\r\nand CR")},
        {"back\\slash", std::string("C:\\path\\n")},
        {"%_wild*?", std::string("%")},
        {"ünïcødé ♪ 弦", std::string("Ре мажор 🎸")},
        {"", std::string("the empty key")},
        {"empty value", std::string()},
        {"int min", INT32_MIN},
        {"int max", INT32_MAX},
        {"zero", 0},
        {"10000000", std::string("000000000000000000000000000")},
        {"1000000a", std::string("12")},  // digits in a string entry stay a string
        {std::string(5000, 'k'), std::string(100000, 'v')},
    };
    return entries;
}

TEST(PrefStoreValues, NastyKeysAndValuesRoundTripAndPersist) {
    test::TempDir tmp;
    {
        PrefStore store(tmp.path());
        for (const auto& e : nastyEntries()) {
            if (const auto* i = std::get_if<std::int32_t>(&e.value))
                store.setInt(e.key, *i);
            else
                store.setString(e.key, std::get<std::string>(e.value));
        }
        expectHolds(store, nastyEntries());
        // The table survived the injection-shaped key.
        RawDb raw(store.file());
        // Plain SQLite can read the file while the store is open. One row per entry means no two
        // of these keys were merged.
        EXPECT_EQ(raw.count(), static_cast<long long>(nastyEntries().size()));
    }
    // The first store is closed by now, so these values can only come from the file.
    PrefStore reopened(tmp.path());
    expectHolds(reopened, nastyEntries());
}

TEST(PrefStoreValues, ADefaultConstructedViewIsTheEmptyText) {
    test::TempDir tmp;
    PrefStore store(tmp.path());
    // A default-constructed view has a null data pointer, and SQLite binds a null text pointer as
    // NULL. The store has to turn it into empty text for both the key and the value.
    store.setString(std::string_view(), std::string_view());
    EXPECT_TRUE(store.hasKey(""));
    EXPECT_EQ(store.getString(std::string_view(), "fallback"), "");
}

TEST(PrefStoreValues, EntriesAreSortedByKeyBytes) {
    test::TempDir tmp;
    PrefStore store(tmp.path());
    // Byte order differs from dictionary order: "B" (0x42) comes before "a" (0x61), and "a b"
    // before "ab" because a space is 0x20. The key starting with 0xc3 must come last, which needs
    // bytes compared as unsigned.
    for (const char* k : {"b", "\xc3\xa4", "a", "B", "", "ab", "a b"}) store.setInt(k, 1);
    std::vector<std::string> keys;
    for (const auto& e : store.entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "a b", "ab", "b", "\xc3\xa4"}));
}

// One step of a scripted case. Which of the value fields counts depends on kind: i for SetInt, s
// for SetString, neither for the deletes. DeleteAll ignores the key too.
struct Op {
    enum Kind { SetInt, SetString, Delete, DeleteAll } kind;
    std::string key;
    std::int32_t i;
    std::string s;
};
Op setI(std::string k, std::int32_t v) { return {Op::SetInt, std::move(k), v, {}}; }
Op setS(std::string k, std::string v) { return {Op::SetString, std::move(k), 0, std::move(v)}; }
Op del(std::string k) { return {Op::Delete, std::move(k), 0, {}}; }
Op delAll() { return {Op::DeleteAll, {}, 0, {}}; }

// Runs ops on a new store. The expected list is the complete contents, since expectHolds also
// compares the sizes, and the absent keys are looked up one by one.
struct SemanticsCase {
    const char* name;
    std::vector<Op> ops;
    std::vector<PrefEntry> expected;
    std::vector<std::string> absent;
};

TEST(PrefStoreSemantics, Table) {
    // A key has one entry whatever its kind, so setting text over a number replaces it. Keys match
    // byte for byte: "Key" and "key" are two entries, and so are "k" and "k " with a trailing
    // space.
    const std::vector<SemanticsCase> cases = {
        {"fresh store reads defaults", {}, {}, {"LanguageValue1", "", "fileMapName1"}},
        {"int then string of same text are different kinds",
         {setI("n", 12), setS("s", "12")},
         {{"n", 12}, {"s", std::string("12")}},
         {}},
        {"overwrite int", {setI("a", 1), setI("a", 2)}, {{"a", 2}}, {}},
        {"overwrite string", {setS("a", "x"), setS("a", "")}, {{"a", std::string()}}, {}},
        {"overwrite int with string", {setI("a", 5), setS("a", "five")},
         {{"a", std::string("five")}}, {}},
        {"overwrite string with int", {setS("a", "five"), setI("a", 5)}, {{"a", 5}}, {}},
        {"delete one of two", {setI("a", 1), setS("b", "x"), del("a")},
         {{"b", std::string("x")}}, {"a"}},
        {"delete of a missing key changes nothing", {setI("a", 1), del("zz")}, {{"a", 1}}, {"zz"}},
        {"delete then set again", {setI("a", 1), del("a"), setS("a", "back")},
         {{"a", std::string("back")}}, {}},
        {"deleteAll removes every entry",
         {setI("a", 1), setS("b", "x"), setI("c", INT32_MIN), delAll()},
         {}, {"a", "b", "c"}},
        {"deleteAll then set", {setI("a", 1), delAll(), setI("b", 2)}, {{"b", 2}}, {"a"}},
        {"deleteAll of an empty store", {delAll()}, {}, {"a"}},
        {"key differing only in case", {setI("Key", 1), setI("key", 2)}, {{"Key", 1}, {"key", 2}}, {}},
        {"key differing only by a trailing space", {setI("k", 1), setI("k ", 2)},
         {{"k", 1}, {"k ", 2}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir tmp;
        {
            PrefStore store(tmp.path());
            for (const auto& op : c.ops) {
                switch (op.kind) {
                case Op::SetInt: store.setInt(op.key, op.i); break;
                case Op::SetString: store.setString(op.key, op.s); break;
                case Op::Delete: store.deleteKey(op.key); break;
                case Op::DeleteAll: store.deleteAll(); break;
                }
            }
            expectHolds(store, c.expected);
            expectAbsent(store, c.absent);
        }
        // The same checks run again on a reopened store, so a change or delete that reached only
        // the open store's view would show here.
        PrefStore reopened(tmp.path());
        expectHolds(reopened, c.expected);
        expectAbsent(reopened, c.absent);
    }
}

TEST(PrefStoreSync, EveryModeKeepsWhatItWasGivenAcrossModes) {
    test::TempDir tmp;
    int n = 0;
    // Each round opens the file that the previous mode wrote, reads all earlier keys and adds one.
    // The third round, for example, finds k0 and k1 and writes k2.
    for (auto sync : {PrefStore::Sync::WalNormal, PrefStore::Sync::RollbackFull, PrefStore::Sync::WalFull}) {
        PrefStore store(tmp.path(), sync);
        // The default -1 is not a stored value, so a lost key can't be mistaken for a kept one.
        for (int i = 0; i < n; ++i) EXPECT_EQ(store.getInt("k" + std::to_string(i), -1), i);
        store.setInt("k" + std::to_string(n), n);
        ++n;
    }
    // The default mode must also accept a file last used in another mode.
    PrefStore store(tmp.path());
    EXPECT_EQ(store.entries().size(), 3u);
}

TEST(PrefStoreBatch, OneTransactionThatReadsItsOwnWritesAndNests) {
    test::TempDir tmp;
    PrefStore store(tmp.path());
    // A second connection doesn't see the open transaction of the first, so its count tells when
    // the store really commits.
    RawDb watcher(store.file());
    {
        PrefStore::Batch outer(store);
        store.setInt("a", 1);
        {
            PrefStore::Batch inner(store);
            store.setString("b", "x");
            EXPECT_EQ(store.getString("b", ""), "x");
            // Committing the inner batch ends only its own level; the transaction belongs to the
            // outer one.
            inner.commit();
        }
        EXPECT_EQ(store.getInt("a", 0), 1);
        EXPECT_EQ(watcher.count(), 0) << "nothing may be committed before the outermost batch ends";
    }
    // The outer batch had no explicit commit. Leaving its scope normally saved both entries, so
    // the count goes from 0 to 2.
    EXPECT_EQ(watcher.count(), 2);

    // setAll replaces and adds: "a" changes from number to text, "c" is new, and "b", which is not
    // in the list, stays.
    store.setAll({{"c", 3}, {"a", std::string("now text")}});
    expectHolds(store, {{"a", std::string("now text")}, {"b", std::string("x")}, {"c", 3}});
}

TEST(PrefStoreBatch, ABatchLeftByAnExceptionSavesNothing) {
    test::TempDir tmp;
    PrefStore store(tmp.path());
    store.setInt("kept", 1);
    try {
        // The batch is destroyed while the exception unwinds, and must then roll back instead of
        // committing as it does on a normal exit. Both the overwrite of "kept" and the new key
        // have to vanish.
        PrefStore::Batch b(store);
        store.setInt("kept", 2);
        store.setInt("new", 3);
        throw std::runtime_error("abandon");
    } catch (const std::runtime_error&) {
    }
    expectHolds(store, {{"kept", 1}});

    // An inner batch abandoned and caught inside the outer one spoils the whole transaction.
    {
        PrefStore::Batch outer(store);
        store.setInt("x", 1);
        try {
            PrefStore::Batch inner(store);
            store.setInt("y", 2);
            throw std::runtime_error("abandon inner");
        } catch (const std::runtime_error&) {
        }
        try {
            // The inner writes share the outer transaction, so they can't be dropped alone. Commit
            // has to report this by throwing, because the caller would otherwise believe that "x"
            // was saved.
            outer.commit();
            ADD_FAILURE() << "commit of a spoilt batch must throw";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.exitCode(), 2);
        }
    }
    // The outer batch left its scope normally after the failed commit, and even so must not have
    // saved "x".
    expectHolds(store, {{"kept", 1}});
    store.setInt("after", 4);  // the store is usable again
    EXPECT_EQ(store.getInt("after", 0), 4);
}

TEST(PrefStoreBatch, AWriteThatCannotGetTheFileThrows) {
    test::TempDir tmp;
    PrefStore store(tmp.path());
    store.setInt("a", 1);
    RawDb other(store.file());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, with no need to write anything.
    other.exec("BEGIN IMMEDIATE");  // someone else holds the write lock
    try {
        store.setInt("a", 2);
        ADD_FAILURE() << "set must throw";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.exitCode(), 2);
        // The message has to name the store's file, so that the user can tell which one was busy.
        EXPECT_NE(std::string(e.what()).find(store.file().string()), std::string::npos) << e.what();
    }
    other.exec("ROLLBACK");
    // The failed set must leave the old value in place, and the store must work again once the
    // lock is gone.
    EXPECT_EQ(store.getInt("a", 0), 1);
    store.setInt("a", 3);
    EXPECT_EQ(store.getInt("a", 0), 3);
}

// Reads exactly n bytes unless the writer closes first.
bool readAll(int fd, void* buf, std::size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        // A pipe may deliver fewer bytes than asked for, so p and n move on by what came. If 3
        // bytes of a 4-byte int arrive, the next call asks for the last one.
        ssize_t got = ::read(fd, p, n);
        // A signal that interrupts the read is no failure, so the call is repeated.
        if (got < 0 && errno == EINTR) continue;
        // Zero means that all write ends are closed; a negative result is a real error.
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

TEST(PrefStoreDurability, EveryAcknowledgedSetSurvivesSigkill) {
    test::TempDir tmp;
    // Each acknowledgement is one int, the index of the finished step. Steps count from 0, so
    // after 120 of them last is 119.
    constexpr int kAcksBeforeKill = 120;
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    // The fork comes before this test opens a store, because an SQLite connection must not be
    // carried over into a child process.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFd[0]);
        // The child leaves only through _exit or the kill. Returning would run the rest of the
        // test a second time and destroy the child's copy of tmp, whose folder the parent still
        // needs.
        try {
            PrefStore store(tmp.path());
            for (int i = 0;; ++i) {
                // Even steps are a single set and odd steps a batch of five, so both ways of
                // committing are put to the test.
                if (i % 2 == 0) {
                    store.setInt("int" + std::to_string(i), i);
                } else {
                    PrefStore::Batch b(store);
                    for (int j = 0; j < 5; ++j) store.setString("str" + std::to_string(i) + "." + std::to_string(j), "v");
                    b.commit();
                }
                // The index is sent only after the set or the commit has returned. That makes it a
                // promise that the step is already saved.
                if (::write(pipeFd[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        } catch (...) {
            ::_exit(3);
        }
    }
    ::close(pipeFd[1]);
    int last = -1;
    // The parent has closed its own write end, so if the child dies early the read returns end of
    // file and the test fails instead of hanging.
    for (int n = 0; n < kAcksBeforeKill; ++n) ASSERT_TRUE(readAll(pipeFd[0], &last, sizeof last));
    ::kill(child, SIGKILL);
    // SIGKILL can't be caught, so the child had no chance to close its store. The file is left as
    // a crash of the process would leave it.
    int status = 0;
    // Waiting makes sure the child is gone, and its locks with it, before the store is opened
    // below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFd[0]);
    // An ordinary exit means the child failed by itself, with code 3 for an exception or 4 for a
    // failed pipe write, and then the kill proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    PrefStore store(tmp.path());  // also shows the dead writer's lock is gone
    // The child may have finished more steps than were read from the pipe. Only those up to last
    // were acknowledged here, so later keys are not checked.
    for (int i = 0; i <= last; ++i) {
        if (i % 2 == 0) {
            ASSERT_EQ(store.getInt("int" + std::to_string(i), -1), i) << i;
        } else {
            for (int j = 0; j < 5; ++j)
                ASSERT_TRUE(store.hasKey("str" + std::to_string(i) + "." + std::to_string(j))) << i << "." << j;
        }
    }
}

TEST(PrefStoreLock, ASecondOpenerIsRefusedInThisProcessAndAnother) {
    test::TempDir tmp;
    const std::string expected = "Plinkbook is already running with the data in " + tmp.path().string();
    {
        PrefStore first(tmp.path());
        first.setInt("a", 1);
        try {
            // This case is separate from the fork below because POSIX record locks do not conflict
            // within one process. A lock that stops another process might still let this one in.
            PrefStore second(tmp.path());
            ADD_FAILURE() << "second opener in the same process was let in";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.exitCode(), 1);
            EXPECT_EQ(std::string(e.what()), expected);
        }

        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        // The child is forked while the first store is open, and reports in two ways: the message
        // through the pipe and the code as its exit status.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            int code = 0;
            try {
                // If the open succeeds, code stays 0 and the parent's check for 1 fails.
                PrefStore other(tmp.path());
            } catch (const StoreError& e) {
                std::string msg = e.what();
                if (::write(pipeFd[1], msg.data(), msg.size()) < 0) ::_exit(5);
                code = e.exitCode();
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        ::close(pipeFd[1]);
        std::string msg;
        char buf[256];
        // The message may come in pieces. The loop ends when the child exits, which works only
        // because the parent has closed its own write end.
        for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;) msg.append(buf, static_cast<std::size_t>(n));
        ::close(pipeFd[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(msg, expected);
        // The refused openers must not have disturbed the store that holds the lock.
        EXPECT_EQ(first.getInt("a", 0), 1);
    }
    PrefStore again(tmp.path());  // closing released the lock
    EXPECT_EQ(again.getInt("a", 0), 1);
}

// Writes n entries through the store and closes it, leaving a checkpointed file of many pages.
void makeStore(const fs::path& dir, int n) {
    PrefStore store(dir);
    // The batch is declared after the store and so destroyed first: its commit runs while the
    // store is still open. One transaction also avoids a commit per entry.
    PrefStore::Batch b(store);
    for (int i = 0; i < n; ++i) store.setString("key" + std::to_string(i), std::string(40, 'x'));
}

std::size_t pageSize(const std::string& bytes) {
    // An SQLite file keeps its page size in bytes 16 and 17, high byte first, so 0x10 0x00 is
    // 4096. 65536 doesn't fit in 16 bits and is stored as 1. The casts keep bytes above 0x7f from
    // turning negative. The input needs at least 18 bytes.
    std::size_t p = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    return p == 1 ? 65536 : p;
}

struct DamagedCase {
    const char* name;
    // Creates the file to be refused. The folder is for cases that first make a proper store and
    // then spoil it.
    std::function<void(const fs::path& dir, const fs::path& file)> make;
    const char* why;  // a word the message must hold
};

TEST(PrefStoreDamaged, AFileThatIsNotAUsableStoreIsRefusedAndLeftAsItWas) {
    // The cases go from files that are not SQLite at all, through sound databases with the wrong
    // marker, tables or version, to real stores with broken pages. The word each one expects shows
    // which check refused it.
    const std::vector<DamagedCase> cases = {
        {"random bytes",
         [](const fs::path&, const fs::path& f) {
             // The fixed seed gives the same bytes on each run.
             std::mt19937 rng(7);
             std::string bytes(4096, '\0');
             for (auto& c : bytes) c = static_cast<char>(rng());
             writeBytes(f, bytes);
         },
         "not an SQLite database"},
        {"a text file", [](const fs::path&, const fs::path& f) { writeBytes(f, "LanguageValue1=0\nFirstOpen1=1\n"); },
         "not an SQLite database"},
        {"the start of an SQLite header only",
         [](const fs::path&, const fs::path& f) { writeBytes(f, std::string("SQLite format 3\0", 16)); },
         "not an SQLite database"},
        {"an SQLite database of another program",
         [](const fs::path&, const fs::path& f) {
             RawDb raw(f);
             raw.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) VALUES ('x')");
         },
         "another program"},
        {"our marker on other tables",
         [](const fs::path&, const fs::path& f) {
             RawDb raw(f);
             // Marker and version are as the store wants them here, so it is the tables that must
             // give the file away.
             raw.exec("PRAGMA application_id = 1349282658; PRAGMA user_version = 1; CREATE TABLE prefs (k, v)");
         },
         "tables"},
        {"a store of another format version",
         [](const fs::path& d, const fs::path& f) {
             makeStore(d, 3);
             // makeStore has closed its store, so the file can be edited directly.
             RawDb raw(f);
             raw.exec("PRAGMA user_version = 2");
         },
         "version"},
        {"a store with an extra table",
         [](const fs::path& d, const fs::path& f) {
             makeStore(d, 3);
             RawDb raw(f);
             raw.exec("CREATE TABLE extra (x)");
         },
         "tables"},
        {"a truncated store",
         [](const fs::path& d, const fs::path& f) {
             makeStore(d, 3000);
             // The first page survives the cut with a valid header, so checking the start of the
             // file is not enough to notice the loss.
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         "damaged"},
        {"a store with a page overwritten",
         [](const fs::path& d, const fs::path& f) {
             makeStore(d, 3000);
             std::string bytes = readBytes(f);
             const std::size_t ps = pageSize(bytes);
             // Picks the middle page, counted from 0: a file of 40 pages of 4096 bytes gives page
             // 20, at offset 81920. Page 0 must be spared, since it holds the file header and
             // would fail for another reason.
             const std::size_t page = bytes.size() / ps / 2;
             // 64 bytes are enough to cover the header at the start of a b-tree page.
             std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page * ps), 64, '\xee');
             writeBytes(f, bytes);
         },
         "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir tmp;
        const fs::path file = tmp.path() / PrefStore::kFileName;
        c.make(tmp.path(), file);
        // Side files left from building the case are removed, so that one found later must come
        // from the refused opening.
        for (const char* side : {"-wal", "-shm", "-journal"}) fs::remove(file.string() + side);
        const std::string before = readBytes(file);
        // A missing file would also read as empty, and the comparison below would then prove
        // nothing.
        ASSERT_FALSE(before.empty());
        // The second attempt must fail in the same way, with code 2, so the first one may not
        // leave the folder locked either.
        for (int attempt = 0; attempt < 2; ++attempt) {  // and a refused file is never recreated
            try {
                PrefStore store(tmp.path());
                ADD_FAILURE() << "opened";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.exitCode(), 2);
                const std::string msg = e.what();
                EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
                EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
            }
            // EXPECT_TRUE keeps the binary contents out of the failure message, which EXPECT_EQ
            // would print.
            EXPECT_TRUE(readBytes(file) == before) << "the file was changed";
            for (const char* side : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(fs::exists(file.string() + side)) << side << " left beside the refused file";
        }
    }
}

TEST(PrefStoreDamaged, AFolderWhereTheFileShouldBeIsRefused) {
    test::TempDir tmp;
    fs::create_directory(tmp.path() / PrefStore::kFileName);
    try {
        PrefStore store(tmp.path());
        ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.exitCode(), 2);
        EXPECT_NE(std::string(e.what()).find((tmp.path() / PrefStore::kFileName).string()), std::string::npos);
    }
    EXPECT_TRUE(fs::is_directory(tmp.path() / PrefStore::kFileName));
}

TEST(PrefStoreFolder, AFolderThatCannotBeMadeIsCode2NamingIt) {
    test::TempDir tmp;
    writeBytes(tmp.path() / "plain-file", "x");
    // The first path is itself a regular file, the second has one as its parent. Neither can
    // become a folder, and the file in the way must keep its contents.
    for (const fs::path& dir : {tmp.path() / "plain-file", tmp.path() / "plain-file" / "data"}) {
        SCOPED_TRACE(dir.string());
        try {
            PrefStore store(dir);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.exitCode(), 2);
            EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBytes(tmp.path() / "plain-file"), "x");
    }
}

TEST(PrefStoreFolder, MissingFoldersAndAnEmptyFileBecomeANewStore) {
    test::TempDir tmp;
    // None of these three levels exists yet, so the store has to create the whole chain.
    const fs::path deep = tmp.path() / "a" / "b" / "plinkbook";
    {
        PrefStore store(deep);
        EXPECT_EQ(store.file(), deep / PrefStore::kFileName);
        store.setInt("x", 1);
    }
    EXPECT_TRUE(fs::is_regular_file(deep / PrefStore::kFileName));

    const fs::path other = tmp.path() / "empty";
    fs::create_directory(other);
    // A file of zero bytes counts as a new store, whereas a short file with other contents is
    // refused.
    writeBytes(other / PrefStore::kFileName, "");
    {
        PrefStore store(other);
        store.setString("y", "z");
    }
    PrefStore store(other);
    EXPECT_EQ(store.getString("y", ""), "z");
}

TEST(PrefStoreFolder, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // XDG_DATA_HOME counts only if it holds an absolute path. Empty, relative and unset all lead
    // to .local/share under HOME.
    const std::vector<Case> cases = {
        {std::string("/x/data"), "/x/data/plinkbook"},
        {std::string(""), "/home/uke/.local/share/plinkbook"},
        {std::string("relative/data"), "/home/uke/.local/share/plinkbook"},
        {std::nullopt, "/home/uke/.local/share/plinkbook"},
    };
    // Copies the value, because later setenv calls may invalidate the pointer from getenv. An
    // unset variable stays distinct from one set to the empty string.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto savedXdg = saved("XDG_DATA_HOME");
    const auto savedHome = saved("HOME");
    // Also used to set up the cases, since an empty optional has to unset the variable rather than
    // blank it.
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    ::setenv("HOME", "/home/uke", 1);
    for (const auto& c : cases) {
        restore("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(PrefStore::defaultDataDir(), fs::path(c.expected)) << (c.xdg ? *c.xdg : "(unset)");
    }
    // The environment belongs to the whole process, so later tests need it back. The loop uses
    // EXPECT, which lets a failed case still get this far.
    restore("XDG_DATA_HOME", savedXdg);
    restore("HOME", savedHome);
}

}  // namespace
}  // namespace pb
