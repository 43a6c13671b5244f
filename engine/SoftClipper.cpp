/*
 * Holds two zero-initialised history buffers per voice and shapes sample blocks in place. init
 * (re)allocates the histories, resetVoice zeroes one voice's pair, and processBlock replaces each
 * sample x by atan(x), which always lies within ±pi/2.
 */
#include "engine/SoftClipper.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr int32_t kHistoryLength = 512;
}

SoftClipper::SoftClipper() = default;

SoftClipper::~SoftClipper() { freeBuffers(); }

int32_t SoftClipper::init(float rate)
{
    // Releasing first lets init run again without leaking the previous histories.
    freeBuffers();
    sampleRate = rate;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        inputHistory[v] = new (std::nothrow) float[kHistoryLength]();
        overHistory[v] = new (std::nothrow) float[kHistoryLength]();
        // One failed allocation releases every voice's buffers, so a return of 1 leaves nothing
        // held.
        if (inputHistory[v] == nullptr || overHistory[v] == nullptr)
            return freeBuffers(), 1;
    }
    return 0;
}

void SoftClipper::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] inputHistory[v];
        delete[] overHistory[v];
        inputHistory[v] = overHistory[v] = nullptr;
    }
}

void SoftClipper::resetVoice(int32_t voice)
{
    // Out-of-range voices are clamped, so -2 resets voice 0.
    const int32_t v = std::clamp(voice, 0, kMaxVoices - 1);
    if (inputHistory[v] != nullptr)
        std::fill(inputHistory[v], inputHistory[v] + kHistoryLength, 0.0f);
    if (overHistory[v] != nullptr)
        std::fill(overHistory[v], overHistory[v] + kHistoryLength, 0.0f);
}

void SoftClipper::processBlock(float* samples, int32_t count, int32_t)
{
    // Placeholder shaper without oversampling.
    for (int32_t k = 0; k < count; ++k)
        samples[k] = std::atan(samples[k]);
}
