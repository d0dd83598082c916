/*
 * Opens SDL's default playback device and lets its audio thread pull samples from the mixer.
 * Opening starts the audio subsystem, requests a format, retries if the buffer comes out too long,
 * then records what the device granted before unpausing it, because the callback reads those
 * fields. The destructor closes the device before stopping the subsystem.
 */
#include "platform/SdlAudioOutput.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <type_traits>

namespace pb {

// The header holds the device id as a plain unsigned, so the build stops if SDL's id type would
// not fit it unchanged.
static_assert(std::is_same_v<SDL_AudioDeviceID, Uint32> && sizeof(unsigned) == sizeof(Uint32));

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlAudioOutput> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("cannot start SDL audio");

    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.callback = &SdlAudioOutput::callback;
    // The callback keeps this raw pointer; returning the unique_ptr leaves the object at the same
    // heap address.
    want.userdata = out.get();
    SDL_AudioSpec have{};

    // Let the device pick its own buffer first; if that is longer than a tap can wait for,
    // insist on a small one (SDL then adapts the device's blocks to ours).
    want.samples = kWantedFrames;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev != 0 && have.samples > kMaxFrames) {
        SDL_CloseAudioDevice(dev);
        dev = 0;
        // Without the samples flag SDL has to deliver the size asked for; 256 frames is tried only
        // if opening with 128 fails.
        for (int frames : {kWantedFrames, kMaxFrames}) {
            want.samples = static_cast<Uint16>(frames);
            have = SDL_AudioSpec{};
            dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (dev != 0) break;
        }
    }
    if (dev == 0) {
        // The message is read before the subsystem stops. device_ is still 0, so the destructor
        // does not stop it again.
        auto result = fail("cannot open an audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return result;
    }

    out->device_ = dev;
    out->sampleRate_ = have.freq;
    out->bufferFrames_ = have.samples;
    out->channels_ = have.channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    out->driver_ = driver ? driver : "unknown";
    out->mixer_.setSampleRate(have.freq);
    SDL_PauseAudioDevice(dev, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_); // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    // A stereo float frame takes 8 bytes, so 1024 bytes make 128 frames.
    const int frameBytes = static_cast<int>(sizeof(float)) * out->channels_;
    const int frames = bytes / frameBytes;
    out->mixer_.render(reinterpret_cast<float*>(stream), frames, out->channels_);
    const int rest = bytes - frames * frameBytes;
    if (rest > 0) std::memset(stream + frames * frameBytes, 0, static_cast<std::size_t>(rest));
}

std::string SdlAudioOutput::describe() const {
    return "audio: " + driver_ + ", " + std::to_string(sampleRate_) + " Hz, " +
           std::to_string(bufferFrames_) + "-frame buffer";
}

} // namespace pb
