#pragma once
// The app's only persistent format: a map from text keys to 32-bit integers or UTF-8 strings,
// kept in one SQLite file. Every set is durable when it returns.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace pb {

// Thrown when the store cannot be opened or used. `exitCode` is what the app exits with:
// 1 = another Plinkbook holds the store, 2 = the file is not a usable store or cannot be written.
class StoreError : public std::runtime_error {
public:
    StoreError(int exitCode, const std::string& message)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

struct PrefEntry {
    std::string key;
    std::variant<std::int32_t, std::string> value;
};

class PrefStore {
public:
    // Opens (creating when missing) the store in `dataDir`, creating the folder too. Takes the
    // one-app-per-store lock. Throws StoreError on any fault and never touches an unreadable file.
    explicit PrefStore(const std::filesystem::path& dataDir);
    // How a commit reaches the disk. The app always uses the default, WalFull (a returned set
    // survives a power cut); the weaker and the older modes exist so their cost can be measured.
    enum class Sync { WalFull, WalNormal, RollbackFull };
    PrefStore(const std::filesystem::path& dataDir, Sync sync);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // The default data folder: $XDG_DATA_HOME/plinkbook, else ~/.local/share/plinkbook.
    static std::filesystem::path defaultDataDir();
    static constexpr const char* kFileName = "plinkbook.db";

    const std::filesystem::path& file() const;

    std::int32_t getInt(std::string_view key, std::int32_t fallback) const;
    void setInt(std::string_view key, std::int32_t value);
    std::string getString(std::string_view key, std::string_view fallback) const;
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Every entry, sorted by key bytes.
    std::vector<PrefEntry> entries() const;
    // Replaces nothing: sets each entry, all in one transaction.
    void setAll(const std::vector<PrefEntry>& entries);

    // While a Batch lives, writes go into one transaction that commits when it ends.
    // Reads inside it see the writes at once. Batches nest; only the outermost commits.
    // A batch must end before its store does.
    class Batch {
    public:
        explicit Batch(PrefStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Commits now; throws StoreError when the commit fails. Otherwise the destructor commits.
        void commit();

    private:
        PrefStore* store_;
        bool done_ = false;
        // A batch left by an exception rolls back instead of committing half the work.
        int uncaught_;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pb
