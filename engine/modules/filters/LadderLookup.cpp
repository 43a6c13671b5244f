#include "engine/modules/filters/LadderLookup.h"

#include "engine/modules/dsp/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

float LadderLookup::semitoneRatio(const float* t, float m)
{
    if (m > 120.0f)
        return t[120];
    if (m < -120.0f)
        return t[-120];
    const int32_t i = std::clamp(static_cast<int32_t>(m), -120, 119);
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

#if defined(__x86_64__) && defined(__GNUC__)
#define TARN_LOOKUP_WIDE 1

// The eight lanes' fixed inputs for a block, as vectors.
struct LaneRows
{
    __m256 base; // cutoff before modulation
    __m256 emphasis;
    __m256 blend;     // share of the lower cutoff row
    __m256 top;       // all bits set: the top row alone
    __m256i feedback; // row starts, as indices into their tables
    __m256i gain;
    __m256i low;
    __m256i high;
};

// Each lane's table entry and its neighbour: table[row + k] and table[row + k + 1].
struct EntryPair
{
    __m256 entry;
    __m256 next;
};

// The pairs of all eight lanes. Each lane's two neighbours come in one 64-bit
// read (gathers cost by the element).
__attribute__((target("avx2"))) inline EntryPair gatherPairs(const float* table, __m256i row, __m256i k)
{
    const __m256i at = _mm256_add_epi32(row, k);
    const auto* pairs = reinterpret_cast<const long long*>(table);
    // Lanes 0-3 and 4-7 as (entry, next) pairs.
    const __m256 low = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(at), 4));
    const __m256 high = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(at, 1), 4));
    // Entries and neighbours apart: the shuffles leave lanes 0 1 4 5 2 3 6 7, the permutes put them in order.
    const __m256 entriesMixed = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 nextMixed = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    return {_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(entriesMixed), _MM_SHUFFLE(3, 1, 2, 0))),
            _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(nextMixed), _MM_SHUFFLE(3, 1, 2, 0)))};
}

// (1 - f) entry + f next, lane by lane.
__attribute__((target("avx2"))) inline __m256 interpolate(const EntryPair& p, __m256 f)
{
    return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), f), p.entry), _mm256_mul_ps(f, p.next));
}

// Whether two vectors of indices are equal in every lane.
__attribute__((target("avx2"))) inline bool sameIndices(__m256i a, __m256i b)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1;
}

// The table pairs last read, kept while every lane's index stays put (the
// modulation usually moves within one table interval for many samples).
struct PairCache
{
    __m256i whole;
    __m256i k;
    EntryPair semitone;
    EntryPair feedback;
    EntryPair gain;
    EntryPair low;
    EntryPair high;
};

