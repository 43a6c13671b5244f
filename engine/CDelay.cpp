/*
 * Sets up two five-second delay lines and stores the per-side time and feedback targets from codes
 * 22 and 23 and the wet level from code 24. process copies input to output, and clear and
 * releaseBuffers pass through to both lines.
 */
#include "engine/CDelay.h"

#include <cstring>

int32_t CDelay::init(float rate, int32_t block)
{
    sampleRate = rate;
    blockLength = block;
    // If either line fails to initialise, both lines are released and 1 is returned.
    if (left.init(rate, 5000.0f) != 0 || right.init(rate, 5000.0f) != 0)
        return releaseBuffers(), 1;
    return 0;
}

void CDelay::setSampleRate(float rate)
{
    sampleRate = rate;
    left.setSampleRate(rate);
    right.setSampleRate(rate);
}

void CDelay::params(ModuleMessage& message, int32_t code)
{
    switch (code)
    {
    case 22:
        timeLeftTarget = message.timeMs;
        feedbackLeftTarget = message.feedback;
        break;
    case 23:
        timeRightTarget = message.timeMs;
        feedbackRightTarget = message.feedback;
        break;
    case 24: mixTarget = message.mix; break;
    default: break;
    }
}

// Copying is skipped when input and output are the same buffer; memmove allows partial overlap.
void CDelay::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t count)
{
    // Placeholder: passes the input through.
    if (outLeft != inLeft)
        std::memmove(outLeft, inLeft, sizeof(float) * count);
    if (outRight != inRight)
        std::memmove(outRight, inRight, sizeof(float) * count);
}

void CDelay::clear()
{
    left.clear();
    right.clear();
}

void CDelay::releaseBuffers()
{
    left.release();
    right.release();
}
