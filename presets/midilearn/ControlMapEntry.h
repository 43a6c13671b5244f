#pragma once

namespace tarn {

// One controller-to-parameter assignment of a control map. The parameter value
// for a controller value v (0..1) is rangeLow + (rangeHigh - rangeLow) * v; a
// rangeLow above rangeHigh inverts the controller. Neither end is clamped or
// ordered.
//
// Threads: plain value; its control map says who may change it.
struct ControlMapEntry
{
    int parameter = -1;
    float rangeLow = 0.0f;
    float rangeHigh = 1.0f;

    float valueFor(float controllerValue) const noexcept { return rangeLow + (rangeHigh - rangeLow) * controllerValue; }
};

} // namespace tarn
