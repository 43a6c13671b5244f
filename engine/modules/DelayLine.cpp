/*
 * Owns a zeroed sample buffer sized from maxMs and the sample rate plus kMargin entries, followed
 * by kGuard further entries. init sets the size and setSampleRate reallocates whenever a new rate
 * changes it.
 */
#include "engine/modules/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <new>

DelayLine::~DelayLine() { release(); }

int32_t DelayLine::lengthFor(float rate) const
{
    // Example: 50 ms at 48000 Hz needs 2400 + kMargin entries; results above 2^24 become 0, which
    // allocate refuses.
    const double wanted = std::ceil(static_cast<double>(maxMs) * rate * 0.001) + kMargin;
    return wanted <= 16777216.0 ? static_cast<int32_t>(wanted) : 0;
}

bool DelayLine::allocate(int32_t entries)
{
    if (entries <= kMargin)
        return false;
    // The old buffer is replaced only once the new one exists, so a failed resize keeps the
    // previous line and its contents.
    float* fresh = new (std::nothrow) float[static_cast<size_t>(entries + kGuard)]();
    if (fresh == nullptr)
        return false;
    delete[] samples;
    samples = fresh;
    length = entries;
    newest = length - 1;
    writeIndex = 0;
    return true;
}

int32_t DelayLine::init(float rate, float ms)
{
    release();
    if (!std::isfinite(rate) || rate <= 0.0f || !std::isfinite(ms) || ms <= 0.0f)
        return 1;
    maxMs = ms;
    if (!allocate(lengthFor(rate)))
        return release(), 1;
    readKind = DELAY_READ_QUADRATIC;
    setSampleRate(rate);
    return 0;
}

void DelayLine::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    const int32_t wanted = lengthFor(rate);
    if (samples != nullptr && wanted != length)
        allocate(wanted);
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
}

void DelayLine::clear()
{
    // The guard entries are cleared along with the line.
    if (samples != nullptr)
        std::fill(samples, samples + length + kGuard, 0.0f);
}

void DelayLine::release()
{
    delete[] samples;
    samples = nullptr;
    length = 0;
    newest = writeIndex = 0;
}
