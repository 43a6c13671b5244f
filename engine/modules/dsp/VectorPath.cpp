/*
 * Picks the vector loops that run: a processor probe, made once, gives the best kind, TARN_SIMD
 * can lower it, and an atomic holds the choice until force replaces it.
 */
#include "engine/modules/dsp/VectorPath.h"

#include "engine/modules/dsp/Vectors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
VectorPath::Kind probeBest()
{
    // May run before the compiler's own processor probe.
    __builtin_cpu_init();
    // The wide kinds need both AVX2 and FMA; AVX-512 is only tested on top of them.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return VectorPath::kPortable;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        return VectorPath::kWideAvx512;
    return VectorPath::kWide;
}

VectorPath::Kind best()
{
    static const VectorPath::Kind kind = probeBest();
    return kind;
}

// Kinds rise with what they need, so the lesser of the request and best() is the nearest one this
// processor runs.
VectorPath::Kind supportedUpTo(VectorPath::Kind kind) { return kind < best() ? kind : best(); }

VectorPath::Kind initialKind()
{
    const char* request = std::getenv("TARN_SIMD");
    if (request != nullptr && std::strcmp(request, "portable") == 0)
        return VectorPath::kPortable;
    if (request != nullptr && std::strcmp(request, "avx2") == 0)
        return supportedUpTo(VectorPath::kWide);
    return best();
}

std::atomic<int32_t>& chosen()
{
    // Any other TARN_SIMD value, or none, gives best(); relaxed order suffices as the atomic
    // publishes no other data.
    static std::atomic<int32_t> kind{initialKind()};
    return kind;
}
} // namespace

bool VectorPath::supported(Kind kind) { return kind <= best(); }

VectorPath::Kind VectorPath::active() { return static_cast<Kind>(chosen().load(std::memory_order_relaxed)); }

void VectorPath::force(Kind kind) { chosen().store(supportedUpTo(kind), std::memory_order_relaxed); }
