/*
 * Low-frequency oscillator stepped once per call of advance. advance moves a phase through a sine
 * table, either built and owned here or supplied to init, and interpolates its value. shaped maps
 * that value, scaled by a depth, through a process-wide exponential table to a multiplier. Before
 * init, or after release, advance returns 0 and shaped returns 1.
 */
#include "engine/modules/ChorusOscillator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace {
constexpr float kMinimumRate = 1e-6f;
}

ChorusOscillator::~ChorusOscillator() { release(); }

const float* ChorusOscillator::shapeTable()
{
    // Made by the first call, in static storage: every oscillator of the
    // process reads it. shape[i] = 4^((2i - last) / last): 0.25 at 0, 1 at
    // the middle, 4 at last.
    static const std::array<float, kShapeSize> table = [] {
        std::array<float, kShapeSize> entries{};
        for (int32_t i = 0; i < kShapeSize; ++i)
            entries[static_cast<size_t>(i)] = static_cast<float>(std::pow(4.0, (2.0 * i - kShapeLast) / kShapeLast));
        return entries;
    }();
    return table.data();
}

int32_t ChorusOscillator::init(float r, float rate, const float* t)
{
    release();
    if (t == nullptr)
    {
        ownedTable = new (std::nothrow) float[kTableSize + 1];
        if (ownedTable == nullptr)
            return 1;
        for (int32_t j = 0; j < kTableSize; ++j)
            ownedTable[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kTableSize));
        // The extra entry repeats entry 0, so interpolation at the last index reads table[i + 1]
        // without wrapping.
        ownedTable[kTableSize] = ownedTable[0];
        ownsTable = 1;
        t = ownedTable;
    }
    shape = shapeTable();
    table = t;
    phase = 0.0f;
    value = 0.0f;
    setSampleRate(rate);
    setRate(r);
    return 0;
}

void ChorusOscillator::release()
{
    delete[] ownedTable;
    ownedTable = nullptr;
    ownsTable = 0;
    shape = nullptr;
    table = nullptr;
}

void ChorusOscillator::setRate(float hertz)
{
    if (std::isfinite(hertz))
        rate = std::max(hertz, kMinimumRate);
}

void ChorusOscillator::setSampleRate(float r)
{
    if (!std::isfinite(r) || r <= 0.0f)
        return;
    sampleRate = r;
    samplePeriod = 1.0f / r;
    // step is blockLength samples expressed in seconds, so each advance covers one block.
    step = static_cast<float>(blockLength) / r;
}

float ChorusOscillator::advance()
{
    if (table == nullptr)
        return 0.0f;
    // Example: 0.5 Hz with 64-sample blocks at 48000 Hz moves 1/1500 of the table per call, one
    // cycle every 1500 calls, i.e. 2 s.
    phase += static_cast<float>(tableSize) * step * rate;
    if (phase > static_cast<float>(tableMask))
        phase -= static_cast<float>(tableSize) * std::floor(phase / static_cast<float>(tableSize));
    // A NaN or negative phase restarts at 0.
    if (!(phase >= 0.0f && phase < static_cast<float>(tableSize)))
        phase = 0.0f;
    const int32_t i = static_cast<int32_t>(phase);
    const float f = phase - static_cast<float>(i);
    value = (1.0f - f) * table[i] + f * table[i + 1];
    return value;
}

float ChorusOscillator::shaped(float depth) const
{
    if (shape == nullptr)
        return 1.0f;
    // Depth is clamped to 0..1 and NaN counts as 0, so depth 0 always reads the entry at
    // shapeOffset.
    const float d = std::isfinite(depth) ? std::clamp(depth, 0.0f, 1.0f) : 0.0f;
    const float x = std::clamp(value * d * shapeScale + shapeOffset, 0.0f, static_cast<float>(shapeLast));
    const int32_t i = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(i);
    return (1.0f - f) * shape[i] + f * shape[i + 1];
}
