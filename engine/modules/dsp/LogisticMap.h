#pragma once

// One step of the chaotic logistic map x -> 4 r x (1 - x), kept off its fixed
// points 0 and 1 so the sequence never sticks.

// The rare move off a fixed point, out of line: a branch the processor
// predicts, where a conditional move would lengthen the map's serial chain.
[[gnu::noinline, gnu::cold]] inline double logisticOffFixedPoint(double x) { return x == 0.0 ? 1e-6 : 0.999999; }

inline double logisticStep(double x, double r)
{
    x = 4.0 * r * x * (1.0 - x);
    if (x == 0.0 || x == 1.0)
        x = logisticOffFixedPoint(x);
    return x;
}
