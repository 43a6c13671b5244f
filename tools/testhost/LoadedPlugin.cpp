/*
 * Loads a VST library with dlopen and calls its entry with hostCallback. During that call a
 * thread-local pointer to the new object lets early callbacks find it. After the entry returns,
 * the object's address goes into the effect record's resvd1, so later callbacks reach answer().
 * answer() records every callback under callsLock and answers from hostConfig. Its time info is
 * built from samplePosition, which the process calls advance.
 */
#include "tools/testhost/LoadedPlugin.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/vst/VstString.h"

namespace testhost {

namespace {

using EntryProc = vst::AEffect* (*)(vst::HostCallback);

// The host whose entry call is running: a plug-in calls back before its
// record exists, so the callback cannot find the host through the record yet.
thread_local LoadedPlugin* constructingHost = nullptr;

const char* entryName(LoadedPlugin::Entry entry)
{
    return entry == LoadedPlugin::Entry::main ? "main" : "VSTPluginMain";
}

// A null error pointer drops the reason.
void setError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

} // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, const HostConfig& config, std::string* error,
                                                 Entry entry)
{
    // On each early return the unique_ptr destroys the object. Its destructor dlcloses an opened
    // library, but it sends no effClose, because aeffect is still null.
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
    plugin->hostConfig = config;
    plugin->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin->library == nullptr)
    {
        const char* reason = dlerror();
        setError(error, reason != nullptr ? reason : "dlopen failed");
        return nullptr;
    }
    auto proc = reinterpret_cast<EntryProc>(dlsym(plugin->library, entryName(entry)));
    if (proc == nullptr)
    {
        setError(error, std::string("no entry ") + entryName(entry));
        return nullptr;
    }
    // constructingHost is thread_local and set only around the entry call. Only callbacks made on
    // this thread during construction can find the object this way.
    constructingHost = plugin.get();
    vst::AEffect* effect = proc(&LoadedPlugin::hostCallback);
    constructingHost = nullptr;
    if (effect == nullptr)
    {
        setError(error, "the entry answered null");
        return nullptr;
    }
    if (effect->magic != vst::kEffectMagic)
    {
        setError(error, "the effect record has no VST magic");
        return nullptr;
    }
    // Only a record that passed the magic check gets the back pointer. From here on, hostCallback
    // ignores constructingHost for this record.
    effect->resvd1 = reinterpret_cast<intptr_t>(plugin.get());
    plugin->aeffect = effect;
    return plugin;
}

// True only for that exact failure. A library that fails to load, or has no entry, answers false.
// A successful load is closed again when the unique_ptr goes out of scope.
bool LoadedPlugin::entryAnswersNull(const std::string& path, const HostConfig& config, Entry entry)
{
    std::string error;
    std::unique_ptr<LoadedPlugin> plugin = load(path, config, &error, entry);
    return plugin == nullptr && error == "the entry answered null";
}

// effClose runs before dlclose because the dispatcher's code lives in the library.
LoadedPlugin::~LoadedPlugin()
{
    if (aeffect != nullptr)
    {
        aeffect->dispatcher(aeffect, vst::effClose, 0, 0, nullptr, 0.0f);
        aeffect = nullptr;
    }
    if (library != nullptr)
        dlclose(library);
}

// Objects come only from load, which returns one only with aeffect set.
intptr_t LoadedPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

std::string LoadedPlugin::dispatchString(int32_t opcode, int32_t index)
{
    char text[256] = {};
    dispatch(opcode, index, 0, text, 0.0f);
    // Forcing the last byte to zero means a plug-in that fills all 256 bytes without a terminator
    // still yields at most 255 characters.
    text[sizeof(text) - 1] = '\0';
    return text;
}

intptr_t LoadedPlugin::canDo(const std::string& text)
{
    // The dispatcher takes a non-const pointer, so the text is copied into a terminated, writable
    // buffer.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return dispatch(vst::effCanDo, 0, 0, buffer.data(), 0.0f);
}

void LoadedPlugin::start(float sampleRate, int32_t blockSize)
{
    // The config is updated first, so audioMasterGetSampleRate and audioMasterGetBlockSize asked
    // during the calls below already match.
    hostConfig.sampleRate = sampleRate;
    hostConfig.blockSize = blockSize;
    dispatch(vst::effOpen);
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst::effSetBlockSize, 0, blockSize);
    dispatch(vst::effMainsChanged, 0, 1);
}

