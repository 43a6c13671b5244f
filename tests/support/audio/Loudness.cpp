/*
 * The two biquads built from the analogue prototypes run in series over each channel in kWeighted.
 * integratedLufs then sums the squares of both weighted channels over overlapping blocks, gates
 * the blocks twice and converts the mean power of the survivors to LUFS. The filter state lives in
 * local Biquad values, so each call starts from rest.
 */
#include "tests/support/audio/Loudness.h"

#include <algorithm>
#include <cmath>

namespace tarn::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The K-weighting's analogue prototypes: the shelf's centre, gain and Q, and
// the high-pass's corner and Q.
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;
constexpr double kBlockSeconds = 0.4;
constexpr double kStepSeconds = 0.1;
constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kRelativeGateLu = -10.0;
constexpr double kOffset = -0.691;

struct Biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0.0;
    double z2 = 0.0;

    // Transposed direct form II; z1 and z2 carry the state between samples.
    double run(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

Biquad shelf(double rate)
{
    // Bilinear transform with prewarped k = tan(π f / rate), so the centre lands on kShelfHz at
    // any rate.
    const double k = std::tan(kPi * kShelfHz / rate);
    const double vh = std::pow(10.0, kShelfGainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / kShelfQ + k * k;
    return {(vh + vb * k / kShelfQ + k * k) / a0,
            2.0 * (k * k - vh) / a0,
            (vh - vb * k / kShelfQ + k * k) / a0,
            2.0 * (k * k - 1.0) / a0,
            (1.0 - k / kShelfQ + k * k) / a0};
}

Biquad highPass(double rate)
{
    const double k = std::tan(kPi * kHighPassHz / rate);
    const double a0 = 1.0 + k / kHighPassQ + k * k;
    // The numerator is fixed at 1, -2, 1 (zeros at DC); only the poles depend on the rate.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / kHighPassQ + k * k) / a0};
}

// A power of 1 reads -0.691 LUFS; zero power gives kSilentLufs.
double toLufs(double power) { return power > 0.0 ? kOffset + 10.0 * std::log10(power) : Loudness::kSilentLufs; }

} // namespace

std::vector<double> Loudness::kWeighted(const std::vector<float>& x, double rate)
{
    Biquad first = shelf(rate);
    Biquad second = highPass(rate);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = second.run(first.run(x[i]));
    return y;
}

double Loudness::integratedLufs(const std::vector<float>& left, const std::vector<float>& right, double rate)
{
    const std::vector<double> l = kWeighted(left, rate);
    const std::vector<double> r = kWeighted(right, rate);
    const size_t frames = std::min(l.size(), r.size());
    // At 48000 Hz a block is 19200 samples and blocks start every 4800, overlapping by three
    // quarters. Channels are cut to the shorter length, and a take shorter than one block returns
    // kSilentLufs.
    const auto block = static_cast<size_t>(kBlockSeconds * rate);
    const auto step = static_cast<size_t>(kStepSeconds * rate);
    std::vector<double> powers;
    for (size_t at = 0; at + block <= frames; at += step)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + block; ++i)
            sum += l[i] * l[i] + r[i] * r[i];
        const double power = sum / static_cast<double>(block);
        if (toLufs(power) > kAbsoluteGateLufs)
            powers.push_back(power);
    }
    if (powers.empty())
        return kSilentLufs;
    double mean = 0.0;
    for (double p : powers)
        mean += p;
    mean /= static_cast<double>(powers.size());
    // The relative gate is set from the mean power of the blocks that passed the absolute gate.
    // The final level averages powers, not LUFS values.
    const double gate = toLufs(mean) + kRelativeGateLu;
    double sum = 0.0;
    size_t count = 0;
    for (double p : powers)
        if (toLufs(p) > gate)
        {
            sum += p;
            ++count;
        }
    return count > 0 ? toLufs(sum / static_cast<double>(count)) : kSilentLufs;
}

} // namespace tarn::test
