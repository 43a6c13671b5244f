// One plug-in library loaded and instantiated the way a VST 2.4 host does it:
// dlopen, the entry with this host's callback, then the dispatcher, events,
// processReplacing and parameters through the effect record. The callback
// answers from the HostConfig and records automation and edit notifications.
// Threads: use one LoadedPlugin from one thread at a time, except that the
// plug-in's callbacks may arrive from any thread (recording is locked).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst/VstApi.h"
#include "tools/testhost/EditorThread.h"
#include "tools/testhost/HostConfig.h"

namespace testhost {

struct HostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

struct MidiMessage
{
    int32_t deltaFrames;
    uint8_t bytes[3];
};

class LoadedPlugin
{
public:
    enum class Entry
    {
        VSTPluginMain,
        main
    };

    // Loads the library and calls the entry. Null on failure, with a reason in
    // *error (a library that loads but whose entry answers null included).
    static std::unique_ptr<LoadedPlugin> load(const std::string& path, const HostConfig& config,
                                              std::string* error = nullptr, Entry entry = Entry::VSTPluginMain);
    // Calls the entry and answers the effect record, or null, without keeping it
    // (for hosts that refuse): the record, when any, is closed again at once.
    static bool entryAnswersNull(const std::string& path, const HostConfig& config, Entry entry);

    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    vst::AEffect* effect() const { return aeffect; }
    HostConfig& config() { return hostConfig; }
    void* libraryHandle() const { return library; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // Text answers (effGetEffectName, effGetParamName, ...), read from a zeroed 256-byte buffer.
    std::string dispatchString(int32_t opcode, int32_t index = 0);
    intptr_t canDo(const std::string& text);

    // effOpen, sample rate, block size, effMainsChanged(1): the usual start.
    void start(float sampleRate = 44100.0f, int32_t blockSize = 512);

    void sendMidi(const std::vector<MidiMessage>& messages);
    // Runs processReplacing over `frames` into left/right (resized); inputs are
    // zeros unless given (then both channels get `input`).
    void processReplacing(int32_t frames, std::vector<float>& left, std::vector<float>& right,
                          const std::vector<float>* input = nullptr);
    // The accumulating entry; adds into left/right as they are.
    void processAccumulating(int32_t frames, std::vector<float>& left, std::vector<float>& right);

    // The editor calls. The window is the host's X11 window id (any value for
    // a host without windows); openEditor answers effEditOpen. They run on
    // the caller's thread, or on the editor thread given here (not owned;
    // null for the caller's again), as a host with an editor thread of its
    // own makes them.
    void driveEditorFrom(EditorThread* thread) { editorThread = thread; }
    bool editorRect(vst::ERect& out);
    bool openEditor(unsigned long window);
    void idleEditor();
    void closeEditor();
    bool editorKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers);
    void setEditorKnobMode(int32_t mode);

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsWithOpcode(int32_t opcode) const;
    void clearCalls();

    // The host callback itself (public so a test can call through a foreign record).
    static intptr_t hostCallback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);

private:
    LoadedPlugin() = default;
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // Runs an editor call where the host makes it.
    intptr_t editorCall(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    void* library = nullptr;
    vst::AEffect* aeffect = nullptr;
    EditorThread* editorThread = nullptr;
    HostConfig hostConfig;
    vst::VstTimeInfo timeInfo{};
    double samplePosition = 0.0;
    mutable std::mutex callsLock;
    std::vector<HostCall> recorded;
};

} // namespace testhost
