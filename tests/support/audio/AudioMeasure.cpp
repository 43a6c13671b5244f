/*
 * Measures rendered audio for tests: levels, crossing-based pitch, single-frequency and FFT
 * spectra, partial tracking, filtering, channel balance and seeded noise. The spectra come in two
 * layouts. powerSpectrum returns size/2 power bins, which offHarmonicPower, spectralShiftCents,
 * offPitchShare and harmonicSpread read with a bin width of rate / (2 * bins). averagedSpectrum
 * returns fftSize/2 + 1 magnitude bins, which peakFrequency and bandMagnitude address through
 * binOf. The single-frequency probes (magnitudeAt, partialIn) sum the windowed signal against a
 * complex exponential instead of running the FFT.
 */
#include "tests/support/audio/AudioMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace audiomeasure {
namespace {
// Periodic Hann: dividing by size rather than size - 1 gives w(0) = 0 and a peak of 1 at i =
// size/2, and the window sums to exactly size/2 for size of at least 2.
double hann(size_t i, size_t size)
{
    return 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(size));
}

// In-place iterative radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Bit-reversal permutation: j holds i with its bits reversed and is advanced by adding one
    // from the top bit down (clearing set bits, then setting the first clear one); swapping only
    // when i < j moves each pair once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Butterfly stages of length 2, 4, ... n; step is e^(-2πi/len), so w runs through the twiddles
    // of each butterfly, giving a forward transform with no 1/n scaling.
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

// Maps hz to the nearest bin of a spectrum with fftSize/2 + 1 bins, so fftSize = 2 * (bins - 1),
// clamped to 0..bins-1. Example: 1000 Hz at 48000 with 2049 bins gives 1000 * 4096 / 48000 =
// 85.33, which rounds to bin 85.
size_t binOf(double hz, double rate, size_t bins)
{
    const double fftSize = 2.0 * static_cast<double>(bins - 1);
    return std::min(bins - 1, static_cast<size_t>(std::max(0.0, std::round(hz * fftSize / rate))));
}
} // namespace

double toDb(double ratio) { return ratio > 0.0 ? 20.0 * std::log10(ratio) : kSilenceDb; }

// Mean square in dB, equal to 20 log10 of the RMS: a full-scale sine (mean square 0.5) reads about
// -3.01 dB. Empty or all-zero input returns kSilenceDb instead of taking log10 of zero.
double rmsDb(const float* x, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    if (count == 0 || sum == 0.0)
        return kSilenceDb;
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    // A `to` of 0 or past the end means the end of x; a `from` at or past that end returns
    // kSilenceDb instead of reading out of range.
    if (to == 0 || to > x.size())
        to = x.size();
    return to > from ? rmsDb(x.data() + from, to - from) : kSilenceDb;
}

std::vector<double> upwardCrossings(const std::vector<float>& x, float level, size_t from)
{
    std::vector<double> at;
    // Starts at from + 1 so both samples of each pair lie in x[from..]. The previous sample must
    // be strictly below level and the current one at or above it, so a signal that rests on level
    // counts once.
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < level && x[i] >= level)
        {
            // Linear interpolation of where the segment meets level; the divisor is positive
            // because x[i-1] < level <= x[i]. With x[i-1] = -0.5, x[i] = 0.5 and level 0, frac is
            // 0.5 and the crossing sits at i - 0.5.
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
    // Mean period from the first crossing to the last, however the crossings between them are
    // spaced. Crossings at 10, 110 and 210 give a spacing of 100 samples, which at rate 48000 is
    // 480 Hz.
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
        // One DFT term evaluated directly at hz, so hz need not fall on a bin. A sine of amplitude
        // A adds about A * n/4 to |sum|, and the window sums to about n/2, so 2 * |sum| /
        // windowSum reads A.
        sum += w * static_cast<double>(x[i]) * std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / rate);
    }
    return 2.0 * std::abs(sum) / windowSum;
}

