#pragma once

// Measuring helpers for audio tests: levels, pitch by level crossings,
// averaged FFT magnitude spectra, sample steps, deterministic noise.

#include <cstdint>
#include <vector>

namespace EffectMeasure
{
// Root mean square level in dB relative to 1.0 (-300 for silence).
double rmsDb(const float* x, int32_t n);
double dbOf(double ratio);

// Interpolated positions (in samples) where x rises through level.
std::vector<double> upwardCrossings(const std::vector<float>& x, float level);
// Frequency from the mean spacing of upward crossings of level, for a series
// sampled at rate (0 when fewer than two crossings).
double crossingFrequency(const std::vector<float>& x, float level, double rate);

// Magnitude spectrum (fftSize / 2 + 1 bins) averaged over Hann-windowed frames
// with half overlap. fftSize is a power of two.
std::vector<double> averagedSpectrum(const std::vector<float>& x, int32_t fftSize);
// Frequency of the largest bin of spectrum between lowHz and highHz, refined by
// a parabola through the neighbours.
double peakFrequency(const std::vector<double>& spectrum, double rate, double lowHz, double highHz);
// Mean magnitude of spectrum between lowHz and highHz.
double bandMagnitude(const std::vector<double>& spectrum, double rate, double lowHz, double highHz);

// Largest absolute difference between neighbouring samples.
float maxStep(const float* x, int32_t n);
bool allFinite(const float* x, int32_t n);

// Uniform white noise in -amplitude..amplitude from a fixed seed.
std::vector<float> whiteNoise(int32_t n, float amplitude, uint32_t seed);
} // namespace EffectMeasure
