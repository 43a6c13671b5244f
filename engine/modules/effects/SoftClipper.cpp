#include "engine/modules/effects/SoftClipper.h"

#include "engine/modules/dsp/FastAtan.h"
#include "engine/modules/dsp/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

namespace {
// First half of the symmetric 66-tap low-pass for the doubled rate; h[65 - i] = h[i].
constexpr double kClipFilterHalf[33] = {
    -0.000404385841527682, -0.000726230961160342, 0.0000483662115820775, 0.00185822333490595,  0.00247612221839208,
    0.000295580321019466,  -0.0021763898660213,   -0.00086460752295453,  0.00299427574780429,  0.00298724661574068,
    -0.00242004509072902,  -0.00513120670083245,  0.000826966198767658,  0.00728081524803676,  0.00237858278217639,
    -0.00844812024045896,  -0.00701133049168691,  0.00780981077931836,   0.0126821654423405,   -0.00440606640828357,
    -0.0184736139604669,   -0.00255584166515306,  0.0230506029365308,    0.0137314876882914,   -0.0245846448923371,
    -0.0298017110595947,   0.0204749146196215,    0.0523946745359997,    -0.00572614119920118, -0.0882307071001242,
    -0.0374637061816171,   0.185831745443371,     0.404464895440028};

constexpr int32_t kHistory = SoftClipper::kHistory;
constexpr int32_t kDecimationTaps = SoftClipper::kTapCount / 2; // per phase
// Samples computed together; a block of 44 is one segment.
constexpr int32_t kSegment = 48;
// Working rows: the history, the segment, and room for the last vector's reads.
constexpr int32_t kRow = kHistory + kSegment;
static_assert(kSegment % 6 == 0, "only a call's last segment leaves spare rows, at most SoftClipper::kRowsSpare");
// The largest curve input below +10 that the sampled curve reaches: it is flat from there to +10.
constexpr float kTopKnot = 8191.0f / 819.2f;
// Non-finite inputs are replaced by a large finite value of their sign.
constexpr float kInfinityStandIn = 1e6f;

struct ClipFilter
{
    double h[SoftClipper::kTapCount];
    ClipFilter()
    {
        for (int32_t i = 0; i < 33; ++i)
            h[i] = h[SoftClipper::kTapCount - 1 - i] = kClipFilterHalf[i];
    }
};

// The filter split for single precision, folded on its symmetry. Interpolation:
// with w the 32 inputs before the current one, oldest first, the two new
// samples are 2 sum w[j] h[63 - 2j] and 2 sum w[j] h[64 - 2j]; the second
// filter is the first reversed, so with P = sum even[j] (w[j] + w[31 - j]) and
// M = sum odd[j] (w[j] - w[31 - j]) over j < 16 they are P + M and P - M.
// Decimation: with a[i], b[i] the 33 most recent samples of each phase,
// oldest first, the output is sum b[i] h[64 - 2i] + a[i] h[65 - 2i], which is
// sum (a[i] + b[32 - i]) h[65 - 2i].
// A coefficient in every lane of the widest vector: the lane loops take it
// with one load, where spreading the scalar would cost a shuffle (and GCC
// would add 0 to it first, as -0 + 0 is +0).
struct alignas(64) Splat
{
    float lanes[16];
};

struct ClipCoefficients
{
    float upEven[kHistory / 2];
    float upOdd[kHistory / 2];
    float down[kDecimationTaps];
    Splat upEvenLanes[kHistory / 2];
    Splat upOddLanes[kHistory / 2];
    Splat downLanes[kDecimationTaps];
    explicit ClipCoefficients(const double* h)
    {
        for (int32_t j = 0; j < kHistory / 2; ++j)
        {
            const double first = 2.0 * h[63 - 2 * j];
            const double last = 2.0 * h[63 - 2 * (kHistory - 1 - j)];
            upEven[j] = static_cast<float>(0.5 * (first + last));
            upOdd[j] = static_cast<float>(0.5 * (first - last));
            std::fill(std::begin(upEvenLanes[j].lanes), std::end(upEvenLanes[j].lanes), upEven[j]);
            std::fill(std::begin(upOddLanes[j].lanes), std::end(upOddLanes[j].lanes), upOdd[j]);
        }
        for (int32_t i = 0; i < kDecimationTaps; ++i)
        {
            down[i] = static_cast<float>(h[65 - 2 * i]);
            std::fill(std::begin(downLanes[i].lanes), std::end(downLanes[i].lanes), down[i]);
        }
    }
};

// Built on first use, which init makes happen on the setup thread.
const ClipCoefficients& clipCoefficients()
{
    static const ClipCoefficients coefficients(SoftClipper::filterTable());
    return coefficients;
}

struct CurveEnds
{
    float high = static_cast<float>(std::atan(static_cast<double>(kTopKnot)));
    float low = static_cast<float>(std::atan(-static_cast<double>(SoftClipper::kCurveRange)));
};

const CurveEnds& curveEnds()
{
    static const CurveEnds ends;
    return ends;
}

using vec::load;
using vec::store;

// Pins a vector to a register: GCC would otherwise reload a value it can read
// again from memory rather than keep it, and hoist every tap's broadcast
// coefficient out of the loop into memory, which makes the loops load-bound.
// Clang checks the constraint against the template's own target, which lacks
// the wide registers, and rejects it.
template <typename V>
__attribute__((always_inline)) inline void keep(V& v)
{
#if !defined(__clang__)
    asm("" : "+x"(v));
#else
    (void)v;
#endif
}

// f(r) for r = 0 .. N - 1 with r a constant, so arrays of vectors indexed by
// it stay in registers.
template <int32_t N, typename F, int32_t... I>
__attribute__((always_inline)) inline void unrolledOver(F&& f, std::integer_sequence<int32_t, I...>)
{
    (f(std::integral_constant<int32_t, I>{}), ...);
}

template <int32_t N, typename F>
__attribute__((always_inline)) inline void unrolled(F&& f)
{
    unrolledOver<N>(f, std::make_integer_sequence<int32_t, N>{});
}

// count floats, a vector at a time, then one by one: a library copy of a
// length known only at run time costs more to start than these few vectors.
template <typename V>
__attribute__((always_inline)) inline void copyFloats(float* to, const float* from, int32_t count)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    int32_t i = 0;
    for (; i + width <= count; i += width)
    {
        V v;
        load(v, from + i);
        store(to + i, v);
    }
    for (; i < count; ++i)
        to[i] = from[i];
}

