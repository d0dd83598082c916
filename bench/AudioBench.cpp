// Cost of the audio thread's work per device buffer, and of making the string sounds at start.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/Mixer.h"
#include "platform/PluckSynth.h"

namespace {

// One 128-frame stereo callback with a chord sounding (four voices, three of them resampled).
void BM_MixFourStrings128Frames(benchmark::State& state) {
    const auto strings = pb::makeUkuleleStrings();
    const float pitch[4] = {1.0f, static_cast<float>(std::pow(2.0, 2 / 12.0)),
                            static_cast<float>(std::pow(2.0, 3 / 12.0)),
                            static_cast<float>(std::pow(2.0, 5 / 12.0))};
    pb::Mixer mixer;
    std::vector<float> out(128 * 2);
    const int blocksPerChord = 48000 / 128; // strike again each second, before any voice ends
    int block = 0;
    for (auto _ : state) {
        if (block++ % blocksPerChord == 0)
            for (int s = 0; s < 4; ++s) mixer.play(s, strings[s], pitch[s]);
        mixer.render(out.data(), 128, 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_MixFourStrings128Frames);

void BM_SynthesizeOneString(benchmark::State& state) {
    pb::PluckParams params;
    params.frequency = 261.63;
    for (auto _ : state) {
        auto clip = pb::synthesizePluck(params);
        benchmark::DoNotOptimize(clip.samples.data());
    }
}
BENCHMARK(BM_SynthesizeOneString)->Unit(benchmark::kMillisecond);

} // namespace