intptr_t LoadedPlugin::editorCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    intptr_t answer = 0;
    // The dispatcher's answer leaves the lambda through the reference capture.
    EditorThread::on(editorThread, [&] { answer = dispatch(opcode, index, value, ptr, opt); });
    return answer;
}

bool LoadedPlugin::editorRect(vst::ERect& out)
{
    vst::ERect* rect = nullptr;
    // effEditGetRect hands back a pointer to the plug-in's own rectangle, which is copied. A zero
    // answer or a null pointer leaves out untouched.
    if (editorCall(vst::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    out = *rect;
    return true;
}

bool LoadedPlugin::openEditor(unsigned long window)
{
    // The window id travels as the ptr argument.
    return editorCall(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(window)) != 0;
}

void LoadedPlugin::idleEditor() { editorCall(vst::effEditIdle); }

void LoadedPlugin::closeEditor() { editorCall(vst::effEditClose); }

bool LoadedPlugin::editorKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers)
{
    // The modifiers travel in the float opt argument.
    return editorCall(vst::effEditKeyDown, character, virtualKey, nullptr, static_cast<float>(modifiers)) != 0;
}

void LoadedPlugin::setEditorKnobMode(int32_t mode) { editorCall(vst::effSetEditKnobMode, 0, mode); }

void LoadedPlugin::sendMidi(const std::vector<MidiMessage>& messages)
{
    // events holds the MIDI events and storage holds the list that points into it. Both live until
    // the dispatch below returns. For 3 messages, storage is sizeof(VstEvents) plus 3 pointers.
    std::vector<vst::VstMidiEvent> events(messages.size());
    // VstEvents ends in a two-entry pointer array the host extends as needed.
    std::vector<unsigned char> storage(sizeof(vst::VstEvents) + sizeof(vst::VstEvent*) * messages.size());
    auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(messages.size());
    list->reserved = 0;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        vst::VstMidiEvent& event = events[i];
        // Zeroing first leaves every field not set below at 0.
        std::memset(&event, 0, sizeof(event));
        event.type = vst::kVstMidiType;
        event.byteSize = sizeof(vst::VstMidiEvent);
        event.deltaFrames = messages[i].deltaFrames;
        for (int b = 0; b < 3; ++b)
            event.midiData[b] = static_cast<char>(messages[i].bytes[b]);
        list->events[i] = reinterpret_cast<vst::VstEvent*>(&event);
    }
    dispatch(vst::effProcessEvents, 0, 0, list, 0.0f);
}

void LoadedPlugin::processReplacing(int32_t frames, std::vector<float>& left, std::vector<float>& right,
                                    const std::vector<float>* input)
{
    // A negative count gives empty buffers, while frames itself is still passed on and added to
    // samplePosition.
    const size_t size = static_cast<size_t>(frames > 0 ? frames : 0);
    left.assign(size, 0.0f);
    right.assign(size, 0.0f);
    std::vector<float> inLeft(size, 0.0f);
    std::vector<float> inRight(size, 0.0f);
    if (input != nullptr)
    {
        // The mono input feeds both channels. A shorter input leaves the rest zero, and a longer
        // one is cut at frames.
        for (size_t i = 0; i < size && i < input->size(); ++i)
            inLeft[i] = inRight[i] = (*input)[i];
    }
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    aeffect->processReplacing(aeffect, inputs, outputs, frames);
    // samplePosition feeds samplePos and ppqPos in the next audioMasterGetTime answer.
    samplePosition += frames;
}

void LoadedPlugin::processAccumulating(int32_t frames, std::vector<float>& left, std::vector<float>& right)
{
    const size_t size = static_cast<size_t>(frames > 0 ? frames : 0);
    // resize keeps the existing samples, so the plug-in adds into them, and only a new tail starts
    // at zero.
    left.resize(size, 0.0f);
    right.resize(size, 0.0f);
    std::vector<float> inLeft(size, 0.0f);
    std::vector<float> inRight(size, 0.0f);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    aeffect->process(aeffect, inputs, outputs, frames);
    samplePosition += frames;
}

void LoadedPlugin::setParameter(int32_t index, float value) { aeffect->setParameter(aeffect, index, value); }

float LoadedPlugin::getParameter(int32_t index) { return aeffect->getParameter(aeffect, index); }

std::vector<HostCall> LoadedPlugin::calls() const
{
    // A copy is returned under the lock, so callbacks from other threads may keep recording
    // meanwhile.
    std::lock_guard<std::mutex> lock(callsLock);
    return recorded;
}

