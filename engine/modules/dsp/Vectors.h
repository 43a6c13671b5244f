#pragma once

// The engine's vector layer: lanes of GCC's vector extension, their loads and
// stores, the lane helpers the loops share, the instructions each build of a
// loop is compiled for, and the call of the build that belongs to the path in
// use (VectorPath). A loop is written once, as an always-inlined template on
// its vector type, and each build is a function that instantiates it under
// one of the target attributes below. Code built without the wide registers
// (such a template, before it is inlined into its build) never makes a wide
// vector out of single values or takes a minimum by comparing and choosing:
// GCC does the first lane by lane there and does not see the second, so the
// helpers for those have builds of their own.
// Threads: any.

// The engine is built for x86-64, whose SSE2 the portable build takes for
// granted; the wide builds ask the processor for the rest.
#if !defined(__x86_64__) || !defined(__GNUC__)
#error "the engine's vector loops need x86-64 and GCC's or Clang's vector extension"
#endif

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/modules/dsp/VectorPath.h"

// The wide build: AVX2 and fused multiply-adds (where the file lets the
// compiler contract a multiply and an add).
#define TARN_TARGET_WIDE __attribute__((target("avx2,fma")))
// The wide build without fused multiply-adds, for a loop that must round as
// the portable build does.
#define TARN_TARGET_WIDE_UNFUSED __attribute__((target("avx2")))
// The AVX-512 build: 512-bit vectors, with AVX-512VL for the narrower ones.
#define TARN_TARGET_AVX512 __attribute__((target("avx2,fma,avx512f,avx512vl")))

namespace vec {
template <typename T, int32_t N>
struct VectorOf
{
    typedef T type __attribute__((vector_size(N * sizeof(T))));
};

// N lanes of T.
template <typename T, int32_t N>
using Vector = typename VectorOf<T, N>::type;

using Floats2 = Vector<float, 2>;
using Floats4 = Vector<float, 4>;
using Floats8 = Vector<float, 8>;
using Floats16 = Vector<float, 16>;
using Doubles2 = Vector<double, 2>;
using Doubles4 = Vector<double, 4>;
using Doubles8 = Vector<double, 8>;
using Ints8 = Vector<int32_t, 8>;
using Ints16 = Vector<int32_t, 16>;

template <typename V>
constexpr int32_t kLaneCount = sizeof(V) / sizeof(V{}[0]);

template <typename V>
using Element = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<V>()[0])>>;

// A comparison of two V: integer lanes of the same size, all bits set where it holds.
template <typename V>
using Mask = decltype(V{} < V{});

// Vectors travel through memory and references only, so a wide vector never
// crosses a call outside the code built for it.
template <typename V, typename T>
__attribute__((always_inline)) inline void load(V& v, const T* from)
{
    std::memcpy(&v, from, sizeof(V));
}

template <typename V, typename T>
__attribute__((always_inline)) inline void store(T* to, const V& v)
{
    std::memcpy(to, &v, sizeof(V));
}

// GCC 12's AVX-512 intrinsics start from an undefined vector that its own
// uninitialised-use warning then reports.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Lane l of v from rows[l][i], for eight rows: a column of a table of rows.
TARN_TARGET_WIDE_UNFUSED inline void loadColumn(Floats8& v, const float* const* rows, int32_t i)
{
    v = Floats8(
        _mm256_setr_ps(rows[0][i], rows[1][i], rows[2][i], rows[3][i], rows[4][i], rows[5][i], rows[6][i], rows[7][i]));
}

// Two columns: lane l of v from rows[l][i] and lane 8 + l from rows[l][i + 1].
// Each row's two entries come in one 64-bit read.
TARN_TARGET_AVX512 inline void loadColumns(Floats16& v, const float* const* rows, int32_t i)
{
    long long two[8];
    for (int32_t l = 0; l < 8; ++l)
        std::memcpy(&two[l], rows[l] + i, sizeof(two[l]));
    const __m512i apart = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    v = Floats16(_mm512_permutexvar_ps(
        apart, _mm512_castsi512_ps(_mm512_setr_epi64(two[0], two[1], two[2], two[3], two[4], two[5], two[6], two[7]))));
}

