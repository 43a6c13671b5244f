/*
 * Buffer of 2*half floats where each pushed sample lands twice, at writeIndex in the upper half
 * and at mirrorIndex in the lower half. Both indices wrap in step within their own half, and read
 * looks back from newest by a delay rounded to whole samples.
 */
#include "engine/DelayLine.h"

#include <algorithm>
#include <new>

DelayLine::~DelayLine() { release(); }

int32_t DelayLine::init(float rate, float maxMs)
{
    release();
    // Sized for 96 kHz: 100 ms gives half = 9600 and size = 19200.
    half = static_cast<int32_t>(maxMs * 96.0f);
    size = 2 * half;
    samples = new (std::nothrow) float[size > 0 ? size : 1]();
    if (samples == nullptr)
        return 1;
    writeIndex = newest = half;
    mirrorIndex = 0;
    readKind = 4;
    setSampleRate(rate);
    return 0;
}

void DelayLine::setSampleRate(float rate)
{
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
}

void DelayLine::push(float x)
{
    if (samples == nullptr || half == 0)
        return;
    samples[writeIndex] = x;
    samples[mirrorIndex] = x;
    newest = writeIndex;
    if (++writeIndex >= size)
        writeIndex = half;
    if (++mirrorIndex >= half)
        mirrorIndex = 0;
}

float DelayLine::read(float ms) const
{
    // Placeholder: nearest sample.
    if (samples == nullptr || half == 0)
        return 0.0f;
    // At 44.1 kHz, 10 ms gives d = 441. Capping d at half-1 keeps newest-d at index 1 or above,
    // since newest is never below half.
    const int32_t d = std::clamp(static_cast<int32_t>(ms * samplesPerMs + 0.5f), 0, half - 1);
    return samples[newest - d];
}

void DelayLine::clear()
{
    if (samples != nullptr)
        std::fill(samples, samples + size, 0.0f);
}

void DelayLine::release()
{
    delete[] samples;
    samples = nullptr;
}