__attribute__((target("avx2"))) inline __m256i loadInts(const int32_t* p)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void storeDoubles(double* to, __m256 v)
{
    _mm256_storeu_pd(to, _mm256_cvtps_pd(_mm256_castps256_ps128(v)));
    _mm256_storeu_pd(to + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
}

// One sample of all eight lanes from their modulation (semitones): the cutoff
// in Hz, feedback times emphasis and gain, as doubles. The steps and their
// order are those of semitoneRatio and LadderTables::lookup.
__attribute__((target("avx2"))) inline void lookupSample(const LadderTables& t, const float* semitones,
                                                         const LaneRows& rows, PairCache& cache, __m256 mod, double* c,
                                                         double* fb, double* g)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    // Semitone ratio.
    const __m256i whole =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(mod), _mm256_set1_epi32(-120)), _mm256_set1_epi32(119));
    const __m256 frac = _mm256_sub_ps(mod, _mm256_cvtepi32_ps(whole));
    if (!sameIndices(whole, cache.whole))
    {
        cache.whole = whole;
        cache.semitone = gatherPairs(semitones, _mm256_setzero_si256(), whole);
    }
    __m256 ratio = interpolate(cache.semitone, frac);
    ratio = _mm256_blendv_ps(
        ratio, _mm256_set1_ps(semitones[-120]), _mm256_cmp_ps(mod, _mm256_set1_ps(-120.0f), _CMP_LT_OQ));
    ratio =
        _mm256_blendv_ps(ratio, _mm256_set1_ps(semitones[120]), _mm256_cmp_ps(mod, _mm256_set1_ps(120.0f), _CMP_GT_OQ));
    const __m256 a = _mm256_mul_ps(ratio, rows.base);
    // Axis position: a per range onto its decade, the point below and the fraction.
    const __m256 capped = _mm256_min_ps(a, _mm256_set1_ps(19999.0f));
    const __m256 below100 = _mm256_cmp_ps(capped, _mm256_set1_ps(100.0f), _CMP_LT_OQ);
    const __m256 below1000 = _mm256_cmp_ps(capped, _mm256_set1_ps(1000.0f), _CMP_LT_OQ);
    const __m256 scale = _mm256_blendv_ps(
        _mm256_blendv_ps(_mm256_set1_ps(0.001f), _mm256_set1_ps(0.01f), below1000), _mm256_set1_ps(0.1f), below100);
    const __m256i offset = _mm256_castps_si256(_mm256_blendv_ps(
        _mm256_blendv_ps(
            _mm256_castsi256_ps(_mm256_set1_epi32(17)), _mm256_castsi256_ps(_mm256_set1_epi32(8)), below1000),
        _mm256_castsi256_ps(_mm256_set1_epi32(-1)),
        below100));
    const __m256 x = _mm256_mul_ps(capped, scale);
    const __m256i k =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(x), offset), _mm256_setzero_si256()),
                         _mm256_set1_epi32(LadderTables::kPoints - 2));
    const __m256 f = _mm256_sub_ps(x, _mm256_round_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    if (!sameIndices(k, cache.k))
    {
        cache.k = k;
        cache.feedback = gatherPairs(&t.feedback[0][0], rows.feedback, k);
        cache.gain = gatherPairs(&t.gain[0][0], rows.gain, k);
        cache.low = gatherPairs(&t.cutoff[0][0], rows.low, k);
        cache.high = gatherPairs(&t.cutoff[0][0], rows.high, k);
    }
    const __m256 feedback = interpolate(cache.feedback, f);
    const __m256 gain = interpolate(cache.gain, f);
    const __m256 low = interpolate(cache.low, f);
    const __m256 high = interpolate(cache.high, f);
    const __m256 blended =
        _mm256_add_ps(_mm256_mul_ps(rows.blend, low), _mm256_mul_ps(_mm256_sub_ps(one, rows.blend), high));
    // Below 10 Hz the tables are bypassed.
    const __m256 inRange = _mm256_cmp_ps(a, _mm256_set1_ps(10.0f), _CMP_GE_OQ);
    storeDoubles(c, _mm256_blendv_ps(a, _mm256_blendv_ps(blended, low, rows.top), inRange));
    storeDoubles(fb, _mm256_mul_ps(_mm256_blendv_ps(one, feedback, inRange), rows.emphasis));
    storeDoubles(g, _mm256_blendv_ps(one, gain, inRange));
}

// All eight lanes of a sample at once, every table read a gather.
__attribute__((target("avx2"))) void runWide(const LadderTables& t, const float* semitones, const Lane* lanes,
                                             int32_t count, int32_t n, double* cutoffs, double* feedbacks,
                                             double* gains)
{
    alignas(32) int32_t feedbackRow[kLanes], gainRow[kLanes], lowRow[kLanes], highRow[kLanes], top[kLanes];
    alignas(32) float base[kLanes], emphasis[kLanes], blend[kLanes];
    const float* m[kLanes];
    for (int32_t lane = 0; lane < kLanes; ++lane)
    {
        // Unused lanes repeat lane 0; their results are not stored.
        const Lane& l = lanes[lane < count ? lane : 0];
        m[lane] = l.modulation;
        base[lane] = l.cutoff;
        emphasis[lane] = l.emphasis;
        blend[lane] = l.rows.blend;
        top[lane] = l.rows.top ? -1 : 0;
        feedbackRow[lane] = static_cast<int32_t>(l.rows.feedback - &t.feedback[0][0]);
        gainRow[lane] = static_cast<int32_t>(l.rows.gain - &t.gain[0][0]);
        lowRow[lane] = static_cast<int32_t>(l.rows.cutoffLow - &t.cutoff[0][0]);
        highRow[lane] = static_cast<int32_t>(l.rows.cutoffHigh - &t.cutoff[0][0]);
    }
    const LaneRows rows{_mm256_load_ps(base),
                        _mm256_load_ps(emphasis),
                        _mm256_load_ps(blend),
                        _mm256_castsi256_ps(loadInts(top)),
                        loadInts(feedbackRow),
                        loadInts(gainRow),
                        loadInts(lowRow),
                        loadInts(highRow)};
    alignas(32) double c[kLanes], fb[kLanes], g[kLanes];
    __m256 lastMod = _mm256_set1_ps(std::numeric_limits<float>::quiet_NaN());
    // Indices no lane can have (they are clamped to -120..119 and 0..), so the first sample reads the tables.
    PairCache cache{};
    cache.whole = cache.k = _mm256_set1_epi32(INT32_MIN);
    for (int32_t i = 0; i < n; ++i)
    {
        const __m256 mod = _mm256_setr_ps(m[0][i], m[1][i], m[2][i], m[3][i], m[4][i], m[5][i], m[6][i], m[7][i]);
        // The tables are read only when some lane's modulation moves.
        if (_mm256_movemask_ps(_mm256_cmp_ps(mod, lastMod, _CMP_EQ_OQ)) != 0xff)
        {
            lastMod = mod;
            lookupSample(t, semitones, rows, cache, mod, c, fb, g);
        }
        const size_t at = static_cast<size_t>(i) * kLanes;
        for (int32_t l = 0; l < count; ++l)
        {
            cutoffs[at + l] = c[l];
            feedbacks[at + l] = fb[l];
            gains[at + l] = g[l];
        }
    }
}