// Non-finite samples in place: NaN becomes 0, an infinity the stand-in of its
// sign; a whole vector at once, with masks, as most blocks hold none.
template <typename V>
__attribute__((always_inline)) inline void sanitize(float* at)
{
    using Bits = vec::Mask<V>;
    const Bits signBit = Bits{} + static_cast<int>(0x80000000u);
    V v;
    load(v, at);
    const V magnitude = (V)((Bits)v & ~signBit);
    const V standIn = (V)(((Bits)v & signBit) | (Bits)(V{} + kInfinityStandIn));
    const V finite = magnitude <= std::numeric_limits<float>::max() ? v : standIn;
    const V clean = v == v ? finite : V{};
    store(at, clean);
}

// The curve into out: the arctangent up to the top knot, the end values at and
// beyond +-10. The curve is flat from the top knot up, and the arctangent there
// rounds to the end value itself, so one minimum serves both; below -10 the end
// value is chosen.
template <typename V>
__attribute__((always_inline)) inline void shape(const V& y, const CurveEnds& ends, float* out)
{
    const V inside = y < kTopKnot ? y : V{} + kTopKnot;
    V curve;
    fastAtanFloatLanes(inside, curve);
    const V shaped = y < -SoftClipper::kCurveRange ? V{} + ends.low : curve;
    store(out, shaped);
}

// Both phases' values from..to (float offsets) through the curve in place, in
// a pass of their own: the curves are independent of each other, so their
// long dependency chains overlap.
template <typename V>
__attribute__((always_inline)) inline void shapePhases(float* phase0, float* phase1, int32_t from, int32_t to)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    const CurveEnds& ends = curveEnds();
    for (int32_t i = from; i < to; i += width)
    {
        V y0, y1;
        load(y0, phase0 + i);
        load(y1, phase1 + i);
        shape(y0, ends, phase0 + i);
        shape(y1, ends, phase1 + i);
    }
}

