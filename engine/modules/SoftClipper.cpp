/*
 * Soft-clips each voice's samples at twice the sample rate. For every input sample, a polyphase
 * split of a symmetric 66-tap low-pass makes two oversampled values from the recent inputs. Each
 * value is doubled, then bent by linear interpolation in a 16384-entry arctangent table. The 66
 * most recent shaped values are then filtered down to one output. The filter taps, phase tables
 * and curve are function-local statics shared by every instance; init builds them and allocates
 * the zero-filled histories before processBlock can do more than output silence. Per-voice write
 * positions persist between blocks.
 */
#include "engine/modules/SoftClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int32_t kAtanSize = 16384;
constexpr int32_t kAtanCentre = 8192;
// Table steps per unit of input (8192 / 10), so -10 maps to index 0 and +10 to 16384, one past the
// end.
constexpr float kCurveScale = 819.2f;

// First half of the symmetric 66-tap low-pass for the doubled rate; h[65 - i] = h[i].
constexpr double kClipFilterHalf[33] = {
    -0.000404385841527682, -0.000726230961160342, 0.0000483662115820775, 0.00185822333490595,
    0.00247612221839208,   0.000295580321019466,  -0.0021763898660213,   -0.00086460752295453,
    0.00299427574780429,   0.00298724661574068,   -0.00242004509072902,  -0.00513120670083245,
    0.000826966198767658,  0.00728081524803676,   0.00237858278217639,   -0.00844812024045896,
    -0.00701133049168691,  0.00780981077931836,   0.0126821654423405,    -0.00440606640828357,
    -0.0184736139604669,   -0.00255584166515306,  0.0230506029365308,    0.0137314876882914,
    -0.0245846448923371,   -0.0298017110595947,   0.0204749146196215,    0.0523946745359997,
    -0.00572614119920118,  -0.0882307071001242,   -0.0374637061816171,   0.185831745443371,
    0.404464895440028};

// Mirrors the 33 stored coefficients into all 66: i = 0 sets h[0] and h[65], and i = 32 sets h[32]
// and h[33], so every tap is written exactly once.
struct ClipFilter
{
    double h[SoftClipper::kTapCount];
    ClipFilter()
    {
        for (int32_t i = 0; i < 33; ++i)
            h[i] = h[SoftClipper::kTapCount - 1 - i] = kClipFilterHalf[i];
    }
};

// The two interpolation phases laid out in input order: phase0[j] = h[63 - 2j],
// phase1[j] = h[64 - 2j].
// reversed[j] = h[65 - j], the decimation taps in history order.
struct ClipPhases
{
    // The odd-indexed taps h[63], h[61] … h[1]; with phase1 (h[64] … h[2]), each oversampled value
    // becomes a 32-term product over real inputs alone, with no interleaved zeros to multiply.
    double phase0[32];
    double phase1[32];
    double reversed[SoftClipper::kTapCount];
    explicit ClipPhases(const double* h)
    {
        for (int32_t j = 0; j < 32; ++j)
        {
            phase0[j] = h[63 - 2 * j];
            phase1[j] = h[64 - 2 * j];
        }
        for (int32_t j = 0; j < SoftClipper::kTapCount; ++j)
            reversed[j] = h[SoftClipper::kTapCount - 1 - j];
    }
};

// Built on first use, which init makes happen on the setup thread.
const ClipPhases& clipPhases()
{
    static const ClipPhases phases(SoftClipper::filterTable());
    return phases;
}

typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

// memcpy reads two coefficients at a time without needing the 16-byte alignment that a direct Pair
// load would assume.
Pair loadPair(const double* p)
{
    Pair x;
    std::memcpy(&x, p, sizeof(x));
    return x;
}

struct AtanCurve
{
    float table[kAtanSize];
    AtanCurve()
    {
        for (int32_t i = 0; i < kAtanSize; ++i)
            table[i] = static_cast<float>(std::atan((i - kAtanCentre) / 819.2));
    }
};

float shape(const float* table, float y, float low, float high)
{
    if (y >= 10.0f)
        return high;
    if (!(y >= -10.0f)) // also catches NaN
        return std::isnan(y) ? 0.0f : low;
    const float p = y * kCurveScale + static_cast<float>(kAtanCentre);
    int32_t i = static_cast<int32_t>(p);
    // Float rounding can push p to 16384 for y just under 10; the clamp keeps i in the table, and
    // the next line then reuses table[i].
    i = std::clamp(i, 0, kAtanSize - 1);
    const float f = p - static_cast<float>(i);
    const float next = i + 1 < kAtanSize ? table[i + 1] : table[i];
    return (1.0f - f) * table[i] + f * next;
}
} // namespace

const double* SoftClipper::filterTable()
{
    static const ClipFilter filter;
    return filter.h;
}

// Built on first use; static storage guarantees one thread-safe construction and
// that no clipper can ever see it freed.
const float* SoftClipper::atanTable()
{
    static const AtanCurve curve;
    return curve.table;
}

SoftClipper::SoftClipper() = default;

SoftClipper::~SoftClipper() { freeBuffers(); }

