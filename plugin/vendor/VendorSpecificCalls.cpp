/*
 * Routes one vendor-specific call. The host's wheel selector reaches the editor's wheel handler.
 * The maker's selector answers identification, version, skin switch and parameter names here.
 * Every other maker code, or an opt that is no code, goes on to the target's test dispatcher.
 */
#include "plugin/vendor/VendorSpecificCalls.h"

#include "plugin/vendor/IVendorCallTarget.h"
#include "plugin/vendor/TestAPIDispatcher.h"

#include <string>

namespace tarn {

namespace {

// Skin offsets of the editor's bitmap sets.
constexpr intptr_t kSkins[] = {0, 100, 200};

} // namespace

bool VendorSpecificCalls::isKnownSkin(intptr_t skin)
{
    // A linear scan of kSkins: 100 is known, 150 is not.
    for (intptr_t s : kSkins)
        if (s == skin)
            return true;
    return false;
}

intptr_t VendorSpecificCalls::handle(IVendorCallTarget& target, int32_t selector, intptr_t value, void* ptr, float opt)
{
    if (selector == kHostExtensionSelector)
    {
        // The value must be the wheel tag and the editor object must exist; otherwise the answer
        // is 0 and the distance in opt goes unused.
        if (!target.hasEditorObject() || value != kWheelValue)
            return 0;
        return target.forwardWheel(opt) ? 1 : 0;
    }
    if (selector != kMakerSelector)
        return 0;

    int32_t operation = 0;
    if (!TestAPIDispatcher::codeOf(opt, operation))
        return target.dispatchTestCommand(value, ptr, opt);
    switch (operation)
    {
    case kIdentify: return kIdentification;
    case kInterfaceVersion: return kVersion;
    case kSwitchSkin:
        // The editor reloads only after the preference was stored; the call answers 0 either way.
        if (isKnownSkin(value) && target.storeSkinPreference(std::to_string(value)))
            target.notifySkinChanged();
        return 0;
    case kParameterName:
    {
        if (ptr == nullptr)
            return 0;
        // A value outside the int range reads no descriptor: the buffer gets "" and the call still
        // answers 1.
        const bool isKey = value >= INT32_MIN && value <= INT32_MAX;
        TestAPIDispatcher::copyText(static_cast<char*>(ptr),
                                    kNameCapacity,
                                    isKey ? target.parameterDisplayName(static_cast<int>(value)) : std::string());
        return 1;
    }
    default: return target.dispatchTestCommand(value, ptr, opt);
    }
}

} // namespace tarn
