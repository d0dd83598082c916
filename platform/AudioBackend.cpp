/*
 * Chooses between the sound device and a silent offline output, so callers get a usable
 * AudioOutput either way.
 */
#include "platform/AudioBackend.h"

#include <iostream>

#include "platform/OfflineAudioOutput.h"
#include "platform/SdlAudioOutput.h"

namespace pb {

AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> openAudioOutput(bool offline) {
    if (offline) return std::make_unique<OfflineAudioOutput>();
    std::string error;
    if (auto device = SdlAudioOutput::open(&error)) return device;
    std::cerr << "plinkbook: no sound (" << error << "); carrying on silent\n";
    // Passes the device's error on to the silent output.
    return std::make_unique<OfflineAudioOutput>(48000, 2, error);
}

} // namespace pb
