// The two library entries a VST 2.4 host looks up. `main` is the older name;
// C++ does not allow a function called main to return a pointer, so the
// second entry gets that symbol name through an assembler label. Both first
// fill the UI layer into the layers below.
#include "editor/UiServices.h"
#include "plugin/host/EffectFactory.h"

extern "C" {

__attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host);
__attribute__((visibility("default"))) vst::AEffect* tarnLegacyMain(vst::HostCallback host) __asm__("main");

vst::AEffect* VSTPluginMain(vst::HostCallback host)
{
    UiServices::install();
    return createEffectRecord(host);
}

vst::AEffect* tarnLegacyMain(vst::HostCallback host)
{
    UiServices::install();
    return createEffectRecord(host);
}

} // extern "C"
