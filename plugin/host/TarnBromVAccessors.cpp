// TarnBromV's plain accessors: the motion curves and formant points the
// editor reads and writes, the host's name, pin and capability questions,
// the editor's MIDI-learn calls into the control manager, and the checks of
// which host loaded the plug-in.
#include <cstdio>
#include <cstring>

#include "platform/vst/VstString.h"
#include "plugin/host/PluginIdentity.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/ProductNames.h"

namespace {

namespace param = tarn::param;

// Pairs a capability string the host may ask about with the value canDo returns when the question
// matches it exactly.
struct CanDoAnswer
{
    const char* text;
    vst::VstIntPtr answer;
};

// Answers to the host's capability questions; anything else is -1.
constexpr CanDoAnswer kCanDoAnswers[] = {
    {"receiveVstEvents", 1},
    {"receiveVstMidiEvent", 1},
    {"midiProgramNames", 1},
    {"1in2out", 1},
    {"hasCockosViewAsConfig", static_cast<vst::VstIntPtr>(0xbeef0000u)},
};

// The editor's learn calls: nothing the control manager throws may reach the
// editor; a query then answers `fallback`.
template <typename Call>
void guarded(Call call)
{
    // Any exception from the call is dropped, so an editor learn call that fails simply returns as
    // if it had done nothing.
    try
    {
        call();
    }
    catch (...)
    {}
}

// Result is deduced from the fallback, so the call's return is converted to that type; getLearnMin
// passes 0.0f, so a throw there yields 0.
template <typename Call, typename Result>
Result guarded(Call call, Result fallback)
{
    try
    {
        return call();
    }
    catch (...)
    {
        return fallback;
    }
}

} // namespace

// ---- curves and accessors ---------------------------------------------------

void TarnBromV::attachMotionCurves()
{
    // The curves come from programs[0], whichever program is current, and each track from 0 to
    // kMotionCurveCount - 1 is handed to the engine as a pointer into that record.
    for (int32_t track = 0; track < tarn::PresetRecord::kMotionCurveCount; ++track)
        engineControl.setMotionCurve(track, programs[0].curves[track].points);
}

float* TarnBromV::getStoredCurve(int32_t track)
{
    // Any track outside 0–2, negatives included, falls back to slot 3: track 1 gives curves[1],
    // while track -1 or 9 gives curves[3].
    const int32_t k = track >= 0 && track < 3 ? track : 3;
    return programs[0].curves[k].points;
}

void TarnBromV::setStoredCurve(int32_t track, const float* points)
{
    if (points == nullptr)
        return;
    float* curve = getStoredCurve(track);
    // Exactly kMotionCurvePoints floats are read, so the caller's buffer must hold at least that
    // many.
    std::memcpy(curve, points, sizeof(float) * tarn::PresetRecord::kMotionCurvePoints);
    // Tracks 0 and 1 announce the change through setParameter on their entry in
    // kCurveNotifyParams; every other track pushes the stored curve straight to the engine.
    if (track == 0 || track == 1)
    {
        setParameter(kCurveNotifyParams[track], 1.0f);
    }
    else
    {
        // This matches getStoredCurve's mapping: track 2 stays 2, and any other track, which was
        // stored in slot 3, goes to engine slot 3.
        const int32_t k = track == 2 ? 2 : 3;
        engineControl.setMotionCurve(k, curve);
    }
}

void TarnBromV::selectLearnParameter(int32_t key) { selectLearnTarget(key); }

// A key at or above kFirstInternal becomes an offset from it with kind 3; for example,
// kFirstInternal + 5 gives number 5, kind 3 and base kFirstInternal. A lower key such as 12 gives
// number 12, kind 2 and base 0.
void TarnBromV::splitParameterIndex(int32_t key, int32_t& number, int32_t& kind, int32_t& base)
{
    if (key >= param::kFirstInternal)
    {
        number = key - param::kFirstInternal;
        kind = 3;
        base = param::kFirstInternal;
    }
    else
    {
        number = key;
        kind = 2;
        base = 0;
    }
}

bool TarnBromV::getFormantPoint(int32_t point, float& x, float& y)
{
    // Only negative points are rejected here, with both outputs zeroed; any other index is passed
    // to the engine as is.
    if (point < 0)
    {
        x = y = 0.0f;
        return false;
    }
    engine.getFormantPoint(point, x, y);
    return true;
}

bool TarnBromV::getFormantRadius(float& radius) const
{
    // Always reports success; the radius comes entirely from the engine.
    engine.getFormantRadius(radius);
    return true;
}

void TarnBromV::getParameterLabel(vst::VstInt32, char* label)
{
    // Every parameter gets the same single-space label, whatever its index.
    vst::copyVstString(label, " ", vst::kVstMaxParamStrLen);
}

void TarnBromV::getParameterDisplay(vst::VstInt32, char* text)
{
    vst::copyVstString(text, "", vst::kVstMaxParamStrLen);
}

// The meter value is a constant 0.5; nothing is measured.
float TarnBromV::getVu() { return 0.5f; }

bool TarnBromV::getOutputProperties(vst::VstInt32 index, vst::VstPinProperties* properties)
{
    // Fails on a null pointer or an index outside 0 to outputPinCount - 1.
    if (properties == nullptr || index < 0 || index >= outputPinCount)
        return false;
    // The label number is 1-based: index 0 is labelled "tarnbrom v 1".
    std::snprintf(properties->label, sizeof(properties->label), "tarnbrom v %1ld", static_cast<long>(index) + 1);
    // Only the first two pins are marked active and stereo; for the others, flags is left as the
    // host passed it.
    if (index < 2)
        properties->flags = vst::kVstPinIsActive | vst::kVstPinIsStereo;
    return true;
}

