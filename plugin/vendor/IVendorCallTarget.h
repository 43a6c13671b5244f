// What the vendor-specific call needs of the plug-in: its editor's wheel
// handler, the skin preference and the editor's skin reload, parameter
// display names and the test interface.
// Threads: the host's UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

class IVendorCallTarget
{
public:
    // Whether the plug-in has its editor object.
    virtual bool hasEditorObject() = 0;
    // The editor's wheel handler; true when it used the wheel.
    virtual bool forwardWheel(float distance) = 0;
    // Stores `text` under the preference "skin"; false when nothing was stored.
    virtual bool storeSkinPreference(const std::string& text) = 0;
    // Tells the editor to reload its skin.
    virtual void notifySkinChanged() = 0;
    // The display name of parameter `key` ("" without a descriptor).
    virtual std::string parameterDisplayName(int key) = 0;
    virtual intptr_t dispatchTestCommand(intptr_t value, void* ptr, float code) = 0;

protected:
    ~IVendorCallTarget() = default;
};

} // namespace tarn
