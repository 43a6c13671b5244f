#include "engine/modules/filters/LadderLookup.h"

#include "engine/modules/dsp/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// The semitone table's reach either side of ratio 1.
constexpr int32_t kReach = 120;
} // namespace

float LadderLookup::semitoneRatio(const float* t, float m)
{
    if (m > kReach)
        return t[kReach];
    if (m < -kReach)
        return t[-kReach];
    const int32_t i = std::clamp(static_cast<int32_t>(m), -kReach, kReach - 1);
    const float f = m - static_cast<float>(i);
    return (1.0f - f) * t[i] + f * t[i + 1];
}

namespace {
using Lane = LadderLookup::Lane;
constexpr int32_t kLanes = LadderLookup::kLanes;

void runScalar(const LadderTables& t, const float* semitones, const Lane* lanes, int32_t count, int32_t n,
               double* cutoffs, double* feedbacks, double* gains)
{
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const Lane& l = lanes[lane];
        const float* m = l.modulation;
        double cutoffHz = 0.0, feedback = 0.0, gain = 0.0;
        float lastM = std::numeric_limits<float>::quiet_NaN();
        for (int32_t i = 0; i < n; ++i)
        {
            // The tables are read only when the modulation moves.
            if (!(m[i] == lastM))
            {
                lastM = m[i];
                float c, f, e;
                t.lookup(l.rows, LadderLookup::semitoneRatio(semitones, m[i]) * l.cutoff, c, f, e);
                cutoffHz = c;
                feedback = f * l.emphasis;
                gain = e;
            }
            const size_t at = static_cast<size_t>(i) * kLanes + lane;
            cutoffs[at] = cutoffHz;
            feedbacks[at] = feedback;
            gains[at] = gain;
        }
    }
}

// The lanes side by side, in vectors V of one sample of the eight lanes
// (AVX2) or two (AVX-512: sample i's eight lanes below, sample i + 1's above,
// so each operation does the work of two eight-lane ones). Indices<V> are
// V's table positions.
template <typename V>
using Indices = vec::Mask<V>;

// The lanes' fixed inputs for a block, repeated for each sample of a vector.
template <typename V>
struct LaneRows
{
    V base; // cutoff before modulation
    V emphasis;
    V blend;             // share of the lower cutoff row
    Indices<V> top;      // all bits set: the top row alone
    Indices<V> feedback; // row starts, as indices into their tables
    Indices<V> gain;
    Indices<V> low;
    Indices<V> high;
};

// Each lane's table entry and its neighbour: table[row + k] and table[row + k + 1].
template <typename V>
struct EntryPair
{
    V entry;
    V next;
};

// The table pairs last read, kept while every lane's index stays put (the
// modulation usually moves within one table interval for many samples).
template <typename V>
struct PairCache
{
    Indices<V> whole;
    Indices<V> k;
    EntryPair<V> semitone;
    EntryPair<V> feedback;
    EntryPair<V> gain;
    EntryPair<V> low;
    EntryPair<V> high;
};

// (1 - f) entry + f next, lane by lane.
template <typename V>
__attribute__((always_inline)) inline void interpolate(const EntryPair<V>& p, const V& f, V& value)
{
    value = (1.0f - f) * p.entry + f * p.next;
}

