// The real binary, run headless through a script of edits and killed with SIGKILL at a spread of
// points: during start-up and inside every edit. After each kill the store opens, every edit the
// app had finished is in it, and what is stored is exactly a state the edit sequence passes
// through: never a half-written page, never a page count without its turn.
//
// The script writes a marker (a `state` file) after start-up and after each edit. A marker that
// exists proves the edit before it had returned, and so, the store being written synchronously,
// that its write had been committed.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/PrefStore.h"
#include "song/PrefKeys.h"
#include "tests/TempDir.h"

extern char** environ;

namespace pb {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// What the edits touch: the first song's two pages and its page count.
constexpr std::int32_t kSong = 1000000;

struct Snapshot {
    std::optional<std::string> page1, page2, pageCount;
    bool operator==(const Snapshot&) const = default;
};

std::string describe(const Snapshot& s) {
    const auto show = [](const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : std::string("none"); };
    return "page 1 " + show(s.page1) + ", page 2 " + show(s.page2) + ", count " + show(s.pageCount);
}

void PrintTo(const Snapshot& s, std::ostream* os) { *os << describe(s); }

// A fixed-form page from its first slot fields; the rest are empty.
std::string page(std::initializer_list<const char*> fields) {
    std::string text;
    for (const char* f : fields) text += f;
    text.resize(27, '0');
    return text;
}

std::string pick(int root, int type) {
    std::ostringstream s;
    s << "call Menu1 true\nframes 20\ncall NewChord1 " << root << "\nframes 20\ncall NewChord2 " << type
      << "\nframes 20\n";
    return s.str();
}

// Press at one layout point, move to another over ten frames, release, let the drop settle.
std::string drag(float fx, float fy, float tx, float ty) {
    std::ostringstream s;
    s << "pointer " << fx << ' ' << fy << "\ndown\nframes 1\n";
    for (int i = 1; i <= 10; ++i)
        s << "pointer " << fx + (tx - fx) * i / 10.0f << ' ' << fy + (ty - fy) * i / 10.0f << "\nframes 1\n";
    s << "up\nframes 30\n";
    return s.str();
}

std::string turn(bool back) { return std::string("call PageAnimation ") + (back ? "true" : "false") + "\nframes 60\n"; }

struct Edit {
    const char* what;
    std::string script;
    Snapshot after;
};

// The edits in order, each with the store's pages after it. Slot hit areas are centred 34 above
// the slot centres; the delete line is y 700.
std::vector<Edit> edits() {
    std::vector<Edit> list;
    Snapshot s;
    const auto add = [&](const char* what, std::string script, auto change) {
        change(s);
        list.push_back({what, std::move(script), s});
    };
    add("A min in slot 1", pick(10, 2), [](Snapshot& x) { x.page1 = page({"191"}); });
    add("C maj in slot 2", pick(1, 1), [](Snapshot& x) { x.page1 = page({"191", "100"}); });
    add("F maj in slot 3", pick(6, 1), [](Snapshot& x) { x.page1 = page({"191", "100", "150"}); });
    add("slot 2 dragged onto slot 3", drag(0, 434, 300, 434), [](Snapshot& x) { x.page1 = page({"191", "150", "100"}); });
    add("slot 1 dragged to the delete bar", drag(-300, 434, -300, 760),
        [](Snapshot& x) { x.page1 = page({"000", "150", "100"}); });
    add("turn forward onto a new page", turn(false), [](Snapshot& x) { x.pageCount = "2"; });
    add("G maj7 in slot 1 of page 2", pick(8, 6), [](Snapshot& x) { x.page2 = page({"175"}); });
    add("turn back to page 1", turn(true), [](Snapshot&) {});
    add("D min in slot 1", pick(3, 2), [](Snapshot& x) { x.page1 = page({"121", "150", "100"}); });
    add("slot 2 dragged to empty slot 5", drag(0, 434, 0, -46),
        [](Snapshot& x) { x.page1 = page({"121", "000", "100", "000", "150"}); });
    return list;
}

fs::path marker(const fs::path& dir, int k) { return dir / ("marker-" + std::to_string(k) + ".json"); }

// Markers 0 (start-up done, the language confirmed) .. N (after edit N).
std::string script(const fs::path& dir, const std::vector<Edit>& list) {
    std::string text = "frames 5\n";
    for (int i = 0; i < 2; ++i) text += "pointer -170 285\ndown\nframes 3\nup\nframes 30\n";
    text += "state " + marker(dir, 0).string() + "\n";
    for (std::size_t i = 0; i < list.size(); ++i)
        text += list[i].script + "state " + marker(dir, static_cast<int>(i + 1)).string() + "\n";
    return text;
}

// The last marker k (0..N) such that markers 0..k all exist; -1 when there is none.
int lastMarker(const fs::path& dir, int count) {
    int k = -1;
    std::error_code ec;
    while (k + 1 <= count && fs::exists(marker(dir, k + 1), ec)) ++k;
    return k;
}

// One run of the app in its own folder: data, script, markers and the app's stderr.
class AppRun {
public:
    AppRun(const fs::path& dir, const std::vector<Edit>& list) : dir_(dir) {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "script.txt") << script(dir_, list);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string err = (dir_ / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {PLINKBOOK_BINARY, "--headless", "--data", (dir_ / "data").string(),
                                         "--assets", PLINKBOOK_ASSET_DIR, "--screen", "450x800",
                                         "--script", (dir_ / "script.txt").string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        started_ = Clock::now();
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~AppRun() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            reap(0);
        }
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    bool spawned() const { return pid_ > 0; }
    bool running() const { return pid_ > 0 && !status_; }
    // Collects the exit status if the process has ended (or waits for it with flags 0).
    bool reap(int flags = WNOHANG) {
        if (!running()) return true;
        int status = 0;
        if (::waitpid(pid_, &status, flags) != pid_) return false;
        status_ = status;
        return true;
    }
    void killNow() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        reap(0);
    }
    int status() const { return status_.value_or(-1); }
    Seconds age() const { return Clock::now() - started_; }
    const fs::path& dir() const { return dir_; }
    fs::path data() const { return dir_ / "data"; }
    std::string stderrText() const {
        std::ifstream f(dir_ / "stderr.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    Clock::time_point started_;
};

Snapshot readPages(PrefStore& store) {
    const auto get = [&](const std::string& key) -> std::optional<std::string> {
        if (!store.hasKey(key)) return std::nullopt;
        return store.getString(key, "");
    };
    return {get(pageKey(kSong, 0)), get(pageKey(kSong, 1)), get(pageCountKey(kSong))};
}

std::set<std::string> keysOf(PrefStore& store) {
    std::set<std::string> keys;
    for (const PrefEntry& e : store.entries()) keys.insert(e.key);
    return keys;
}

class CrashSafety : public ::testing::Test {
protected:
    test::TempDir tmp;
    std::vector<Edit> list = edits();
    int markers() const { return static_cast<int>(list.size()); }  // the last marker's number
};

TEST_F(CrashSafety, EveryFinishedEditSurvivesSigkillAndNothingIsHalfWritten) {
    // The whole run once, untouched: it must end cleanly with the last state stored, and its
    // marker times place the kills below inside each stretch of work.
    std::vector<double> markerAt(list.size() + 1, 0.0);
    std::set<std::string> otherKeys;  // what start-up lays down besides the pages
    {
        AppRun run(tmp.path() / "reference", list);
        ASSERT_TRUE(run.spawned()) << "cannot start " << PLINKBOOK_BINARY;
        int seen = -1;
        while (!run.reap()) {
            while (seen < markers() && fs::exists(marker(run.dir(), seen + 1))) markerAt[++seen] = run.age().count();
            ASSERT_LT(run.age().count(), 120.0) << "the reference run does not end";
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.stderrText();
        ASSERT_EQ(lastMarker(run.dir(), markers()), markers()) << "a marker is missing";
        for (int k = seen + 1; k <= markers(); ++k) markerAt[k] = run.age().count();
        PrefStore store(run.data());
        ASSERT_EQ(readPages(store), list.back().after);
        otherKeys = keysOf(store);
        for (const auto& key : {pageKey(kSong, 0), pageKey(kSong, 1), pageCountKey(kSong)}) otherKeys.erase(key);
    }

    // Kill points: during start-up (before marker 0) and within every edit (after marker k,
    // before k + 1), at a spread of fractions of that stretch as the reference run timed it.
    struct Kill {
        int after;        // the marker to wait for; -1 = from the start
        double delay;     // seconds after it
        std::string what;
    };
    std::vector<Kill> kills;
    const double fractions[] = {0.05, 0.3, 0.55, 0.8};
    for (int k = -1; k < markers(); ++k) {
        const double from = k < 0 ? 0.0 : markerAt[static_cast<std::size_t>(k)];
        const double stretch = markerAt[static_cast<std::size_t>(k + 1)] - from;
        for (std::size_t f = 0; f < std::size(fractions); ++f) {
            // Stagger the fractions per stretch so the kills do not line up on the same frames.
            const double at = fractions[f] + 0.05 * ((k + 1) % 4);
            kills.push_back({k, stretch * at, k < 0 ? std::string("during start-up") : std::string("during ") + list[static_cast<std::size_t>(k)].what});
        }
    }

    // A few runs at a time; each is killed at its point, then its store is checked.
    struct Active {
        std::unique_ptr<AppRun> run;
        const Kill* kill;
        std::optional<Clock::time_point> due;
    };
    constexpr std::size_t kParallel = 4;
    std::vector<Active> active;
    std::size_t next = 0, checked = 0, finishedAlone = 0;
    std::vector<int> reachedCount(list.size() + 2, 0);

    const auto check = [&](AppRun& run, const Kill& kill) {
        SCOPED_TRACE("kill " + kill.what + " (+" + std::to_string(kill.delay) + " s), in " + run.dir().string());
        const bool killed = WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == SIGKILL;
        const bool finished = WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0;
        ASSERT_TRUE(killed || finished) << "status " << run.status() << "\n" << run.stderrText();
        if (finished) ++finishedAlone;
        const int done = lastMarker(run.dir(), markers());
        ++reachedCount[static_cast<std::size_t>(done + 1)];

        std::optional<PrefStore> store;
        try {
            store.emplace(run.data());
        } catch (const StoreError& e) {
            FAIL() << "the store does not open after the kill: " << e.what();
        }
        const Snapshot got = readPages(*store);
        // Finished edits are all stored; at most the one under way when the kill came is too.
        // Snapshot j is the state after edit j; 0 is before any edit.
        const int lo = std::max(done, 0), hi = std::min(done + 1, markers());
        bool matches = false;
        for (int j = lo; j <= hi && !matches; ++j)
            matches = got == (j == 0 ? Snapshot{} : list[static_cast<std::size_t>(j - 1)].after);
        EXPECT_TRUE(matches) << "stored: " << describe(got) << "\nafter marker " << done << " expected the state after edit "
                             << lo << (hi > lo ? " or " + std::to_string(hi) : std::string());
        // Start-up writes its keys in one transaction: all of them or none.
        std::set<std::string> keys = keysOf(*store);
        for (const auto& key : {pageKey(kSong, 0), pageKey(kSong, 1), pageCountKey(kSong)}) keys.erase(key);
        if (!keys.empty()) {
            EXPECT_EQ(keys, otherKeys) << "start-up's keys are partly stored";
        }
        if (done >= 0) {
            EXPECT_FALSE(keys.empty()) << "start-up had finished, but its keys are not stored";
        }
        ++checked;
    };

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(240);
    while (next < kills.size() || !active.empty()) {
        while (active.size() < kParallel && next < kills.size()) {
            const Kill& k = kills[next];
            auto run = std::make_unique<AppRun>(tmp.path() / ("kill-" + std::to_string(next)), list);
            ASSERT_TRUE(run->spawned());
            active.push_back({std::move(run), &k, std::nullopt});
            if (k.after < 0) active.back().due = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(k.delay));
            ++next;
        }
        for (auto it = active.begin(); it != active.end();) {
            AppRun& run = *it->run;
            if (!it->due && fs::exists(marker(run.dir(), it->kill->after)))
                it->due = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(it->kill->delay));
            if (it->due && Clock::now() >= *it->due) run.killNow();
            if (run.reap()) {
                check(run, *it->kill);
                if (HasFatalFailure()) return;
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        ASSERT_LT(Clock::now(), deadline) << "the kill runs do not end";
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(checked, kills.size());

    // The spread must really cover the sequence: kills between every pair of markers.
    std::ostringstream spread;
    for (std::size_t i = 0; i < reachedCount.size(); ++i) spread << ' ' << reachedCount[i];
    for (std::size_t i = 0; i + 1 < reachedCount.size(); ++i)
        EXPECT_GT(reachedCount[i], 0) << "no kill landed after marker " << static_cast<int>(i) - 1
                                      << "; kills per last marker (-1..N):" << spread.str();
    RecordProperty("KillsPerLastMarker", spread.str());
    RecordProperty("FinishedBeforeTheKill", static_cast<int>(finishedAlone));
}

}  // namespace
}  // namespace pb
