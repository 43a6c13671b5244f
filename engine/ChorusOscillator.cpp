/*
 * Stores a rate floored at 1e-6 Hz, a sample rate with its period, and a borrowed table. advance
 * returns the held value, and shaped returns 1.
 */
#include "engine/ChorusOscillator.h"

#include <algorithm>
#include <cmath>
#include <new>

ChorusOscillator::~ChorusOscillator()
{
    delete[] ownedTable;
    delete[] shape;
}

int32_t ChorusOscillator::init(float r, float rate, const float* t)
{
    table = t;
    setSampleRate(rate);
    setRate(r);
    return 0;
}

void ChorusOscillator::setRate(float hertz) { rate = std::max(hertz, 1e-6f); }

void ChorusOscillator::setSampleRate(float r)
{
    sampleRate = r;
    // A non-positive rate gives a zero period instead of a division by zero.
    samplePeriod = r > 0.0f ? 1.0f / r : 0.0f;
}

float ChorusOscillator::advance()
{
    // Placeholder: holds still.
    return value;
}

float ChorusOscillator::shaped(float) const { return 1.0f; }
