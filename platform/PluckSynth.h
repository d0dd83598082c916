#pragma once
// Plucked nylon-string sounds, made additively so the fundamental lands exactly on the asked
// frequency: a sum of string partials shaped by where and how softly the string is plucked,
// each partial dying away faster the higher it is, with a two-stage (fast then slow) decay.
#include <array>
#include <memory>

#include "platform/AudioClip.h"

namespace pb {

struct PluckParams {
    double frequency = 440.0;   // fundamental, Hz
    int sampleRate = 48000;
    double seconds = 2.0;       // whole clip, fade included
    double fadeSeconds = 0.06;  // raised-cosine fade to exact silence at the end
    float peak = 0.5f;          // the clip is scaled so its largest |sample| is this
    double pluckPosition = 0.27; // fraction of the string length from the bridge
    double fingerCutoff = 2600.0; // Hz; a fingertip is a soft, rounded excitation
    double attackSeconds = 0.004; // pick attack ramp
    double decay = 2.1;           // base decay rate of the partials, 1/s
    double highDamping = 4.0e-6;  // extra decay rate per Hz^2 (highs die first, as on nylon)
    double inharmonicity = 1.0e-5; // stiffness; small on nylon
    unsigned seed = 0x5eed;       // for the finger-noise transient, so clips are reproducible
};

// Synthesises one pluck. Throws std::invalid_argument for a non-positive frequency or sample
// rate, or a frequency at or above the Nyquist limit.
AudioClip synthesizePluck(const PluckParams& params);

// The four open strings of a re-entrant ukulele, in playing order (4th string first):
// G4, C4, E4, A4.
inline constexpr std::array<double, 4> kUkuleleOpenStrings = {392.00, 261.63, 329.63, 440.00};

std::array<std::shared_ptr<const AudioClip>, 4> makeUkuleleStrings(int sampleRate = 48000);

} // namespace pb
