// Sound is checked by ear's proxy: render through the mixer and measure what comes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/AudioBackend.h"
#include "platform/Mixer.h"
#include "platform/OfflineAudioOutput.h"
#include "platform/PluckSynth.h"
#include "platform/SdlAudioOutput.h"
#include "tests/PitchDetect.h"

namespace {

using pb::AudioClip;
using pb::Mixer;
using pb::OfflineAudioOutput;

// Rate of the string clips and of the outputs built with it. When both match, pitch 1.0 reads one
// clip sample per output frame, which the sample-for-sample comparisons below depend on.
constexpr int kRate = 48000;

const std::array<std::shared_ptr<const AudioClip>, 4>& strings() {
    // Synthesised on the first call and kept for the whole run, so the tests pay for the synthesis
    // once and compare against the very samples they played.
    static const auto clips = pb::makeUkuleleStrings(kRate);
    return clips;
}

// Turns a fret count into a pitch factor: 12 gives 2.0, 3 gives about 1.189. The tests hand it to
// play(), multiply open-string frequencies by it and divide clip lengths by it.
float semitones(double v) { return static_cast<float>(std::pow(2.0, v / 12.0)); }

// Sum of squares over [from, to). The end is clipped to the vector, so a window reaching past a
// clip that is a little short of two seconds counts just the samples that exist.
double energy(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double e = 0.0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) e += double(x[i]) * x[i];
    return e;
}

float peakOf(const std::vector<float>& x) {
    float p = 0.0f;
    for (float s : x) p = std::max(p, std::abs(s));
    return p;
}

// Rounds instead of truncating, because a product such as 0.3 * 48000 may fall a hair below the
// whole number and would then lose a frame.
int frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// ---- the measuring tool itself, so a broken detector cannot pass everything else ----------

TEST(PitchDetect, FindsTheFundamentalOfKnownTones) {
    // fundamentalLevel is measured against a second harmonic fixed at 0.8, so 0.3 makes the
    // harmonic more than twice as strong as the note itself.
    struct Case { double hz; double fundamentalLevel; };
    // The last cases have a second harmonic stronger than the fundamental: no octave error.
    const Case cases[] = {{110.0, 1.0}, {261.63, 1.0}, {440.0, 1.0}, {987.77, 1.0},
                          {196.0, 0.3}, {329.63, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        std::vector<float> x(frames(0.3));
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = double(i) / kRate;
            // The phase offsets keep the two partials from starting together at a zero crossing,
            // so the detector cannot lean on a neat waveform.
            x[i] = static_cast<float>(c.fundamentalLevel * std::sin(2 * std::numbers::pi * c.hz * t + 0.3) +
                                      std::sin(4 * std::numbers::pi * c.hz * t + 1.1) * 0.8);
        }
        // The search range reaches the strong harmonics of the last two cases, 392 Hz and about
        // 659 Hz, so a detector that prefers them would really return them and fail.
        const double f = pitch::estimateFrequency(x.data(), x.size(), kRate, 80, 1500);
        // A cent is a hundredth of a semitone. Half a cent at 440 Hz is about 0.13 Hz, so the
        // detector is held to a tighter limit than the sounds it measures later.
        EXPECT_NEAR(pitch::cents(f, c.hz), 0.0, 0.5);
    }
}

TEST(PitchDetect, SeparatesTheNotesOfAMixture) {
    // C4, E4 and G4, summed at 0.3 each so that the mixture stays within 0.9.
    const double notes[] = {261.63, 329.63, 392.0};
    std::vector<float> x(frames(0.5));
    for (std::size_t i = 0; i < x.size(); ++i)
        for (double hz : notes) x[i] += static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * hz * i / kRate));
    auto found = pitch::dominantFrequencies(x.data(), x.size(), kRate, 3);
    ASSERT_EQ(found.size(), 3u);
    // Sorted by frequency so that found[k] pairs with notes[k] whatever order the detector
    // reports. The size assertion above keeps the indexing in range.
    std::sort(found.begin(), found.end());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(pitch::cents(found[k], notes[k]), 0.0, 2.0);
}

// ---- the string sounds -----------------------------------------------------------------

