#pragma once
// Where the mixer's sound goes: a real device, or a buffer (tests, headless runs, machines
// without a sound card). The app holds an AudioOutput and plays through its mixer.
#include <memory>
#include <string>

#include "platform/Mixer.h"

namespace pb {

class AudioOutput {
public:
    virtual ~AudioOutput();
    virtual Mixer& mixer() = 0;
    virtual int sampleRate() const = 0;
    // Frames per device callback; 0 when nothing pulls on its own (offline).
    virtual int bufferFrames() const = 0;
    virtual bool isDevice() const = 0;
    // One line for logs: driver, rate and buffer, or why there is no sound.
    virtual std::string describe() const = 0;
};

// Opens the sound device, or when `offline` is asked for, or no device can be opened, an
// offline output. A device that cannot be opened is not an error: it is reported with one line
// on stderr and the app carries on silent.
std::unique_ptr<AudioOutput> openAudioOutput(bool offline);

} // namespace pb
