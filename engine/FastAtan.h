#pragma once

// Branch-free arctangent for the ladder's feedback path: reciprocal reduction
// to [0, 1] and the degree-16 minimax polynomial of Abramowitz and Stegun
// (4.4.49). Absolute error below 2e-8; infinities give +-pi/2.

#include <cmath>

inline double fastAtan(double x)
{
    const double ax = std::fabs(x);
    const bool big = ax > 1.0;
    const double z = big ? 1.0 / ax : ax;
    const double z2 = z * z;
    double p = 0.0028662257;
    p = p * z2 - 0.0161657367;
    p = p * z2 + 0.0429096138;
    p = p * z2 - 0.0752896400;
    p = p * z2 + 0.1065626393;
    p = p * z2 - 0.1420889944;
    p = p * z2 + 0.1999355085;
    p = p * z2 - 0.3333314528;
    p = p * z2 + 1.0;
    const double near = z * p;
    const double r = big ? M_PI_2 - near : near;
    return std::copysign(r, x);
}

// The same curve on a vector of lanes (GCC/Clang vector extension).
template <typename Vector> inline Vector fastAtanLanes(Vector x)
{
    const Vector ax = x < 0.0 ? -x : x;
    const auto big = ax > 1.0;
    const Vector z = big ? 1.0 / ax : ax;
    const Vector z2 = z * z;
    Vector p = 0.0028662257 + 0.0 * z2;
    p = p * z2 - 0.0161657367;
    p = p * z2 + 0.0429096138;
    p = p * z2 - 0.0752896400;
    p = p * z2 + 0.1065626393;
    p = p * z2 - 0.1420889944;
    p = p * z2 + 0.1999355085;
    p = p * z2 - 0.3333314528;
    p = p * z2 + 1.0;
    const Vector near = z * p;
    const Vector r = big ? M_PI_2 - near : near;
    return x < 0.0 ? -r : r;
}
