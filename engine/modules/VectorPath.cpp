/*
 * Settles whether the AVX2-and-FMA loops run. The processor probe and the chosen kind are
 * function-local statics set on first call, and TARN_SIMD=portable overrides the probe. After
 * that, only force changes the kind, through a relaxed atomic.
 */
#include "engine/modules/VectorPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
bool probeWide()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // May run before the compiler's own processor probe.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

VectorPath::Kind initialKind()
{
    const char* request = std::getenv("TARN_SIMD");
    if (request != nullptr && std::strcmp(request, "portable") == 0)
        return VectorPath::kPortable;
    return VectorPath::wideSupported() ? VectorPath::kWide : VectorPath::kPortable;
}

std::atomic<int32_t>& chosen()
{
    static std::atomic<int32_t> kind{initialKind()};
    return kind;
}
} // namespace

bool VectorPath::wideSupported()
{
    static const bool supported = probeWide();
    return supported;
}

VectorPath::Kind VectorPath::active() { return static_cast<Kind>(chosen().load(std::memory_order_relaxed)); }

void VectorPath::force(Kind kind)
{
    // A wide request on a processor without support is stored as portable, so active never names
    // loops that cannot run.
    chosen().store(kind == kWide && !wideSupported() ? kPortable : kind, std::memory_order_relaxed);
}
