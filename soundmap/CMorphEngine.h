// Blends up to four presets into one, parameter by parameter, with weights:
// a continuous parameter takes the weighted mean of the snapshots' values, a
// stepped one the value of the snapshot with the largest weight (the lowest
// slot among equals). Every parameter of the descriptor table is blended,
// whether the host sees it or not; the result goes into a record, never to
// the plug-in.
// Threads: the message thread (the engine only reads records and the
// descriptor table through ISoundMapSupport).
#pragma once

#include "plugin/params/PresetRecord.h"

namespace tarn {

class ISoundMapSupport;

class CMorphEngine
{
public:
    static constexpr int kSlotCount = 4;

    // How a parameter blends. The plug-in reports only continuous and
    // stepped; rounded is the weighted mean taken to the nearest integer.
    enum Kind
    {
        continuous = 0,
        stepped = 1,
        rounded = 2,
    };

    CMorphEngine() = default;
    virtual ~CMorphEngine();

    void setSupport(ISoundMapSupport* mapSupport) { support = mapSupport; }
    ISoundMapSupport* getSupport() const { return support; }

    // For each parameter in ISoundMapSupport::getNextParameter order, the
    // blend of the images' values into `output`. `count` images and weights
    // (the morph always passes 4); an empty slot has weight 0.
    void blendPresets(PresetRecord& output, const PresetRecord* images, const float* weights, int count);

    // The rule for one parameter of kind `kind` (any other kind gives 0).
    // With no weight above 0 every kind gives 0.
    static float blendValue(int kind, const float* values, const float* weights, int count);

private:
    ISoundMapSupport* support = nullptr;
};

} // namespace tarn