// The cutoff in Hz, feedback times emphasis and gain of every lane from its
// modulation (semitones). The steps and their order are those of
// semitoneRatio and LadderTables::lookup.
template <typename V>
__attribute__((always_inline)) inline void lookupLanes(const LadderTables& t, const float* semitones,
                                                       const LaneRows<V>& rows, PairCache<V>& cache, const V& mod, V& c,
                                                       V& fb, V& g)
{
    using I = Indices<V>;
    // Semitone ratio.
    I whole = __builtin_convertvector(mod, I);
    vec::clamp(whole, -kReach, kReach - 1);
    const V frac = mod - __builtin_convertvector(whole, V);
    if (!vec::allEqual(whole, cache.whole))
    {
        cache.whole = whole;
        vec::gatherPairs(semitones, whole, cache.semitone.entry, cache.semitone.next);
    }
    V ratio;
    interpolate(cache.semitone, frac, ratio);
    ratio = mod < static_cast<float>(-kReach) ? semitones[-kReach] : ratio;
    ratio = mod > static_cast<float>(kReach) ? semitones[kReach] : ratio;
    const V a = ratio * rows.base;
    // Axis position: a per decade onto its points, the point below and the fraction.
    V capped = a;
    vec::cap(capped, LadderTables::kCap);
    constexpr int32_t kLast = LadderTables::kDecadeCount - 1;
    V scale;
    I offset;
    vec::splat(scale, LadderTables::kDecades[kLast].scale());
    vec::splat(offset, LadderTables::kDecades[kLast].offset);
    for (int32_t d = kLast - 1; d >= 0; --d)
    {
        const LadderTables::Decade& decade = LadderTables::kDecades[d];
        const I below = capped < decade.end;
        scale = below ? decade.scale() : scale;
        offset = below ? decade.offset : offset;
    }
    const V x = capped * scale;
    I k = __builtin_convertvector(x, I) + offset;
    vec::clamp(k, 0, LadderTables::kPoints - 2);
    V truncated;
    vec::truncate(x, truncated);
    const V f = x - truncated;
    if (!vec::allEqual(k, cache.k))
    {
        cache.k = k;
        vec::gatherPairs(&t.feedback[0][0], rows.feedback + k, cache.feedback.entry, cache.feedback.next);
        vec::gatherPairs(&t.gain[0][0], rows.gain + k, cache.gain.entry, cache.gain.next);
        vec::gatherPairs(&t.cutoff[0][0], rows.low + k, cache.low.entry, cache.low.next);
        vec::gatherPairs(&t.cutoff[0][0], rows.high + k, cache.high.entry, cache.high.next);
    }
    V feedback, gain, low, high;
    interpolate(cache.feedback, f, feedback);
    interpolate(cache.gain, f, gain);
    interpolate(cache.low, f, low);
    interpolate(cache.high, f, high);
    const V blended = rows.blend * low + (1.0f - rows.blend) * high;
    // Below the first point the tables are bypassed.
    const I inRange = a >= LadderTables::kFirstPoint;
    c = inRange ? (rows.top ? low : blended) : a;
    fb = (inRange ? feedback : 1.0f) * rows.emphasis;
    g = inRange ? gain : 1.0f;
}

