// The plug-in's side door, the VST vendor-specific call: the host's mouse
// wheel ("stCA"/"Whee") and the maker's selector "VqzX", whose sub-operation
// is the float argument truncated to an integer. Every pointer from the host
// is checked before use and copies into it are bounded and terminated.
// Threads: the host's UI thread (or the maker's tool's thread).
#pragma once

#include <cstdint>

namespace tarn {

class IVendorCallTarget;

// Four characters packed into 32 bits, the first in the highest byte.
constexpr int32_t fourCharacters(const char (&text)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24)
                                | (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16)
                                | (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8)
                                | static_cast<uint32_t>(static_cast<unsigned char>(text[3])));
}

class VendorSpecificCalls
{
public:
    static constexpr int32_t kHostExtensionSelector = fourCharacters("stCA");
    static constexpr int32_t kWheelValue = fourCharacters("Whee");
    static constexpr int32_t kMakerSelector = fourCharacters("VqzX");

    // Sub-operations of the maker's selector; any other goes to the test
    // interface.
    static constexpr int32_t kIdentify = -1;
    static constexpr int32_t kInterfaceVersion = 0;
    static constexpr int32_t kSwitchSkin = 5;
    static constexpr int32_t kParameterName = 25;

    // Answer of kIdentify: the same in both builds.
    static constexpr intptr_t kIdentification = fourCharacters("TnV2");
    static constexpr intptr_t kVersion = 14;
    // Capacity of the caller's buffer for kParameterName.
    static constexpr int kNameCapacity = 32;

    // The skins the editor has; the skin preference takes no other value.
    static bool isKnownSkin(intptr_t skin);

    // One vendor-specific call; 0 for selectors and sub-operations not
    // handled and for calls whose pointer is missing.
    static intptr_t handle(IVendorCallTarget& target, int32_t selector, intptr_t value, void* ptr, float opt);
};

} // namespace tarn