bool TarnBromV::getEffectName(char* name)
{
    vst::copyVstString(name, PluginIdentity::effectName(), vst::kVstMaxEffectNameLen);
    return true;
}

bool TarnBromV::getProductString(char* text)
{
    vst::copyVstString(text, PluginIdentity::productString(), vst::kVstMaxProductStrLen);
    return true;
}

bool TarnBromV::getVendorString(char* text)
{
    vst::copyVstString(text, ProductNames::kVendor, vst::kVstMaxVendorStrLen);
    return true;
}

vst::VstInt32 TarnBromV::getVendorVersion() { return ProductNames::kVendorVersion; }

vst::VstIntPtr TarnBromV::canDo(char* text)
{
    if (text == nullptr)
        return -1;
    // The match is exact and case-sensitive, and the first entry found wins; a question that is
    // not listed, like a null one, answers -1.
    for (const CanDoAnswer& entry : kCanDoAnswers)
    {
        if (std::strcmp(text, entry.text) == 0)
            return entry.answer;
    }
    return -1;
}

// The MIDI program queries all report that none exist: -1 for names, 0 categories, no changes and
// no key names.
vst::VstInt32 TarnBromV::getMidiProgramName(vst::VstInt32, vst::MidiProgramName*) { return -1; }

vst::VstInt32 TarnBromV::getCurrentMidiProgram(vst::VstInt32, vst::MidiProgramName*) { return -1; }

vst::VstInt32 TarnBromV::getMidiProgramCategory(vst::VstInt32, vst::MidiProgramCategory*) { return 0; }

bool TarnBromV::hasMidiProgramsChanged(vst::VstInt32) { return false; }

bool TarnBromV::getMidiKeyName(vst::VstInt32, vst::MidiKeyName*) { return false; }

bool TarnBromV::setViewPosition(vst::VstInt32 x, vst::VstInt32 y)
{
    // The position is only stored; nothing else here reads it.
    viewX = x;
    viewY = y;
    return true;
}

// ---- MIDI learn -------------------------------------------------------------

void TarnBromV::assignController(int32_t type, int32_t number, int32_t parameter)
{
    guarded([&] { getControlManager().assignController(type, number, parameter); });
}

void TarnBromV::clearController(int32_t parameter)
{
    guarded([&] { getControlManager().unassignController(parameter); });
}

void TarnBromV::setLearnMin(float value)
{
    guarded([&] { getControlManager().setLearnMin(value); });
}

float TarnBromV::getLearnMin(int32_t type, int32_t number, int32_t parameter)
{
    // If the control manager throws, the editor receives 0.0f rather than an exception.
    return guarded([&] { return getControlManager().getLearnMin(type, number, parameter); }, 0.0f);
}

void TarnBromV::setLearnMax(float value)
{
    guarded([&] { getControlManager().setLearnMax(value); });
}

float TarnBromV::getLearnMax(int32_t type, int32_t number, int32_t parameter)
{
    return guarded([&] { return getControlManager().getLearnMax(type, number, parameter); }, 0.0f);
}

// Unlike the learn calls above, these calls are not guarded, so anything the control manager
// throws reaches the caller.
bool TarnBromV::isMidiLearnActive() { return getControlManager().isLearning(); }

bool TarnBromV::offerToNrpnParser(int32_t number, int32_t value)
{
    return getControlManager().handleController(number, value);
}

void TarnBromV::learnFromController(int32_t type, int32_t number, float value)
{
    getControlManager().learnFromController(type, number, value);
}

void TarnBromV::dispatchToControlMaps(int32_t type, int32_t number, float value)
{
    getControlManager().dispatchController(type, number, value);
}

void TarnBromV::selectLearnTarget(int32_t key) { getControlManager().selectLearnParameter(key); }

// Passes this instance so the manager's glide step can act on this plug-in.
void TarnBromV::stepControllerGlides() { getControlManager().glideParameters(this); }

// ---- host checks ----------------------------------------------------------

bool TarnBromV::readHostVendorEquals(const char* expected)
{
    // The buffer starts zeroed and its last byte is forced to a terminator, so strcmp stops even
    // if the host filled every byte.
    char vendor[kHostStringCapacity] = {};
    getHostVendorString(vendor);
    vendor[kHostStringCapacity - 1] = '\0';
    return std::strcmp(vendor, expected) == 0;
}

// Each check compares the whole vendor string, case-sensitively; "FXpansion Audio Ltd" would not
// match.
bool TarnBromV::isHostFxpansion() { return readHostVendorEquals("FXpansion Audio"); }
bool TarnBromV::isHostProTools() { return readHostVendorEquals("ProTools"); }
bool TarnBromV::isHostDigitalPerformer() { return readHostVendorEquals("DigitalPerformer"); }
bool TarnBromV::isHostOwnAuWrapper() { return readHostVendorEquals("VeltrixAudioUnit"); }

bool TarnBromV::isHostLogic()
{
    char product[kHostStringCapacity] = {};
    getHostProductString(product);
    product[kHostStringCapacity - 1] = '\0';
    // An empty product string also counts as Logic; otherwise only the first five characters are
    // compared, so "Logic Pro" matches.
    return product[0] == '\0' || std::strncmp(product, "Logic", 5) == 0;
}
