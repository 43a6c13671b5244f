// Where a knob strip's parts lie in its frame: the pivot, the value arc, the
// body and the pointer. Shared by the generator and the tests that measure
// its pictures. Frame f of N points at kStartAngle + kSweep × f / (N − 1)
// radians clockwise from straight down.
#pragma once

#include <algorithm>

namespace tarn::art {

struct KnobGeometry
{
    static constexpr double kStartAngle = 0.5233;
    static constexpr double kSweep = 5.2334;

    int centreX = 0; // pivot, whole pixels
    int centreY = 0;
    float arcRadius = 0.0f; // middle of the value arc
    float arcWidth = 0.0f;
    float bodyRadius = 0.0f;
    float pointerInner = 0.0f; // the pointer runs between these radii
    float pointerOuter = 0.0f;

    static double angle(int frame, int frames)
    {
        return frames > 1 ? kStartAngle + kSweep * double(frame) / double(frames - 1) : kStartAngle;
    }

    // A continuous knob of w × h with a value arc around its body.
    static KnobGeometry continuous(int w, int h)
    {
        KnobGeometry k;
        k.centreX = w / 2;
        k.centreY = h / 2;
        const float half = std::min(w, h) / 2.0f;
        k.arcWidth = std::max(2.0f, half * 0.13f);
        k.arcRadius = half - k.arcWidth / 2.0f - 1.0f;
        k.bodyRadius = k.arcRadius - k.arcWidth / 2.0f - std::max(1.5f, half * 0.12f);
        k.pointerInner = k.bodyRadius * 0.3f;
        k.pointerOuter = k.bodyRadius - 1.0f;
        return k;
    }

    // A small knob without an arc (the motion recorder's per-track knobs).
    static KnobGeometry tiny(int w, int h)
    {
        KnobGeometry k;
        k.centreX = w / 2;
        k.centreY = h / 2;
        const float half = std::min(w, h) / 2.0f;
        k.bodyRadius = half - 0.5f;
        k.arcRadius = 0.0f;
        k.arcWidth = 0.0f;
        k.pointerInner = 0.0f;
        k.pointerOuter = k.bodyRadius - 1.0f;
        return k;
    }
};

} // namespace tarn::art
