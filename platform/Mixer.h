#pragma once
// Mixes one voice per audio source. play() and stop() come from the main thread, render() from
// the audio thread; a mutex guards the voices and render() never allocates or frees: voice
// slots and the mix buffer exist from construction, and a finished voice keeps its clip until
// the main thread reuses the slot.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioClip.h"

namespace pb {

class Mixer {
public:
    static constexpr int kMaxVoices = 16;
    // A voice that is cut off (restarted or stopped) fades out over this many output frames
    // instead of jumping to silence, which would click.
    static constexpr int kCutFadeFrames = 240;
    // Output peaks above this are held down by the limiter; the rest of the range is headroom.
    static constexpr float kLimitThreshold = 0.9f;
    // Four clips peaking at 0.5 that start together sum to about 1.4 (1.9 at worst); this
    // keeps ordinary chords under the limiter.
    static constexpr float kDefaultMasterGain = 0.5f;

    explicit Mixer(int sampleRate = 48000);

    // Starts the source's voice at the clip's first sample, or restarts it if it is sounding.
    // pitch is a playback-speed factor (2 = an octave up). A null or empty clip, or a pitch
    // that is not positive, stops the source instead.
    void play(std::uint64_t sourceKey, std::shared_ptr<const AudioClip> clip, float pitch);
    void stop(std::uint64_t sourceKey);
    void stopAll();
    bool isPlaying(std::uint64_t sourceKey) const;
    int playingCount() const;

    // Gain applied to the sum of the voices before the limiter.
    void setMasterGain(float gain);
    float masterGain() const;

    // The output rate; clips at another rate are converted as they play.
    void setSampleRate(int sampleRate);
    int sampleRate() const;

    // Writes frames × channels interleaved samples, the same signal on every channel.
    void render(float* out, int frames, int channels);

private:
    struct Playhead {
        const AudioClip* clip = nullptr;
        double position = 0.0; // in clip samples
        double step = 0.0;     // clip samples per output frame
    };
    struct Voice {
        std::uint64_t key = 0;
        std::shared_ptr<const AudioClip> clip; // keeps `head.clip` alive
        Playhead head;
        bool playing = false;
        std::uint64_t startedAt = 0; // for choosing a slot to take when all are busy
        // The sound being cut off, fading out under the new one.
        std::shared_ptr<const AudioClip> cutClip;
        Playhead cut;
        int cutFramesLeft = 0;
    };

    static constexpr int kBlockFrames = 256;

    Voice* slotFor(std::uint64_t key);
    void beginCutFade(Voice& v);
    void mixBlock(int frames);

    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_;
    std::array<float, kBlockFrames> block_{};
    int sampleRate_;
    float masterGain_ = kDefaultMasterGain;
    float limiterGain_ = 1.0f;
    float limiterRelease_;
    std::uint64_t playCounter_ = 0;
};

} // namespace pb
