#include "platform/PrefStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <system_error>

// Durability. The app opens the store in WAL mode with synchronous=FULL: every commit fsyncs the
// write-ahead log before the call returns, so a returned set survives both a killed process and a
// power cut; a batch's sets become durable together when the outermost batch commits. What a power
// cut can still cost: the set or batch in flight (not yet returned), and anything a disk loses
// after acknowledging a flush (a drive whose volatile cache ignores flush requests defeats every
// fsync-based scheme). WAL+NORMAL survives a killed process but can lose the last commits on power
// loss; DELETE+FULL gives the same guarantee as WAL+FULL with more fsyncs per commit. The bench
// measures all three.

namespace pb {
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kApplicationId = 0x506c6b62;  // "Plkb", at byte 68 of the file header
constexpr int kSchemaVersion = 1;
constexpr const char* kLockName = "plinkbook.lock";
constexpr int kKindInt = 0;
constexpr int kKindString = 1;

// Compared verbatim with what the file holds: SQLite keeps the creating statement as written.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY NOT NULL, "
    "CHECK ((kind = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647) "
    "OR (kind = 1 AND typeof(value) = 'text'))) STRICT, WITHOUT ROWID";

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

// A directory entry is durable only once its parent directory is synced.
void syncDir(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void ensureFolder(const fs::path& dir) {
    std::error_code ec;
    auto st = fs::status(dir, ec);
    if (fs::is_directory(st)) return;
    if (fs::exists(st)) throw StoreError(2, "The data folder " + dir.string() + " is not a folder");
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        throw StoreError(2, "Cannot create the data folder " + dir.string() + ": " +
                                (ec ? ec.message() : std::string("not a folder")));
    for (const auto& p : missing) syncDir(p.parent_path());
}

// Held for the store's lifetime; the kernel drops it when the process dies, however it dies.
int takeLock(const fs::path& dir) {
    const fs::path lockPath = dir / kLockName;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw StoreError(2, "Cannot write in the data folder " + dir.string() + ": " + errnoText(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) throw StoreError(1, "Plinkbook is already running with the data in " + dir.string());
        throw StoreError(2, "Cannot lock " + lockPath.string() + ": " + errnoText(e));
    }
    return fd;
}

[[noreturn]] void refuse(const fs::path& file, const std::string& why) {
    throw StoreError(2, "Cannot use " + file.string() + ": " + why +
                            ". The file was left as it is; move it away to start with empty settings.");
}

// Refuses anything that is not one of our stores before SQLite sees it: SQLite would not
// complain about a foreign file until a query, and some of its set-up writes to the header.
// Returns whether the file exists.
bool checkHeader(const fs::path& file) {
    std::error_code ec;
    auto st = fs::status(file, ec);
    if (st.type() == fs::file_type::not_found) return false;
    if (ec) refuse(file, ec.message());
    if (!fs::is_regular_file(st)) refuse(file, "it is not a regular file");
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse(file, errnoText(errno));
    std::array<unsigned char, 100> header{};
    std::size_t got = 0;
    while (got < header.size()) {
        ssize_t n = ::read(fd, header.data() + got, header.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            refuse(file, errnoText(e));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return true;  // an empty file: a store whose creation never got going
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    if (got < header.size() || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        refuse(file, "it is not a Plinkbook store (not an SQLite database)");
    const std::uint32_t appId = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                                (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (appId != static_cast<std::uint32_t>(kApplicationId))
        refuse(file, "it is an SQLite database of another program, not a Plinkbook store");
    return true;
}

class Stmt {
public:
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { finalize(); }
    void finalize() {
        sqlite3_finalize(s_);
        s_ = nullptr;
    }
    int prepare(sqlite3* db, const char* sql) {
        finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    }
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Leaves a cached statement ready for its next use, whatever path the caller leaves by.
struct Use {
    sqlite3_stmt* s;
    explicit Use(const Stmt& st) : s(st.get()) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

}  // namespace

struct PrefStore::Impl {
    fs::path dir;
    fs::path file;
    int lockFd = -1;
    sqlite3* db = nullptr;
    Stmt get, put, del, delAll, all, begin, commit, rollback;
    int batchDepth = 0;
    bool rollbackOnly = false;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        for (Stmt* s : {&get, &put, &del, &delAll, &all, &begin, &commit, &rollback}) s->finalize();
        sqlite3_close_v2(db);  // an open transaction (a batch never ended) rolls back here
        if (lockFd >= 0) ::close(lockFd);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw StoreError(2, what + " " + file.string() + ": " + sqlite3_errmsg(db));
    }
    void exec(const char* sql, const char* what) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
    }
    void bindText(sqlite3_stmt* s, int index, std::string_view text) const {
        // A null pointer would bind SQL NULL; an empty view must bind the empty text.
        const char* data = text.data() ? text.data() : "";
        if (sqlite3_bind_text64(s, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
            fail("Cannot use a key or value of " + std::to_string(text.size()) + " bytes with");
    }
    // Runs a statement that writes, failing the surrounding batch too when it fails.
    void write(sqlite3_stmt* s) {
        if (rollbackOnly)
            throw StoreError(2, "Not saved to " + file.string() + ": an earlier write of this batch failed");
        if (sqlite3_step(s) != SQLITE_DONE) {
            if (batchDepth > 0) rollbackOnly = true;
            fail("Cannot save to");
        }
    }
    void open(Sync sync);
    void validate();
    void create();
    void prepareAll();
    void endBatch(bool keep);
};

void PrefStore::Impl::open(Sync sync) {
    const bool existed = checkHeader(file);
    const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) fail("Cannot open");
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known to be ours, closing must not checkpoint a leftover log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);  // e.g. someone reading the file with the sqlite3 shell

    // The first read of a WAL file makes its -wal and -shm beside it; a refused file gets those
    // taken away again, so the folder is left as it was found.
    const fs::path wal = file.string() + "-wal", shm = file.string() + "-shm";
    std::error_code ec;
    const bool hadWal = fs::exists(wal, ec), hadShm = fs::exists(shm, ec);
    try {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        const sqlite3_int64 pages = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        if (pages < 0) refuse(file, std::string("it is damaged (") + sqlite3_errmsg(db) + ")");
        if (pages == 0)
            create();
        else
            validate();
    } catch (const StoreError&) {
        sqlite3_close_v2(db);
        db = nullptr;
        if (!hadWal) fs::remove(wal, ec);
        if (!hadShm) fs::remove(shm, ec);
        throw;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    const bool walMode = sync != Sync::RollbackFull;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, walMode ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE", -1, &s,
                            nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    const std::string mode =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : std::string();
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) fail("Cannot set the journal of");
    if (mode != (walMode ? "wal" : "delete"))
        throw StoreError(2, "Cannot set the journal of " + file.string() + ": it stays in mode " + mode);
    exec(sync == Sync::WalNormal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL",
         "Cannot set up");
    prepareAll();
}

void PrefStore::Impl::validate() {
    auto queryInt = [&](const char* sql) -> std::optional<sqlite3_int64> {
        sqlite3_stmt* s = nullptr;
        std::optional<sqlite3_int64> v;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    };
    auto damaged = [&](const std::string& detail) {
        refuse(file, "it is damaged (" + detail + ")");
    };
    if (queryInt("PRAGMA application_id") != kApplicationId)
        refuse(file, "it is an SQLite database of another program, not a Plinkbook store");
    auto version = queryInt("PRAGMA user_version");
    if (!version) damaged(sqlite3_errmsg(db));
    if (*version != kSchemaVersion)
        refuse(file, "it was written by another version of Plinkbook (format " + std::to_string(*version) + ")");

    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &s, nullptr) != SQLITE_OK)
        damaged(sqlite3_errmsg(db));
    int rows = 0;
    bool ours = true;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++rows;
        auto col = [&](int i) {
            const unsigned char* t = sqlite3_column_text(s, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        ours = ours && col(0) == "table" && col(1) == "prefs" && col(2) == kCreateTable;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) damaged(sqlite3_errmsg(db));
    if (rows != 1 || !ours) refuse(file, "its tables are not those of a Plinkbook store");

    // Walks every page, index and constraint; a store of thousands of pages checks in milliseconds.
    s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr) != SQLITE_OK)
        damaged(sqlite3_errmsg(db));
    rc = sqlite3_step(s);
    std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(s, 0)
                              ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                              : std::string(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    if (verdict != "ok") damaged(verdict);
}

void PrefStore::Impl::create() {
    // One rollback-journal transaction: a crash leaves either an empty file or the whole schema.
    // The switch to WAL comes after, when the file is already recognisably ours.
    const std::string sql = std::string("PRAGMA synchronous = FULL; BEGIN IMMEDIATE; ") + kCreateTable +
                            "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StoreError(2, "Cannot create " + file.string() + ": " + why);
    }
    syncDir(dir);
}

void PrefStore::Impl::prepareAll() {
    const std::pair<Stmt*, const char*> queries[] = {
        {&get, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&put,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&del, "DELETE FROM prefs WHERE key = ?1"},
        {&delAll, "DELETE FROM prefs"},
        {&all, "SELECT key, kind, value FROM prefs ORDER BY key"},
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
    };
    for (const auto& [stmt, sql] : queries)
        if (stmt->prepare(db, sql) != SQLITE_OK) fail("Cannot prepare the queries of");
}

void PrefStore::Impl::endBatch(bool keep) {
    --batchDepth;
    if (!keep) rollbackOnly = true;
    if (batchDepth > 0) return;
    if (rollbackOnly) {
        rollbackOnly = false;
        if (!sqlite3_get_autocommit(db)) {
            Use u(rollback);
            sqlite3_step(u.s);
        }
        if (keep) throw StoreError(2, "Nothing of the batch was saved to " + file.string() + ": a write in it failed");
        return;
    }
    Use u(commit);
    if (sqlite3_step(u.s) != SQLITE_DONE) {
        std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) {
            Use r(rollback);
            sqlite3_step(r.s);
        }
        throw StoreError(2, "Cannot save to " + file.string() + ": " + why);
    }
}

PrefStore::PrefStore(const fs::path& dataDir) : PrefStore(dataDir, Sync::WalFull) {}

PrefStore::PrefStore(const fs::path& dataDir, Sync sync) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.dir = dataDir;
    s.file = dataDir / kFileName;
    ensureFolder(dataDir);
    s.lockFd = takeLock(dataDir);  // first, so no two openers ever inspect or create the file at once
    s.open(sync);
}