// The lanes of v as doubles into to[0 .. 8).
TARN_TARGET_WIDE_UNFUSED inline void storeDoubles(double* to, const Floats8& v)
{
    _mm256_storeu_pd(to, _mm256_cvtps_pd(_mm256_castps256_ps128(__m256(v))));
    _mm256_storeu_pd(to + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(__m256(v), 1)));
}

// The first count lanes of v as doubles into to[0 .. count); the others are
// left as they are.
TARN_TARGET_AVX512 inline void storeDoubles(double* to, const Floats8& v, int32_t count)
{
    _mm512_mask_storeu_pd(to, static_cast<__mmask8>((1u << count) - 1u), _mm512_cvtps_pd(__m256(v)));
}

template <typename V, typename F, int32_t... L>
__attribute__((always_inline)) inline void lanesFromSequence(V& v, F& f, std::integer_sequence<int32_t, L...>)
{
    v = V{f(L)...};
}

// v's lane l set to f(l), lane by lane (vectors of the portable build; the
// wide ones load their columns with loadColumn and loadColumns).
template <typename V, typename F>
__attribute__((always_inline)) inline void lanesFrom(V& v, F&& f)
{
    lanesFromSequence(v, f, std::make_integer_sequence<int32_t, kLaneCount<V>>{});
}

// x in every lane of v.
TARN_TARGET_WIDE_UNFUSED inline void splat(Floats8& v, float x) { v = Floats8(_mm256_set1_ps(x)); }

TARN_TARGET_WIDE_UNFUSED inline void splat(Ints8& v, int32_t x) { v = Ints8(_mm256_set1_epi32(x)); }

TARN_TARGET_AVX512 inline void splat(Floats16& v, float x) { v = Floats16(_mm512_set1_ps(x)); }

TARN_TARGET_AVX512 inline void splat(Ints16& v, int32_t x) { v = Ints16(_mm512_set1_epi32(x)); }

template <int32_t First, typename V, typename W, int32_t... L>
__attribute__((always_inline)) inline void lanesOfSequence(const V& v, W& part, std::integer_sequence<int32_t, L...>)
{
    part = __builtin_shufflevector(v, v, (First + L)...);
}

// The lanes First .. First + lanes of part - 1 of v.
template <int32_t First, typename V, typename W>
__attribute__((always_inline)) inline void lanesOf(const V& v, W& part)
{
    static_assert(First + kLaneCount<W> <= kLaneCount<V>, "the part lies within the vector");
    lanesOfSequence<First>(v, part, std::make_integer_sequence<int32_t, kLaneCount<W>>{});
}

// acc |= mask lane by lane, for the masks of comparisons. The or is taken on
// 64-bit lanes: on the comparison's own lanes GCC turns it into a choice
// between the mask and acc, three instructions on the portable build where
// the or is one.
template <typename M>
__attribute__((always_inline)) inline void orInto(M& acc, const M& mask)
{
    using Halves = Vector<int64_t, sizeof(M) / sizeof(int64_t)>;
    acc = M(Halves(acc) | Halves(mask));
}

// Whether any lane of a comparison's result is set: the lanes are folded
// together in registers rather than tested one by one.
template <typename M>
__attribute__((always_inline)) inline bool anyLaneSet(const M& mask)
{
    constexpr int32_t lanes = kLaneCount<M>;
    if constexpr (lanes == 2 && sizeof(M) == 16)
        return _mm_movemask_pd(reinterpret_cast<__m128d>(mask)) != 0;
    else if constexpr (lanes == 8)
    {
        const M quads = mask | __builtin_shufflevector(mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
        const M halves = quads | __builtin_shufflevector(quads, quads, 2, 3, 0, 1, 6, 7, 4, 5);
        return (halves | __builtin_shufflevector(halves, halves, 1, 0, 3, 2, 5, 4, 7, 6))[0] != 0;
    }
    else if constexpr (lanes == 4)
    {
        const M halves = mask | __builtin_shufflevector(mask, mask, 2, 3, 0, 1);
        return (halves | __builtin_shufflevector(halves, halves, 1, 0, 3, 2))[0] != 0;
    }
    else if constexpr (lanes == 2)
        return (mask | __builtin_shufflevector(mask, mask, 1, 0))[0] != 0;
    else
    {
        bool any = false;
        for (int32_t i = 0; i < lanes; ++i)
            any = any || mask[i] != 0;
        return any;
    }
}

// Whether some lane of v lies above limit: the comparison's mask goes
// straight to a flag or a register.
inline bool anyAbove(const Doubles2& v, double limit)
{
    return _mm_movemask_pd(_mm_cmpgt_pd(__m128d(v), _mm_set1_pd(limit))) != 0;
}

TARN_TARGET_WIDE_UNFUSED inline bool anyAbove(const Doubles4& v, double limit)
{
    return _mm256_movemask_pd(_mm256_cmp_pd(__m256d(v), _mm256_set1_pd(limit), _CMP_GT_OQ)) != 0;
}

TARN_TARGET_AVX512 inline bool anyAbove(const Doubles8& v, double limit)
{
    return _mm512_cmp_pd_mask(__m512d(v), _mm512_set1_pd(limit), _CMP_GT_OQ) != 0;
}

// Whether a and b are equal in every lane (a NaN lane equals nothing).
TARN_TARGET_WIDE_UNFUSED inline bool allEqual(const Ints8& a, const Ints8& b)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(__m256i(a), __m256i(b))) == -1;
}

