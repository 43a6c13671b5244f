#pragma once

// Measurements on rendered audio for the engine tests: pitch by zero
// crossings, spectra, levels in dB.

#include <cstddef>
#include <vector>

namespace audiomeasure
{
// Frequency (Hz) from interpolated rising zero crossings of x[from..].
double pitchByZeroCrossings(const std::vector<float>& x, double rate, size_t from = 0);

// Magnitude of the Hann-windowed DFT of x at one frequency, scaled so a sine of
// amplitude A reads A.
double magnitudeAt(const std::vector<float>& x, double rate, double hz);

// Power spectrum (Hann window, length a power of two taken from the start of x);
// bin k is k * rate / size Hz.
std::vector<double> powerSpectrum(const std::vector<float>& x, size_t size);

// Root mean square in dB relative to 1.0 (-inf for silence).
double rmsDb(const std::vector<float>& x, size_t from = 0, size_t to = 0);

double toDb(double ratio);

// Sum of the power of the bins below `maxHz` that lie more than `guardBins` from
// any multiple of f0: energy not belonging to the harmonic series.
double offHarmonicPower(const std::vector<double>& spectrum, double rate, double f0, double maxHz, int guardBins);

bool allFinite(const float* x, size_t count);
} // namespace audiomeasure
