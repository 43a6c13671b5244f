/*
 * Measures test audio: dB levels, peaks, pitch from interpolated level crossings, single-frequency
 * DFT magnitude, and Hann-windowed spectra from an in-place radix-2 FFT. powerSpectrum returns
 * size/2 power bins, which is what offHarmonicPower expects. averagedSpectrum returns n/2+1
 * magnitude bins, which binOf, peakFrequency and bandMagnitude assume. Silent or empty input gives
 * kSilenceDb or zero instead of a log of zero.
 */
#include "tests/support/AudioMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace audiomeasure {
namespace {
// Periodic Hann window, divided by size rather than size-1: size 4 gives 0, 0.5, 1, 0.5.
double hann(size_t i, size_t size)
{
    return 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(size));
}

// In-place iterative radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Bit-reversal reorder in which j tracks i reversed, swapping each pair once because only i<j
    // swaps: for n=8, 1 swaps with 4 and 3 with 6.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Butterfly passes double len each time, advancing the twiddle by multiplying by step; the
    // result is the forward transform, unscaled.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Nearest bin for a spectrum of n/2+1 bins, clamped to 0..bins-1: 513 bins at 48000 Hz put 1000 Hz
// at round(21.33) = 21.
size_t binOf(double hz, double rate, size_t bins)
{
    const double fftSize = 2.0 * static_cast<double>(bins - 1);
    return std::min(bins - 1, static_cast<size_t>(std::max(0.0, std::round(hz * fftSize / rate))));
}
} // namespace

// Zero or negative ratios give kSilenceDb instead of a log error.
double toDb(double ratio) { return ratio > 0.0 ? 20.0 * std::log10(ratio) : kSilenceDb; }

double rmsDb(const float* x, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    if (count == 0 || sum == 0.0)
        return kSilenceDb;
    // Mean square in dB equals RMS in dB; a sine of amplitude 1 reads about -3.01 dB.
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    // A `to` of 0 or past the end means the end; an empty range gives kSilenceDb.
    if (to == 0 || to > x.size())
        to = x.size();
    return to > from ? rmsDb(x.data() + from, to - from) : kSilenceDb;
}

std::vector<double> upwardCrossings(const std::vector<float>& x, float level, size_t from)
{
    std::vector<double> at;
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < level && x[i] >= level)
        {
            // Linear interpolation: -0.5 at 10 and 0.5 at 11 cross level 0 at 10.5.
            const double frac = (level - x[i - 1]) / static_cast<double>(x[i] - x[i - 1]);
            at.push_back(static_cast<double>(i - 1) + frac);
        }
    return at;
}

double crossingFrequency(const std::vector<float>& x, float level, double rate, size_t from)
{
    const std::vector<double> at = upwardCrossings(x, level, from);
    if (at.size() < 2)
        return 0.0;
    // Spacing uses only the first and last crossings: 3 crossings at 10.5 and 110.5 give 50
    // samples, so 960 Hz at 48000 Hz.
    const double spacing = (at.back() - at.front()) / static_cast<double>(at.size() - 1);
    return rate / spacing;
}

double magnitudeAt(const std::vector<float>& x, double rate, double hz)
{
    const size_t n = x.size();
    std::complex<double> sum = 0.0;
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = hann(i, n);
        windowSum += w;
        sum += w * static_cast<double>(x[i]) * std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / rate);
    }
    // Dividing by the window sum and doubling makes a sine of amplitude A read A at any frequency,
    // not just on a bin.
    return 2.0 * std::abs(sum) / windowSum;
}

std::vector<double> powerSpectrum(const std::vector<float>& x, size_t size)
{
    // x is zero-padded or truncated to size, which must be a power of two; the Nyquist bin is
    // dropped.
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < size && i < x.size(); ++i)
        a[i] = hann(i, size) * static_cast<double>(x[i]);
    fft(a);
    std::vector<double> power(size / 2);
    for (size_t k = 0; k < size / 2; ++k)
        power[k] = std::norm(a[k]);
    return power;
}

double offHarmonicPower(const std::vector<double>& spectrum, double rate, double f0, double maxHz, int guardBins)
{
    // The FFT size is 2*spectrum.size(): 2048 bins at 44100 Hz give about 10.77 Hz per bin.
    const double binHz = rate / (2.0 * static_cast<double>(spectrum.size()));
    double sum = 0.0;
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        if (hz > maxHz)
            break;
        const double harmonic = std::round(hz / f0) * f0;
        // Bins near a multiple of f0 are skipped: with f0 440 and guard 2, bin 41 (about 441.4 Hz)
        // is left out.
        if (std::fabs(hz - harmonic) > guardBins * binHz)
            sum += spectrum[k];
    }
    return sum;
}

std::vector<double> averagedSpectrum(const std::vector<float>& x, int32_t fftSize)
{
    const size_t n = static_cast<size_t>(fftSize);
    std::vector<double> sum(n / 2 + 1, 0.0);
    std::vector<std::complex<double>> frame(n);
    int32_t frames = 0;
    // Frames hop by n/2 and a partial tail is dropped: 3000 samples with n 1024 give 4 frames.
    // Input shorter than n returns zeros.
    for (size_t start = 0; start + n <= x.size(); start += n / 2)
    {
        for (size_t i = 0; i < n; ++i)
            frame[i] = std::complex<double>(x[start + i] * hann(i, n), 0.0);
        fft(frame);
        for (size_t k = 0; k <= n / 2; ++k)
            sum[k] += std::abs(frame[k]);
        ++frames;
    }
    if (frames > 0)
        for (double& s : sum)
            s /= frames;
    return sum;
}

