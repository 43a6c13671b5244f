// The arithmetic the controls share to turn parameter values into positions
// safely: values from the host or a damaged preset may be out of range or
// not finite, and must never index outside a film strip.
// Pure; any thread.
#pragma once

#include <climits>
#include <cmath>

struct ControlValue
{
    // v clamped to 0..1; not finite reads as 0.
    static float clampUnit(float v)
    {
        if (!(v > 0.0f))
            return 0.0f;
        return v < 1.0f ? v : 1.0f;
    }

    // v truncated toward zero; INT_MIN when v is not finite or beyond int.
    static int truncate(float v)
    {
        if (!(v > static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX)))
            return INT_MIN;
        return static_cast<int>(v);
    }

    // The position p = int(count * v) of `count` positions, at most count - 1;
    // negative or not finite values give 0.
    static int position(float v, int count)
    {
        if (count <= 1 || !(v > 0.0f))
            return 0;
        const float scaled = static_cast<float>(count) * v;
        return scaled >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(scaled);
    }
};
