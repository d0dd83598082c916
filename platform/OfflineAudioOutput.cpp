/*
 * Renders the mixer's output on demand into float buffers and encodes samples as a 16-bit PCM WAV
 * file. The caller sets the pace by asking for frames; with recording on, the same samples are
 * also appended to one buffer, which writeWav hands to writeWavFile. Rate and channel count are
 * fixed at construction, so one header fits the whole recording.
 */
#include "platform/OfflineAudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace pb {

// The mixer and sampleRate_ take the same fallback, so both use 48000 when the given rate is zero
// or negative.
OfflineAudioOutput::OfflineAudioOutput(int sampleRate, int channels, std::string reason)
    : mixer_(sampleRate > 0 ? sampleRate : 48000),
      sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      channels_(std::clamp(channels, 1, 8)),
      reason_(std::move(reason)) {}

std::string OfflineAudioOutput::describe() const {
    return "audio: none (" + reason_ + "), rendering offline at " + std::to_string(sampleRate_) +
           " Hz";
}

std::vector<float> OfflineAudioOutput::render(int frames) {
    std::vector<float> out(static_cast<std::size_t>(std::max(0, frames)) * channels_);
    mixer_.render(out.data(), frames, channels_);
    if (recording_) recorded_.insert(recorded_.end(), out.begin(), out.end());
    return out;
}

std::vector<float> OfflineAudioOutput::renderSeconds(double seconds) {
    // Rounds to the nearest frame: 0.0101 s at 48000 Hz is 484.8, so 485 frames. Negative lengths
    // count as zero.
    return render(static_cast<int>(std::lround(std::max(0.0, seconds) * sampleRate_)));
}

void OfflineAudioOutput::writeWav(const std::filesystem::path& path) const {
    writeWavFile(path, recorded_, channels_, sampleRate_);
}

namespace {

// WAV fields are little-endian whatever the host: 0x1234 goes out as 34 12.
void put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}

void put32(std::ofstream& f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

} // namespace

void writeWavFile(const std::filesystem::path& path, const std::vector<float>& interleaved,
                  int channels, int sampleRate) {
    if (channels <= 0 || sampleRate <= 0)
        throw std::runtime_error("cannot write " + path.string() + ": bad channel count or rate");
    const std::uint64_t dataBytes = interleaved.size() * 2u;
    // The RIFF size field must hold 36 plus the data bytes in 32 bits. Checking before the file is
    // opened leaves an existing file untouched.
    if (dataBytes > 0xffffffffu - 36u)
        throw std::runtime_error("cannot write " + path.string() + ": too long for a WAV file");

    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    const auto ch = static_cast<std::uint16_t>(channels);
    f.write("RIFF", 4);
    put32(f, static_cast<std::uint32_t>(36 + dataBytes));
    f.write("WAVEfmt ", 8);
    put32(f, 16);                                    // fmt chunk size
    put16(f, 1);                                     // PCM
    put16(f, ch);
    put32(f, static_cast<std::uint32_t>(sampleRate));
    put32(f, static_cast<std::uint32_t>(sampleRate) * ch * 2u); // bytes per second
    put16(f, static_cast<std::uint16_t>(ch * 2u));   // bytes per frame
    put16(f, 16);                                    // bits per sample
    f.write("data", 4);
    put32(f, static_cast<std::uint32_t>(dataBytes));
    for (float s : interleaved) {
        const float c = std::clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
        // Full scale is ±32767. Going through int16_t gives negative samples their two's
        // complement bits: -1.0 becomes -32767, written as 0x8001.
        put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    // Closing flushes the buffered bytes, so a failure in the last writes shows in the check
    // below.
    f.close();
    if (!f) throw std::runtime_error("cannot write " + path.string() + ": write failed");
}

} // namespace pb
