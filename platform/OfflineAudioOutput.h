#pragma once
// An output with no device: the caller pulls audio from the mixer when it wants it. Used by
// tests and headless runs; what was rendered can be kept and written to a WAV file.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AudioBackend.h"

namespace pb {

class OfflineAudioOutput final : public AudioOutput {
public:
    explicit OfflineAudioOutput(int sampleRate = 48000, int channels = 2,
                                std::string reason = "offline");

    Mixer& mixer() override { return mixer_; }
    int sampleRate() const override { return sampleRate_; }
    int bufferFrames() const override { return 0; }
    bool isDevice() const override { return false; }
    std::string describe() const override;
    int channels() const { return channels_; }

    // Renders `frames` frames (interleaved, channels() samples each).
    std::vector<float> render(int frames);
    std::vector<float> renderSeconds(double seconds);

    // While recording, everything rendered is also appended to recorded().
    void setRecording(bool on) { recording_ = on; }
    const std::vector<float>& recorded() const { return recorded_; }
    void clearRecording() { recorded_.clear(); }
    // Writes recorded() as a 16-bit PCM WAV; throws std::runtime_error if it cannot.
    void writeWav(const std::filesystem::path& path) const;

private:
    Mixer mixer_;
    int sampleRate_;
    int channels_;
    std::string reason_;
    bool recording_ = false;
    std::vector<float> recorded_;
};

// Writes interleaved float samples (clamped to ±1) as a 16-bit PCM WAV file. Throws
// std::runtime_error naming the path if the file cannot be written.
void writeWavFile(const std::filesystem::path& path, const std::vector<float>& interleaved,
                  int channels, int sampleRate);

} // namespace pb