// One segment of n <= kSegment samples of each of K voices, V lanes at a
// time, G vectors side by side in the interpolation and GD in the decimation
// so the sums' dependency chains overlap without running out of registers;
// the voices' chains run side by side too, each with the arithmetic it has
// alone. state[k] holds voice k's 32 inputs, 32 phase-0 and 32 phase-1
// samples, oldest first.
template <typename V, int32_t G, int32_t GD, int32_t K>
__attribute__((always_inline)) inline void clipSegment(float* const* state, float* const* samples, int32_t n)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    constexpr int32_t vectors = kSegment / width;
    static_assert(vectors % G == 0 && vectors % GD == 0, "the groups fill the segment");
    const ClipCoefficients& k = clipCoefficients();

    alignas(64) float x[K][kRow + width];
    alignas(64) float phase0[K][kRow + width];
    alignas(64) float phase1[K][kRow + width];
    alignas(64) float out[K][kSegment];
    for (int32_t s = 0; s < K; ++s)
    {
        copyFloats<V>(x[s], state[s], kHistory);
        copyFloats<V>(phase0[s], state[s] + kHistory, kHistory);
        copyFloats<V>(phase1[s], state[s] + 2 * kHistory, kHistory);
        copyFloats<V>(x[s] + kHistory, samples[s], n);
        std::fill(x[s] + kHistory + n, x[s] + kRow + width, 0.0f);
        for (int32_t i = kHistory; i < kRow; i += width)
            sanitize<V>(x[s] + i);
    }

    // Interpolation: sample t reads x[t .. t + 31].
    for (int32_t g = 0; g < vectors; g += G)
    {
        V even[K][G], odd[K][G];
        for (int32_t s = 0; s < K; ++s)
            for (int32_t c = 0; c < G; ++c)
                even[s][c] = odd[s][c] = V{};
        for (int32_t j = 0; j < kHistory / 2; ++j)
        {
            const float ce = k.upEven[j];
            const float co = k.upOdd[j];
            for (int32_t s = 0; s < K; ++s)
                for (int32_t c = 0; c < G; ++c)
                {
                    V first, last;
                    load(first, x[s] + (g + c) * width + j);
                    load(last, x[s] + (g + c) * width + kHistory - 1 - j);
                    // Loaded once into a register for the sum and the difference (left
                    // to itself GCC folds each load into both, loading it twice). Clang
                    // checks the constraint against this template's own target, which
                    // lacks the wide registers, and rejects it.
#if !defined(__clang__)
                    asm("" : "+x"(first), "+x"(last));
#endif
                    even[s][c] += (first + last) * ce;
                    odd[s][c] += (first - last) * co;
                }
        }
        for (int32_t s = 0; s < K; ++s)
            for (int32_t c = 0; c < G; ++c)
            {
                const V y0 = even[s][c] + odd[s][c];
                const V y1 = even[s][c] - odd[s][c];
                store(phase0[s] + kHistory + (g + c) * width, y0);
                store(phase1[s] + kHistory + (g + c) * width, y1);
            }
    }
    for (int32_t s = 0; s < K; ++s)
        shapePhases<V>(phase0[s], phase1[s], kHistory, kRow);

    // Decimation: sample t reads both phases at t .. t + 32 (its own two last),
    // even and odd taps in separate sums so the dependency chains are short.
    for (int32_t g = 0; g < vectors; g += GD)
    {
        V even[K][GD], odd[K][GD];
        for (int32_t s = 0; s < K; ++s)
            for (int32_t c = 0; c < GD; ++c)
                even[s][c] = odd[s][c] = V{};
        for (int32_t i = 0; i + 1 < kDecimationTaps; i += 2)
        {
            const float tapEven = k.down[i];
            const float tapOdd = k.down[i + 1];
            for (int32_t s = 0; s < K; ++s)
                for (int32_t c = 0; c < GD; ++c)
                {
                    V a0, b0, a1, b1;
                    load(a0, phase0[s] + (g + c) * width + i);
                    load(b0, phase1[s] + (g + c) * width + kDecimationTaps - 1 - i);
                    load(a1, phase0[s] + (g + c) * width + i + 1);
                    load(b1, phase1[s] + (g + c) * width + kDecimationTaps - 2 - i);
                    even[s][c] += (a0 + b0) * tapEven;
                    odd[s][c] += (a1 + b1) * tapOdd;
                }
        }
        const float tapLast = k.down[kDecimationTaps - 1];
        for (int32_t s = 0; s < K; ++s)
            for (int32_t c = 0; c < GD; ++c)
            {
                V a, b;
                load(a, phase0[s] + (g + c) * width + kDecimationTaps - 1);
                load(b, phase1[s] + (g + c) * width);
                const V sum = even[s][c] + (odd[s][c] + (a + b) * tapLast);
                store(out[s] + (g + c) * width, sum);
            }
    }
    for (int32_t s = 0; s < K; ++s)
    {
        copyFloats<V>(samples[s], out[s], n);
        copyFloats<V>(state[s], x[s] + n, kHistory);
        copyFloats<V>(state[s] + kHistory, phase0[s] + n, kHistory);
        copyFloats<V>(state[s] + 2 * kHistory, phase1[s] + n, kHistory);
    }
}

// count samples of each of K voices, a segment at a time.
template <typename V, int32_t G, int32_t GD, int32_t K>
__attribute__((always_inline)) inline void clipVoices(float* const* state, float* const* samples, int32_t count)
{
    for (int32_t done = 0; done < count; done += kSegment)
    {
        float* at[K];
        for (int32_t s = 0; s < K; ++s)
            at[s] = samples[s] + done;
        clipSegment<V, G, GD, K>(state, at, std::min(kSegment, count - done));
    }
}

