/*
 * Mixes the playing clips into one mono signal, limits its peaks and copies it to each output
 * channel. play() and stop() set up the voices, and render() moves them forward block by block;
 * the mutex guards the state they share, so the private helpers expect it to be held. A voice that
 * is cut off hands its sound to a second play head that fades out while the slot can already start
 * another clip. Shared pointers own the clips, and the heads' raw pointers are valid only as long
 * as those owners stay.
 */
#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pb {
namespace {

constexpr double kLimiterReleaseSeconds = 0.08;

float releaseCoefficient(int sampleRate) {
    // Share of the remaining gap to full gain that is closed per sample: at 48000 Hz about 1 /
    // 3840, so after 0.08 s some 37 % of the gap is left.
    return static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * sampleRate)));
}

// Catmull-Rom cubic through the four samples around `position`; outside the clip is silence.
float sampleAt(const AudioClip& clip, double position) {
    const auto& x = clip.samples;
    const auto n = static_cast<long long>(x.size());
    const auto i = static_cast<long long>(std::floor(position));
    const float t = static_cast<float>(position - static_cast<double>(i));
    auto at = [&](long long k) { return k >= 0 && k < n ? x[static_cast<std::size_t>(k)] : 0.0f; };
    const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c = -0.5f * p0 + 0.5f * p2;
    // Gives exactly p1 at t = 0 and tends to p2 as t nears 1, so a clip played at step 1 from
    // position 0 comes out unchanged.
    return ((a * t + b) * t + c) * t + p1;
}

bool finished(const AudioClip& clip, double position) {
    return position >= static_cast<double>(clip.samples.size());
}

} // namespace

Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      limiterRelease_(releaseCoefficient(sampleRate_)) {}

// Looks first for the source's own slot, which keeps a source to one playing voice, then for an
// idle one whose fade is over.
Mixer::Voice* Mixer::slotFor(std::uint64_t key) {
    for (Voice& v : voices_)
        if (v.clip && v.key == key) return &v;
    for (Voice& v : voices_)
        if (!v.playing && v.cutFramesLeft == 0) return &v;
    // Every slot is busy: take the one started longest ago.
    Voice* oldest = &voices_[0];
    for (Voice& v : voices_)
        if (v.startedAt < oldest->startedAt) oldest = &v;
    return oldest;
}

// The swap moves ownership along with the play head, so the clip outlives its fade. Does nothing
// for a voice that is not playing, whose earlier fade then runs on.
void Mixer::beginCutFade(Voice& v) {
    if (!v.playing) return;
    std::swap(v.cutClip, v.clip); // any earlier cut clip ends up in v.clip; the caller drops it
    v.cut = v.head;
    v.cutFramesLeft = kCutFadeFrames;
    v.playing = false;
}

void Mixer::play(std::uint64_t sourceKey, std::shared_ptr<const AudioClip> clip, float pitch) {
    // Unusable input still silences the source. The negated comparison also catches a NaN pitch.
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || !(pitch > 0.0f)) {
        stop(sourceKey);
        return;
    }
    // Clips let go of here are freed after the lock, and never on the audio thread.
    std::shared_ptr<const AudioClip> released[2];
    std::lock_guard lock(mutex_);
    Voice* v = slotFor(sourceKey);
    if (v->key != sourceKey) { // taking over another source's slot: its sound ends here
        released[0] = std::move(v->cutClip);
        // The fading head's raw pointer loses its owner here, so the fade must end with it.
        v->cutFramesLeft = 0;
    }
    beginCutFade(*v);
    released[1] = std::move(v->clip);
    v->key = sourceKey;
    v->clip = std::move(clip);
    v->head.clip = v->clip.get();
    v->head.position = 0.0;
    // Clip samples per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output advances by
    // 0.91875.
    v->head.step = static_cast<double>(pitch) * v->clip->sampleRate / sampleRate_;
    v->playing = true;
    v->startedAt = ++playCounter_;
}

