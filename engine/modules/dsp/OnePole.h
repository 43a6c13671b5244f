#pragma once

#include <cmath>

// Per-sample coefficient c of a one-pole smoother (y += (x - y) * c) whose time
// constant is `samples` samples; 1 (follow at once) when that is not positive.
inline float onePoleRate(double samples)
{
    return samples > 0.0 ? static_cast<float>(1.0 - std::exp(-1.0 / samples)) : 1.0f;
}
