#pragma once

#include <cmath>
#include <cstdint>

// x when it is finite, else the fallback: keeps NaN and infinity out of a
// module's state.
inline float finiteOr(float x, float fallback) { return std::isfinite(x) ? x : fallback; }

// Whether x is finite and within +-bound: a state that fails it was broken,
// not driven (NaN fails too).
inline bool withinBound(double x, double bound) { return std::fabs(x) <= bound; }

// Whether every one of count values is within +-bound.
inline bool allWithinBound(const float* x, int32_t count, float bound)
{
    bool within = true;
    for (int32_t i = 0; i < count; ++i)
        within = within && std::fabs(x[i]) <= bound;
    return within;
}