PrefStore::~PrefStore() = default;

fs::path PrefStore::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and must be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "plinkbook";
    const char* home = std::getenv("HOME");
    std::string homeDir = home ? home : "";
    if (homeDir.empty()) {
        std::array<char, 4096> buf{};
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            homeDir = found->pw_dir;
    }
    if (homeDir.empty()) throw StoreError(2, "Cannot find the data folder: neither XDG_DATA_HOME nor HOME is set");
    return fs::path(homeDir) / ".local" / "share" / "plinkbook";
}

const fs::path& PrefStore::file() const { return impl_->file; }

std::int32_t PrefStore::getInt(std::string_view key, std::int32_t fallback) const {
    const Impl& s = *impl_;
    Use u(s.get);
    s.bindText(u.s, 1, key);
    int rc = sqlite3_step(u.s);
    if (rc == SQLITE_DONE) return fallback;
    if (rc != SQLITE_ROW) s.fail("Cannot read");
    if (sqlite3_column_int(u.s, 0) != kKindInt || sqlite3_column_type(u.s, 1) != SQLITE_INTEGER) return fallback;
    return static_cast<std::int32_t>(sqlite3_column_int64(u.s, 1));  // the schema keeps it in range
}

std::string PrefStore::getString(std::string_view key, std::string_view fallback) const {
    const Impl& s = *impl_;
    Use u(s.get);
    s.bindText(u.s, 1, key);
    int rc = sqlite3_step(u.s);
    if (rc == SQLITE_DONE) return std::string(fallback);
    if (rc != SQLITE_ROW) s.fail("Cannot read");
    if (sqlite3_column_int(u.s, 0) != kKindString || sqlite3_column_type(u.s, 1) != SQLITE_TEXT)
        return std::string(fallback);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(u.s, 1));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(u.s, 1)));
}

