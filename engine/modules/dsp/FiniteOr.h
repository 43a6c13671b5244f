#pragma once

#include <cmath>

// x when it is finite, else the fallback: keeps NaN and infinity out of a
// module's state.
inline float finiteOr(float x, float fallback) { return std::isfinite(x) ? x : fallback; }