void Mixer::stop(std::uint64_t sourceKey) {
    std::shared_ptr<const AudioClip> released;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.playing && v.key == sourceKey) {
            beginCutFade(v);
            // After the swap this holds an earlier faded clip, if any; the one just stopped stays
            // owned until its fade is done.
            released = std::move(v.clip);
            return;
        }
    }
}

void Mixer::stopAll() {
    std::vector<std::shared_ptr<const AudioClip>> released;
    // Reserved before locking, so that no allocation holds up the audio thread.
    released.reserve(voices_.size());
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        beginCutFade(v);
        released.push_back(std::move(v.clip));
    }
}

bool Mixer::isPlaying(std::uint64_t sourceKey) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.playing && v.key == sourceKey) return true;
    return false;
}

int Mixer::playingCount() const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Voice& v : voices_) count += v.playing ? 1 : 0;
    return count;
}

void Mixer::setMasterGain(float gain) {
    std::lock_guard lock(mutex_);
    // With the arguments in this order NaN becomes 0 as well.
    masterGain_ = std::max(0.0f, gain);
}

float Mixer::masterGain() const {
    std::lock_guard lock(mutex_);
    return masterGain_;
}

void Mixer::setSampleRate(int sampleRate) {
    if (sampleRate <= 0) return;
    std::lock_guard lock(mutex_);
    const double ratio = static_cast<double>(sampleRate_) / sampleRate;
    for (Voice& v : voices_) {
        // Keeps the pitch of sounds under way: going from 48000 to 24000 Hz doubles the step.
        v.head.step *= ratio;
        v.cut.step *= ratio;
    }
    sampleRate_ = sampleRate;
    limiterRelease_ = releaseCoefficient(sampleRate_);
}

int Mixer::sampleRate() const {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

void Mixer::mixBlock(int frames) {
    // `frames` must not exceed kBlockFrames; render() sees to that.
    std::fill_n(block_.begin(), frames, 0.0f);
    for (Voice& v : voices_) {
        if (v.playing) {
            const AudioClip& clip = *v.head.clip;
            for (int f = 0; f < frames; ++f) {
                if (finished(clip, v.head.position)) {
                    v.playing = false; // the clip stays referenced until play() reuses the slot
                    break;
                }
                block_[f] += sampleAt(clip, v.head.position);
                v.head.position += v.head.step;
            }
        }
        if (v.cutFramesLeft > 0) {
            const AudioClip& clip = *v.cut.clip;
            for (int f = 0; f < frames && v.cutFramesLeft > 0; ++f) {
                if (finished(clip, v.cut.position)) {
                    v.cutFramesLeft = 0;
                    break;
                }
                // Runs from N / (N + 1) down to 1 / (N + 1) for N = kCutFadeFrames, so the sound
                // has no jump at either end.
                const float fade = static_cast<float>(v.cutFramesLeft) / (kCutFadeFrames + 1);
                block_[f] += fade * sampleAt(clip, v.cut.position);
                v.cut.position += v.cut.step;
                --v.cutFramesLeft;
            }
        }
    }
    // Peak limiter: instant attack, smooth release, so the sum never passes the threshold.
    for (int f = 0; f < frames; ++f) {
        const float x = block_[f] * masterGain_;
        // The gain recovers first and is cut afterwards, so the cut has the last word. An input at
        // twice the threshold sets the gain to 0.5 and comes out at the threshold.
        limiterGain_ += (1.0f - limiterGain_) * limiterRelease_;
        const float level = std::abs(x) * limiterGain_;
        if (level > kLimitThreshold) limiterGain_ = kLimitThreshold / std::abs(x);
        block_[f] = std::clamp(x * limiterGain_, -1.0f, 1.0f);
    }
}

void Mixer::render(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    std::lock_guard lock(mutex_);
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        mixBlock(n);
        float* dst = out + static_cast<std::ptrdiff_t>(done) * channels;
        // Samples are interleaved: each frame's value is written once per channel before the next
        // frame.
        for (int f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c) *dst++ = block_[f];
        done += n;
    }
}

} // namespace pb