TARN_TARGET_WIDE_UNFUSED inline bool allEqual(const Floats8& a, const Floats8& b)
{
    return _mm256_movemask_ps(_mm256_cmp_ps(__m256(a), __m256(b), _CMP_EQ_OQ)) == 0xff;
}

TARN_TARGET_AVX512 inline bool allEqual(const Ints16& a, const Ints16& b)
{
    return _mm512_cmpneq_epi32_mask(__m512i(a), __m512i(b)) == 0;
}

TARN_TARGET_AVX512 inline bool allEqual(const Floats16& a, const Floats16& b)
{
    return _mm512_cmp_ps_mask(__m512(a), __m512(b), _CMP_EQ_OQ) == 0xffff;
}

// Each lane of x held within lo .. hi.
TARN_TARGET_WIDE_UNFUSED inline void clamp(Ints8& x, int32_t lo, int32_t hi)
{
    x = Ints8(_mm256_min_epi32(_mm256_max_epi32(__m256i(x), _mm256_set1_epi32(lo)), _mm256_set1_epi32(hi)));
}

TARN_TARGET_AVX512 inline void clamp(Ints16& x, int32_t lo, int32_t hi)
{
    x = Ints16(_mm512_min_epi32(_mm512_max_epi32(__m512i(x), _mm512_set1_epi32(lo)), _mm512_set1_epi32(hi)));
}

// Each lane of x no larger than top; top where x is NaN.
TARN_TARGET_WIDE_UNFUSED inline void cap(Floats8& x, float top)
{
    x = Floats8(_mm256_min_ps(__m256(x), _mm256_set1_ps(top)));
}

TARN_TARGET_AVX512 inline void cap(Floats16& x, float top)
{
    x = Floats16(_mm512_min_ps(__m512(x), _mm512_set1_ps(top)));
}

// Each lane rounded towards zero.
TARN_TARGET_WIDE_UNFUSED inline void truncate(const Floats8& x, Floats8& whole)
{
    whole = Floats8(_mm256_round_ps(__m256(x), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}

TARN_TARGET_AVX512 inline void truncate(const Floats16& x, Floats16& whole)
{
    whole = Floats16(_mm512_roundscale_ps(__m512(x), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}

// entry[l] = table[at[l]] and next[l] = table[at[l] + 1] in every lane l. Each
// lane's two neighbours come in one 64-bit read, as gathers cost by the element.
TARN_TARGET_WIDE_UNFUSED inline void gatherPairs(const float* table, const Ints8& at, Floats8& entry, Floats8& next)
{
    const auto* pairs = reinterpret_cast<const long long*>(table);
    // Lanes 0-3 and 4-7 as (entry, next) pairs.
    const __m256 low = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(__m256i(at)), 4));
    const __m256 high = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(__m256i(at), 1), 4));
    // Entries and neighbours apart: the shuffles leave lanes 0 1 4 5 2 3 6 7, the permutes put them in order.
    const __m256 entriesMixed = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 nextMixed = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    entry = Floats8(_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(entriesMixed), _MM_SHUFFLE(3, 1, 2, 0))));
    next = Floats8(_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(nextMixed), _MM_SHUFFLE(3, 1, 2, 0))));
}