// With the voices in the lanes: row t of each working array holds sample t
// of every voice, so each filter tap is one aligned load shared by all lanes,
// and a loaded row stays in a register for the R outputs beside it that read
// it too. Each lane's arithmetic is exactly clipSegment's, term by term.

// rows rows of L lanes from L voices' time-ordered samples (from[s] + offset),
// into to; eight rows at a time through registers where the lanes are eight.
template <typename V>
__attribute__((always_inline)) inline void rowsFromVoices(float* to, const float* const* from, int32_t offset,
                                                          int32_t rows)
{
    constexpr int32_t L = sizeof(V) / sizeof(float);
    int32_t t = 0;
    if constexpr (L == 8)
        for (; t + 8 <= rows; t += 8)
        {
            V r0, r1, r2, r3, r4, r5, r6, r7;
            load(r0, from[0] + offset + t);
            load(r1, from[1] + offset + t);
            load(r2, from[2] + offset + t);
            load(r3, from[3] + offset + t);
            load(r4, from[4] + offset + t);
            load(r5, from[5] + offset + t);
            load(r6, from[6] + offset + t);
            load(r7, from[7] + offset + t);
            vec::transpose8(r0, r1, r2, r3, r4, r5, r6, r7);
            store(to + (t + 0) * L, r0);
            store(to + (t + 1) * L, r1);
            store(to + (t + 2) * L, r2);
            store(to + (t + 3) * L, r3);
            store(to + (t + 4) * L, r4);
            store(to + (t + 5) * L, r5);
            store(to + (t + 6) * L, r6);
            store(to + (t + 7) * L, r7);
        }
    for (; t < rows; ++t)
        for (int32_t s = 0; s < L; ++s)
            to[t * L + s] = from[s][offset + t];
}

// The reverse: rows rows of from back into each voice's to[s] + offset.
template <typename V>
__attribute__((always_inline)) inline void rowsToVoices(float* const* to, int32_t offset, const float* from,
                                                        int32_t rows)
{
    constexpr int32_t L = sizeof(V) / sizeof(float);
    int32_t t = 0;
    if constexpr (L == 8)
        for (; t + 8 <= rows; t += 8)
        {
            V r0, r1, r2, r3, r4, r5, r6, r7;
            load(r0, from + (t + 0) * L);
            load(r1, from + (t + 1) * L);
            load(r2, from + (t + 2) * L);
            load(r3, from + (t + 3) * L);
            load(r4, from + (t + 4) * L);
            load(r5, from + (t + 5) * L);
            load(r6, from + (t + 6) * L);
            load(r7, from + (t + 7) * L);
            vec::transpose8(r0, r1, r2, r3, r4, r5, r6, r7);
            store(to[0] + offset + t, r0);
            store(to[1] + offset + t, r1);
            store(to[2] + offset + t, r2);
            store(to[3] + offset + t, r3);
            store(to[4] + offset + t, r4);
            store(to[5] + offset + t, r5);
            store(to[6] + offset + t, r6);
            store(to[7] + offset + t, r7);
        }
    for (; t < rows; ++t)
        for (int32_t s = 0; s < L; ++s)
            to[s][offset + t] = from[t * L + s];
}

// The two windows of a filter computing R neighbouring output vectors from
// rows of voices, K rows to a vector (one with the voices in the lanes; two
// with eight voices in a 512-bit vector, where one unaligned load at row t
// gives rows t and t + 1 of every voice, so each tap is one load times one
// broadcast coefficient, with no shuffles). Output vector r starts at row
// t + K r; its tap j reads row t + K r + j of up (the rising window) and row
// t + K r + span - j of down (the falling one). Each row sits in a slot fixed
// at compile time, so moving on a tap replaces one slot of each window rather
// than shifting them; with K rows to a vector the rows of the K tap phases sit
// in K sets of R slots, as the vector beside reads the same rows K taps later.
template <int32_t R, int32_t K>
constexpr int32_t risingSlot(int32_t r, int32_t j)
{
    return j % K * R + (r + j / K) % R;
}

template <int32_t R, int32_t K>
constexpr int32_t fallingSlot(int32_t r, int32_t j)
{
    return j % K * R + ((r - j / K) % R + R) % R;
}

