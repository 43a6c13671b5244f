#pragma once

// Which build of the engine's vector loops runs. The portable one (SSE2: two
// doubles or four floats per operation) runs everywhere; the wide one (AVX2
// and FMA: four doubles or eight floats, fused multiply-adds) where the
// processor has them; where it also has AVX-512VL, the ladder and the soft
// clipper work on 512-bit vectors. The best supported
// runs unless TARN_SIMD in the environment asks for "portable" or "avx2", so
// each can be measured and heard on one machine.

#include <cstdint>

class VectorPath
{
public:
    enum Kind : int32_t
    {
        kPortable = 0,
        kWide = 1,
        kWideAvx512 = 2
    };

    // Any thread: the loops in use. Settled by the first call (the engine's
    // init makes that call on the setup thread).
    static Kind active();
    // Any thread: whether the wide loops (either kind) are in use.
    static bool wide() { return active() >= kWide; }
    // Any thread: whether this processor can run the loops of a kind.
    static bool supported(Kind kind);
    // Setup thread, never while a block renders (tests and benchmarks): picks
    // the loops; a kind the processor cannot run gives the best one it can.
    static void force(Kind kind);
};
