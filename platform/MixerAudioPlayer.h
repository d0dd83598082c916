#pragma once
// The scene's audio sources played through the mixer: each source key has one voice, clips
// are found by name in a table of synthesised plucked strings.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/AudioClip.h"
#include "platform/Mixer.h"
#include "platform/Scene.h"

namespace pb {

class MixerAudioPlayer final : public AudioPlayer {
public:
    // Starts with the four open strings "G4", "C4", "E4", "A4" (392.00, 261.63, 329.63 and
    // 440.00 Hz), synthesised at 48 kHz; the mixer converts to its own rate.
    explicit MixerAudioPlayer(Mixer& mixer);

    // Adds or replaces a clip under `name`.
    void addClip(const std::string& name, std::shared_ptr<const AudioClip> clip);
    // Adds a plucked-string clip at `frequency` Hz under `name`.
    void addPluck(const std::string& name, double frequency);
    bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }

    void play(std::uint64_t sourceKey, const std::string& clip, float pitch) override;
    void stop(std::uint64_t sourceKey) override;
    bool isPlaying(std::uint64_t sourceKey) const override;

    Mixer& mixer() { return mixer_; }

private:
    Mixer& mixer_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::set<std::string> warned_;  // unknown clip names already reported
};

}  // namespace pb