TARN_TARGET_AVX512 inline void gatherPairs(const float* table, const Ints16& at, Floats16& entry, Floats16& next)
{
    const __m512 low = _mm512_castsi512_ps(_mm512_i32gather_epi64(_mm512_castsi512_si256(__m512i(at)), table, 4));
    const __m512 high =
        _mm512_castsi512_ps(_mm512_i32gather_epi64(_mm512_extracti64x4_epi64(__m512i(at), 1), table, 4));
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    entry = Floats16(_mm512_permutex2var_ps(low, even, high));
    next = Floats16(_mm512_permutex2var_ps(low, odd, high));
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Four vectors of four lanes transposed in place: lane j of vector i becomes
// lane i of vector j.
template <typename V>
__attribute__((always_inline)) inline void transpose4(V& r0, V& r1, V& r2, V& r3)
{
    const V t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const V t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const V t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const V t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The same for eight vectors of eight lanes.
template <typename V>
__attribute__((always_inline)) inline void transpose8(V& r0, V& r1, V& r2, V& r3, V& r4, V& r5, V& r6, V& r7)
{
    const V t0 = __builtin_shufflevector(r0, r1, 0, 8, 1, 9, 4, 12, 5, 13);
    const V t1 = __builtin_shufflevector(r0, r1, 2, 10, 3, 11, 6, 14, 7, 15);
    const V t2 = __builtin_shufflevector(r2, r3, 0, 8, 1, 9, 4, 12, 5, 13);
    const V t3 = __builtin_shufflevector(r2, r3, 2, 10, 3, 11, 6, 14, 7, 15);
    const V t4 = __builtin_shufflevector(r4, r5, 0, 8, 1, 9, 4, 12, 5, 13);
    const V t5 = __builtin_shufflevector(r4, r5, 2, 10, 3, 11, 6, 14, 7, 15);
    const V t6 = __builtin_shufflevector(r6, r7, 0, 8, 1, 9, 4, 12, 5, 13);
    const V t7 = __builtin_shufflevector(r6, r7, 2, 10, 3, 11, 6, 14, 7, 15);
    const V s0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const V s1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const V s2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const V s3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const V s4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const V s5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const V s6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const V s7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
    r0 = __builtin_shufflevector(s0, s4, 0, 1, 2, 3, 8, 9, 10, 11);
    r1 = __builtin_shufflevector(s1, s5, 0, 1, 2, 3, 8, 9, 10, 11);
    r2 = __builtin_shufflevector(s2, s6, 0, 1, 2, 3, 8, 9, 10, 11);
    r3 = __builtin_shufflevector(s3, s7, 0, 1, 2, 3, 8, 9, 10, 11);
    r4 = __builtin_shufflevector(s0, s4, 4, 5, 6, 7, 12, 13, 14, 15);
    r5 = __builtin_shufflevector(s1, s5, 4, 5, 6, 7, 12, 13, 14, 15);
    r6 = __builtin_shufflevector(s2, s6, 4, 5, 6, 7, 12, 13, 14, 15);
    r7 = __builtin_shufflevector(s3, s7, 4, 5, 6, 7, 12, 13, 14, 15);
}

// A square of vectors (as many as each has lanes) transposed in place.
template <typename V>
__attribute__((always_inline)) inline void transpose(V (&rows)[kLaneCount<V>])
{
    if constexpr (kLaneCount<V> == 4)
        transpose4(rows[0], rows[1], rows[2], rows[3]);
    else
    {
        static_assert(kLaneCount<V> == 8, "squares of four or eight lanes");
        transpose8(rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]);
    }
}

// Calls the build of a loop that belongs to the path in use with args and
// returns what it returns. A loop with no build of its own for a path passes
// the one that runs there.
template <typename Portable, typename Wide, typename Avx512, typename... Args>
__attribute__((always_inline)) inline decltype(auto) onPath(Portable&& portable, Wide&& wide, Avx512&& avx512,
                                                            Args&&... args)
{
    switch (VectorPath::active())
    {
    case VectorPath::kWideAvx512: return avx512(std::forward<Args>(args)...);
    case VectorPath::kWide: return wide(std::forward<Args>(args)...);
    case VectorPath::kPortable: break;
    }
    return portable(std::forward<Args>(args)...);
}
} // namespace vec
