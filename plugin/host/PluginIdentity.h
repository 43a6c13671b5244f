// Everything that differs between the instrument and the effect build. The
// definitions are compiled once per build with TARN_EFFECT_BUILD 0 or 1.
// Threads: any; every answer is a constant.
#pragma once

#include <cstdint>

namespace PluginIdentity {

bool isEffectBuild();
// "Tarn V2 64" or "Tarn V2 Efx 64".
const char* effectName();
const char* productString();
// The VST unique id from three letters ("JWX" or "WQX").
int32_t uniqueId();
// Whether the plug-in declares itself a synthesizer.
bool isSynth();

} // namespace PluginIdentity
