// Cost of a durable preference write, and what the weaker settings would save.
// The store lives under $TMPDIR: on a tmpfs fsync costs nothing, so point TMPDIR at a real disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/PrefStore.h"
#include "tests/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each timed operation is kept, so the counters show the median and the tail, not only the mean.
class Samples {
public:
    explicit Samples(std::size_t expect) { us_.reserve(expect); }
    template <class F>
    void time(F&& f) {
        auto t0 = Clock::now();
        f();
        us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    void report(benchmark::State& state) {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        auto at = [&](double q) { return us_[std::min(us_.size() - 1, static_cast<std::size_t>(q * us_.size()))]; };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = us_.back();
        state.counters["samples"] = static_cast<double>(us_.size());
    }

private:
    std::vector<double> us_;
};

std::vector<std::string> keys(int n) {
    std::vector<std::string> k;
    for (int i = 0; i < n; ++i) k.push_back("1000000" + std::to_string(i));
    return k;
}

void setOne(benchmark::State& state, pb::PrefStore::Sync sync) {
    pb::test::TempDir dir;
    pb::PrefStore store(dir.path(), sync);
    const auto k = keys(64);
    Samples samples(4096);
    std::size_t i = 0;
    // A page string that differs on every set: SQLite skips the write, and the sync, of a value
    // that is already there, which would measure nothing.
    std::string page = "101102103000000000000000000";
    for (auto _ : state) {
        const std::string n = std::to_string(i);
        page.replace(page.size() - n.size(), n.size(), n);
        samples.time([&] { store.setString(k[i % k.size()], page); });
        ++i;
    }
    samples.report(state);
}

void BM_SetWalFull(benchmark::State& state) { setOne(state, pb::PrefStore::Sync::WalFull); }
void BM_SetWalNormal(benchmark::State& state) { setOne(state, pb::PrefStore::Sync::WalNormal); }
void BM_SetRollbackFull(benchmark::State& state) { setOne(state, pb::PrefStore::Sync::RollbackFull); }

void BM_Batch100Sets(benchmark::State& state) {
    pb::test::TempDir dir;
    pb::PrefStore store(dir.path());
    const auto k = keys(100);
    Samples samples(1024);
    int round = 0;
    for (auto _ : state) {
        samples.time([&] {
            pb::PrefStore::Batch batch(store);
            for (const auto& key : k) store.setInt(key, round);  // a new value each round
            batch.commit();
        });
        ++round;
    }
    samples.report(state);
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_Get(benchmark::State& state) {
    pb::test::TempDir dir;
    pb::PrefStore store(dir.path());
    const auto k = keys(1000);
    store.setAll([&] {
        std::vector<pb::PrefEntry> e;
        for (const auto& key : k) e.push_back({key, std::string(27, '0')});
        return e;
    }());
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.getString(k[i++ % k.size()], ""));
}

// Start-up cost: lock, header check, integrity check and set-up of a store of range(0) entries.
void BM_OpenStore(benchmark::State& state) {
    pb::test::TempDir dir;
    {
        pb::PrefStore store(dir.path());
        std::vector<pb::PrefEntry> e;
        for (const auto& key : keys(static_cast<int>(state.range(0)))) e.push_back({key, std::string(27, '0')});
        store.setAll(e);
    }
    Samples samples(1024);
    for (auto _ : state) samples.time([&] { pb::PrefStore store(dir.path()); });
    samples.report(state);
}

BENCHMARK(BM_SetWalFull)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetWalNormal)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetRollbackFull)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Batch100Sets)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenStore)->Arg(100)->Arg(5000)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
