#pragma once

// Runs the engine's vector loops on one path for the life of the object, then
// restores the path that was in use. Only while no block renders.

#include <vector>

#include "engine/modules/dsp/VectorPath.h"

class ScopedVectorPath
{
public:
    explicit ScopedVectorPath(VectorPath::Kind kind) : previous(VectorPath::active()) { VectorPath::force(kind); }
    ~ScopedVectorPath() { VectorPath::force(previous); }
    ScopedVectorPath(const ScopedVectorPath&) = delete;
    ScopedVectorPath& operator=(const ScopedVectorPath&) = delete;

    // The paths this processor can run: always the portable one, the wide ones where supported.
    static std::vector<VectorPath::Kind> available()
    {
        std::vector<VectorPath::Kind> kinds;
        for (VectorPath::Kind kind : {VectorPath::kPortable, VectorPath::kWide, VectorPath::kWideAvx512})
            if (VectorPath::supported(kind))
                kinds.push_back(kind);
        return kinds;
    }

private:
    VectorPath::Kind previous;
};