double peakFrequency(const std::vector<double>& spectrum, double rate, double lowHz, double highHz)
{
    // Clamping lo to at least 1 and hi to at most size-2 keeps best-1 and best+1 inside the
    // spectrum.
    const size_t lo = std::max<size_t>(1, binOf(lowHz, rate, spectrum.size()));
    const size_t hi = std::min(spectrum.size() - 2, binOf(highHz, rate, spectrum.size()));
    size_t best = lo;
    for (size_t k = lo; k <= hi; ++k)
        if (spectrum[k] > spectrum[best])
            best = k;
    const double a = spectrum[best - 1];
    const double b = spectrum[best];
    const double c = spectrum[best + 1];
    const double denominator = a - 2.0 * b + c;
    // Parabola vertex: a 1, b 2, c 1.5 give +1/6 bin towards the larger neighbour; a flat top
    // stays on the bin.
    const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    const double fftSize = 2.0 * static_cast<double>(spectrum.size() - 1);
    return (static_cast<double>(best) + offset) * rate / fftSize;
}

double bandMagnitude(const std::vector<double>& spectrum, double rate, double lowHz, double highHz)
{
    const size_t lo = binOf(lowHz, rate, spectrum.size());
    // Keeping hi at least lo makes a reversed band average one bin and never divide by zero.
    const size_t hi = std::max(lo, binOf(highHz, rate, spectrum.size()));
    double sum = 0.0;
    for (size_t k = lo; k <= hi; ++k)
        sum += spectrum[k];
    return sum / static_cast<double>(hi - lo + 1);
}

float peakLevel(const float* x, size_t count)
{
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

float peakLevel(const std::vector<float>& x, size_t from)
{
    // A start at or past the end reads 0.
    return from < x.size() ? peakLevel(x.data() + from, x.size() - from) : 0.0f;
}

float maxStep(const float* x, size_t count)
{
    float step = 0.0f;
    // Fewer than two samples give 0.
    for (size_t i = 1; i < count; ++i)
        step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
}

bool allFinite(const float* x, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

std::vector<double> frameLevelsDb(const std::vector<float>& x, size_t frameSize)
{
    std::vector<double> levels;
    // Whole frames only; a frameSize of 0 returns nothing.
    for (size_t start = 0; frameSize > 0 && start + frameSize <= x.size(); start += frameSize)
        levels.push_back(rmsDb(x.data() + start, frameSize));
    return levels;
}

int countOnsets(const std::vector<double>& levelsDb, double riseDb, size_t lookBack, double rangeDb)
{
    if (levelsDb.empty())
        return 0;
    const double loudest = *std::max_element(levelsDb.begin(), levelsDb.end());
    int onsets = 0;
    // A frame is an onset when armed, at least riseDb above the quietest of the lookBack frames
    // before it, and within rangeDb of the loudest. It rearms only after falling riseDb below its
    // peak, so a held note counts once: -60,-60,-10,-12,-40,-10 with rise 20, lookBack 2, range 30
    // give 2.
    bool armed = true;
    double peakSinceOnset = kSilenceDb;
    for (size_t i = 1; i < levelsDb.size(); ++i)
    {
        peakSinceOnset = std::max(peakSinceOnset, levelsDb[i]);
        if (!armed && levelsDb[i] <= peakSinceOnset - riseDb)
            armed = true;
        const size_t from = i > lookBack ? i - lookBack : 0;
        const double quietest =
            *std::min_element(levelsDb.begin() + static_cast<long>(from), levelsDb.begin() + static_cast<long>(i));
        if (armed && levelsDb[i] >= quietest + riseDb && levelsDb[i] >= loudest - rangeDb)
        {
            ++onsets;
            armed = false;
            peakSinceOnset = levelsDb[i];
        }
    }
    return onsets;
}

double spectralCentroid(const std::vector<float>& x, double rate, int32_t fftSize, double maxHz)
{
    const std::vector<double> spectrum = averagedSpectrum(x, fftSize);
    double weighted = 0.0;
    double total = 0.0;
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        // Power is the averaged magnitude squared; DC and bins above maxHz are skipped.
        const double hz = static_cast<double>(k) * rate / fftSize;
        if (hz > maxHz)
            break;
        const double power = spectrum[k] * spectrum[k];
        weighted += hz * power;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

std::vector<float> whiteNoise(int32_t n, float amplitude, uint32_t seed)
{
    std::vector<float> out(static_cast<size_t>(std::max(n, 0)));
    uint32_t state = seed;
    for (float& s : out)
    {
        // 32-bit LCG wrapping mod 2^32; the top 24 bits over 2^23 minus 1 give -1 up to below 1,
        // and the same seed always gives the same sequence.
        state = state * 1664525u + 1013904223u;
        s = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}
} // namespace audiomeasure