// The rows tap J reads that no slot holds yet: at the first K taps a whole
// set, later one new row in each window.
template <typename V, int32_t R, int32_t K, int32_t J>
__attribute__((always_inline)) inline void moveWindows(V* rising, V* falling, const float* up, const float* down,
                                                       int32_t t, int32_t span)
{
    constexpr int32_t L = sizeof(V) / sizeof(float) / K;
    if constexpr (J < K)
        unrolled<R>([&](auto r) __attribute__((always_inline)) {
            load(rising[risingSlot<R, K>(r, J)], up + (t + K * r + J) * L);
            load(falling[fallingSlot<R, K>(r, J)], down + (t + K * r + span - J) * L);
            keep(rising[risingSlot<R, K>(r, J)]);
            keep(falling[fallingSlot<R, K>(r, J)]);
        });
    else
    {
        constexpr int32_t newest = risingSlot<R, K>(R - 1, J);
        load(rising[newest], up + (t + K * (R - 1) + J) * L);
        keep(rising[newest]);
        constexpr int32_t oldest = fallingSlot<R, K>(0, J);
        load(falling[oldest], down + (t + span - J) * L);
        keep(falling[oldest]);
    }
}

// Interpolation of rows t .. t + K R - 1 into both phases: output t reads
// rows t .. t + 31, tap j the rows j from either end.
template <typename V, int32_t R, int32_t K>
__attribute__((always_inline)) inline void interpolateRows(const float* x, float* phase0, float* phase1, int32_t t)
{
    constexpr int32_t L = sizeof(V) / sizeof(float) / K;
    const ClipCoefficients& k = clipCoefficients();
    V even[R], odd[R], first[K * R], last[K * R];
    unrolled<R>([&](auto r) __attribute__((always_inline)) { even[r] = odd[r] = V{}; });
    unrolled<kHistory / 2>([&](auto j) __attribute__((always_inline)) {
        moveWindows<V, R, K, j>(first, last, x, x, t, kHistory - 1);
        V ce, co;
        load(ce, k.upEvenLanes[j].lanes);
        load(co, k.upOddLanes[j].lanes);
        keep(ce);
        keep(co);
        unrolled<R>([&](auto r) __attribute__((always_inline)) {
            constexpr int32_t f = risingSlot<R, K>(r, j);
            constexpr int32_t l = fallingSlot<R, K>(r, j);
            even[r] += (first[f] + last[l]) * ce;
            odd[r] += (first[f] - last[l]) * co;
        });
    });
    unrolled<R>([&](auto r) __attribute__((always_inline)) {
        const V y0 = even[r] + odd[r];
        const V y1 = even[r] - odd[r];
        store(phase0 + (kHistory + t + K * r) * L, y0);
        store(phase1 + (kHistory + t + K * r) * L, y1);
    });
}

// Decimation of rows t .. t + K R - 1 into out: output t reads phase 0 at
// rows t + i and phase 1 at rows t + 32 - i; even and odd taps in separate
// sums.
template <typename V, int32_t R, int32_t K>
__attribute__((always_inline)) inline void decimateRows(const float* phase0, const float* phase1, float* out, int32_t t)
{
    constexpr int32_t L = sizeof(V) / sizeof(float) / K;
    const ClipCoefficients& k = clipCoefficients();
    V even[R], odd[R], a[K * R], b[K * R];
    unrolled<R>([&](auto r) __attribute__((always_inline)) { even[r] = odd[r] = V{}; });
    unrolled<kDecimationTaps>([&](auto i) __attribute__((always_inline)) {
        moveWindows<V, R, K, i>(a, b, phase0, phase1, t, kDecimationTaps - 1);
        V tap;
        load(tap, k.downLanes[i].lanes);
        keep(tap);
        unrolled<R>([&](auto r) __attribute__((always_inline)) {
            constexpr int32_t ia = risingSlot<R, K>(r, i);
            constexpr int32_t ib = fallingSlot<R, K>(r, i);
            if constexpr (i == kDecimationTaps - 1)
            {
                const V sum = even[r] + (odd[r] + (a[ia] + b[ib]) * tap);
                store(out + (t + K * r) * L, sum);
            }
            else if constexpr (i % 2 == 0)
                even[r] += (a[ia] + b[ib]) * tap;
            else
                odd[r] += (a[ia] + b[ib]) * tap;
        });
    });
}

// The filters and the curve for n <= kSegment rows of eight voices in the
// lanes: x holds 32 rows of history and then the n new inputs, the phases 32
// rows of history each; the n outputs go to out. One vector is one row of
// eight voices (V of eight lanes), R outputs at a time in the interpolation
// and RD in the decimation.
template <typename V, int32_t R, int32_t RD>
__attribute__((always_inline)) inline void clipLaneRows(float* x, float* phase0, float* phase1, float* out, int32_t n)
{
    constexpr int32_t L = sizeof(V) / sizeof(float);
    std::fill(x + (kHistory + n) * L, x + kRow * L, 0.0f);
    for (int32_t t = kHistory; t < kHistory + n; ++t)
        sanitize<V>(x + t * L);

    const int32_t rows = (n + R - 1) / R * R;
    for (int32_t t = 0; t < rows; t += R)
        interpolateRows<V, R, 1>(x, phase0, phase1, t);
    std::fill(phase0 + (kHistory + rows) * L, phase0 + kRow * L, 0.0f);
    std::fill(phase1 + (kHistory + rows) * L, phase1 + kRow * L, 0.0f);
    shapePhases<V>(phase0, phase1, kHistory * L, (kHistory + rows) * L);

    for (int32_t t = 0; t < n; t += RD)
        decimateRows<V, RD, 1>(phase0, phase1, out, t);
}

