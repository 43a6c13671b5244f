/*
 * Answers the plug-in's identity questions from constants chosen at compile time by
 * TARN_EFFECT_BUILD. The effect and instrument builds differ in name, unique id and starting
 * sub-bank. Version, build number and revision come from macros that fall back to defaults when
 * the build leaves them undefined.
 */
#include "plugin/host/PluginIdentity.h"

#ifndef TARN_EFFECT_BUILD
#error "TARN_EFFECT_BUILD must be 0 (instrument) or 1 (effect)"
#endif

// Builds outside CMake (the sanitizer tools) know no more than this.
#ifndef TARN_VERSION
#define TARN_VERSION "2.6.3"
#endif
#ifndef TARN_BUILD_NUMBER
#define TARN_BUILD_NUMBER "0"
#endif
#ifndef TARN_SOURCE_REVISION
#define TARN_SOURCE_REVISION "unknown"
#endif

namespace {

// Packs the first three characters into bits 16-23, 8-15 and 0-7, ignoring the terminator: "ABC"
// gives 65·65536 + 66·256 + 67 = 4276803.
constexpr int32_t idFromLetters(const char (&letters)[4]) { return letters[0] * 65536 + letters[1] * 256 + letters[2]; }

#if TARN_EFFECT_BUILD
constexpr bool kEffect = true;
constexpr const char* kName = "Tarn V2 Efx 64";
constexpr int32_t kUniqueId = idFromLetters("WQX");
constexpr PluginIdentity::SubBankName kStartSubBank = {"Studio", "Input"};
#else
constexpr bool kEffect = false;
constexpr const char* kName = "Tarn V2 64";
constexpr int32_t kUniqueId = idFromLetters("JWX");
// Both names are null, so the instrument build names no starting sub-bank.
constexpr PluginIdentity::SubBankName kStartSubBank = {nullptr, nullptr};
#endif

} // namespace

namespace PluginIdentity {

bool isEffectBuild() { return kEffect; }
const char* effectName() { return kName; }
const char* productString() { return kName; }
int32_t uniqueId() { return kUniqueId; }
bool isSynth() { return !kEffect; }
SubBankName startSubBank() { return kStartSubBank; }

const char* version() { return TARN_VERSION; }
const char* buildNumber() { return TARN_BUILD_NUMBER; }
const char* sourceRevision() { return TARN_SOURCE_REVISION; }
// Date and time at which the preprocessor compiled this file, so they change only when it is
// rebuilt.
const char* buildDate() { return __DATE__; }
const char* buildTime() { return __TIME__; }

} // namespace PluginIdentity
