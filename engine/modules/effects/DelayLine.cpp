/*
 * Manages the ring's memory: lengthFor turns maxMs and the rate into a ring length, allocate swaps
 * in a silent ring of that size, setSampleRate remakes the ring only when the length changes, and
 * clear zeroes only what pushes wrote.
 */
#include "engine/modules/effects/DelayLine.h"

#include <algorithm>
#include <cmath>

DelayLine::~DelayLine() { release(); }

int32_t DelayLine::lengthFor(float rate) const
{
    // 5000 ms at 44.1 kHz gives 220500 + 67 margin = 220567 entries; above 2^24 the result is 0,
    // which allocate refuses.
    const double wanted = std::ceil(static_cast<double>(maxMs) * rate * 0.001) + kMargin;
    return wanted <= 16777216.0 ? static_cast<int32_t>(wanted) : 0;
}

bool DelayLine::allocate(int32_t entries)
{
    // Also refuses the 0 that lengthFor gives when out of range.
    if (entries <= kMargin)
        return false;
    ZeroedPages fresh;
    if (!fresh.allocate((static_cast<size_t>(entries) + kGuard) * sizeof(float)))
        return false;
    // A ring replacing a committed one is committed too.
    if (ring.data() != nullptr && ring.settled())
        fresh.commit();
    ring.swap(fresh);
    samples = static_cast<float*>(ring.data());
    length = entries;
    // With writeIndex 0, the newest sample is taken as the ring's last entry, which is zero.
    newest = length - 1;
    writeIndex = 0;
    wrapped = false;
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
    // A failed allocation keeps the old ring and length; the rate still changes.
    if (samples != nullptr && wanted != length)
        allocate(wanted);
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
}

void DelayLine::clear()
{
    if (samples == nullptr)
        return;
    // Past what was written the ring is still zero (and, never written, takes
    // no memory). All zero, the line reads the same from any write position.
    const int32_t written = wrapped ? length : writeIndex;
    std::fill(samples, samples + written, 0.0f);
    // The guard entries mirror the first two, so only those the pushes reached need zeroing.
    std::fill(samples + length, samples + length + std::min(written, kGuard), 0.0f);
    newest = length - 1;
    writeIndex = 0;
    wrapped = false;
}

void DelayLine::release()
{
    ring.release();
    samples = nullptr;
    length = 0;
    newest = writeIndex = 0;
    wrapped = false;
}
