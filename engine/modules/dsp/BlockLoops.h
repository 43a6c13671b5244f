#pragma once

// The voice chain's per-block glue passes (a gain over a block, a block added
// into a sum, a voice panned into the stereo pair) in the vector width of the
// loops in use (VectorPath): a block is a few dozen samples, so each pass is a
// handful of wide operations. Every sample's arithmetic is the plain loop's,
// in the same order.

#include <cstdint>

class BlockLoops
{
public:
    // out[i] = gain * in[i].
    static void scale(float* out, const float* in, float gain, int32_t count);
    // out[i] = gain * in[i], then sum[i] += out[i] (sum apart from out).
    static void scaleAndAdd(float* out, float* sum, const float* in, float gain, int32_t count);
    // sum[i] += in[i].
    static void add(float* sum, const float* in, int32_t count);
    // left[i] += in[i] * gainLeft * (1 - pan[i]); right[i] += in[i] * gainRight * pan[i].
    static void pan(float* left, float* right, const float* in, const float* pan, float gainLeft, float gainRight,
                    int32_t count);
};
