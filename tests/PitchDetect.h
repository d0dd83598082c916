#pragma once
// Pitch measurement for sound tests: one pitch (YIN, then a fine spectral refinement) and the
// strongest spectral peaks of a mixture (FFT with a Hann window and interpolated peaks).
// Header-only so any suite can use it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace pitch {

inline double cents(double measured, double expected) {
    return 1200.0 * std::log2(measured / expected);
}

// |DTFT|^2 of the Hann-windowed signal at one frequency.
inline double powerAt(const float* x, std::size_t n, int sampleRate, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const std::complex<double> rotate = std::polar(1.0, -w);
    std::complex<double> phasor(1.0, 0.0), sum(0.0, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        sum += hann * static_cast<double>(x[i]) * phasor;
        phasor *= rotate;
    }
    return std::norm(sum);
}

// The fundamental of a steady or decaying tone between minHz and maxHz, or 0 if none is found.
// YIN picks the period (robust against octave errors); the spectral peak nearest that
// estimate then gives the exact frequency.
inline double estimateFrequency(const float* x, std::size_t n, int sampleRate, double minHz,
                                double maxHz) {
    const auto minLag = static_cast<std::size_t>(std::max(2.0, std::floor(sampleRate / maxHz)));
    const auto maxLag = static_cast<std::size_t>(std::ceil(sampleRate / minHz)) + 1;
    if (n < 2 * maxLag + 2 || minLag >= maxLag) return 0.0;
    const std::size_t window = n - maxLag - 1;

    std::vector<double> d(maxLag + 2, 0.0);
    for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i < window; ++i) {
            const double diff = static_cast<double>(x[i]) - x[i + lag];
            sum += diff * diff;
        }
        d[lag] = sum;
    }
    // Cumulative-mean-normalised difference.
    std::vector<double> cmnd(d.size(), 1.0);
    double running = 0.0;
    for (std::size_t lag = 1; lag < d.size(); ++lag) {
        running += d[lag];
        cmnd[lag] = running > 0.0 ? d[lag] * lag / running : 1.0;
    }
    std::size_t best = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (cmnd[lag] < 0.15) {
            while (lag + 1 <= maxLag && cmnd[lag + 1] < cmnd[lag]) ++lag;
            best = lag;
            break;
        }
    }
    if (best == 0) { // no clear dip: take the deepest
        best = minLag;
        for (std::size_t lag = minLag; lag <= maxLag; ++lag)
            if (cmnd[lag] < cmnd[best]) best = lag;
    }
    double lag = static_cast<double>(best);
    if (best > 1 && best + 1 < cmnd.size()) {
        const double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
        const double den = a - 2.0 * b + c;
        if (den > 0.0) lag += 0.5 * (a - c) / den;
    }
    const double coarse = sampleRate / lag;

    // Refine: scan ±40 cents for the spectral peak, then narrow in by golden section.
    double lo = coarse * std::pow(2.0, -40.0 / 1200.0), hi = coarse * std::pow(2.0, 40.0 / 1200.0);
    double bestHz = coarse, bestPower = -1.0;
    const int steps = 40;
    for (int k = 0; k <= steps; ++k) {
        const double hz = lo + (hi - lo) * k / steps;
        const double p = powerAt(x, n, sampleRate, hz);
        if (p > bestPower) bestPower = p, bestHz = hz;
    }
    const double stepHz = (hi - lo) / steps;
    double a = bestHz - stepHz, b = bestHz + stepHz;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - g * (b - a), e = a + g * (b - a);
    double pc = powerAt(x, n, sampleRate, c), pe = powerAt(x, n, sampleRate, e);
    for (int it = 0; it < 40; ++it) {
        if (pc > pe) {
            b = e, e = c, pe = pc;
            c = b - g * (b - a), pc = powerAt(x, n, sampleRate, c);
        } else {
            a = c, c = e, pc = pe;
            e = a + g * (b - a), pe = powerAt(x, n, sampleRate, e);
        }
    }
    return 0.5 * (a + b);
}

// In-place iterative radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> wlen = std::polar(1.0, -2.0 * std::numbers::pi / len);
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wlen;
            }
        }
    }
}

struct Peak {
    double hz;
    double magnitude;
};

// Local maxima of the magnitude spectrum between minHz and maxHz, strongest first, at most
// maxCount, each at least minSeparationHz from any stronger one kept.
inline std::vector<Peak> spectralPeaks(const float* x, std::size_t n, int sampleRate,
                                       double minHz, double maxHz, std::size_t maxCount,
                                       double minSeparationHz = 8.0) {
    std::size_t size = 1;
    while (size < 4 * n) size <<= 1; // zero-padding for finer bins
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        a[i] = hann * static_cast<double>(x[i]);
    }
    fft(a);
    const double binHz = static_cast<double>(sampleRate) / size;
    std::vector<double> mag(size / 2);
    for (std::size_t k = 0; k < mag.size(); ++k) mag[k] = std::abs(a[k]) + 1e-12;

    std::vector<Peak> peaks;
    for (std::size_t k = 1; k + 1 < mag.size(); ++k) {
        if (!(mag[k] > mag[k - 1] && mag[k] >= mag[k + 1])) continue;
        // Parabola through the log magnitudes (nearly exact for a Hann main lobe).
        const double l = std::log(mag[k - 1]), m = std::log(mag[k]), r = std::log(mag[k + 1]);
        const double den = l - 2.0 * m + r;
        const double shift = den < 0.0 ? 0.5 * (l - r) / den : 0.0;
        const double hz = (static_cast<double>(k) + shift) * binHz;
        if (hz < minHz || hz > maxHz) continue;
        peaks.push_back({hz, std::exp(m - 0.25 * (l - r) * shift)});
    }
    std::sort(peaks.begin(), peaks.end(),
              [](const Peak& p, const Peak& q) { return p.magnitude > q.magnitude; });
    std::vector<Peak> kept;
    for (const Peak& p : peaks) {
        if (kept.size() >= maxCount) break;
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const Peak& q) {
            return std::abs(q.hz - p.hz) < minSeparationHz;
        });
        if (!near) kept.push_back(p);
    }
    return kept;
}

// The `count` strongest spectral peaks of a mixture, strongest first.
inline std::vector<double> dominantFrequencies(const float* x, std::size_t n, int sampleRate,
                                               int count) {
    std::vector<double> hz;
    for (const Peak& p : spectralPeaks(x, n, sampleRate, 20.0, sampleRate / 2.0,
                                       static_cast<std::size_t>(std::max(0, count))))
        hz.push_back(p.hz);
    return hz;
}

} // namespace pitch
