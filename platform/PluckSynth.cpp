#include "platform/PluckSynth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace pb {
namespace {

// Partials stop well below Nyquist so a clip can still be pitched up an octave and more
// without folding highs back down.
constexpr double kHighestPartialHz = 9000.0;

// The finger leaves the string with a soft thump: a few milliseconds of low-passed noise.
constexpr double kThumpSeconds = 0.006;
constexpr double kThumpCutoffHz = 1200.0;
constexpr double kThumpLevel = 0.03; // relative to the tonal part's peak

// Each partial decays as a mix of a fast and a slow component, like the two polarisations of
// a real string coupling differently to the bridge: a quick drop after the pluck, then a
// longer ring.
constexpr double kFastShare = 0.65;
constexpr double kFastRate = 1.8;
constexpr double kSlowRate = 0.7;

void addPartial(std::vector<double>& out, double hz, double amplitude, double decayRate,
                int sampleRate) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const std::complex<double> rotate = std::polar(1.0, w);
    const double fastStep = std::exp(-decayRate * kFastRate / sampleRate);
    const double slowStep = std::exp(-decayRate * kSlowRate / sampleRate);
    std::complex<double> phasor(1.0, 0.0);
    double fast = kFastShare * amplitude;
    double slow = (1.0 - kFastShare) * amplitude;
    for (double& s : out) {
        s += (fast + slow) * phasor.imag(); // sine phase: every partial starts at zero
        phasor *= rotate;
        fast *= fastStep;
        slow *= slowStep;
        if (fast + slow < 1e-7 * std::abs(amplitude)) break;
    }
}

double onePole(double cutoffHz, int sampleRate) {
    return 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / sampleRate);
}

} // namespace

AudioClip synthesizePluck(const PluckParams& p) {
    if (!(p.sampleRate > 0)) throw std::invalid_argument("pluck: sample rate must be positive");
    if (!(p.frequency > 0.0) || p.frequency >= 0.5 * p.sampleRate)
        throw std::invalid_argument("pluck: frequency must lie between 0 and half the sample rate");
    if (!(p.seconds > 0.0)) throw std::invalid_argument("pluck: length must be positive");

    const int sr = p.sampleRate;
    const auto length = static_cast<std::size_t>(std::llround(p.seconds * sr));
    std::vector<double> tone(length, 0.0);

    // Stiffness stretches the partials; divide it out of the first so the note is exact.
    const double stretch1 = std::sqrt(1.0 + p.inharmonicity);
    const double highest = std::min(kHighestPartialHz, 0.45 * sr);
    for (int n = 1;; ++n) {
        const double hz = n * p.frequency * std::sqrt(1.0 + p.inharmonicity * n * n) / stretch1;
        if (hz >= highest) break;
        // Plucking at a point suppresses the partials with a node there; the radiated sound
        // follows the string's velocity (1/n), and the fingertip rolls off the highs.
        const double shape = std::sin(n * std::numbers::pi * p.pluckPosition) / n;
        const double finger = 1.0 / (1.0 + (hz / p.fingerCutoff) * (hz / p.fingerCutoff));
        const double amplitude = shape * finger;
        if (std::abs(amplitude) < 1e-5) continue;
        const double rate = p.decay + p.highDamping * hz * hz;
        addPartial(tone, hz, amplitude, rate, sr);
    }

    const auto attack = static_cast<std::size_t>(std::max(1.0, p.attackSeconds * sr));
    for (std::size_t i = 0; i < std::min(attack, length); ++i)
        tone[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / attack);

    double tonePeak = 0.0;
    for (double s : tone) tonePeak = std::max(tonePeak, std::abs(s));

    // Finger thump: xorshift noise through two one-pole low-passes, fading within milliseconds.
    std::uint32_t state = p.seed ? p.seed : 1u;
    const double a = onePole(kThumpCutoffHz, sr);
    const double thumpDecay = std::exp(-1.0 / (kThumpSeconds * sr));
    double lp1 = 0.0, lp2 = 0.0, env = kThumpLevel * tonePeak * 4.0;
    const auto thumpLength = std::min(length, static_cast<std::size_t>(8.0 * kThumpSeconds * sr));
    for (std::size_t i = 0; i < thumpLength; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        lp1 += a * (white - lp1);
        lp2 += a * (lp1 - lp2);
        const double ramp = i < attack ? static_cast<double>(i) / attack : 1.0;
        tone[i] += env * ramp * lp2;
        env *= thumpDecay;
    }

    // End on exact silence so a clip that plays out never clicks.
    const auto fade = std::min(length, static_cast<std::size_t>(std::max(0.0, p.fadeSeconds * sr)));
    for (std::size_t k = 0; k < fade; ++k) {
        const double x = static_cast<double>(k + 1) / fade; // 1/fade .. 1
        tone[length - fade + k] *= 0.5 + 0.5 * std::cos(std::numbers::pi * x);
    }

    double peak = 0.0;
    for (double s : tone) peak = std::max(peak, std::abs(s));
    const double gain = peak > 0.0 ? p.peak / peak : 0.0;

    AudioClip clip;
    clip.sampleRate = sr;
    clip.samples.resize(length);
    for (std::size_t i = 0; i < length; ++i) clip.samples[i] = static_cast<float>(tone[i] * gain);
    return clip;
}

std::array<std::shared_ptr<const AudioClip>, 4> makeUkuleleStrings(int sampleRate) {
    std::array<std::shared_ptr<const AudioClip>, 4> strings;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        PluckParams params;
        params.frequency = kUkuleleOpenStrings[i];
        params.sampleRate = sampleRate;
        params.seed = 0x5eed + static_cast<unsigned>(i);
        strings[i] = std::make_shared<const AudioClip>(synthesizePluck(params));
    }
    return strings;
}

} // namespace pb
