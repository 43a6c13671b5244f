// Everything that differs between the instrument and the effect build, and
// the facts of the build the about box shows. The definitions are compiled
// once per build with TARN_EFFECT_BUILD 0 or 1; the version, build number
// and source revision come from the build system (TARN_VERSION,
// TARN_BUILD_NUMBER, TARN_SOURCE_REVISION), the date and time from the
// compiler.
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

// A sub-bank by its bank's and its own name; null names name none.
struct SubBankName
{
    const char* bank;
    const char* subBank;
};
// The sub-bank whose first sound a new instance starts on when the library
// holds it: the effect edition's is Studio/Input, whose sounds play the
// track's audio. The instrument names none; it, and the effect edition in a
// library without that sub-bank, start on the aggregate bank's start preset.
SubBankName startSubBank();

// The product's version ("2.6.3").
const char* version();
// The commits of the source the library was built from ("0" when unknown).
const char* buildNumber();
// The source revision built ("unknown" outside a git checkout).
const char* sourceRevision();
// When the library was built ("Dec 14 2026", "05:54:04").
const char* buildDate();
const char* buildTime();

} // namespace PluginIdentity