// The later sample of v in both halves (of a vector of one sample, v).
template <typename V>
__attribute__((always_inline)) inline void latest(const V& v, V& out)
{
    if constexpr (vec::kLaneCount<V> == kLanes)
        out = v;
    else
        out = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Samples i (and i + 1 where V holds two and the run goes on) of every lane's
// modulation; a last odd sample fills both halves.
template <typename V>
__attribute__((always_inline)) inline void readModulation(V& mod, const float* const* m, int32_t i, int32_t n)
{
    if constexpr (vec::kLaneCount<V> == kLanes)
        vec::loadColumn(mod, m, i);
    else if (i + 1 < n)
        vec::loadColumns(mod, m, i);
    else
    {
        vec::Floats8 one;
        vec::loadColumn(one, m, i);
        mod = __builtin_shufflevector(one, one, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    }
}

// The earlier (half 0) or later (half 1) sample's eight lanes of v as
// doubles into to, the lanes from count on left as they are.
template <typename V>
__attribute__((always_inline)) inline void storeHalf(double* to, const V& v, int32_t half, int32_t count)
{
    vec::Floats8 eight;
    if (half == 0)
        vec::lanesOf<0>(v, eight);
    else
        vec::lanesOf<kLanes>(v, eight);
    vec::storeDoubles(to, eight, count);
}

// The lanes side by side, every table read a gather; the results go out as
// doubles at [i * kLanes + l] for the lanes l < count.
template <typename V>
__attribute__((always_inline)) inline void runLanes(const LadderTables& t, const float* semitones, const Lane* lanes,
                                                    int32_t count, int32_t n, double* cutoffs, double* feedbacks,
                                                    double* gains)
{
    constexpr int32_t kWidth = vec::kLaneCount<V>;
    constexpr int32_t kSamples = kWidth / kLanes;
    alignas(64) int32_t feedbackRow[kWidth], gainRow[kWidth], lowRow[kWidth], highRow[kWidth], top[kWidth];
    alignas(64) float base[kWidth], emphasis[kWidth], blend[kWidth];
    const float* m[kLanes];
    for (int32_t lane = 0; lane < kWidth; ++lane)
    {
        // Unused lanes repeat lane 0; their results are not stored.
        const int32_t l = lane % kLanes;
        const Lane& from = lanes[l < count ? l : 0];
        m[l] = from.modulation;
        base[lane] = from.cutoff;
        emphasis[lane] = from.emphasis;
        blend[lane] = from.rows.blend;
        top[lane] = from.rows.top ? -1 : 0;
        feedbackRow[lane] = static_cast<int32_t>(from.rows.feedback - &t.feedback[0][0]);
        gainRow[lane] = static_cast<int32_t>(from.rows.gain - &t.gain[0][0]);
        lowRow[lane] = static_cast<int32_t>(from.rows.cutoffLow - &t.cutoff[0][0]);
        highRow[lane] = static_cast<int32_t>(from.rows.cutoffHigh - &t.cutoff[0][0]);
    }
    LaneRows<V> rows;
    vec::load(rows.base, base);
    vec::load(rows.emphasis, emphasis);
    vec::load(rows.blend, blend);
    vec::load(rows.top, top);
    vec::load(rows.feedback, feedbackRow);
    vec::load(rows.gain, gainRow);
    vec::load(rows.low, lowRow);
    vec::load(rows.high, highRow);
    // One sample per vector keeps its results as doubles between lookups;
    // two are turned into doubles as they are stored.
    alignas(64) double c[kLanes], fb[kLanes], g[kLanes];
    V lastMod;
    vec::splat(lastMod, std::numeric_limits<float>::quiet_NaN());
    V cutoff{}, feedback{}, gain{};
    // Indices no lane can have (they are clamped to -kReach.. and 0..), so the first sample reads the tables.
    PairCache<V> cache{};
    vec::splat(cache.whole, INT32_MIN);
    vec::splat(cache.k, INT32_MIN);
    for (int32_t i = 0; i < n; i += kSamples)
    {
        V mod, previous;
        readModulation(mod, m, i, n);
        latest(lastMod, previous);
        // The tables are read only when some lane's modulation moves from the sample before.
        if (!vec::allEqual(mod, previous))
        {
            lookupLanes(t, semitones, rows, cache, mod, cutoff, feedback, gain);
            if constexpr (kSamples == 1)
            {
                vec::storeDoubles(c, cutoff);
                vec::storeDoubles(fb, feedback);
                vec::storeDoubles(g, gain);
            }
        }
        else if constexpr (kSamples > 1)
        {
            latest(cutoff, cutoff);
            latest(feedback, feedback);
            latest(gain, gain);
        }
        lastMod = mod;
        if constexpr (kSamples == 1)
        {
            const size_t at = static_cast<size_t>(i) * kLanes;
            for (int32_t l = 0; l < count; ++l)
            {
                cutoffs[at + l] = c[l];
                feedbacks[at + l] = fb[l];
                gains[at + l] = g[l];
            }
        }
        else
            for (int32_t half = 0; half < kSamples && i + half < n; ++half)
            {
                const size_t at = static_cast<size_t>(i + half) * kLanes;
                storeHalf(cutoffs + at, cutoff, half, count);
                storeHalf(feedbacks + at, feedback, half, count);
                storeHalf(gains + at, gain, half, count);
            }
    }
}

// One sample of the eight lanes at a time.
TARN_TARGET_WIDE_UNFUSED void runWide(const LadderTables& t, const float* semitones, const Lane* lanes, int32_t count,
                                      int32_t n, double* cutoffs, double* feedbacks, double* gains)
{
    runLanes<vec::Floats8>(t, semitones, lanes, count, n, cutoffs, feedbacks, gains);
}

// Two samples of the eight lanes at a time.
TARN_TARGET_AVX512 void runWideAvx512(const LadderTables& t, const float* semitones, const Lane* lanes, int32_t count,
                                      int32_t n, double* cutoffs, double* feedbacks, double* gains)
{
    runLanes<vec::Floats16>(t, semitones, lanes, count, n, cutoffs, feedbacks, gains);
}
} // namespace

void LadderLookup::run(const LadderTables& tables, const float* semitones, const Lane* lanes, int32_t count, int32_t n,
                       double* cutoffs, double* feedbacks, double* gains)
{
    // A single lane gains nothing from the vectors.
    if (count > 1)
        vec::onPath(runScalar, runWide, runWideAvx512, tables, semitones, lanes, count, n, cutoffs, feedbacks, gains);
    else
        runScalar(tables, semitones, lanes, count, n, cutoffs, feedbacks, gains);
}