std::vector<double> powerSpectrum(const std::vector<float>& x, size_t size)
{
    // x is cut to size samples or zero-padded up to it, and size must be a power of two for fft.
    // Only the first size/2 bins are kept, which drops the Nyquist bin, so callers recover the bin
    // width as rate / (2 * power.size()).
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
    const double binHz = rate / (2.0 * static_cast<double>(spectrum.size()));
    double sum = 0.0;
    // Bin 0 (DC) is skipped.
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        if (hz > maxHz)
            break;
        // The nearest multiple of f0. Bins below f0/2 round to 0 Hz, so bins within the guard of
        // DC are left out too. With f0 = 100, a bin width of 10 and guardBins 2, a bin at 130 Hz
        // (30 Hz off) counts and one at 120 Hz (20 Hz off) does not.
        const double harmonic = std::round(hz / f0) * f0;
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
    // Frames advance by n/2 and only full frames are taken, so an x shorter than n gives all-zero
    // bins. The bins hold magnitudes, not power, and run up to and including the Nyquist bin n/2.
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
    // lo is at least 1 and hi at most size - 2, so for a band inside the spectrum the chosen bin
    // has a neighbour on each side for the parabola.
    const size_t lo = std::max<size_t>(1, binOf(lowHz, rate, spectrum.size()));
    const size_t hi = std::min(spectrum.size() - 2, binOf(highHz, rate, spectrum.size()));
    size_t best = lo;
    for (size_t k = lo; k <= hi; ++k)
        if (spectrum[k] > spectrum[best])
            best = k;
    const double a = spectrum[best - 1];
    const double b = spectrum[best];
    const double c = spectrum[best + 1];
    // Vertex of the parabola through three bins, in bins from best. With a = 1, b = 3 and c = 2
    // the denominator is -3 and the offset is about +0.17, toward the larger neighbour. A zero
    // denominator keeps the bin centre.
    const double denominator = a - 2.0 * b + c;
    const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    const double fftSize = 2.0 * static_cast<double>(spectrum.size() - 1);
    return (static_cast<double>(best) + offset) * rate / fftSize;
}

double bandMagnitude(const std::vector<double>& spectrum, double rate, double lowHz, double highHz)
{
    const size_t lo = binOf(lowHz, rate, spectrum.size());
    // hi is raised to lo when highHz maps below lowHz, so the inclusive band always holds at least
    // one bin and the divisor is at least 1.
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
    // A `from` at or past the end gives 0 instead of reading out of range.
    return from < x.size() ? peakLevel(x.data() + from, x.size() - from) : 0.0f;
}

double worstStretchMean(const float* x, size_t count, size_t stretch)
{
    double worst = 0.0;
    // A stretch of 0 ends the loop at once and returns 0. The mean's absolute value is taken, so
    // an offset of either sign counts. With stretch 4 and 10 samples, samples 0..3 and 4..7 are
    // measured and the last two are left out.
    for (size_t at = 0; stretch > 0 && at + stretch <= count; at += stretch)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + stretch; ++i)
            sum += x[i];
        worst = std::max(worst, std::fabs(sum / static_cast<double>(stretch)));
    }
    return worst;
}

double worstStretchMean(const std::vector<float>& x, size_t stretch)
{
    return worstStretchMean(x.data(), x.size(), stretch);
}

float maxStep(const float* x, size_t count)
{
    float step = 0.0f;
    // Starts at 1, so fewer than two samples give 0.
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
    // A frameSize of 0 yields an empty list instead of looping.
    for (size_t start = 0; frameSize > 0 && start + frameSize <= x.size(); start += frameSize)
        levels.push_back(rmsDb(x.data() + start, frameSize));
    return levels;
}