// GCC 12's AVX-512 intrinsics start from an undefined vector that its own
// uninitialised-use warning then reports.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The same lookup on AVX-512 with two samples in each vector: sample i's
// eight lanes below, sample i + 1's above, so each operation does the work of
// two eight-lane ones. The steps and their order are those of lookupSample.
struct LaneRowsPair
{
    __m512 base;
    __m512 emphasis;
    __m512 blend;
    __mmask16 top;
    __m512i feedback;
    __m512i gain;
    __m512i low;
    __m512i high;
};

struct EntryPairs
{
    __m512 entry;
    __m512 next;
};

struct PairCacheWide
{
    __m512i whole;
    __m512i k;
    EntryPairs semitone;
    EntryPairs feedback;
    EntryPairs gain;
    EntryPairs low;
    EntryPairs high;
};

#define TARN_LOOKUP_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

// Each of the sixteen lanes' entry pair in one 64-bit read, then the entries
// and neighbours apart.
TARN_LOOKUP_AVX512 inline EntryPairs gatherPairs(const float* table, __m512i row, __m512i k)
{
    const __m512i at = _mm512_add_epi32(row, k);
    const __m512 low = _mm512_castsi512_ps(_mm512_i32gather_epi64(_mm512_castsi512_si256(at), table, 4));
    const __m512 high = _mm512_castsi512_ps(_mm512_i32gather_epi64(_mm512_extracti64x4_epi64(at, 1), table, 4));
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    return {_mm512_permutex2var_ps(low, even, high), _mm512_permutex2var_ps(low, odd, high)};
}

TARN_LOOKUP_AVX512 inline __m512 interpolate(const EntryPairs& p, __m512 f)
{
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(_mm512_set1_ps(1.0f), f), p.entry), _mm512_mul_ps(f, p.next));
}

TARN_LOOKUP_AVX512 inline bool sameIndices(__m512i a, __m512i b) { return _mm512_cmpneq_epi32_mask(a, b) == 0; }

