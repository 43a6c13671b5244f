#include "engine/modules/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <new>

DelayLine::~DelayLine() { release(); }

int32_t DelayLine::lengthFor(float rate) const
{
    const double wanted = std::ceil(static_cast<double>(maxMs) * rate * 0.001) + kMargin;
    return wanted <= 16777216.0 ? static_cast<int32_t>(wanted) : 0;
}

bool DelayLine::allocate(int32_t entries)
{
    if (entries <= kMargin)
        return false;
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

void DelayLine::push(float x)
{
    if (samples == nullptr)
        return;
    if (!std::isfinite(x))
        x = 0.0f;
    samples[writeIndex] = x;
    if (writeIndex < kGuard)
        samples[length + writeIndex] = x;
    newest = writeIndex;
    if (++writeIndex == length)
        writeIndex = 0;
}

float DelayLine::read(float ms) const
{
    if (samples == nullptr)
        return 0.0f;
    float d = ms * samplesPerMs;
    if (!(d > 0.0f)) // also catches NaN
        d = 0.0f;
    d = std::min(d, static_cast<float>(maxDelaySamples()));
    const int32_t i = static_cast<int32_t>(d);
    const float f = d - static_cast<float>(i);
    int32_t k = newest - i;
    if (k < kGuard)
        k += length; // the guard entries repeat the ring's first two

    if (readKind == DELAY_READ_NEAREST)
        return samples[k];
    const float g = 1.0f - f;
    return -(0.5f * g * g * samples[k] + (0.5f + f - f * f) * samples[k - 1] + 0.5f * f * f * samples[k - 2]);
}

void DelayLine::clear()
{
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
