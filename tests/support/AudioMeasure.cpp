#include "tests/support/AudioMeasure.h"

#include <cmath>
#include <complex>
#include <limits>

namespace audiomeasure
{
double pitchByZeroCrossings(const std::vector<float>& x, double rate, size_t from)
{
    double first = -1.0;
    double last = -1.0;
    int cycles = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            else
                ++cycles;
            last = t;
        }
    return cycles > 0 ? cycles * rate / (last - first) : 0.0;
}

double magnitudeAt(const std::vector<float>& x, double rate, double hz)
{
    const size_t n = x.size();
    std::complex<double> sum = 0.0;
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        windowSum += w;
        sum += w * static_cast<double>(x[i]) * std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / rate);
    }
    return 2.0 * std::abs(sum) / windowSum;
}

std::vector<double> powerSpectrum(const std::vector<float>& x, size_t size)
{
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < size && i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(size));
        a[i] = w * static_cast<double>(x[i]);
    }
    // Iterative radix-2 FFT.
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < size; i += len)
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
    std::vector<double> power(size / 2);
    for (size_t k = 0; k < size / 2; ++k)
        power[k] = std::norm(a[k]);
    return power;
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    if (to <= from || sum == 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(sum / static_cast<double>(to - from));
}

double toDb(double ratio) { return 20.0 * std::log10(ratio); }

double offHarmonicPower(const std::vector<double>& spectrum, double rate, double f0, double maxHz, int guardBins)
{
    const double binHz = rate / (2.0 * static_cast<double>(spectrum.size()));
    double sum = 0.0;
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        if (hz > maxHz)
            break;
        const double harmonic = std::round(hz / f0) * f0;
        if (std::fabs(hz - harmonic) > guardBins * binHz)
            sum += spectrum[k];
    }
    return sum;
}

bool allFinite(const float* x, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}
} // namespace audiomeasure