// The cutoff, feedback x emphasis and gain of sixteen lanes from their modulation.
TARN_LOOKUP_AVX512 inline void lookupPair(const LadderTables& t, const float* semitones, const LaneRowsPair& rows,
                                          PairCacheWide& cache, __m512 mod, __m512& c, __m512& fb, __m512& g)
{
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512i whole =
        _mm512_min_epi32(_mm512_max_epi32(_mm512_cvttps_epi32(mod), _mm512_set1_epi32(-120)), _mm512_set1_epi32(119));
    const __m512 frac = _mm512_sub_ps(mod, _mm512_cvtepi32_ps(whole));
    if (!sameIndices(whole, cache.whole))
    {
        cache.whole = whole;
        cache.semitone = gatherPairs(semitones, _mm512_setzero_si512(), whole);
    }
    __m512 ratio = interpolate(cache.semitone, frac);
    ratio = _mm512_mask_mov_ps(
        ratio, _mm512_cmp_ps_mask(mod, _mm512_set1_ps(-120.0f), _CMP_LT_OQ), _mm512_set1_ps(semitones[-120]));
    ratio = _mm512_mask_mov_ps(
        ratio, _mm512_cmp_ps_mask(mod, _mm512_set1_ps(120.0f), _CMP_GT_OQ), _mm512_set1_ps(semitones[120]));
    const __m512 a = _mm512_mul_ps(ratio, rows.base);
    const __m512 capped = _mm512_min_ps(a, _mm512_set1_ps(19999.0f));
    const __mmask16 below100 = _mm512_cmp_ps_mask(capped, _mm512_set1_ps(100.0f), _CMP_LT_OQ);
    const __mmask16 below1000 = _mm512_cmp_ps_mask(capped, _mm512_set1_ps(1000.0f), _CMP_LT_OQ);
    const __m512 scale = _mm512_mask_mov_ps(
        _mm512_mask_mov_ps(_mm512_set1_ps(0.001f), below1000, _mm512_set1_ps(0.01f)), below100, _mm512_set1_ps(0.1f));
    const __m512i offset = _mm512_mask_mov_epi32(
        _mm512_mask_mov_epi32(_mm512_set1_epi32(17), below1000, _mm512_set1_epi32(8)), below100, _mm512_set1_epi32(-1));
    const __m512 x = _mm512_mul_ps(capped, scale);
    const __m512i k =
        _mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(_mm512_cvttps_epi32(x), offset), _mm512_setzero_si512()),
                         _mm512_set1_epi32(LadderTables::kPoints - 2));
    const __m512 f = _mm512_sub_ps(x, _mm512_roundscale_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    if (!sameIndices(k, cache.k))
    {
        cache.k = k;
        cache.feedback = gatherPairs(&t.feedback[0][0], rows.feedback, k);
        cache.gain = gatherPairs(&t.gain[0][0], rows.gain, k);
        cache.low = gatherPairs(&t.cutoff[0][0], rows.low, k);
        cache.high = gatherPairs(&t.cutoff[0][0], rows.high, k);
    }
    const __m512 feedback = interpolate(cache.feedback, f);
    const __m512 gain = interpolate(cache.gain, f);
    const __m512 low = interpolate(cache.low, f);
    const __m512 high = interpolate(cache.high, f);
    const __m512 blended =
        _mm512_add_ps(_mm512_mul_ps(rows.blend, low), _mm512_mul_ps(_mm512_sub_ps(one, rows.blend), high));
    const __mmask16 inRange = _mm512_cmp_ps_mask(a, _mm512_set1_ps(10.0f), _CMP_GE_OQ);
    c = _mm512_mask_mov_ps(a, inRange, _mm512_mask_mov_ps(blended, rows.top, low));
    fb = _mm512_mul_ps(_mm512_mask_mov_ps(one, inRange, feedback), rows.emphasis);
    g = _mm512_mask_mov_ps(one, inRange, gain);
}

// The lower (sample i) or upper (sample i + 1) eight lanes as doubles into
// to, the lanes from count on left as they are.
TARN_LOOKUP_AVX512 inline void storeHalf(double* to, __m512 v, int32_t half, __mmask8 lanes)
{
    const __m256 eight =
        half == 0 ? _mm512_castps512_ps256(v) : _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
    _mm512_mask_storeu_pd(to, lanes, _mm512_cvtps_pd(eight));
}

// The upper half (the later sample) in both halves.
TARN_LOOKUP_AVX512 inline __m512 lastInBoth(__m512 v) { return _mm512_shuffle_f32x4(v, v, _MM_SHUFFLE(3, 2, 3, 2)); }