// The same with a vector holding two rows of eight voices (V of sixteen
// lanes), R vectors at a time in the interpolation and RD in the decimation;
// the rows left over two vectors and then one at a time. An odd n computes
// one row more, which nothing reads.
template <typename V, int32_t R, int32_t RD>
__attribute__((always_inline)) inline void clipPairRows(float* x, float* phase0, float* phase1, float* out, int32_t n)
{
    constexpr int32_t L = 8;
    const int32_t rows = (n + 1) & ~1;
    std::fill(x + (kHistory + n) * L, x + kRow * L, 0.0f);
    for (int32_t t = kHistory; t < kHistory + rows; t += 2)
        sanitize<V>(x + t * L);

    int32_t t = 0;
    for (; t + 2 * R <= rows; t += 2 * R)
        interpolateRows<V, R, 2>(x, phase0, phase1, t);
    for (; t + 4 <= rows; t += 4)
        interpolateRows<V, 2, 2>(x, phase0, phase1, t);
    for (; t < rows; t += 2)
        interpolateRows<V, 1, 2>(x, phase0, phase1, t);
    shapePhases<V>(phase0, phase1, kHistory * L, (kHistory + rows) * L);
    t = 0;
    for (; t + 2 * RD <= rows; t += 2 * RD)
        decimateRows<V, RD, 2>(phase0, phase1, out, t);
    for (; t + 4 <= rows; t += 4)
        decimateRows<V, 2, 2>(phase0, phase1, out, t);
    for (; t < rows; t += 2)
        decimateRows<V, 1, 2>(phase0, phase1, out, t);
}

using Row = vec::Floats8;

// A group's samples as eight voices' blocks, turned into rows and back ...
struct VoiceBlocks
{
    float* const* blocks;
    float* out; // kSegment rows

    __attribute__((always_inline)) void read(float* rows, int32_t done, int32_t n) const
    {
        rowsFromVoices<Row>(rows, blocks, done, n);
    }
    float* outputs(int32_t) const { return out; }
    __attribute__((always_inline)) void write(int32_t done, int32_t n) const
    {
        rowsToVoices<Row>(blocks, done, out, n);
    }
};

// ... or already as rows, rows[8 t + l] sample t of voice l, replaced by the
// outputs in place.
struct SampleRows
{
    float* rows;

    __attribute__((always_inline)) void read(float* to, int32_t done, int32_t n) const
    {
        copyFloats<Row>(to, rows + done * 8, n * 8);
    }
    float* outputs(int32_t done) const { return rows + done * 8; }
    void write(int32_t, int32_t) const {}
};

// The filters and the curve on n <= kSegment rows: clipLaneRows or clipPairRows.
using ClipRows = void (*)(float* x, float* phase0, float* phase1, float* out, int32_t n);

// count samples of eight voices, a segment at a time through clip. work holds
// the group's working rows: kRow of inputs, then kRow of each phase, the
// histories in the first 32 of each.
template <typename Samples>
__attribute__((always_inline)) inline void clipGroup(float* work, const Samples& samples, int32_t count, ClipRows clip)
{
    constexpr int32_t L = 8;
    float* x = work;
    float* phase0 = work + kRow * L;
    float* phase1 = work + 2 * kRow * L;
    for (int32_t done = 0; done < count; done += kSegment)
    {
        const int32_t n = std::min(kSegment, count - done);
        samples.read(x + kHistory * L, done, n);
        clip(x, phase0, phase1, samples.outputs(done), n);
        samples.write(done, n);
        // The histories move to the front; by at least a row, so each row
        // is read before it is overwritten.
        copyFloats<Row>(x, x + n * L, kHistory * L);
        copyFloats<Row>(phase0, phase0 + n * L, kHistory * L);
        copyFloats<Row>(phase1, phase1 + n * L, kHistory * L);
    }
}

void clipPortable(float* const* state, float* const* samples, int32_t count)
{
    clipVoices<vec::Floats4, 4, 2, 1>(state, samples, count);
}

