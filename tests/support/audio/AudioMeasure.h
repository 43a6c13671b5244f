#pragma once

// Measurements on rendered audio for the engine tests: levels in dB, pitch by
// level crossings, single and averaged spectra, sample steps, deterministic noise.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audiomeasure {
// Silence floor of the dB helpers.
constexpr double kSilenceDb = -300.0;

// 20 log10(ratio); kSilenceDb for a ratio of 0 or below.
double toDb(double ratio);

// Root mean square level in dB relative to 1.0 (kSilenceDb for silence).
double rmsDb(const float* x, size_t count);
// The same over x[from..to) (to 0: the end).
double rmsDb(const std::vector<float>& x, size_t from = 0, size_t to = 0);

// Interpolated positions (in samples) where x[from..] rises through level.
std::vector<double> upwardCrossings(const std::vector<float>& x, float level, size_t from = 0);
// Frequency from the mean spacing of the upward crossings of level in
// x[from..], for a series sampled at rate (0 when fewer than two crossings).
// With level 0 this is the pitch by zero crossings.
double crossingFrequency(const std::vector<float>& x, float level, double rate, size_t from = 0);

// Magnitude of the Hann-windowed DFT of x at one frequency, scaled so a sine of
// amplitude A reads A.
double magnitudeAt(const std::vector<float>& x, double rate, double hz);

// Power spectrum (Hann window, length a power of two taken from the start of x);
// bin k is k * rate / size Hz.
std::vector<double> powerSpectrum(const std::vector<float>& x, size_t size);

// Sum of the power of the bins below `maxHz` that lie more than `guardBins` from
// any multiple of f0: energy not belonging to the harmonic series.
double offHarmonicPower(const std::vector<double>& spectrum, double rate, double f0, double maxHz, int guardBins);

// Magnitude spectrum (fftSize / 2 + 1 bins) averaged over Hann-windowed frames
// with half overlap. fftSize is a power of two.
std::vector<double> averagedSpectrum(const std::vector<float>& x, int32_t fftSize);
// Frequency of the largest bin of spectrum between lowHz and highHz, refined by
// a parabola through the neighbours.
double peakFrequency(const std::vector<double>& spectrum, double rate, double lowHz, double highHz);
// Mean magnitude of spectrum between lowHz and highHz.
double bandMagnitude(const std::vector<double>& spectrum, double rate, double lowHz, double highHz);

// Largest absolute sample.
float peakLevel(const float* x, size_t count);
float peakLevel(const std::vector<float>& x, size_t from = 0);
// Largest absolute mean (DC) of consecutive stretches of `stretch` samples
// (a shorter last stretch is left out).
double worstStretchMean(const float* x, size_t count, size_t stretch);
double worstStretchMean(const std::vector<float>& x, size_t stretch);
// Largest absolute difference between neighbouring samples.
float maxStep(const float* x, size_t count);
bool allFinite(const float* x, size_t count);

// RMS level in dB of consecutive frames of `frameSize` samples (a shorter
// last frame is left out).
std::vector<double> frameLevelsDb(const std::vector<float>& x, size_t frameSize);
// Onsets in a series of frame levels (dB): frames that lie at least `riseDb`
// above the quietest of the `lookBack` frames before them and no more than
// `rangeDb` below the loudest frame; an onset counts again only after the
// level has dropped by `riseDb` from its peak since the last one.
int countOnsets(const std::vector<double>& levelsDb, double riseDb, size_t lookBack, double rangeDb);
// Power-weighted mean frequency of the averaged magnitude spectrum of x
// (frames of fftSize, a power of two), over the bins up to maxHz.
double spectralCentroid(const std::vector<float>& x, double rate, int32_t fftSize, double maxHz);

// The shift, in cents from `minCents` to `maxCents`, that best lays the
// partials of power spectrum `from` (powerSpectrum of x at `rate`) onto those
// of `to`: the peak of the correlation of both spectra on a scale of cents
// between lowHz and highHz, each in dB down to 60 dB under its loudest bin.
double spectralShiftCents(const std::vector<double>& from, const std::vector<double>& to, double rate, double lowHz,
                          double highHz, double minCents, double maxCents);
// Of the power near the harmonics of `gridHz` up to maxHz (within
// `reachCents` of each, or half way to its neighbours where they are nearer),
// the share that lies more than `inCents` from the harmonic: how much of a
// held note sounds off its pitch.
double offPitchShare(const std::vector<double>& power, double rate, double gridHz, double maxHz, double inCents,
                     double reachCents);
// Where the energy of a held note lies against its harmonics: of the power
// of spectrum `power` (powerSpectrum of x at `rate`) within `reachCents` of
// each of the first `harmonics` harmonics of noteHz, the power-weighted mean
// offset in cents (where a stack of detuned copies is heard) and the
// power-weighted standard deviation about that mean (how wide it spreads).
struct HarmonicSpread
{
    double centreCents = 0.0;
    double widthCents = 0.0;
};
HarmonicSpread harmonicSpread(const std::vector<double>& power, double rate, double noteHz, int harmonics,
                              double reachCents);
// The frequency of the partial near `hz` (the loudest within 150 cents of
// it) in Hann-windowed frames of `frame` samples every `hop` samples.
std::vector<double> partialTrack(const std::vector<float>& x, double rate, double hz, size_t frame, size_t hop);
// The offset in cents of that partial from `hz`, frame by frame, averaged
// with each frame's power as its weight: the pitch of notes that start at
// fresh phases, which a spectrum of the whole of x would read as side bands.
double partialCentsByLevel(const std::vector<float>& x, double rate, double hz, size_t frame, size_t hop);
// The standard deviation, in cents, of a series of frequencies from their mean.
double wobbleCents(const std::vector<double>& hz);
// x through a Butterworth high-pass of the given even order at `hz`.
std::vector<float> highPassed(const std::vector<float>& x, double rate, double hz, int order);
// Left against right, in dB: 10 log10 of the ratio of their energies.
double balanceDb(const std::vector<float>& left, const std::vector<float>& right);
// The level, in dB, of each third of an octave from 50 Hz to 16 kHz of the
// averaged magnitude spectrum of x (frames of 4096 samples).
std::vector<double> thirdOctaveLevelsDb(const std::vector<float>& x, double rate);

// Uniform white noise in -amplitude..amplitude from a fixed seed.
std::vector<float> whiteNoise(int32_t n, float amplitude, uint32_t seed);
} // namespace audiomeasure
