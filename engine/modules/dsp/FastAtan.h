#pragma once

// Branch-free arctangent for the ladder's feedback path and the soft clipper's
// curve: reciprocal reduction to [0, 1] and the degree-16 minimax polynomial
// of Abramowitz and Stegun (4.4.49). Absolute error below 2e-8 in double
// precision, below 3e-7 in single; infinities give +-pi/2.

#include <cmath>

#include "engine/modules/dsp/Vectors.h"

namespace fastatan {
// atan(z) = z * (1 + a1 z^2 + a2 z^4 + ... + a8 z^16) on [0, 1].
constexpr double kA1 = -0.3333314528;
constexpr double kA2 = 0.1999355085;
constexpr double kA3 = -0.1420889944;
constexpr double kA4 = 0.1065626393;
constexpr double kA5 = -0.0752896400;
constexpr double kA6 = 0.0429096138;
constexpr double kA7 = -0.0161657367;
constexpr double kA8 = 0.0028662257;
} // namespace fastatan

inline double fastAtan(double x)
{
    using namespace fastatan;
    const double ax = std::fabs(x);
    const bool big = ax > 1.0;
    const double z = big ? 1.0 / ax : ax;
    const double z2 = z * z;
    double p = kA8;
    p = p * z2 + kA7;
    p = p * z2 + kA6;
    p = p * z2 + kA5;
    p = p * z2 + kA4;
    p = p * z2 + kA3;
    p = p * z2 + kA2;
    p = p * z2 + kA1;
    p = p * z2 + 1.0;
    const double near = z * p;
    const double r = big ? M_PI_2 - near : near;
    return std::copysign(r, x);
}

// The polynomial p(u) of atan(z) = z p(z^2) on [0, 1], for u = z^2 in every
// lane, in Estrin's form: its terms run side by side rather than one after
// the other.
template <typename V>
__attribute__((always_inline)) inline void fastAtanPolynomial(const V& u, V& p)
{
    using namespace fastatan;
    using S = vec::Element<V>;
    const V u2 = u * u;
    const V u4 = u2 * u2;
    const V q01 = S(1) + static_cast<S>(kA1) * u;
    const V q23 = static_cast<S>(kA2) + static_cast<S>(kA3) * u;
    const V q45 = static_cast<S>(kA4) + static_cast<S>(kA5) * u;
    const V q67 = static_cast<S>(kA6) + static_cast<S>(kA7) * u;
    const V r0 = q01 + q23 * u2;
    const V r1 = q45 + q67 * u2;
    p = r0 + (r1 + static_cast<S>(kA8) * u4) * u4;
}

// The same curve on a vector of lanes (GCC/Clang vector extension), written
// into out. The polynomial is evaluated in Estrin's form and the reciprocal is
// taken only when some lane lies beyond 1, which keeps the feedback path's
// latency short. Always inlined, so wide vectors stay in registers.
template <typename Vector>
__attribute__((always_inline)) inline void fastAtanLanes(const Vector& x, Vector& out)
{
    const Vector ax = x < 0.0 ? -x : x;
    const bool anyBig = vec::anyLaneSet(ax > 1.0);
    Vector z = ax;
    if (anyBig)
        z = ax > 1.0 ? 1.0 / ax : ax;
    Vector p;
    fastAtanPolynomial(z * z, p);
    Vector r = z * p;
    if (anyBig)
        r = ax > 1.0 ? M_PI_2 - r : r;
    out = x < 0.0 ? -r : r;
}

// The same, returning the result (for vectors of at most two doubles).
template <typename Vector>
inline Vector fastAtanLanes(Vector x)
{
    Vector r;
    fastAtanLanes(x, r);
    return r;
}

// The curve on a vector of single-precision lanes, for finite inputs, written
// into out; the reciprocal is always taken (most lanes of a clipped signal lie
// beyond 1). The magnitude and the sign are taken and given back with bit
// masks, one operation each, where comparisons and blends would take three.
template <typename Vector>
__attribute__((always_inline)) inline void fastAtanFloatLanes(const Vector& x, Vector& out)
{
    using Bits = vec::Mask<Vector>;
    const Bits signBit = Bits{} + static_cast<int>(0x80000000u);
    const Bits xBits = (Bits)x;
    const Vector ax = (Vector)(xBits & ~signBit);
    const auto big = ax > 1.0f;
    const Vector z = big ? 1.0f / ax : ax;
    Vector p;
    fastAtanPolynomial(z * z, p);
    const Vector r = z * p;
    const Vector folded = big ? static_cast<float>(M_PI_2) - r : r;
    out = (Vector)((Bits)folded ^ (xBits & signBit));
}

// The curve in parts for a chain that cannot wait for the reciprocal:
// atan(y) = base + v p(v^2), with v = y and base = 0 where |y| <= 1, and
// v = -1/y and base = +-pi/2 beyond. The reciprocal is taken only when some
// lane lies beyond 1.
template <typename V>
__attribute__((always_inline)) inline void fastAtanParts(const V& y, V& v, V& base, V& p)
{
    v = y;
    base = V{};
    const V ay = y < 0.0 ? -y : y;
    if (vec::anyAbove(ay, 1.0))
    {
        const V reciprocal = -1.0 / y;
        const V quarter = y < 0.0 ? V{} - M_PI_2 : V{} + M_PI_2;
        v = ay > 1.0 ? reciprocal : y;
        base = ay > 1.0 ? quarter : V{};
    }
    fastAtanPolynomial(v * v, p);
}
