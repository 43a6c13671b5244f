#pragma once

// One step of the chaotic logistic map x -> 4 r x (1 - x), kept off its fixed
// points 0 and 1 so the sequence never sticks.
inline double logisticStep(double x, double r)
{
    x = 4.0 * r * x * (1.0 - x);
    if (x == 0.0)
        x = 1e-6;
    else if (x == 1.0)
        x = 0.999999;
    return x;
}
