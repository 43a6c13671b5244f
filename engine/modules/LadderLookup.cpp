/*
 * Turns each lane's modulation, given in semitones, into per-sample ladder coefficients. The
 * modulation becomes a frequency ratio from a semitone table centred on index 0 and multiplies the
 * lane's base cutoff; that frequency is looked up in LadderTables for a cutoff in Hz, a feedback
 * factor times the lane's emphasis, and a gain. Results land in interleaved arrays, with sample i
 * of lane l at i * kLanes + l. The same call steps the logisticStep chain, writes its draws to
 * noise.out and carries its value to the next call. run picks an AVX2 path that does all lanes of
 * a sample at once, or a scalar path that does one lane at a time.
 */
#include "engine/modules/LadderLookup.h"

#include "engine/modules/LogisticMap.h"
#include "engine/modules/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// t points at the entry for 0 semitones, with valid indices -120..120; beyond ±120 the end entries
// are returned. Example: m = 3.25 gives 0.75 t[3] + 0.25 t[4].
float LadderLookup::semitoneRatio(const float* t, float m)
{
    if (m > 120.0f)
        return t[120];
    if (m < -120.0f)
        return t[-120];
    // Clamping to 119 keeps t[i + 1] inside the table: m = 120 gives i = 119 and f = 1, which
    // reads t[120].
    const int32_t i = std::clamp(static_cast<int32_t>(m), -120, 119);
    const float f = m - static_cast<float>(i);
    return (1.0f - f) * t[i] + f * t[i + 1];
}

namespace
{
using Lane = LadderLookup::Lane;
constexpr int32_t kLanes = LadderLookup::kLanes;

// Lane by lane: the outer loop walks lanes and the inner loop walks samples, each lane filling its
// strided column of the outputs. count must not exceed kLanes, or a lane's column would run into
// the next sample's slots.
void runScalar(const LadderTables& t, const float* semitones, const Lane* lanes, int32_t count, int32_t n,
               double* cutoffs, double* feedbacks, double* gains, LadderLookup::Noise& noise)
{
    // The chain's value lives in a local and is written back once at the end.
    double value = noise.value;
    const double rate = noise.rate;
    double* draw = noise.out;
    for (int32_t lane = 0; lane < count; ++lane)
    {
        // One draw per sample of the first noise.lanes lanes' loops.
        const bool draws = lane < noise.lanes;
        const Lane& l = lanes[lane];
        const float* m = l.modulation;
        double cutoffHz = 0.0, feedback = 0.0, gain = 0.0;
        // NaN compares unequal to everything, so the first sample always performs a lookup, and a
        // NaN modulation performs one on every sample.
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
                // Emphasis is applied after the lookup, so samples that skip the lookup reuse the
                // product.
                feedback = f * l.emphasis;
                gain = e;
            }
            const size_t at = static_cast<size_t>(i) * kLanes + lane;
            cutoffs[at] = cutoffHz;
            feedbacks[at] = feedback;
            gains[at] = gain;
            if (draws)
            {
                // The chain runs through the lanes in turn, so its draws are written one after
                // another into noise.out.
                value = logisticStep(value, rate);
                *draw++ = value;
            }
        }
    }
    noise.value = value;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARN_LOOKUP_WIDE 1

// (1 - f) table[row + k] + f table[row + k + 1], lane by lane.
__attribute__((target("avx2"))) inline __m256 interpolate(const float* table, __m256i row, __m256i k, __m256 f)
{
    const __m256i at = _mm256_add_epi32(row, k);
    const __m256 a = _mm256_i32gather_ps(table, at, 4);
    const __m256 b = _mm256_i32gather_ps(table, _mm256_add_epi32(at, _mm256_set1_epi32(1)), 4);
    return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), f), a), _mm256_mul_ps(f, b));
}

