#pragma once

// Branch-free arctangent for the ladder's feedback path and the soft clipper's
// curve: reciprocal reduction to [0, 1] and the degree-16 minimax polynomial
// of Abramowitz and Stegun (4.4.49). Absolute error below 2e-8 in double
// precision, below 3e-7 in single; infinities give +-pi/2.

#include <cmath>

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

// Whether any lane of a comparison result (a vector of 64-bit masks) is set:
// the lanes are folded together in registers rather than tested one by one.
template <typename Mask>
__attribute__((always_inline)) inline bool anyLaneSet(const Mask& mask)
{
    constexpr int lanes = sizeof(Mask) / sizeof(mask[0]);
    if constexpr (lanes == 8)
    {
        const Mask quads = mask | __builtin_shufflevector(mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
        const Mask halves = quads | __builtin_shufflevector(quads, quads, 2, 3, 0, 1, 6, 7, 4, 5);
        return (halves | __builtin_shufflevector(halves, halves, 1, 0, 3, 2, 5, 4, 7, 6))[0] != 0;
    }
    else if constexpr (lanes == 4)
    {
        const Mask halves = mask | __builtin_shufflevector(mask, mask, 2, 3, 0, 1);
        return (halves | __builtin_shufflevector(halves, halves, 1, 0, 3, 2))[0] != 0;
    }
    else if constexpr (lanes == 2)
        return (mask | __builtin_shufflevector(mask, mask, 1, 0))[0] != 0;
    else
    {
        bool any = false;
        for (int i = 0; i < lanes; ++i)
            any = any || mask[i] != 0;
        return any;
    }
}

// The same curve on a vector of lanes (GCC/Clang vector extension), written
// into out. The polynomial is evaluated in Estrin's form and the reciprocal is
// taken only when some lane lies beyond 1, which keeps the feedback path's
// latency short. Always inlined, so wide vectors stay in registers.
template <typename Vector>
__attribute__((always_inline)) inline void fastAtanLanes(const Vector& x, Vector& out)
{
    using namespace fastatan;
    const Vector ax = x < 0.0 ? -x : x;
    const bool anyBig = anyLaneSet(ax > 1.0);
    Vector z = ax;
    if (anyBig)
        z = ax > 1.0 ? 1.0 / ax : ax;
    const Vector u = z * z;
    const Vector u2 = u * u;
    const Vector u4 = u2 * u2;
    const Vector q01 = 1.0 + kA1 * u;
    const Vector q23 = kA2 + kA3 * u;
    const Vector q45 = kA4 + kA5 * u;
    const Vector q67 = kA6 + kA7 * u;
    const Vector r0 = q01 + q23 * u2;
    const Vector r1 = q45 + q67 * u2;
    const Vector p = r0 + (r1 + kA8 * u4) * u4;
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
    using namespace fastatan;
    using Bits = decltype(x < x);
    const Bits signBit = Bits{} + static_cast<int>(0x80000000u);
    const Bits xBits = (Bits)x;
    const Vector ax = (Vector)(xBits & ~signBit);
    const auto big = ax > 1.0f;
    const Vector z = big ? 1.0f / ax : ax;
    const Vector u = z * z;
    const Vector u2 = u * u;
    const Vector u4 = u2 * u2;
    const Vector q01 = 1.0f + static_cast<float>(kA1) * u;
    const Vector q23 = static_cast<float>(kA2) + static_cast<float>(kA3) * u;
    const Vector q45 = static_cast<float>(kA4) + static_cast<float>(kA5) * u;
    const Vector q67 = static_cast<float>(kA6) + static_cast<float>(kA7) * u;
    const Vector r0 = q01 + q23 * u2;
    const Vector r1 = q45 + q67 * u2;
    const Vector p = r0 + (r1 + static_cast<float>(kA8) * u4) * u4;
    const Vector r = z * p;
    const Vector folded = big ? static_cast<float>(M_PI_2) - r : r;
    out = (Vector)((Bits)folded ^ (xBits & signBit));
}
