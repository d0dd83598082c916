/*
 * Looks clip names up in a table of shared clips and passes each request to the mixer under the
 * caller's source key. The table starts with four synthesised strings and grows through addClip
 * and addPluck. Only the mixer knows whether a source is sounding; no playback state is kept here.
 */
#include "platform/MixerAudioPlayer.h"

#include <iostream>
#include <utility>

#include "platform/PluckSynth.h"

namespace pb {

namespace {
// Paired by index with makeUkuleleStrings, so the order must follow kUkuleleOpenStrings: entry 0
// is 392 Hz, G4.
constexpr const char* kStringNames[4] = {"G4", "C4", "E4", "A4"};
}

MixerAudioPlayer::MixerAudioPlayer(Mixer& mixer) : mixer_(mixer) {
    const auto strings = makeUkuleleStrings(48000);
    for (std::size_t i = 0; i < strings.size(); ++i) clips_[kStringNames[i]] = strings[i];
}

void MixerAudioPlayer::addClip(const std::string& name, std::shared_ptr<const AudioClip> clip) {
    clips_[name] = std::move(clip);
}

void MixerAudioPlayer::addPluck(const std::string& name, double frequency) {
    PluckParams params;
    params.frequency = frequency;
    params.sampleRate = 48000;
    addClip(name, std::make_shared<const AudioClip>(synthesizePluck(params)));
}

void MixerAudioPlayer::play(std::uint64_t sourceKey, const std::string& clip, float pitch) {
    const auto it = clips_.find(clip);
    if (it == clips_.end()) {
        // Reported once per name: a source playing every frame must not flood the log.
        if (warned_.insert(clip).second) std::cerr << "plinkbook: no audio clip named '" << clip << "'\n";
        // Without this the source's previous clip would ring on after a failed request.
        mixer_.stop(sourceKey);
        return;
    }
    mixer_.play(sourceKey, it->second, pitch);
}

void MixerAudioPlayer::stop(std::uint64_t sourceKey) { mixer_.stop(sourceKey); }

bool MixerAudioPlayer::isPlaying(std::uint64_t sourceKey) const { return mixer_.isPlaying(sourceKey); }

}  // namespace pb
