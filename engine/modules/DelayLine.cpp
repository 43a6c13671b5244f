#include "engine/modules/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Lines are sized for the highest supported rate.
constexpr float kSizingSamplesPerMs = 96.0f;
} // namespace

DelayLine::~DelayLine() { release(); }

int32_t DelayLine::init(float rate, float maxMs)
{
    release();
    const float wanted = std::isfinite(maxMs) ? std::max(maxMs, 0.0f) * kSizingSamplesPerMs : 0.0f;
    const int32_t h = static_cast<int32_t>(std::min(wanted, 16777216.0f));
    if (h < 4)
        return 1;
    samples = new (std::nothrow) float[static_cast<size_t>(2 * h)]();
    if (samples == nullptr)
        return 1;
    half = h;
    size = 2 * h;
    writeIndex = newest = half;
    mirrorIndex = 0;
    readKind = DELAY_READ_QUADRATIC;
    setSampleRate(rate);
    return 0;
}

void DelayLine::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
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
    samples[mirrorIndex] = x;
    newest = writeIndex;
    if (++writeIndex >= size)
    {
        writeIndex = half;
        mirrorIndex = 0;
    }
    else
    {
        ++mirrorIndex;
    }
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
    const int32_t k = newest - i;
    if (readKind == DELAY_READ_NEAREST)
        return samples[k];
    const float g = 1.0f - f;
    return -(0.5f * g * g * samples[k] + (0.5f + f - f * f) * samples[k - 1] + 0.5f * f * f * samples[k - 2]);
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
    half = size = 0;
    newest = writeIndex = mirrorIndex = 0;
}