void PrefStore::setInt(std::string_view key, std::int32_t value) {
    Impl& s = *impl_;
    Use u(s.put);
    s.bindText(u.s, 1, key);
    sqlite3_bind_int(u.s, 2, kKindInt);
    sqlite3_bind_int64(u.s, 3, value);
    s.write(u.s);
}

void PrefStore::setString(std::string_view key, std::string_view value) {
    Impl& s = *impl_;
    Use u(s.put);
    s.bindText(u.s, 1, key);
    sqlite3_bind_int(u.s, 2, kKindString);
    s.bindText(u.s, 3, value);
    s.write(u.s);
}

bool PrefStore::hasKey(std::string_view key) const {
    const Impl& s = *impl_;
    Use u(s.get);
    s.bindText(u.s, 1, key);
    int rc = sqlite3_step(u.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) s.fail("Cannot read");
    return rc == SQLITE_ROW;
}

void PrefStore::deleteKey(std::string_view key) {
    Impl& s = *impl_;
    Use u(s.del);
    s.bindText(u.s, 1, key);
    s.write(u.s);
}

void PrefStore::deleteAll() {
    Impl& s = *impl_;
    Use u(s.delAll);
    s.write(u.s);
}

std::vector<PrefEntry> PrefStore::entries() const {
    const Impl& s = *impl_;
    Use u(s.all);
    std::vector<PrefEntry> out;
    int rc;
    while ((rc = sqlite3_step(u.s)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(u.s, 0));
        PrefEntry e{std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(u.s, 0))), {}};
        if (sqlite3_column_int(u.s, 1) == kKindInt) {
            e.value = static_cast<std::int32_t>(sqlite3_column_int64(u.s, 2));
        } else {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(u.s, 2));
            e.value = std::string(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(u.s, 2)));
        }
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) s.fail("Cannot read");
    return out;
}