TEST(PluckSynth, OpenStringsSoundTheirNoteDecayAndEndSilent) {
    for (std::size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE("string " + std::to_string(s));
        const AudioClip& clip = *strings()[s];
        ASSERT_EQ(clip.sampleRate, kRate);
        EXPECT_NEAR(clip.seconds(), 2.0, 0.2);
        EXPECT_NEAR(peakOf(clip.samples), 0.5f, 0.01f);

        // Skips the first 2400 samples, where the pluck itself is still settling, and measures the
        // next 14400.
        const double f = pitch::estimateFrequency(clip.samples.data() + frames(0.05), frames(0.3),
                                                  kRate, 80, 1500);
        EXPECT_NEAR(pitch::cents(f, pb::kUkuleleOpenStrings[s]), 0.0, 3.0);

        // Loud at the pluck, far quieter by two seconds, and every quarter second quieter
        // than the one before.
        const double first = energy(clip.samples, 0, frames(0.2));
        // The same width as the first window, 0.2 seconds. A hundredth of the energy is about a
        // tenth of the amplitude.
        const double last = energy(clip.samples, frames(1.8), frames(2.0));
        EXPECT_LT(last, first * 1e-2);
        // Runs t from 0.25 to 1.5. Quarters are exact in binary, so the loop bound is hit exactly,
        // and the last window ends at 1.75 s, inside the shortest clip the length check above
        // accepts (1.8 s).
        for (double t = 0.25; t + 0.25 <= 1.75; t += 0.25)
            EXPECT_LT(energy(clip.samples, frames(t), frames(t + 0.25)),
                      energy(clip.samples, frames(t - 0.25), frames(t)))
                << "at " << t << " s";

        // Starting and ending at zero: neither the start nor the end clicks.
        EXPECT_LT(std::abs(clip.samples.front()), 1e-3f);
        EXPECT_LT(std::abs(clip.samples.back()), 1e-4f);
    }
}

TEST(PluckSynth, RejectsFrequenciesItCannotMake) {
    // NaN is listed because it compares false with everything, so a plain "too low or too high"
    // test would let it through.
    for (double hz : {0.0, -100.0, 24000.0, 30000.0, std::nan("")}) {
        pb::PluckParams p;
        p.frequency = hz;
        EXPECT_THROW(pb::synthesizePluck(p), std::invalid_argument) << hz;
    }
    // A fresh set of parameters, so the zero sample rate is the one thing changed and the
    // frequency cannot be what causes the throw.
    pb::PluckParams p;
    p.sampleRate = 0;
    EXPECT_THROW(pb::synthesizePluck(p), std::invalid_argument);
}

// ---- the mixer ------------------------------------------------------------------------

