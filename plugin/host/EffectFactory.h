// Creation of the plug-in object for a host. Threads: the host's loading thread.
#pragma once

#include "platform/vst/VstApi.h"

class TarnBromV;
struct PluginUi;

// A plug-in object with `ui`'s editor and environment part. Null when the host
// answers 0 to the version query or when any allocation during construction
// fails (nothing is left allocated then).
TarnBromV* createEffectInstance(vst::HostCallback host, const PluginUi& ui);

// The library entry's body: the effect record, or null.
vst::AEffect* createEffectRecord(vst::HostCallback host, const PluginUi& ui);