int countOnsets(const std::vector<double>& levelsDb, double riseDb, size_t lookBack, double rangeDb)
{
    if (levelsDb.empty())
        return 0;
    // The loudest frame of the whole series sets the floor: a rise more than rangeDb under it
    // never counts, however steep it is.
    const double loudest = *std::max_element(levelsDb.begin(), levelsDb.end());
    int onsets = 0;
    // The first rise can count at once. After an onset, armed stays false until a frame falls
    // riseDb under the highest frame since that onset.
    bool armed = true;
    double peakSinceOnset = kSilenceDb;
    // Frame 0 has no earlier frames to compare with and is never an onset.
    for (size_t i = 1; i < levelsDb.size(); ++i)
    {
        peakSinceOnset = std::max(peakSinceOnset, levelsDb[i]);
        if (!armed && levelsDb[i] <= peakSinceOnset - riseDb)
            armed = true;
        // The comparison frames are the up to lookBack frames before i, fewer near the start.
        // Example: with riseDb 6 and levels -40, -40, -30, frame 2 rises 10 dB over the quietest
        // and counts if it lies within rangeDb of the loudest.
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
        // Bin width rate / fftSize matches averagedSpectrum's fftSize/2 + 1 layout. Magnitudes are
        // squared to weight by power, and silent or too-short input returns 0.
        const double hz = static_cast<double>(k) * rate / fftSize;
        if (hz > maxHz)
            break;
        const double power = spectrum[k] * spectrum[k];
        weighted += hz * power;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

namespace {
// A power spectrum in dB on a scale of cents above lowHz, floored 60 dB
// under its loudest bin within the range.
std::vector<double> centsProfile(const std::vector<double>& power, double rate, double lowHz, double highHz)
{
    constexpr double kRangeDb = 60.0;
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    // One entry per cent, truncated: 100 Hz to 200 Hz gives 1200 entries, with entry c lying c
    // cents above lowHz.
    const auto steps = static_cast<size_t>(1200.0 * std::log2(highHz / lowHz));
    std::vector<double> profile(steps);
    double loudest = kSilenceDb;
    for (size_t c = 0; c < steps; ++c)
    {
        // The fractional bin c cents above lowHz. Power is interpolated linearly between the two
        // bins around it, and a bin past the end reads 0.
        const double bin = lowHz * std::pow(2.0, static_cast<double>(c) / 1200.0) / binHz;
        const auto k = static_cast<size_t>(bin);
        const double f = bin - static_cast<double>(k);
        const double p = k + 1 < power.size() ? (1.0 - f) * power[k] + f * power[k + 1] : 0.0;
        // The 1e-30 floor keeps log10 finite (-300 dB); the clamp below then lifts it to 0.
        profile[c] = 10.0 * std::log10(std::max(p, 1e-30));
        loudest = std::max(loudest, profile[c]);
    }
    // Shifts each profile so its loudest entry reads 60 and clamps anything more than 60 dB down
    // to 0. With a loudest entry of -20 dB, an entry at -50 dB becomes 30.
    for (double& v : profile)
        v = std::max(0.0, v - (loudest - kRangeDb));
    return profile;
}
} // namespace

double spectralShiftCents(const std::vector<double>& from, const std::vector<double>& to, double rate, double lowHz,
                          double highHz, double minCents, double maxCents)
{
    const std::vector<double> a = centsProfile(from, rate, lowHz, highHz);
    const std::vector<double> b = centsProfile(to, rate, lowHz, highHz);
    // Lags are whole cents from floor(minCents) to ceil(maxCents). Lag L pairs entry c of `from`
    // with entry c + L of `to`, so a positive result means the partials of `to` lie higher.
    const auto first = static_cast<long>(std::floor(minCents));
    const auto last = static_cast<long>(std::ceil(maxCents));
    std::vector<double> score;
    for (long lag = first; lag <= last; ++lag)
    {
        double sum = 0.0;
        for (size_t c = 0; c < a.size(); ++c)
        {
            const long j = static_cast<long>(c) + lag;
            if (j >= 0 && j < static_cast<long>(b.size()))
                sum += a[c] * b[static_cast<size_t>(j)];
        }
        score.push_back(sum);
    }
    const auto best = static_cast<size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    double offset = 0.0;
    // Only an interior peak is refined; a best lag at either end returns that whole-cent lag.
    // Example: minCents -50, best index 60 and offset 0.2 give 10.2 cents.
    if (best > 0 && best + 1 < score.size())
    {
        const double denominator = score[best - 1] - 2.0 * score[best] + score[best + 1];
        offset = denominator != 0.0 ? 0.5 * (score[best - 1] - score[best + 1]) / denominator : 0.0;
    }
    return static_cast<double>(first) + static_cast<double>(best) + offset;
}

double offPitchShare(const std::vector<double>& power, double rate, double gridHz, double maxHz, double inCents,
                     double reachCents)
{
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    double near = 0.0;
    double off = 0.0;
    for (int h = 1; gridHz * h <= maxHz; ++h)
    {
        const double centre = gridHz * h;
        // Cents from the harmonic half way up to the next one. This shrinks as h grows (about 702
        // cents for h = 1, about 84 for h = 10). The half-way point below lies more cents away, so
        // the windows of neighbouring harmonics cannot overlap.
        const double halfWay = 1200.0 * std::log2((centre + 0.5 * gridHz) / centre);
        const double reach = std::min(reachCents, halfWay);
        const double low = centre * std::pow(2.0, -reach / 1200.0);
        const double high = centre * std::pow(2.0, reach / 1200.0);
        // Walks from the truncated low bin to one past high, keeping only bins inside [low, high]
        // and inside the spectrum, so truncation does not drop an edge bin.
        for (auto k = static_cast<size_t>(low / binHz); k <= static_cast<size_t>(high / binHz) + 1; ++k)
        {
            const double hz = static_cast<double>(k) * binHz;
            if (k >= power.size() || hz < low || hz > high)
                continue;
            near += power[k];
            if (std::fabs(1200.0 * std::log2(hz / centre)) > inCents)
                off += power[k];
        }
    }
    // 0 when no power lies near any harmonic.
    return near > 0.0 ? off / near : 0.0;
}

HarmonicSpread harmonicSpread(const std::vector<double>& power, double rate, double noteHz, int harmonics,
                              double reachCents)
{
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    double total = 0.0;
    double sum = 0.0;
    double squares = 0.0;
    for (int h = 1; h <= harmonics; ++h)
    {
        const double centre = noteHz * h;
        const double low = centre * std::pow(2.0, -reachCents / 1200.0);
        const double high = centre * std::pow(2.0, reachCents / 1200.0);
        for (auto k = static_cast<size_t>(low / binHz); k <= static_cast<size_t>(high / binHz) + 1; ++k)
        {
            const double hz = static_cast<double>(k) * binHz;
            if (k >= power.size() || hz < low || hz > high)
                continue;
            // Signed offset of the bin from its harmonic, weighted by power: a bin at 1.01 times
            // the centre sits about +17.2 cents off.
            const double cents = 1200.0 * std::log2(hz / centre);
            total += power[k];
            sum += power[k] * cents;
            squares += power[k] * cents * cents;
        }
    }
    // No power within reach of any harmonic returns zero centre and zero width.
    if (total <= 0.0)
        return {};
    const double mean = sum / total;
    // Variance as E[c²] - mean², clamped at 0 where rounding leaves it slightly negative.
    return {mean, std::sqrt(std::max(0.0, squares / total - mean * mean))};
}

namespace {
// The partial near `hz` in the Hann-windowed frame of x that starts at
// `start`: its offset in cents (the loudest within 150 cents, interpolated
// between 3-cent steps) and its magnitude.
struct FramePartial
{
    double cents;
    double magnitude;
};

FramePartial partialIn(const std::vector<float>& x, const std::vector<double>& window, size_t start, double rate,
                       double hz)
{
    constexpr double kReachCents = 150.0;
    constexpr double kStepCents = 3.0;
    std::vector<double> magnitude;
    // Probes in 3-cent steps from -150 to +150 cents around hz. Each probe is one DFT term of the
    // windowed frame, with a phasor multiplied by step on each sample. The frame must fit: start +
    // window.size() <= x.size().
    for (double cents = -kReachCents; cents <= kReachCents; cents += kStepCents)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz * std::pow(2.0, cents / 1200.0) / rate);
        std::complex<double> turn = 1.0;
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < window.size(); ++i)
        {
            sum += window[i] * static_cast<double>(x[start + i]) * turn;
            turn *= step;
        }
        magnitude.push_back(std::abs(sum));
    }
    const auto best = static_cast<size_t>(std::max_element(magnitude.begin(), magnitude.end()) - magnitude.begin());
    double cents = -kReachCents + kStepCents * static_cast<double>(best);
    // Parabolic refinement in probe steps, scaled by 3 cents, only for a peak with probes on both
    // sides; the magnitude returned stays that of the best probe.
    if (best > 0 && best + 1 < magnitude.size())
    {
        const double a = magnitude[best - 1];
        const double b = magnitude[best];
        const double c = magnitude[best + 1];
        const double denominator = a - 2.0 * b + c;
        if (denominator != 0.0)
            cents += kStepCents * 0.5 * (a - c) / denominator;
    }
    return {cents, magnitude[best]};
}

