#pragma once
// A mono sound held in memory. Clips are made once and shared read-only between the main
// thread and the audio thread, so they travel as shared_ptr<const AudioClip>.
#include <vector>

namespace pb {

struct AudioClip {
    int sampleRate = 48000;
    std::vector<float> samples;

    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

} // namespace pb