// All eight lanes of a sample at once, every table read a gather. The steps
// and their order are those of the scalar lookups (LadderTables::lookup and
// semitoneRatio), so each lane's numbers are identical.
__attribute__((target("avx2"))) void runWide(const LadderTables& t, const float* semitones, const Lane* lanes,
                                             int32_t count, int32_t n, double* cutoffs, double* feedbacks,
                                             double* gains, LadderLookup::Noise& noise)
{
    double value = noise.value;
    const double rate = noise.rate;
    const int32_t drawsPerSample = noise.lanes;
    double* draw = noise.out;
    alignas(32) int32_t feedbackRow[kLanes], gainRow[kLanes], lowRow[kLanes], highRow[kLanes];
    alignas(32) float base[kLanes], emphasis[kLanes], blend[kLanes];
    alignas(32) int32_t top[kLanes];
    const float* m[kLanes];
    const float* const cutoffTable = &t.cutoff[0][0];
    const float* const feedbackTable = &t.feedback[0][0];
    const float* const gainTable = &t.gain[0][0];
    // Per-lane constants are packed once per call, and the table rows become element offsets from
    // each table's first entry so gathers can address them.
    for (int32_t lane = 0; lane < kLanes; ++lane)
    {
        // Unused lanes repeat lane 0; their results are not stored.
        const Lane& l = lanes[lane < count ? lane : 0];
        m[lane] = l.modulation;
        base[lane] = l.cutoff;
        emphasis[lane] = l.emphasis;
        blend[lane] = l.rows.blend;
        // An all-ones mask (-1) makes the blend below take the low cutoff row alone for top lanes.
        top[lane] = l.rows.top ? -1 : 0;
        feedbackRow[lane] = static_cast<int32_t>(l.rows.feedback - feedbackTable);
        gainRow[lane] = static_cast<int32_t>(l.rows.gain - gainTable);
        lowRow[lane] = static_cast<int32_t>(l.rows.cutoffLow - cutoffTable);
        highRow[lane] = static_cast<int32_t>(l.rows.cutoffHigh - cutoffTable);
    }
    const __m256 baseV = _mm256_load_ps(base);
    const __m256 emphasisV = _mm256_load_ps(emphasis);
    const __m256 blendV = _mm256_load_ps(blend);
    const __m256 topV = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(top)));
    const __m256i feedbackRowV = _mm256_load_si256(reinterpret_cast<const __m256i*>(feedbackRow));
    const __m256i gainRowV = _mm256_load_si256(reinterpret_cast<const __m256i*>(gainRow));
    const __m256i lowRowV = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowRow));
    const __m256i highRowV = _mm256_load_si256(reinterpret_cast<const __m256i*>(highRow));
    const __m256 one = _mm256_set1_ps(1.0f);
    for (int32_t i = 0; i < n; ++i)
    {
        // noise.lanes draws per sample precede that sample's lookups; unlike the scalar path,
        // every sample is looked up whether or not its modulation changed.
        for (int32_t d = 0; d < drawsPerSample; ++d)
        {
            value = logisticStep(value, rate);
            *draw++ = value;
        }
        const __m256 mod = _mm256_setr_ps(m[0][i], m[1][i], m[2][i], m[3][i], m[4][i], m[5][i], m[6][i], m[7][i]);
        // Semitone ratio.
        const __m256i whole = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(mod), _mm256_set1_epi32(-120)),
                                               _mm256_set1_epi32(119));
        const __m256 frac = _mm256_sub_ps(mod, _mm256_cvtepi32_ps(whole));
        __m256 ratio = interpolate(semitones, _mm256_setzero_si256(), whole, frac);
        // The end entries replace lanes beyond ±120 after interpolating, as semitoneRatio's early
        // returns do; ordered compares leave NaN lanes untouched.
        ratio = _mm256_blendv_ps(ratio, _mm256_set1_ps(semitones[-120]),
                                 _mm256_cmp_ps(mod, _mm256_set1_ps(-120.0f), _CMP_LT_OQ));
        ratio = _mm256_blendv_ps(ratio, _mm256_set1_ps(semitones[120]),
                                 _mm256_cmp_ps(mod, _mm256_set1_ps(120.0f), _CMP_GT_OQ));
        const __m256 a = _mm256_mul_ps(ratio, baseV);
        // Axis position: a per range onto its decade, the point below and the fraction.
        const __m256 capped = _mm256_min_ps(a, _mm256_set1_ps(19999.0f));
        // Each decade has its own scale and offset, so table points run from 10 to 90 Hz at k
        // 0..8, 100 to 900 Hz at 9..17 and from 1000 Hz in steps of 1000 from 18. Example: a = 440
        // gives x = 4.4, k = 4 + 8 = 12 and f = 0.4, 40% of the way from the 400 Hz point to the
        // 500 Hz point.
        const __m256 below100 = _mm256_cmp_ps(capped, _mm256_set1_ps(100.0f), _CMP_LT_OQ);
        const __m256 below1000 = _mm256_cmp_ps(capped, _mm256_set1_ps(1000.0f), _CMP_LT_OQ);
        const __m256 scale =
            _mm256_blendv_ps(_mm256_blendv_ps(_mm256_set1_ps(0.001f), _mm256_set1_ps(0.01f), below1000),
                             _mm256_set1_ps(0.1f), below100);
        const __m256i offset = _mm256_castps_si256(_mm256_blendv_ps(
            _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_set1_epi32(17)), _mm256_castsi256_ps(_mm256_set1_epi32(8)),
                             below1000),
            _mm256_castsi256_ps(_mm256_set1_epi32(-1)), below100));
        const __m256 x = _mm256_mul_ps(capped, scale);
        const __m256i xWhole = _mm256_cvttps_epi32(x);
        // The clamp to 0..kPoints-2 keeps k + 1 a valid table point.
        const __m256i k = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(xWhole, offset), _mm256_setzero_si256()),
                                           _mm256_set1_epi32(LadderTables::kPoints - 2));
        // The fraction uses truncation toward zero, matching xWhole.
        const __m256 f = _mm256_sub_ps(x, _mm256_round_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        const __m256 feedback = interpolate(feedbackTable, feedbackRowV, k, f);
        const __m256 gain = interpolate(gainTable, gainRowV, k, f);
        const __m256 low = interpolate(cutoffTable, lowRowV, k, f);
        const __m256 high = interpolate(cutoffTable, highRowV, k, f);
        // blend weighs the low cutoff row against the high one.
        const __m256 blended =
            _mm256_add_ps(_mm256_mul_ps(blendV, low), _mm256_mul_ps(_mm256_sub_ps(one, blendV), high));
        __m256 cutoffHz = _mm256_blendv_ps(blended, low, topV);
        // Below 10 Hz the tables are bypassed.
        const __m256 inRange = _mm256_cmp_ps(a, _mm256_set1_ps(10.0f), _CMP_GE_OQ);
        cutoffHz = _mm256_blendv_ps(a, cutoffHz, inRange);
        const __m256 feedbackFactor = _mm256_blendv_ps(one, feedback, inRange);
        const __m256 gainFactor = _mm256_blendv_ps(one, gain, inRange);
        const __m256 feedbackTimesEmphasis = _mm256_mul_ps(feedbackFactor, emphasisV);
        // Results are widened to double in two halves of four lanes; only the first count lanes
        // reach the outputs.
        alignas(32) double c[kLanes], fb[kLanes], g[kLanes];
        _mm256_store_pd(c, _mm256_cvtps_pd(_mm256_castps256_ps128(cutoffHz)));
        _mm256_store_pd(c + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(cutoffHz, 1)));
        _mm256_store_pd(fb, _mm256_cvtps_pd(_mm256_castps256_ps128(feedbackTimesEmphasis)));
        _mm256_store_pd(fb + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(feedbackTimesEmphasis, 1)));
        _mm256_store_pd(g, _mm256_cvtps_pd(_mm256_castps256_ps128(gainFactor)));
        _mm256_store_pd(g + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(gainFactor, 1)));
        const size_t at = static_cast<size_t>(i) * kLanes;
        for (int32_t l = 0; l < count; ++l)
        {
            cutoffs[at + l] = c[l];
            feedbacks[at + l] = fb[l];
            gains[at + l] = g[l];
        }
    }
    noise.value = value;
}
#endif
} // namespace

void LadderLookup::run(const LadderTables& tables, const float* semitones, const Lane* lanes, int32_t count,
                       int32_t n, double* cutoffs, double* feedbacks, double* gains, Noise& noise)
{
#ifdef TARN_LOOKUP_WIDE
    // A single lane always takes the scalar path; the wide path needs an x86-64 GCC-compatible
    // build and VectorPath reporting kWide.
    if (VectorPath::active() == VectorPath::kWide && count > 1)
    {
        runWide(tables, semitones, lanes, count, n, cutoffs, feedbacks, gains, noise);
        return;
    }
#endif
    runScalar(tables, semitones, lanes, count, n, cutoffs, feedbacks, gains, noise);
}