std::vector<double> hannWindow(size_t frame)
{
    std::vector<double> window(frame);
    for (size_t i = 0; i < frame; ++i)
        window[i] = hann(i, frame);
    return window;
}
} // namespace

std::vector<double> partialTrack(const std::vector<float>& x, double rate, double hz, size_t frame, size_t hop)
{
    const std::vector<double> window = hannWindow(frame);
    std::vector<double> track;
    // Only full frames are analysed, one every hop samples, and each offset is turned back into
    // Hz: +12 cents at 440 Hz gives about 443.06 Hz.
    for (size_t start = 0; start + frame <= x.size(); start += hop)
        track.push_back(hz * std::pow(2.0, partialIn(x, window, start, rate, hz).cents / 1200.0));
    return track;
}

double partialCentsByLevel(const std::vector<float>& x, double rate, double hz, size_t frame, size_t hop)
{
    const std::vector<double> window = hannWindow(frame);
    double weighted = 0.0;
    double total = 0.0;
    for (size_t start = 0; start + frame <= x.size(); start += hop)
    {
        const FramePartial p = partialIn(x, window, start, rate, hz);
        // Weights each frame by its squared magnitude, so quiet frames between notes barely move
        // the mean. The result is 0 when no full frame fits or all frames are silent.
        weighted += p.magnitude * p.magnitude * p.cents;
        total += p.magnitude * p.magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double wobbleCents(const std::vector<double>& hz)
{
    if (hz.empty())
        return 0.0;
    // Deviations are taken in log frequency around the geometric mean. For example, 440 Hz and 880
    // Hz have a log mean half an octave above 440, deviate by ±600 cents and give 600. Empty input
    // returns 0.
    double logMean = 0.0;
    for (double f : hz)
        logMean += std::log2(f);
    logMean /= static_cast<double>(hz.size());
    double sum = 0.0;
    for (double f : hz)
        sum += std::pow(1200.0 * (std::log2(f) - logMean), 2.0);
    return std::sqrt(sum / static_cast<double>(hz.size()));
}

std::vector<float> highPassed(const std::vector<float>& x, double rate, double hz, int order)
{
    std::vector<double> y(x.begin(), x.end());
    const double w = 2.0 * M_PI * hz / rate;
    // Each stage is a bilinear second-order high-pass whose Q comes from one Butterworth pole
    // pair, so order/2 stages cascade. For order 4 the Qs are about 1.307 and 0.541.
    for (int stage = 0; stage < order / 2; ++stage)
    {
        // The Butterworth poles, taken in pairs.
        const double q = 1.0 / (2.0 * std::sin(M_PI * (2.0 * stage + 1.0) / (2.0 * order)));
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + std::cos(w)) / 2.0 / a0;
        const double b1 = -(1.0 + std::cos(w)) / a0;
        const double a1 = -2.0 * std::cos(w) / a0;
        const double a2 = (1.0 - alpha) / a0;
        // Each stage starts from zero state and runs over the whole signal, in double, before the
        // next stage. The result returns to float at the end.
        double x1 = 0.0;
        double x2 = 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
        for (double& v : y)
        {
            // Direct form I; for this high-pass b2 equals b0, so b0 also multiplies x2.
            const double out = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return std::vector<float>(y.begin(), y.end());
}

double balanceDb(const std::vector<float>& left, const std::vector<float>& right)
{
    double l = 0.0;
    double r = 0.0;
    for (float v : left)
        l += static_cast<double>(v) * v;
    for (float v : right)
        r += static_cast<double>(v) * v;
    // Energies are sums, not means, so channels of different lengths compare as whole signals.
    // Either side silent gives 0 dB, and left with twice the energy of right reads about +3.01 dB.
    return l > 0.0 && r > 0.0 ? 10.0 * std::log10(l / r) : 0.0;
}

std::vector<double> thirdOctaveLevelsDb(const std::vector<float>& x, double rate)
{
    constexpr int32_t kFrame = 4096;
    const std::vector<double> spectrum = averagedSpectrum(x, kFrame);
    std::vector<double> levels;
    // Centres 50, 63, 79.4 ... 12800 Hz, 25 bands, since the next centre (about 16127 Hz) passes
    // 16000. Each band reaches a sixth of an octave either side and is open at its top.
    for (double centre = 50.0; centre <= 16000.0; centre *= std::pow(2.0, 1.0 / 3.0))
    {
        const double low = centre * std::pow(2.0, -1.0 / 6.0);
        const double high = centre * std::pow(2.0, 1.0 / 6.0);
        double power = 0.0;
        for (size_t k = 1; k < spectrum.size(); ++k)
        {
            const double hz = static_cast<double>(k) * rate / kFrame;
            if (hz >= low && hz < high)
                power += spectrum[k] * spectrum[k];
        }
        // Squared averaged magnitudes give power. A band holding no bin (possible at low centres)
        // reads the 1e-30 floor, -300 dB.
        levels.push_back(10.0 * std::log10(std::max(power, 1e-30)));
    }
    return levels;
}

std::vector<float> whiteNoise(int32_t n, float amplitude, uint32_t seed)
{
    // A negative n gives an empty vector.
    std::vector<float> out(static_cast<size_t>(std::max(n, 0)));
    uint32_t state = seed;
    for (float& s : out)
    {
        // Linear congruential step, wrapping modulo 2^32, so a seed always yields the same noise.
        // The top 24 bits divided by 2^23 span 0..2, and subtracting 1 maps them to -1..1 before
        // scaling.
        state = state * 1664525u + 1013904223u;
        s = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}
} // namespace audiomeasure
