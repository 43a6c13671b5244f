// Turns the test codes of the vendor-specific call into ITestAPI operations
// and implements them over the sound-map interface. The code is the call's
// float argument truncated to an integer; a code that is not a finite number
// in the 32-bit range is no code at all.
// Threads: the host's UI thread (or the maker's tool's thread).
#pragma once

#include "plugin/vendor/ITestAPI.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

class ISoundMapSupport;

class TestAPIDispatcher : public ITestAPI
{
public:
    // Test codes of dispatchTestCommand.
    static constexpr int kGetTestValue = 10;
    static constexpr int kSetTestValue = 11;
    static constexpr int kNextPresetId = 12;
    static constexpr int kLoadPresetId = 13;
    static constexpr int kPresetNameForId = 14;
    static constexpr int kTraceVendorCall = 15;

    // `soundMap` (not owned) answers the preset walk, loads and names; it
    // may be a sibling base of the same object, used only after construction.
    explicit TestAPIDispatcher(ISoundMapSupport* soundMap);
    virtual ~TestAPIDispatcher() = default;

    // Runs the operation of `code` with the call's value and pointer; 0 for
    // an unknown code. Float results come back as their 32-bit pattern.
    intptr_t dispatchTestCommand(intptr_t value, void* ptr, float code);

    bool isAvailable() override { return true; }
    float getTestValue(void* target) override;
    bool setTestValue(void* target, float value) override;
    PresetId nextPresetId(PresetId id) override;
    void loadPresetId(PresetId id) override;
    void presetNameForId(PresetId id, char* text) override;
    float traceVendorCall(const char* text, float selector) override;

    // The integer a float code stands for; false for NaN, infinities and
    // values outside the 32-bit range.
    static bool codeOf(float value, int32_t& code);
    // `text` into a caller buffer of `capacity` bytes, cut to fit and always
    // terminated; nothing for a null buffer.
    static void copyText(char* target, std::size_t capacity, const std::string& text);

private:
    ISoundMapSupport* soundMap;
};

} // namespace tarn
