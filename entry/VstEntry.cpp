// The two library entries a VST 2.4 host looks up. `main` is the older name;
// C++ does not allow a function called main to return a pointer, so the
// second entry gets that symbol name through an assembler label. Both hand the
// preset library the factory library this plug-in library carries, then make
// the plug-in object with what the UI layer gives it.
#include <cstddef>
#include <cstdint>

#include "editor/services/UiServices.h"
#include "plugin/host/EffectFactory.h"
#include "presets/storage/FactoryInstaller.h"

extern "C" {

// The packed factory library linked in by the build (tools/factorylib).
extern const uint8_t tarn_factory_blob_begin[];
extern const uint8_t tarn_factory_blob_end[];

__attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host);
__attribute__((visibility("default"))) vst::AEffect* tarnLegacyMain(vst::HostCallback host) __asm__("main");

} // extern "C"

namespace {

vst::AEffect* enter(vst::HostCallback host)
{
    tarn::FactoryInstaller::provide(tarn_factory_blob_begin,
                                    static_cast<std::size_t>(tarn_factory_blob_end - tarn_factory_blob_begin));
    return createEffectRecord(host, UiServices::forPlugin());
}

} // namespace

extern "C" {

vst::AEffect* VSTPluginMain(vst::HostCallback host) { return enter(host); }

vst::AEffect* tarnLegacyMain(vst::HostCallback host) { return enter(host); }

} // extern "C"
