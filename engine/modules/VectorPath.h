#pragma once

// Which build of the engine's vector loops runs: the wide one (four doubles or
// eight floats per operation, fused multiply-adds) when the processor has AVX2
// and FMA, else the portable one. TARN_SIMD=portable in the environment forces
// the portable loops, so they can be measured and heard on a wide processor.

#include <cstdint>

class VectorPath
{
public:
    enum Kind : int32_t
    {
        kPortable = 0,
        kWide = 1
    };

    // Any thread: the loops in use. Settled by the first call (the engine's
    // init makes that call on the setup thread).
    static Kind active();
    // Any thread: whether this processor can run the wide loops.
    static bool wideSupported();
    // Setup thread, never while a block renders (tests and benchmarks): picks
    // the loops; a wide request on a processor without them is ignored.
    static void force(Kind kind);
};