// Eight lanes and fused multiply-adds where the processor has them.
TARN_TARGET_WIDE void clipWide(float* const* state, float* const* samples, int32_t count)
{
    clipVoices<vec::Floats8, 3, 3, 1>(state, samples, count);
}

// Sixteen lanes where the processor has AVX-512: the segment is three vectors.
TARN_TARGET_AVX512 void clipWideAvx512(float* const* state, float* const* samples, int32_t count)
{
    clipVoices<vec::Floats16, 3, 3, 1>(state, samples, count);
}

// Two voices side by side on AVX-512 (those left over from groups of eight),
// where their sixteen-lane sums leave room in the registers and the pipeline
// (on AVX2 and the portable loops two voices at once gain nothing).
TARN_TARGET_AVX512 void clipWideAvx512Pair(float* const* state, float* const* samples, int32_t count)
{
    clipVoices<vec::Floats16, 3, 3, 2>(state, samples, count);
}

// Eight voices in the lanes of AVX-512 vectors, two rows per vector.
TARN_TARGET_AVX512 void clipEightPairs(float* x, float* phase0, float* phase1, float* out, int32_t n)
{
    clipPairRows<vec::Floats16, 4, 4>(x, phase0, phase1, out, n);
}

// Eight voices in the lanes of AVX2 vectors.
TARN_TARGET_WIDE void clipEightWide(float* x, float* phase0, float* phase1, float* out, int32_t n)
{
    clipLaneRows<vec::Floats8, 3, 3>(x, phase0, phase1, out, n);
}

// The build of the eight-voice rows for the path in use (none on the portable
// one, which clips voice by voice).
ClipRows eightVoiceClip()
{
    return vec::onPath([]() -> ClipRows { return nullptr; },
                       []() -> ClipRows { return clipEightWide; },
                       []() -> ClipRows { return clipEightPairs; });
}

// A group of eight voices through clipEightPairs or clipEightWide, from and
// back into their blocks or rows.
TARN_TARGET_WIDE_UNFUSED void clipEightBlocks(float* work, float* const* blocks, int32_t count, ClipRows clip)
{
    alignas(64) float out[kSegment * 8];
    clipGroup(work, VoiceBlocks{blocks, out}, count, clip);
}

TARN_TARGET_WIDE_UNFUSED void clipEightRows(float* work, float* rows, int32_t count, ClipRows clip)
{
    clipGroup(work, SampleRows{rows}, count, clip);
}

} // namespace

const double* SoftClipper::filterTable()
{
    static const ClipFilter filter;
    return filter.h;
}

float SoftClipper::curveHigh() { return curveEnds().high; }

float SoftClipper::curveLow() { return curveEnds().low; }

SoftClipper::SoftClipper() = default;

SoftClipper::~SoftClipper() { freeBuffers(); }

int32_t SoftClipper::init(float rate)
{
    static_assert(kGroupLength == 3 * kRow * kLanes, "a group holds the working rows of eight lanes");
    freeBuffers();
    sampleRate = rate;
    const size_t own = static_cast<size_t>(kMaxVoices) * kStateLength;
    const size_t groups = static_cast<size_t>(kGroups) * kGroupLength;
    if (!pages.allocate((own + groups) * sizeof(float)))
        return 1;
    history = static_cast<float*>(pages.data());
    groupHistory = history + own;
    filterTable();
    clipCoefficients();
    curveEnds();
    VectorPath::active();
    return 0;
}

void SoftClipper::freeBuffers()
{
    pages.release();
    history = groupHistory = nullptr;
    for (auto& lanes : groupVoice)
        std::fill(std::begin(lanes), std::end(lanes), -1);
    std::fill(std::begin(voiceSlot), std::end(voiceSlot), -1);
    std::fill(std::begin(groupUse), std::end(groupUse), 0u);
    useClock = 0;
}

// Entry t of a voice's history in its group's working rows, lane 0: inputs,
// phase 0 and phase 1 each start a set of kRow rows.
float* SoftClipper::groupEntry(int32_t slot, int32_t t) const
{
    return groupHistory + static_cast<size_t>(slot / kLanes) * kGroupLength
           + (t / kHistory * kRow + t % kHistory) * kLanes + slot % kLanes;
}

void SoftClipper::resetVoice(int32_t voice)
{
    if (voice < 0 || voice >= kMaxVoices || history == nullptr)
        return;
    float* state = history + static_cast<size_t>(voice) * kStateLength;
    std::fill(state, state + kStateLength, 0.0f);
    const int32_t slot = voiceSlot[voice];
    if (slot >= 0)
        for (int32_t t = 0; t < kStateLength; ++t)
            *groupEntry(slot, t) = 0.0f;
}

