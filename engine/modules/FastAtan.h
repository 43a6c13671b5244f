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

// The same curve on a vector of lanes (GCC/Clang vector extension), written
// into out. The polynomial is evaluated in Estrin's form and the reciprocal is
// taken only when some lane lies beyond 1, which keeps the feedback path's
// latency short. Always inlined, so wide vectors stay in registers.
template <typename Vector> __attribute__((always_inline)) inline void fastAtanLanes(const Vector& x, Vector& out)
{
    constexpr int lanes = sizeof(Vector) / sizeof(double);
    const Vector ax = x < 0.0 ? -x : x;
    bool anyBig = false;
    for (int i = 0; i < lanes; ++i)
        anyBig = anyBig || ax[i] > 1.0;
    Vector z = ax;
    if (anyBig)
        z = ax > 1.0 ? 1.0 / ax : ax;
    const Vector u = z * z;
    const Vector u2 = u * u;
    const Vector u4 = u2 * u2;
    const Vector q01 = 1.0 - 0.3333314528 * u;
    const Vector q23 = 0.1999355085 - 0.1420889944 * u;
    const Vector q45 = 0.1065626393 - 0.0752896400 * u;
    const Vector q67 = 0.0429096138 - 0.0161657367 * u;
    const Vector r0 = q01 + q23 * u2;
    const Vector r1 = q45 + q67 * u2;
    const Vector p = r0 + (r1 + 0.0028662257 * u4) * u4;
    Vector r = z * p;
    if (anyBig)
        r = ax > 1.0 ? M_PI_2 - r : r;
    out = x < 0.0 ? -r : r;
}

// The same, returning the result (for vectors of at most two doubles).
template <typename Vector> inline Vector fastAtanLanes(Vector x)
{
    Vector r;
    fastAtanLanes(x, r);
    return r;
}