void PrefStore::setAll(const std::vector<PrefEntry>& entries) {
    Batch batch(*this);
    for (const auto& e : entries) {
        if (const auto* i = std::get_if<std::int32_t>(&e.value))
            setInt(e.key, *i);
        else
            setString(e.key, std::get<std::string>(e.value));
    }
    batch.commit();
}

PrefStore::Batch::Batch(PrefStore& store) : store_(&store), uncaught_(std::uncaught_exceptions()) {
    Impl& s = *store.impl_;
    if (s.batchDepth == 0) {
        Use u(s.begin);
        if (sqlite3_step(u.s) != SQLITE_DONE) s.fail("Cannot start saving to");
        s.rollbackOnly = false;
    }
    ++s.batchDepth;
}

void PrefStore::Batch::commit() {
    if (done_) return;
    done_ = true;
    store_->impl_->endBatch(true);
}

PrefStore::Batch::~Batch() {
    if (done_) return;
    done_ = true;
    const bool unwinding = std::uncaught_exceptions() > uncaught_;
    try {
        store_->impl_->endBatch(!unwinding);
    } catch (const StoreError& e) {
        // A destructor cannot throw; say it rather than lose the batch without a word.
        std::cerr << "plinkbook: " << e.what() << '\n';
    }
}

}  // namespace pb