TARN_LOOKUP_AVX512 void runWidePairs(const LadderTables& t, const float* semitones, const Lane* lanes, int32_t count,
                                     int32_t n, double* cutoffs, double* feedbacks, double* gains)
{
    alignas(64) int32_t feedbackRow[2 * kLanes], gainRow[2 * kLanes], lowRow[2 * kLanes], highRow[2 * kLanes];
    alignas(64) float base[2 * kLanes], emphasis[2 * kLanes], blend[2 * kLanes];
    __mmask16 top = 0;
    const float* m[kLanes];
    for (int32_t lane = 0; lane < 2 * kLanes; ++lane)
    {
        // Unused lanes repeat lane 0; their results are not stored.
        const int32_t l = lane % kLanes;
        const Lane& from = lanes[l < count ? l : 0];
        if (lane < kLanes)
            m[lane] = from.modulation;
        base[lane] = from.cutoff;
        emphasis[lane] = from.emphasis;
        blend[lane] = from.rows.blend;
        top = static_cast<__mmask16>(top | (from.rows.top ? 1u << lane : 0u));
        feedbackRow[lane] = static_cast<int32_t>(from.rows.feedback - &t.feedback[0][0]);
        gainRow[lane] = static_cast<int32_t>(from.rows.gain - &t.gain[0][0]);
        lowRow[lane] = static_cast<int32_t>(from.rows.cutoffLow - &t.cutoff[0][0]);
        highRow[lane] = static_cast<int32_t>(from.rows.cutoffHigh - &t.cutoff[0][0]);
    }
    const LaneRowsPair rows{_mm512_load_ps(base),
                            _mm512_load_ps(emphasis),
                            _mm512_load_ps(blend),
                            top,
                            _mm512_load_si512(feedbackRow),
                            _mm512_load_si512(gainRow),
                            _mm512_load_si512(lowRow),
                            _mm512_load_si512(highRow)};
    const __mmask8 stored = static_cast<__mmask8>((1u << count) - 1u);
    // Each lane's two samples come in one 64-bit read; this puts the lanes'
    // first samples below and their second ones above.
    const __m512i apart = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    __m512 lastMod = _mm512_set1_ps(std::numeric_limits<float>::quiet_NaN());
    __m512 c = _mm512_setzero_ps(), fb = _mm512_setzero_ps(), g = _mm512_setzero_ps();
    PairCacheWide cache{};
    cache.whole = cache.k = _mm512_set1_epi32(INT32_MIN);
    for (int32_t i = 0; i < n; i += 2)
    {
        __m512 mod;
        if (i + 1 < n)
        {
            long long two[kLanes];
            for (int32_t l = 0; l < kLanes; ++l)
                std::memcpy(&two[l], m[l] + i, sizeof(two[l]));
            mod = _mm512_permutexvar_ps(
                apart,
                _mm512_castsi512_ps(_mm512_setr_epi64(two[0], two[1], two[2], two[3], two[4], two[5], two[6], two[7])));
        }
        else
        {
            const __m256 one = _mm256_setr_ps(m[0][i], m[1][i], m[2][i], m[3][i], m[4][i], m[5][i], m[6][i], m[7][i]);
            mod = _mm512_castpd_ps(_mm512_broadcast_f64x4(_mm256_castps_pd(one)));
        }
        // The tables are read only when some lane's modulation moves from the sample before.
        if (_mm512_cmp_ps_mask(mod, lastInBoth(lastMod), _CMP_EQ_OQ) != 0xffff)
            lookupPair(t, semitones, rows, cache, mod, c, fb, g);
        else
        {
            c = lastInBoth(c);
            fb = lastInBoth(fb);
            g = lastInBoth(g);
        }
        lastMod = mod;
        for (int32_t half = 0; half < 2 && i + half < n; ++half)
        {
            const size_t at = static_cast<size_t>(i + half) * kLanes;
            storeHalf(cutoffs + at, c, half, stored);
            storeHalf(feedbacks + at, fb, half, stored);
            storeHalf(gains + at, g, half, stored);
        }
    }
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
} // namespace

void LadderLookup::run(const LadderTables& tables, const float* semitones, const Lane* lanes, int32_t count, int32_t n,
                       double* cutoffs, double* feedbacks, double* gains)
{
#ifdef TARN_LOOKUP_WIDE
    if (VectorPath::active() == VectorPath::kWideAvx512 && count > 1)
    {
        runWidePairs(tables, semitones, lanes, count, n, cutoffs, feedbacks, gains);
        return;
    }
    if (VectorPath::wide() && count > 1)
    {
        runWide(tables, semitones, lanes, count, n, cutoffs, feedbacks, gains);
        return;
    }
#endif
    runScalar(tables, semitones, lanes, count, n, cutoffs, feedbacks, gains);
}
