/*
 * Decodes the test codes of the vendor call into ITestAPI operations and answers them through the
 * sound-map interface. dispatchTestCommand truncates the float code with codeOf, reads preset ids
 * from the call's integer value and floats from its low 32 bits, and sends float results back as
 * bit patterns. Without a sound map the preset operations answer kNoPresetId, do nothing or give
 * the name "Error".
 */
#include "plugin/vendor/TestAPIDispatcher.h"

#include "plugin/library/mapsupport/ISoundMapSupport.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

namespace tarn {

namespace {

// A trace text is read up to its terminator or this many bytes.
constexpr std::size_t kMaxTraceText = 1024;

float floatFromLowBits(intptr_t value)
{
    // Only the low 32 bits count, so on a 64-bit build the upper half of the value is dropped and
    // the pattern 0x3F800000 gives 1.0f. memcpy reinterprets the bits without breaking aliasing
    // rules.
    const auto bits = static_cast<uint32_t>(static_cast<uintptr_t>(value));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

intptr_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // The pattern goes back unsigned, so 1.0f becomes 0x3F800000. A float result travels the same
    // way floatFromLowBits reads a float argument.
    return static_cast<intptr_t>(bits);
}

// A PresetId from the call's value; false when it does not fit 32 bits.
bool idOf(intptr_t value, PresetId& id)
{
    // The range is checked before the cast, so an out-of-range value is refused rather than
    // wrapped.
    if (value < std::numeric_limits<PresetId>::min() || value > std::numeric_limits<PresetId>::max())
        return false;
    id = static_cast<PresetId>(value);
    return true;
}

} // namespace

TestAPIDispatcher::TestAPIDispatcher(ISoundMapSupport* support) : soundMap(support) {}

bool TestAPIDispatcher::codeOf(float value, int32_t& code)
{
    // Both bounds are exact floats; truncation of anything inside them fits.
    if (!(value > -2147483904.0f && value < 2147483648.0f))
        return false;
    code = static_cast<int32_t>(value);
    return true;
}

void TestAPIDispatcher::copyText(char* target, std::size_t capacity, const std::string& text)
{
    if (target == nullptr || capacity == 0)
        return;
    // One byte is kept for the terminator: "Error" with capacity 4 gives "Err".
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

intptr_t TestAPIDispatcher::dispatchTestCommand(intptr_t value, void* ptr, float code)
{
    int32_t op = 0;
    if (!codeOf(code, op))
        return 0;
    PresetId id = kNoPresetId;
    switch (op)
    {
    case kGetTestValue: return bitsOf(getTestValue(ptr));
    case kSetTestValue:
    {
        const float f = floatFromLowBits(value);
        setTestValue(ptr, f);
        int32_t whole = 0;
        // The answer is the value that was set, truncated, not setTestValue's result: the bits of
        // 2.75f answer 2, and a NaN answers 0.
        return codeOf(f, whole) ? whole : 0;
    }
    // An id outside the range answers kNoPresetId without asking the sound map.
    case kNextPresetId: return idOf(value, id) ? nextPresetId(id) : kNoPresetId;
    case kLoadPresetId:
        if (idOf(value, id))
            loadPresetId(id);
        return 0;
    case kPresetNameForId:
        if (idOf(value, id))
            presetNameForId(id, static_cast<char*>(ptr));
        else
            copyText(static_cast<char*>(ptr), kTextCapacity, "Error");
        return 0;
    // The selector travels in the value's low bits and the text in the pointer; the answer is the
    // bit pattern of 0.0f, which is 0.
    case kTraceVendorCall: return bitsOf(traceVendorCall(static_cast<const char*>(ptr), floatFromLowBits(value)));
    default: return 0;
    }
}

float TestAPIDispatcher::getTestValue(void*) { return 0.0f; }

bool TestAPIDispatcher::setTestValue(void*, float) { return true; }

PresetId TestAPIDispatcher::nextPresetId(PresetId id)
{
    // Without a sound map the walk ends at once with kNoPresetId.
    return soundMap != nullptr ? soundMap->getNextPresetId(id) : kNoPresetId;
}

void TestAPIDispatcher::loadPresetId(PresetId id)
{
    if (soundMap != nullptr)
        soundMap->loadPresetById(id);
}

void TestAPIDispatcher::presetNameForId(PresetId id, char* text)
{
    if (text == nullptr)
        return;
    copyText(text, kTextCapacity, soundMap != nullptr ? soundMap->getPresetNameById(id) : std::string("Error"));
}

float TestAPIDispatcher::traceVendorCall(const char* text, float selector)
{
    int32_t on = 0;
    // Any selector that truncates to 1 traces, 1.9f included; anything else, NaN too, returns
    // without output.
    if (!codeOf(selector, on) || on != 1)
        return 0.0f;
    // strnlen stops at kMaxTraceText bytes, so a text with no terminator is cut rather than read
    // past.
    const std::string shown = text != nullptr ? std::string(text, strnlen(text, kMaxTraceText)) : std::string();
    std::cout << "\n Fonction Vendor Specific, invoke Function :fVal= " << selector << " PtrArg = " << shown;
    // Flushed so that each trace appears at once.
    std::cout.flush();
    return 0.0f;
}

} // namespace tarn