TEST(Mixer, PlaysAClipAtItsPitchFactor) {
    // mixerRate may differ from the clip's rate. At 44100 an open string has to advance 48000 /
    // 44100, about 1.088 clip samples, per output frame to keep its pitch.
    struct Case { std::size_t string; double frets; int mixerRate; };
    const Case cases[] = {
        {1, 0, kRate}, {1, 1, kRate}, {1, 3, kRate}, {1, 12, kRate},
        {3, 0, kRate}, {3, 3, kRate}, {0, 12, kRate}, {2, 7, kRate},
        // A device that only runs at 44.1 kHz must still hear the same notes.
        {1, 0, 44100}, {3, 3, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("string " + std::to_string(c.string) + " fret " + std::to_string(c.frets) +
                     " at " + std::to_string(c.mixerRate));
        OfflineAudioOutput out(c.mixerRate, 1);
        out.mixer().play(42, strings()[c.string], semitones(c.frets));
        const auto x = out.renderSeconds(0.4);
        // Uses the mixer's own rate, not frames(), which counts at kRate: 0.05 s is 2205 samples
        // at 44100 and 2400 at 48000.
        const auto skip = static_cast<std::size_t>(0.05 * c.mixerRate);
        // The highest note here is string 0 at fret 12, about 784 Hz. The limit of 2000 Hz keeps
        // its octave, 1568 Hz, in the search, so an octave error would show.
        const double f = pitch::estimateFrequency(x.data() + skip, x.size() - skip, c.mixerRate,
                                                  80, 2000);
        EXPECT_NEAR(pitch::cents(f, pb::kUkuleleOpenStrings[c.string] * semitones(c.frets)), 0.0,
                    5.0);
    }
}

TEST(Mixer, ChordCarriesEveryStringsNote) {
    // C major: G4 C4 E4 and the A string at fret 3 (C5).
    OfflineAudioOutput out(kRate, 1);
    const double fretsHeld[4] = {0, 0, 0, 3};
    // Each string plays under its own source number, so the four voices add up. Sharing one number
    // would restart a single voice instead.
    for (std::uint64_t s = 0; s < 4; ++s) out.mixer().play(s, strings()[s], semitones(fretsHeld[s]));
    const auto x = out.renderSeconds(0.6);
    // The window takes the last 0.5 s of the 0.6 s rendered: 4800 + 24000 = 28800 frames, exactly
    // what is there. Widening it means rendering more first.
    auto peaks = pitch::spectralPeaks(x.data() + frames(0.1), frames(0.5), kRate, 200, 600, 4);
    ASSERT_EQ(peaks.size(), 4u);
    std::vector<double> hz;
    for (const auto& p : peaks) hz.push_back(p.hz);
    // The strings sound as G4, C4, E4, C5, which is not rising order, so both lists are compared
    // from low to high.
    std::sort(hz.begin(), hz.end());
    const double expected[] = {261.63, 329.63, 392.00, 523.25};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(pitch::cents(hz[k], expected[k]), 0.0, 5.0);
}

TEST(Mixer, QuietSoundPassesUnchangedApartFromGain) {
    // At pitch 1 the interpolation lands on the samples themselves and the limiter is idle.
    OfflineAudioOutput out(kRate, 1);
    const AudioClip& clip = *strings()[2];
    out.mixer().play(1, strings()[2], 1.0f);
    const auto x = out.render(frames(0.5));
    // The gain is read back from the mixer, so the comparison holds for whatever default gain it
    // starts with.
    const float gain = out.mixer().masterGain();
    // Asserts rather than expects, so one wrong gain or offset stops at the first bad sample
    // instead of reporting 24000 failures.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ(x[i], clip.samples[i] * gain) << "frame " << i;
}

TEST(Mixer, PlayingASoundingSourceRestartsIt) {
    const int tail = frames(0.3);
    // Fret 0 restarts at the same pitch and fret 3 at a new one, so a mixer that merely changed
    // the pitch of the running voice would be caught.
    for (double newFrets : {0.0, 3.0}) {
        SCOPED_TRACE("restart at fret " + std::to_string(newFrets));
        OfflineAudioOutput fresh(kRate, 1);
        // The reference: the same clip and pitch started on a mixer that has played nothing
        // before.
        fresh.mixer().play(7, strings()[1], semitones(newFrets));
        const auto expected = fresh.render(tail);

        OfflineAudioOutput out(kRate, 1);
        out.mixer().play(7, strings()[1], 1.0f);
        // Half a second in, the clip of about two seconds is still sounding, so the second play()
        // really cuts something off.
        out.render(frames(0.5));
        out.mixer().play(7, strings()[1], semitones(newFrets));
        EXPECT_TRUE(out.mixer().isPlaying(7));
        EXPECT_EQ(out.mixer().playingCount(), 1); // one voice per source: nothing stacks
        // Starts at the frame of the restart, so after[i] lines up with expected[i].
        const auto after = out.render(tail);

        // Once the old sound's short fade is over, the output is a fresh start sample for sample.
        for (int i = Mixer::kCutFadeFrames; i < tail; ++i)
            ASSERT_NEAR(after[i], expected[i], 1e-6f) << "frame " << i;
        // During the fade the difference is only what is left of the old sound.
        for (int i = 0; i < Mixer::kCutFadeFrames; ++i)
            ASSERT_LT(std::abs(after[i] - expected[i]), 0.5f) << "frame " << i;
    }
}

TEST(Mixer, StoppedSourceFadesQuicklyToSilence) {
    // Plays the same sound without stopping it, to learn which sample would have come next at the
    // moment the other output is stopped.
    OfflineAudioOutput reference(kRate, 1);
    reference.mixer().play(3, strings()[0], 1.0f);
    reference.render(frames(0.2));
    const auto continued = reference.render(8);

    OfflineAudioOutput out(kRate, 1);
    out.mixer().play(3, strings()[0], 1.0f);
    out.render(frames(0.2));
    out.mixer().stop(3);
    // The source counts as stopped at once, although its fade is still to be rendered.
    EXPECT_FALSE(out.mixer().isPlaying(3));
    // Renders exactly the length of the fade, so everything after it must be silent.
    const auto fade = out.render(Mixer::kCutFadeFrames);
    EXPECT_NEAR(fade[0], continued[0], 0.01f); // no jump at the moment of stopping
    const auto after = out.render(frames(0.2));
    // Exact zero, not merely a small value: the stopped voice must add nothing more.
    EXPECT_EQ(peakOf(after), 0.0f);
}

TEST(Mixer, VoiceEndsWhenItsClipHasPlayedOut) {
    for (double frets : {0.0, 12.0}) {
        SCOPED_TRACE(frets);
        const AudioClip& clip = *strings()[3];
        // The pitch factor also sets the playing speed, so at fret 12 a two-second clip lasts one
        // second.
        const double length = clip.seconds() / semitones(frets);
        OfflineAudioOutput out(kRate, 1);
        out.mixer().play(9, strings()[3], semitones(frets));
        // Stops 0.05 s short of the end, where the voice must still be there. The next 0.1 s
        // carries it 0.05 s past the end.
        out.renderSeconds(length - 0.05);
        EXPECT_TRUE(out.mixer().isPlaying(9));
        out.renderSeconds(0.1);
        EXPECT_FALSE(out.mixer().isPlaying(9));
        EXPECT_EQ(peakOf(out.renderSeconds(0.2)), 0.0f);
    }
    // A source number that was never played must simply report as not playing.
    Mixer idle;
    EXPECT_FALSE(idle.isPlaying(12345));
}

TEST(Mixer, NeverLeavesTheUnitRange) {
    auto fullScale = std::make_shared<AudioClip>();
    fullScale->samples.resize(kRate / 2);
    // A square wave that flips every 50 samples, starting at -1. It sits at full scale on every
    // sample, which leaves no quiet stretch for the limiter to rest.
    for (std::size_t i = 0; i < fullScale->samples.size(); ++i)
        fullScale->samples[i] = (i / 50) % 2 ? 1.0f : -1.0f;

    // voices and gain decide how far the sum overshoots: four square waves at gain 4 reach 16
    // times full scale before limiting.
    struct Case { const char* name; std::shared_ptr<const AudioClip> clip; int voices; float gain; };
    const Case cases[] = {
        {"four strings at full gain", strings()[1], 4, 1.0f},
        {"every voice on one pluck, aligned", strings()[0], Mixer::kMaxVoices, 1.0f},
        {"full-scale square waves, gain 4", fullScale, 4, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineAudioOutput out(kRate, 2);
        out.mixer().setMasterGain(c.gain);
        // Different source numbers make the voices stack. They start in the same block with the
        // same clip, so their peaks coincide, the worst case for the limiter.
        for (int v = 0; v < c.voices; ++v) out.mixer().play(100 + v, c.clip, 1.0f);
        const auto x = out.renderSeconds(0.5);
        // The small allowance is for float rounding at the threshold.
        EXPECT_LE(peakOf(x), Mixer::kLimitThreshold + 1e-6f);
        EXPECT_GT(peakOf(x), 0.5f); // held down, not silenced
    }
}

TEST(Mixer, EveryChannelCarriesTheSameSignal) {
    OfflineAudioOutput mono(kRate, 1), stereo(kRate, 2);
    for (auto* out : {&mono, &stereo})
        for (std::uint64_t s = 0; s < 4; ++s) out->mixer().play(s, strings()[s], 1.0f);
    const auto m = mono.render(1000);
    const auto st = stereo.render(1000);
    ASSERT_EQ(st.size(), 2 * m.size());
    // Stereo is interleaved, so frame i sits at 2i and 2i + 1. 1000 frames give 2000 stereo
    // samples against 1000 mono ones.
    for (std::size_t i = 0; i < m.size(); ++i) {
        ASSERT_EQ(st[2 * i], m[i]) << i;
        ASSERT_EQ(st[2 * i + 1], m[i]) << i;
    }
}

TEST(Mixer, MoreSourcesThanVoicesTakesTheOldestSlots) {
    Mixer mixer;
    const int extra = 4;
    // Nothing is rendered between the plays, so no voice can end by itself. A source that is gone
    // afterwards, here 0 to 3, was pushed out by a later one.
    for (int k = 0; k < Mixer::kMaxVoices + extra; ++k) mixer.play(k, strings()[k % 4], 1.0f);
    EXPECT_EQ(mixer.playingCount(), Mixer::kMaxVoices);
    for (int k = 0; k < extra; ++k) EXPECT_FALSE(mixer.isPlaying(k)) << k;
    for (int k = extra; k < Mixer::kMaxVoices + extra; ++k) EXPECT_TRUE(mixer.isPlaying(k)) << k;
}

TEST(Mixer, PlayWithNothingToPlayStopsTheSource) {
    Mixer mixer;
    auto empty = std::make_shared<const AudioClip>();
    struct Case { std::shared_ptr<const AudioClip> clip; float pitch; };
    // A null clip, a clip without samples, and pitch factors of zero, below zero and NaN.
    const Case cases[] = {{nullptr, 1.0f}, {empty, 1.0f}, {strings()[0], 0.0f},
                          {strings()[0], -1.0f}, {strings()[0], std::nanf("")}};
    for (const Case& c : cases) {
        // A good sound goes first, so the check below shows that the second play() stopped it, not
        // that nothing ever started.
        mixer.play(5, strings()[0], 1.0f);
        mixer.play(5, c.clip, c.pitch);
        EXPECT_FALSE(mixer.isPlaying(5));
    }
    std::vector<float> out(512 * 2);
    // The cut sounds may still be fading here, so the samples are checked for being finite, not
    // for silence.
    mixer.render(out.data(), 512, 2);
    for (float s : out) EXPECT_TRUE(std::isfinite(s));
}

TEST(Mixer, PlayFromAnotherThreadWhileRendering) {
    Mixer mixer;
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<float> worst{0.0f};
    // Stands in for the device's callback thread. It is the one writer of worst, so loading and
    // then storing the maximum cannot lose an update.
    std::thread audio([&] {
        std::vector<float> block(128 * 2);
        while (!done) {
            mixer.render(block.data(), 128, 2);
            for (float s : block) worst = std::max(worst.load(), std::abs(s));
            ++blocks;
        }
    });
    for (int round = 0; round < 300; ++round) {
        for (std::uint64_t s = 0; s < 4; ++s)
            mixer.play(s, strings()[s], semitones(static_cast<double>((round + s) % 5)));
        // Rounds 0, 3, 6, 9 stop sources 0, 3, 2, 1, so each of the four gets stopped in turn
        // while the others play on.
        if (round % 3 == 0) mixer.stop(round % 4);
        // Let the audio thread take at least one block between rounds.
        const int seen = blocks;
        while (blocks == seen) std::this_thread::yield();
    }
    mixer.stopAll();
    // The flag must be set before join(), or the thread would loop for ever. After join() the two
    // results no longer change.
    done = true;
    audio.join();
    EXPECT_LE(worst.load(), 1.0f);
    // Each of the 300 rounds waited for the block count to move, so fewer blocks would mean the
    // waiting did not work.
    EXPECT_GE(blocks.load(), 300);
}

TEST(Mixer, ResamplesWithCubicAccuracy) {
    // A pure tone played a semitone up must stay a pure tone: linear interpolation would be
    // off by about 2e-3 here, a cubic by far less.
    const double hz = 1000.0, level = 0.8; // below the limiter's threshold
    auto sine = std::make_shared<AudioClip>();
    sine->samples.resize(kRate / 4);
    // 1000 Hz at 48000 samples a second is 48 samples a cycle.
    for (std::size_t i = 0; i < sine->samples.size(); ++i)
        sine->samples[i] =
            static_cast<float>(level * std::sin(2 * std::numbers::pi * hz * i / kRate));
    OfflineAudioOutput out(kRate, 1);
    // Gain 1 keeps the output at the tone's own level, so it can be compared with the formula
    // directly.
    out.mixer().setMasterGain(1.0f);
    const float factor = semitones(1);
    out.mixer().play(1, sine, factor);
    // 4800 frames at a factor of about 1.0595 read some 5085 of the 12000 samples, so the clip's
    // end plays no part.
    const auto x = out.render(frames(0.1));
    double worst = 0.0;
    // Leaves out the first ten frames, where a cubic wants neighbours from before the clip's
    // start.
    for (std::size_t i = 10; i < x.size(); ++i) {
        // Uses the rounded float factor that the mixer was given. The exact ratio would drift away
        // slowly and count as an interpolation error.
        const double ideal = std::sin(2 * std::numbers::pi * hz * (i * double(factor)) / kRate);
        worst = std::max(worst, std::abs(x[i] - level * ideal));
    }
    EXPECT_LT(worst, 4e-4);
}

// ---- outputs ---------------------------------------------------------------------------

std::uint32_t le32(const std::vector<char>& b, std::size_t at) {
    // Builds the value from the highest byte down. The unsigned cast matters: 48000 is stored as
    // 80 BB 00 00, and a signed 0x80 would fill the upper bits with ones.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t le16(const std::vector<char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

TEST(OfflineAudioOutput, RecordsWhatItRendersAndWritesAWav) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("plinkbook-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    OfflineAudioOutput out(kRate, 2);
    // Rendered before recording is switched on, so these 24000 samples must not turn up in
    // recorded().
    EXPECT_EQ(out.renderSeconds(0.25).size(), 2u * frames(0.25));
    out.setRecording(true);
    out.mixer().play(1, strings()[1], 1.0f);
    const auto a = out.render(1000);
    const auto b = out.render(500);
    ASSERT_EQ(out.recorded().size(), a.size() + b.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), out.recorded().begin() + a.size()));

    const auto path = dir / "pluck.wav";
    out.writeWav(path);
    std::ifstream f(path, std::ios::binary);
    // The stream-buffer iterators read raw bytes without skipping white space. The extra
    // parentheses keep the line from being parsed as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A 44-byte header plus two bytes a sample: 1500 stereo frames are 3000 samples, so 6044
    // bytes.
    ASSERT_EQ(bytes.size(), 44u + 2u * out.recorded().size());
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(bytes, 20), 1);  // PCM
    EXPECT_EQ(le16(bytes, 22), 2);  // channels
    EXPECT_EQ(le32(bytes, 24), static_cast<std::uint32_t>(kRate));
    // Bytes per second: 48000 frames of 2 channels at 2 bytes, 192000.
    EXPECT_EQ(le32(bytes, 28), static_cast<std::uint32_t>(kRate * 4));
    EXPECT_EQ(le16(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.data() + 36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 2u * out.recorded().size());
    // One sample from inside the first block and its very last one, the right channel of frame
    // 999.
    for (std::size_t i : {std::size_t{300}, std::size_t{1999}}) {
        const auto v = static_cast<std::int16_t>(le16(bytes, 44 + 2 * i));
        EXPECT_EQ(v, std::lround(out.recorded()[i] * 32767.0f)) << i;
    }

    EXPECT_THROW(out.writeWav(dir / "no-such-folder" / "x.wav"), std::runtime_error);
    std::filesystem::remove_all(dir);
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    // The old value is copied before setenv(), which may invalidate the pointer getenv() returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    // A variable that was not set is removed again instead of being left empty. The optional keeps
    // those two cases apart.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Holds just the pointer, so the name must outlive this object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SdlAudioOutput, OpensWithASmallBufferAndPullsFromTheMixer) {
    // SDL's dummy driver needs no sound hardware. It must be chosen before the output is opened,
    // since SDL reads the variable when it starts audio.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto out = pb::SdlAudioOutput::open(&error);
    ASSERT_TRUE(out) << error;
    EXPECT_TRUE(out->isDevice());
    EXPECT_GT(out->bufferFrames(), 0);
    EXPECT_LE(out->bufferFrames(), pb::SdlAudioOutput::kMaxFrames);
    EXPECT_GT(out->sampleRate(), 0);
    EXPECT_EQ(out->mixer().sampleRate(), out->sampleRate());

    // A short clip ends only if the device's thread is really rendering.
    auto blip = std::make_shared<AudioClip>();
    blip->samples.assign(64, 0.1f);
    out->mixer().play(1, blip, 1.0f);
    // Waits at most 200 times 10 ms, two seconds, and leaves as soon as the clip has ended.
    for (int i = 0; i < 200 && out->mixer().isPlaying(1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(out->mixer().isPlaying(1));
}

TEST(SdlAudioOutput, NoDeviceFallsBackToOfflineWithOneLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // Captures stderr just around the opening, so the line count below covers the fallback message
    // alone.
    testing::internal::CaptureStderr();
    auto out = pb::openAudioOutput(false);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->isDevice());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no sound"), std::string::npos) << said;
    // Playing still works; nothing fails because there is no sound card.
    out->mixer().play(1, strings()[0], 1.0f);
    EXPECT_TRUE(out->mixer().isPlaying(1));
}

} // namespace
