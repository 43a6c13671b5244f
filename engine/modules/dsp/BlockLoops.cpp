#include "engine/modules/dsp/BlockLoops.h"

#include <cstring>

#include "engine/modules/dsp/VectorPath.h"

namespace {
typedef float Float4 __attribute__((vector_size(16)));

// Vectors travel through memory and references only, so the wide instances
// never cross a call outside the code built for them.
template <typename V>
__attribute__((always_inline)) inline void load(V& v, const float* p)
{
    std::memcpy(&v, p, sizeof(V));
}

template <typename V>
__attribute__((always_inline)) inline void store(float* p, const V& v)
{
    std::memcpy(p, &v, sizeof(V));
}

// Each pass runs its widest vectors first, then narrower ones over what is
// left (a block of 44 is two 16s, an 8 and a 4 on AVX-512), then single
// samples; `from` is where the previous, wider run stopped.
template <typename V>
__attribute__((always_inline)) inline int32_t scaleRun(float* out, const float* in, float gain, int32_t from,
                                                       int32_t count)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    int32_t i = from;
    for (; i + width <= count; i += width)
    {
        V x;
        load(x, in + i);
        x = gain * x;
        store(out + i, x);
    }
    return i;
}

template <typename V>
__attribute__((always_inline)) inline int32_t scaleAndAddRun(float* out, float* sum, const float* in, float gain,
                                                             int32_t from, int32_t count)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    int32_t i = from;
    for (; i + width <= count; i += width)
    {
        V x;
        V s;
        load(x, in + i);
        x = gain * x;
        store(out + i, x);
        load(s, sum + i);
        s = s + x;
        store(sum + i, s);
    }
    return i;
}

template <typename V>
__attribute__((always_inline)) inline int32_t addRun(float* sum, const float* in, int32_t from, int32_t count)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    int32_t i = from;
    for (; i + width <= count; i += width)
    {
        V x;
        V s;
        load(x, in + i);
        load(s, sum + i);
        s = s + x;
        store(sum + i, s);
    }
    return i;
}

template <typename V>
__attribute__((always_inline)) inline int32_t panRun(float* left, float* right, const float* in, const float* pan,
                                                     float gainLeft, float gainRight, int32_t from, int32_t count)
{
    constexpr int32_t width = sizeof(V) / sizeof(float);
    int32_t i = from;
    for (; i + width <= count; i += width)
    {
        V a;
        V p;
        V l;
        V r;
        load(a, in + i);
        load(p, pan + i);
        load(l, left + i);
        load(r, right + i);
        l = l + a * gainLeft * (1.0f - p);
        r = r + a * gainRight * p;
        store(left + i, l);
        store(right + i, r);
    }
    return i;
}

// The passes of one width list, widest first.
template <typename... V>
struct Passes
{
    __attribute__((always_inline)) static void scale(float* out, const float* in, float gain, int32_t count)
    {
        int32_t i = 0;
        ((i = scaleRun<V>(out, in, gain, i, count)), ...);
        for (; i < count; ++i)
            out[i] = gain * in[i];
    }

    __attribute__((always_inline)) static void scaleAndAdd(float* out, float* sum, const float* in, float gain,
                                                           int32_t count)
    {
        int32_t i = 0;
        ((i = scaleAndAddRun<V>(out, sum, in, gain, i, count)), ...);
        for (; i < count; ++i)
        {
            out[i] = gain * in[i];
            sum[i] += out[i];
        }
    }

    __attribute__((always_inline)) static void add(float* sum, const float* in, int32_t count)
    {
        int32_t i = 0;
        ((i = addRun<V>(sum, in, i, count)), ...);
        for (; i < count; ++i)
            sum[i] += in[i];
    }

    __attribute__((always_inline)) static void pan(float* left, float* right, const float* in, const float* pan,
                                                   float gainLeft, float gainRight, int32_t count)
    {
        int32_t i = 0;
        ((i = panRun<V>(left, right, in, pan, gainLeft, gainRight, i, count)), ...);
        for (; i < count; ++i)
        {
            left[i] += in[i] * gainLeft * (1.0f - pan[i]);
            right[i] += in[i] * gainRight * pan[i];
        }
    }
};

