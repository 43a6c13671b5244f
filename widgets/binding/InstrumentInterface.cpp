/*
 * Forwards the widgets' parameter, note, edit-gesture and MIDI-learn-selection requests to the
 * plug-in's instrument side. Each forward is guarded by a null check on the plug-in pointer, so an
 * interface built without one answers 0, false or "" instead. Host identification reads the host's
 * vendor string into a fixed buffer and matches it against an ordered table of prefixes. The
 * knob-mode and popup questions answer constants that a subclass may override. The GUI interface
 * and user-data pointers are only stored and returned.
 */
#include "widgets/binding/InstrumentInterface.h"

#include <cstring>

#include "plugin/library/VstInstInterface.h"

using tarn::VstInstInterface;

namespace {

// One table entry: a vendor string that starts with `prefix` identifies the host as `id`.
struct HostName
{
    const char* prefix;
    int id;
};

// In the order they are tried.
constexpr HostName kHostNames[] = {
    {"VeltrixAudioUnit", InstrumentInterface::kHostOwnAuWrapper},
    {"ProTools", InstrumentInterface::kHostProTools},
    {"Image-Line", InstrumentInterface::kHostImageLine},
    {"FXpansion Audio", InstrumentInterface::kHostFxpansion},
    {"DigitalPerformer", InstrumentInterface::kHostDigitalPerformer},
    {"Logic", InstrumentInterface::kHostLogic},
    {"Veltrix Quillon", InstrumentInterface::kHostQuillon},
};

// Turns a null text from the plug-in into "", which is how the two text getters keep their
// never-null promise.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

} // namespace

InstrumentInterface::InstrumentInterface(VstInstInterface* instrument) : plugin(instrument) {}

void InstrumentInterface::setGuiInterface(GuiInterface* gui) { guiInterface = gui; }
GuiInterface* InstrumentInterface::getGuiInterface() { return guiInterface; }
void InstrumentInterface::setUserData(void* data) { userData = data; }
void* InstrumentInterface::getUserData() { return userData; }

// Without a plug-in the value is dropped, and no receptor hears of it.
void InstrumentInterface::setParameter(int index, float value)
{
    if (plugin != nullptr)
        plugin->setParameterAutomated(index, value);
}

void InstrumentInterface::auxSetParameter(int, float)
{
    if (plugin != nullptr)
        plugin->noOpHook();
}

float InstrumentInterface::getParameter(int index) { return plugin != nullptr ? plugin->getParameter(index) : 0.0f; }

float InstrumentInterface::auxGetParameter(int)
{
    return plugin != nullptr ? static_cast<float>(plugin->zeroHook()) : 0.0f;
}

// Either output may be null and is then skipped. The value goes through the virtual getParameter,
// so a subclass's override is used here too; it is 0 without a plug-in.
void InstrumentInterface::getParameterValue(int index, float* value, bool* modulated)
{
    if (modulated != nullptr)
        *modulated = false;
    if (value != nullptr)
        *value = getParameter(index);
}

int InstrumentInterface::getLampState(int) { return plugin != nullptr ? plugin->zeroHook2() : 0; }

void InstrumentInterface::noteOn(int note, int velocity, int channel)
{
    if (plugin != nullptr)
        plugin->playNote(note, velocity, channel);
}

void InstrumentInterface::noteOff(int note, int channel)
{
    if (plugin != nullptr)
        plugin->playNote(note, 0, channel);
}

const char* InstrumentInterface::getParameterId(int index)
{
    return plugin != nullptr ? orEmpty(plugin->getParameterId(index)) : "";
}

const char* InstrumentInterface::getParameterDisplay(int index)
{
    return plugin != nullptr ? orEmpty(plugin->getParameterValueText(index)) : "";
}

void InstrumentInterface::sizeWindow(int width, int height)
{
    if (plugin != nullptr)
        plugin->sizeWindow(width, height);
}

bool InstrumentInterface::getParameterFlag(int index)
{
    return plugin != nullptr && plugin->isParameterLearnable(index);
}

void InstrumentInterface::selectLearnParameter(int index)
{
    if (plugin != nullptr)
        plugin->selectLearnParameter(index);
}

void InstrumentInterface::auxParameterCommand(int)
{
    if (plugin != nullptr)
        plugin->noOpHook2();
}

int InstrumentInterface::getHostId()
{
    // Starts empty, so without a plug-in the loop below compares "" with every prefix, matches
    // none and answers kHostOther.
    char vendor[kVendorStringBytes] = "";
    if (plugin != nullptr)
        plugin->getHostVendorString(vendor);
    // Forces a terminator at the last byte even if the plug-in filled the whole buffer, so the
    // comparisons below stay inside it.
    vendor[kVendorStringBytes - 1] = '\0';
    // The first match in table order wins. strncmp over strlen(prefix) bytes tests "starts with":
    // a vendor string made of an entry's prefix plus further text matches that entry, while one
    // shorter than the prefix does not.
    for (const HostName& host : kHostNames)
        if (std::strncmp(vendor, host.prefix, std::strlen(host.prefix)) == 0)
            return host.id;
    return kHostOther;
}

int InstrumentInterface::getKnobMode() { return kKnobLinear; }
bool InstrumentInterface::auxQuery() { return false; }

void InstrumentInterface::beginEdit(int index)
{
    if (plugin != nullptr)
        plugin->beginEdit(index);
}

void InstrumentInterface::endEdit(int index)
{
    if (plugin != nullptr)
        plugin->endEdit(index);
}

bool InstrumentInterface::wantsHoverPopup(int, int, int) { return true; }
bool InstrumentInterface::wantsClickPopup() { return true; }
