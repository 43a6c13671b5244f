// The maker's automated test interface, reached through the vendor-specific
// call: it walks and loads presets by PresetId and traces calls.
// Threads: the host's UI thread (or the test tool's thread); loadPresetId
// loads a preset under the process lock.
#pragma once

#include "plugin/library/mapsupport/PresetId.h"

namespace tarn {

class ITestAPI
{
public:
    // Capacity of the caller's text buffer of presetNameForId.
    static constexpr int kTextCapacity = 32;

    virtual bool isAvailable() = 0;
    virtual float getTestValue(void* target) = 0;
    virtual bool setTestValue(void* target, float value) = 0;
    virtual PresetId nextPresetId(PresetId id) = 0;
    virtual void loadPresetId(PresetId id) = 0;
    // Copies the name into `text` (kTextCapacity bytes, always terminated);
    // nothing for a null text.
    virtual void presetNameForId(PresetId id, char* text) = 0;
    // With `selector` 1, writes one trace line with the value and the text to
    // the standard output; 0.0 in every case.
    virtual float traceVendorCall(const char* text, float selector) = 0;

protected:
    ~ITestAPI() = default;
};

} // namespace tarn