using Portable = Passes<Float4>;

#if defined(__x86_64__) && defined(__GNUC__)
#define TARN_BLOCK_LOOPS_WIDE 1
typedef float Float8 __attribute__((vector_size(32)));
typedef float Float16 __attribute__((vector_size(64)));
using Wide = Passes<Float8, Float4>;
using WideAvx512 = Passes<Float16, Float8, Float4>;

#define TARN_WIDE __attribute__((target("avx2,fma")))
#define TARN_WIDE_AVX512 __attribute__((target("avx2,fma,avx512f,avx512vl")))

TARN_WIDE void scaleWide(float* out, const float* in, float gain, int32_t count) { Wide::scale(out, in, gain, count); }
TARN_WIDE_AVX512 void scaleWideAvx512(float* out, const float* in, float gain, int32_t count)
{
    WideAvx512::scale(out, in, gain, count);
}

TARN_WIDE void scaleAndAddWide(float* out, float* sum, const float* in, float gain, int32_t count)
{
    Wide::scaleAndAdd(out, sum, in, gain, count);
}
TARN_WIDE_AVX512 void scaleAndAddWideAvx512(float* out, float* sum, const float* in, float gain, int32_t count)
{
    WideAvx512::scaleAndAdd(out, sum, in, gain, count);
}

TARN_WIDE void addWide(float* sum, const float* in, int32_t count) { Wide::add(sum, in, count); }
TARN_WIDE_AVX512 void addWideAvx512(float* sum, const float* in, int32_t count) { WideAvx512::add(sum, in, count); }

TARN_WIDE void panWide(float* left, float* right, const float* in, const float* pan, float gainLeft, float gainRight,
                       int32_t count)
{
    Wide::pan(left, right, in, pan, gainLeft, gainRight, count);
}
TARN_WIDE_AVX512 void panWideAvx512(float* left, float* right, const float* in, const float* pan, float gainLeft,
                                    float gainRight, int32_t count)
{
    WideAvx512::pan(left, right, in, pan, gainLeft, gainRight, count);
}
#endif
} // namespace

void BlockLoops::scale(float* out, const float* in, float gain, int32_t count)
{
#ifdef TARN_BLOCK_LOOPS_WIDE
    switch (VectorPath::active())
    {
    case VectorPath::kWideAvx512: return scaleWideAvx512(out, in, gain, count);
    case VectorPath::kWide: return scaleWide(out, in, gain, count);
    case VectorPath::kPortable: break;
    }
#endif
    Portable::scale(out, in, gain, count);
}

void BlockLoops::scaleAndAdd(float* out, float* sum, const float* in, float gain, int32_t count)
{
#ifdef TARN_BLOCK_LOOPS_WIDE
    switch (VectorPath::active())
    {
    case VectorPath::kWideAvx512: return scaleAndAddWideAvx512(out, sum, in, gain, count);
    case VectorPath::kWide: return scaleAndAddWide(out, sum, in, gain, count);
    case VectorPath::kPortable: break;
    }
#endif
    Portable::scaleAndAdd(out, sum, in, gain, count);
}

void BlockLoops::add(float* sum, const float* in, int32_t count)
{
#ifdef TARN_BLOCK_LOOPS_WIDE
    switch (VectorPath::active())
    {
    case VectorPath::kWideAvx512: return addWideAvx512(sum, in, count);
    case VectorPath::kWide: return addWide(sum, in, count);
    case VectorPath::kPortable: break;
    }
#endif
    Portable::add(sum, in, count);
}

void BlockLoops::pan(float* left, float* right, const float* in, const float* pan, float gainLeft, float gainRight,
                     int32_t count)
{
#ifdef TARN_BLOCK_LOOPS_WIDE
    switch (VectorPath::active())
    {
    case VectorPath::kWideAvx512: return panWideAvx512(left, right, in, pan, gainLeft, gainRight, count);
    case VectorPath::kWide: return panWide(left, right, in, pan, gainLeft, gainRight, count);
    case VectorPath::kPortable: break;
    }
#endif
    Portable::pan(left, right, in, pan, gainLeft, gainRight, count);
}