int32_t SoftClipper::init(float rate)
{
    freeBuffers();
    sampleRate = rate;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // The () zero-fills each history, so the first windows read silence.
        inputHistory[v] = new (std::nothrow) float[kHistoryLength]();
        overHistory[v] = new (std::nothrow) float[kHistoryLength]();
        if (inputHistory[v] == nullptr || overHistory[v] == nullptr)
            return freeBuffers(), 1;
        // The two copies are written 256 apart, so the window behind the upper position is always
        // contiguous.
        inputWriteA[v] = overWriteA[v] = kWrapTo;
        inputWriteB[v] = overWriteB[v] = 0;
    }
    // Touching all three shared tables here runs their one-time construction on the setup thread
    // rather than inside the first block.
    curve = atanTable();
    filterTable();
    clipPhases();
    curveHigh = curve[kAtanSize - 1];
    curveLow = curve[0];
    return 0;
}

void SoftClipper::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // Nulling the pointers makes processBlock output silence and resetVoice return, and makes
        // a repeated call harmless.
        delete[] inputHistory[v];
        delete[] overHistory[v];
        inputHistory[v] = overHistory[v] = nullptr;
    }
}

void SoftClipper::resetVoice(int32_t voice)
{
    if (voice < 0 || voice >= kMaxVoices || inputHistory[voice] == nullptr)
        return;
    // Write positions are kept; with both copies zeroed, every window reads silence until new
    // samples fill it.
    std::fill(inputHistory[voice], inputHistory[voice] + kHistoryLength, 0.0f);
    std::fill(overHistory[voice], overHistory[voice] + kHistoryLength, 0.0f);
}

void SoftClipper::processBlock(float* samples, int32_t count, int32_t voice)
{
    if (samples == nullptr || count <= 0)
        return;
    if (voice < 0 || voice >= kMaxVoices || inputHistory[voice] == nullptr || curve == nullptr)
    {
        std::fill(samples, samples + count, 0.0f);
        return;
    }
    const double* h = filterTable();
    const ClipPhases& phases = clipPhases();
    const double* phase0 = phases.phase0;
    const double* phase1 = phases.phase1;
    const double* reversed = phases.reversed;
    float* in = inputHistory[voice];
    float* over = overHistory[voice];
    int32_t& ia = inputWriteA[voice];
    int32_t& ib = inputWriteB[voice];
    int32_t& oa = overWriteA[voice];
    int32_t& ob = overWriteB[voice];
    for (int32_t n = 0; n < count; ++n)
    {
        float x = samples[n];
        // NaN becomes 0 and infinities become ±1e6, so the sums stay finite.
        if (!std::isfinite(x))
            x = std::isnan(x) ? 0.0f : std::copysign(1e6f, x);
        // When the upper position reaches 512, both positions drop back by 256, so ia - 33 is
        // never below 223.
        in[ia++] = x;
        in[ib++] = x;
        if (ia >= kHistoryLength)
        {
            ia = kWrapTo;
            ib = 0;
        }
        // w[0..32]: the 33 most recent inputs, w[32] = x.
        const float* w = in + ia - 33;
        // Independent partial sums, two lanes at a time.
        Pair a0 = {}, b0 = {}, a1 = {}, b1 = {};
        // Four independent accumulators keep each addition from waiting on the previous one. w[j]
        // meets h[63 - 2j] for the first phase and h[64 - 2j] for the second.
        for (int32_t j = 0; j < 32; j += 4)
        {
            const Pair x0 = {static_cast<double>(w[j]), static_cast<double>(w[j + 1])};
            const Pair x1 = {static_cast<double>(w[j + 2]), static_cast<double>(w[j + 3])};
            a0 += x0 * loadPair(phase0 + j);
            b0 += x1 * loadPair(phase0 + j + 2);
            a1 += x0 * loadPair(phase1 + j);
            b1 += x1 * loadPair(phase1 + j + 2);
        }
        const Pair s0pair = a0 + b0;
        const Pair s1pair = a1 + b1;
        // Doubling restores the level lost because each phase uses only every other tap.
        const float y0 = 2.0f * static_cast<float>(s0pair[0] + s0pair[1]);
        const float y1 = 2.0f * static_cast<float>(s1pair[0] + s1pair[1]);
        const float s0 = shape(curve, y0, curveLow, curveHigh);
        const float s1 = shape(curve, y1, curveLow, curveHigh);
        // Both values go into both copies in time order, s1 after s0; oa starts at 256 and steps
        // by 2, so it reaches 512 exactly.
        over[oa++] = s0;
        over[ob++] = s0;
        over[oa++] = s1;
        over[ob++] = s1;
        if (oa >= kHistoryLength)
        {
            oa = kWrapTo;
            ob = 0;
        }
        // v[65] is s1. Only this one filtered value is computed per input, which is the decimation
        // back to the input rate.
        const float* v = over + oa - kTapCount;
        Pair c0 = {}, c1 = {};
        for (int32_t j = 0; j < 64; j += 4)
        {
            const Pair x0 = {static_cast<double>(v[j]), static_cast<double>(v[j + 1])};
            const Pair x1 = {static_cast<double>(v[j + 2]), static_cast<double>(v[j + 3])};
            c0 += x0 * loadPair(reversed + j);
            c1 += x1 * loadPair(reversed + j + 2);
        }
        const Pair sum = c0 + c1;
        // The loop covers taps 0..63; reversed[64] and reversed[65] equal h[1] and h[0], so they
        // are added here.
        const double tail = static_cast<double>(v[64]) * h[1] + static_cast<double>(v[65]) * h[0];
        samples[n] = static_cast<float>((sum[0] + sum[1]) + tail);
    }
}
