/*
 * Builds each glue pass three times from one template: four lanes; eight then four; and sixteen,
 * eight, then four. Each run helper covers as many whole vectors of its width as fit from its
 * start index and returns where it stopped. Passes chains the runs widest first and finishes with
 * a scalar loop over the remainder. The public calls hand all three builds and their arguments to
 * vec::onPath.
 */
#include "engine/modules/dsp/BlockLoops.h"

#include "engine/modules/dsp/Vectors.h"

namespace {
using vec::load;
using vec::store;

// Each pass runs its widest vectors first, then narrower ones over what is
// left (a block of 44 is two 16s, an 8 and a 4 on AVX-512), then single
// samples; `from` is where the previous, wider run stopped.
template <typename V>
__attribute__((always_inline)) inline int32_t scaleRun(float* out, const float* in, float gain, int32_t from,
                                                       int32_t count)
{
    // Lanes per vector, for example 4 for Floats4; the run stops once fewer than this many samples
    // remain.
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
        // sum gains the same scaled value just stored to out, as in the scalar tail.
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
        // The product order a * gainLeft * (1 - p) matches the scalar tail, so lanes and tail
        // round alike.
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
        // With count zero or negative, every loop is skipped and out is untouched.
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

using Portable = Passes<vec::Floats4>;
using Wide = Passes<vec::Floats8, vec::Floats4>;
using WideAvx512 = Passes<vec::Floats16, vec::Floats8, vec::Floats4>;

// Each wrapper instantiates one Passes build inside its own function; forced inlining generates
// the loops inside that function under the target macro it carries.
void scalePortable(float* out, const float* in, float gain, int32_t count) { Portable::scale(out, in, gain, count); }
TARN_TARGET_WIDE void scaleWide(float* out, const float* in, float gain, int32_t count)
{
    Wide::scale(out, in, gain, count);
}
TARN_TARGET_AVX512 void scaleWideAvx512(float* out, const float* in, float gain, int32_t count)
{
    WideAvx512::scale(out, in, gain, count);
}

void scaleAndAddPortable(float* out, float* sum, const float* in, float gain, int32_t count)
{
    Portable::scaleAndAdd(out, sum, in, gain, count);
}
TARN_TARGET_WIDE void scaleAndAddWide(float* out, float* sum, const float* in, float gain, int32_t count)
{
    Wide::scaleAndAdd(out, sum, in, gain, count);
}
TARN_TARGET_AVX512 void scaleAndAddWideAvx512(float* out, float* sum, const float* in, float gain, int32_t count)
{
    WideAvx512::scaleAndAdd(out, sum, in, gain, count);
}

void addPortable(float* sum, const float* in, int32_t count) { Portable::add(sum, in, count); }
TARN_TARGET_WIDE void addWide(float* sum, const float* in, int32_t count) { Wide::add(sum, in, count); }
TARN_TARGET_AVX512 void addWideAvx512(float* sum, const float* in, int32_t count) { WideAvx512::add(sum, in, count); }

void panPortable(float* left, float* right, const float* in, const float* pan, float gainLeft, float gainRight,
                 int32_t count)
{
    Portable::pan(left, right, in, pan, gainLeft, gainRight, count);
}
TARN_TARGET_WIDE void panWide(float* left, float* right, const float* in, const float* pan, float gainLeft,
                              float gainRight, int32_t count)
{
    Wide::pan(left, right, in, pan, gainLeft, gainRight, count);
}
TARN_TARGET_AVX512 void panWideAvx512(float* left, float* right, const float* in, const float* pan, float gainLeft,
                                      float gainRight, int32_t count)
{
    WideAvx512::pan(left, right, in, pan, gainLeft, gainRight, count);
}
} // namespace

void BlockLoops::scale(float* out, const float* in, float gain, int32_t count)
{
    // The portable, wide and AVX-512 builds are passed in that order, followed by the pass's
    // arguments.
    vec::onPath(scalePortable, scaleWide, scaleWideAvx512, out, in, gain, count);
}

void BlockLoops::scaleAndAdd(float* out, float* sum, const float* in, float gain, int32_t count)
{
    vec::onPath(scaleAndAddPortable, scaleAndAddWide, scaleAndAddWideAvx512, out, sum, in, gain, count);
}

void BlockLoops::add(float* sum, const float* in, int32_t count)
{
    vec::onPath(addPortable, addWide, addWideAvx512, sum, in, count);
}

void BlockLoops::pan(float* left, float* right, const float* in, const float* pan, float gainLeft, float gainRight,
                     int32_t count)
{
    vec::onPath(panPortable, panWide, panWideAvx512, left, right, in, pan, gainLeft, gainRight, count);
}