std::vector<HostCall> LoadedPlugin::callsWithOpcode(int32_t opcode) const
{
    std::lock_guard<std::mutex> lock(callsLock);
    std::vector<HostCall> matching;
    for (const HostCall& call : recorded)
    {
        if (call.opcode == opcode)
            matching.push_back(call);
    }
    return matching;
}

void LoadedPlugin::clearCalls()
{
    std::lock_guard<std::mutex> lock(callsLock);
    recorded.clear();
}

intptr_t LoadedPlugin::hostCallback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt)
{
    LoadedPlugin* host = nullptr;
    // resvd1 is non-zero once load has finished. Before that, only the thread inside the entry
    // call finds its object. With neither, only the version gets a non-zero answer, and nothing is
    // recorded.
    if (effect != nullptr && effect->resvd1 != 0)
        host = reinterpret_cast<LoadedPlugin*>(effect->resvd1);
    else
        host = constructingHost;
    if (host == nullptr)
        return opcode == vst::audioMasterVersion ? 2400 : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t LoadedPlugin::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    {
        std::lock_guard<std::mutex> lock(callsLock);
        // Every opcode is recorded, unknown ones included, and the lock is released before
        // answering.
        recorded.push_back(HostCall{opcode, index, value, opt});
    }
    switch (opcode)
    {
    case vst::audioMasterVersion: return hostConfig.versionAnswer;
    case vst::audioMasterGetTime:
    {
        if (!hostConfig.answerTimeInfo)
            return 0;
        // timeInfo is a member whose address is returned. Each call overwrites it, so a plug-in's
        // pointer sees the newest values until the object is destroyed.
        std::memset(&timeInfo, 0, sizeof(timeInfo));
        timeInfo.samplePos = samplePosition;
        timeInfo.sampleRate = hostConfig.sampleRate;
        timeInfo.tempo = hostConfig.tempo;
        // At 44100 Hz and 120 bpm, 88200 samples make 2 seconds, which is ppqPos 4.
        timeInfo.ppqPos = samplePosition / hostConfig.sampleRate * hostConfig.tempo / 60.0;
        timeInfo.timeSigNumerator = 4;
        timeInfo.timeSigDenominator = 4;
        timeInfo.flags = vst::kVstPpqPosValid | vst::kVstTimeSigValid;
        if (hostConfig.tempoValid)
            timeInfo.flags |= vst::kVstTempoValid;
        return reinterpret_cast<intptr_t>(&timeInfo);
    }
    case vst::audioMasterGetVendorString:
        if (!hostConfig.answerVendor)
            return 0;
        // ptr must point at a buffer the plug-in provides. copyVstString is given
        // kVstMaxVendorStrLen as the limit.
        vst::copyVstString(static_cast<char*>(ptr), hostConfig.vendor.c_str(), vst::kVstMaxVendorStrLen);
        return 1;
    case vst::audioMasterGetProductString:
        vst::copyVstString(static_cast<char*>(ptr), hostConfig.product.c_str(), vst::kVstMaxProductStrLen);
        return 1;
    case vst::audioMasterGetVendorVersion: return hostConfig.vendorVersion;
    // The rate is truncated, so 44100.5 answers 44100.
    case vst::audioMasterGetSampleRate: return static_cast<intptr_t>(hostConfig.sampleRate);
    case vst::audioMasterGetBlockSize: return hostConfig.blockSize;
    case vst::audioMasterAutomate:
    case vst::audioMasterBeginEdit:
    case vst::audioMasterEndEdit:
    case vst::audioMasterWantMidi:
    case vst::audioMasterSizeWindow:
    case vst::audioMasterUpdateDisplay:
    // These notifications are only recorded above and answered 1.
    case vst::audioMasterIOChanged: return 1;
    case vst::audioMasterCanDo:
    {
        const char* text = static_cast<const char*>(ptr);
        if (text == nullptr)
            return 0;
        // The match is exact and case-sensitive via strcmp. Any other text answers 0.
        static const char* const kHostCan[] = {
            "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow", "supplyIdle"};
        for (const char* can : kHostCan)
        {
            if (std::strcmp(text, can) == 0)
                return 1;
        }
        return 0;
    }
    default:
        (void)index;
        (void)value;
        (void)opt;
        return 0;
    }
}

} // namespace testhost
