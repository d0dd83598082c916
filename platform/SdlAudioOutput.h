#pragma once
// The sound device through SDL2: float32 stereo at 48 kHz, small buffers for a quick response
// to a tap. The device's callback runs on SDL's audio thread and pulls from the mixer.
#include <memory>
#include <string>

#include "platform/AudioBackend.h"

namespace pb {

class SdlAudioOutput final : public AudioOutput {
public:
    static constexpr int kWantedRate = 48000;
    static constexpr int kWantedFrames = 128;
    static constexpr int kMaxFrames = 256;

    // Opens and starts the default device; on failure returns null and says why in `error`.
    static std::unique_ptr<SdlAudioOutput> open(std::string* error);
    ~SdlAudioOutput() override;

    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    Mixer& mixer() override { return mixer_; }
    int sampleRate() const override { return sampleRate_; }
    int bufferFrames() const override { return bufferFrames_; }
    bool isDevice() const override { return true; }
    std::string describe() const override;

private:
    SdlAudioOutput() = default;
    static void callback(void* self, unsigned char* stream, int bytes);

    Mixer mixer_;
    unsigned device_ = 0;
    int sampleRate_ = 0;
    int bufferFrames_ = 0;
    int channels_ = 2;
    std::string driver_;
};

} // namespace pb
