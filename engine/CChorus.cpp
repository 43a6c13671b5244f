/*
 * Sets up two one-second delay lines and four taps that share a sine table. params keeps the tap
 * mode, depth and mix from code 25 only, and process copies each input to its output when they are
 * separate buffers.
 */
#include "engine/CChorus.h"

#include <cstring>

int32_t CChorus::init(float rate, int32_t block, const float* sineTable)
{
    sampleRate = rate;
    blockLength = block;
    // A failure in either line or any tap releases both delay lines and returns 1.
    if (left.init(rate, 1000.0f) != 0 || right.init(rate, 1000.0f) != 0)
        return releaseBuffers(), 1;
    for (auto& t : taps)
        if (t.init(0.015f, rate, sineTable) != 0)
            return releaseBuffers(), 1;
    return 0;
}

void CChorus::setSampleRate(float rate)
{
    sampleRate = rate;
    left.setSampleRate(rate);
    right.setSampleRate(rate);
    for (auto& t : taps)
        t.setSampleRate(rate);
}

void CChorus::params(ModuleMessage& message, int32_t code)
{
    if (code != 25)
        return;
    tapMode = message.tapMode;
    depth = message.depth;
    mix = message.mix;
}

// Copying is skipped when input and output are the same buffer; memmove covers buffers that only
// partly overlap.
void CChorus::process(const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count)
{
    // Placeholder: passes the input through.
    if (outLeft != inA)
        std::memmove(outLeft, inA, sizeof(float) * count);
    if (outRight != inB)
        std::memmove(outRight, inB, sizeof(float) * count);
}

void CChorus::clear()
{
    left.clear();
    right.clear();
}

void CChorus::releaseBuffers()
{
    left.release();
    right.release();
}
