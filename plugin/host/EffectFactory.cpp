/*
 * Makes the plug-in object only when the host answers its version query with nonzero, turning any
 * exception from construction into null; createEffectRecord passes on that object's effect record.
 */
#include "plugin/host/EffectFactory.h"

#include "plugin/host/TarnBromV.h"

namespace {

bool hostAnswersVersion(vst::HostCallback host)
{
    return host != nullptr && host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) != 0;
}

} // namespace

TarnBromV* createEffectInstance(vst::HostCallback host, const PluginUi& ui)
{
    try
    {
        if (!hostAnswersVersion(host))
            return nullptr;
        return new TarnBromV(host, ui);
    }
    catch (...)
    {
        return nullptr;
    }
}

vst::AEffect* createEffectRecord(vst::HostCallback host, const PluginUi& ui)
{
    try
    {
        if (!hostAnswersVersion(host))
            return nullptr;
        // Repeats the version query inside; a null object yields a null record.
        TarnBromV* object = createEffectInstance(host, ui);
        return object != nullptr ? object->getAeffect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}