void SoftClipper::leaveGroup(int32_t voice)
{
    const int32_t slot = voiceSlot[voice];
    if (slot < 0)
        return;
    float* state = history + static_cast<size_t>(voice) * kStateLength;
    for (int32_t t = 0; t < kStateLength; ++t)
        state[t] = *groupEntry(slot, t);
    groupVoice[slot / kLanes][slot % kLanes] = -1;
    voiceSlot[voice] = -1;
}

float* SoftClipper::groupRows(const int32_t* voices)
{
    // The group already holding the first voice, or the one unused longest.
    int32_t g = voiceSlot[voices[0]] / kLanes;
    if (voiceSlot[voices[0]] < 0)
    {
        g = 0;
        for (int32_t o = 1; o < kGroups; ++o)
            if (groupUse[o] < groupUse[g])
                g = o;
    }
    groupUse[g] = ++useClock;
    for (int32_t l = 0; l < kLanes; ++l)
    {
        const int32_t voice = voices[l];
        if (groupVoice[g][l] == voice)
            continue;
        if (groupVoice[g][l] >= 0)
            leaveGroup(groupVoice[g][l]);
        leaveGroup(voice);
        const float* state = history + static_cast<size_t>(voice) * kStateLength;
        const int32_t slot = g * kLanes + l;
        for (int32_t t = 0; t < kStateLength; ++t)
            *groupEntry(slot, t) = state[t];
        groupVoice[g][l] = voice;
        voiceSlot[voice] = slot;
    }
    return groupHistory + static_cast<size_t>(g) * kGroupLength;
}

float* SoftClipper::voiceState(int32_t voice)
{
    if (voice < 0 || voice >= kMaxVoices || history == nullptr)
        return nullptr;
    leaveGroup(voice);
    return history + static_cast<size_t>(voice) * kStateLength;
}

bool SoftClipper::distinctVoices(const int32_t* voices) const
{
    if (history == nullptr)
        return false;
    for (int32_t l = 0; l < kLanes; ++l)
    {
        if (voices[l] < 0 || voices[l] >= kMaxVoices)
            return false;
        for (int32_t o = 0; o < l; ++o)
            if (voices[o] == voices[l])
                return false;
    }
    return true;
}

bool SoftClipper::takesRows(const int32_t* voices) const
{
    return voices != nullptr && VectorPath::wide() && distinctVoices(voices);
}

void SoftClipper::processRows(float* rows, const int32_t* voices, int32_t count)
{
    if (rows == nullptr || count <= 0 || !takesRows(voices))
        return;
    clipEightRows(groupRows(voices), rows, count, eightVoiceClip());
}

void SoftClipper::processBlock(float* samples, int32_t count, int32_t voice)
{
    if (samples == nullptr || count <= 0)
        return;
    float* state = voiceState(voice);
    if (state == nullptr)
    {
        std::fill(samples, samples + count, 0.0f);
        return;
    }
    vec::onPath(clipPortable, clipWide, clipWideAvx512, &state, &samples, count);
}

void SoftClipper::processBlocks(float* const* samples, const int32_t* voices, int32_t blocks, int32_t count)
{
    if (samples == nullptr || voices == nullptr || count <= 0)
        return;
    int32_t b = 0;
    // Eight distinct voices share the lanes; fewer run alone (AVX2) or in
    // pairs (AVX-512), as a group's spare lanes would cost as much as the
    // voices in it.
    const ClipRows eight = eightVoiceClip();
    while (eight != nullptr && b + kLanes <= blocks)
    {
        bool distinct = distinctVoices(voices + b);
        for (int32_t s = 0; s < kLanes; ++s)
        {
            distinct = distinct && samples[b + s] != nullptr;
            for (int32_t o = 0; o < s; ++o)
                distinct = distinct && samples[b + o] != samples[b + s];
        }
        if (!distinct)
        {
            processBlock(samples[b], count, voices[b]);
            ++b;
            continue;
        }
        clipEightBlocks(groupRows(voices + b), samples + b, count, eight);
        b += kLanes;
    }
    while (VectorPath::active() == VectorPath::kWideAvx512 && b + 1 < blocks)
    {
        float* state[2] = {voiceState(voices[b]), voiceState(voices[b + 1])};
        float* pair[2] = {samples[b], samples[b + 1]};
        if (state[0] == nullptr || state[1] == nullptr || state[0] == state[1] || pair[0] == nullptr
            || pair[1] == nullptr || pair[0] == pair[1])
        {
            processBlock(samples[b], count, voices[b]);
            ++b;
            continue;
        }
        clipWideAvx512Pair(state, pair, count);
        b += 2;
    }
    for (; b < blocks; ++b)
        processBlock(samples[b], count, voices[b]);
}
