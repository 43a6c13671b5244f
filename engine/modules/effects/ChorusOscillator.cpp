/*
 * Sets up a table-lookup sine oscillator: init borrows the shared sine table or builds one of its
 * own, attaches the shaping table made once per process, and stores rate and sample-rate values
 * that sweep() turns into a per-sample phase increment.
 */
#include "engine/modules/effects/ChorusOscillator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace {
// Keeps the rate positive, so the phase always moves forward.
constexpr float kMinimumRate = 1e-6f;
}

ChorusOscillator::~ChorusOscillator() { release(); }

float ChorusOscillator::Sweep::wrapPhase(float p, int32_t size)
{
    // Whole table lengths are taken off: with 8192 entries a phase of 8200.5 becomes 8.5.
    if (p > static_cast<float>(size - 1))
        p -= static_cast<float>(size) * std::floor(p / static_cast<float>(size));
    // Catches NaN, negative phases and a result that rounding left at size itself.
    if (!(p >= 0.0f && p < static_cast<float>(size)))
        p = 0.0f;
    return p;
}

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
        // One extra entry repeating the first, so interpolating at the last index reads table[i +
        // 1] within bounds.
        ownedTable = new (std::nothrow) float[kTableSize + 1];
        if (ownedTable == nullptr)
            return 1;
        for (int32_t j = 0; j < kTableSize; ++j)
            ownedTable[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kTableSize));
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
    // Sweep multiplies this by tableSize and rate: with blockLength 1, a 0.5 Hz rate at 44.1 kHz
    // steps 8192 × 0.5 / 44100 ≈ 0.093 entries a sample.
    step = static_cast<float>(blockLength) / r;
}
