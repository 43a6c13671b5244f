/*
 * Lets tests run the plug-in object in-process, with a host callback that answers from the newest
 * DirectHost's config. A file-scope pointer links the plain callback function to that host. The
 * constructor sets it, and the destructor clears it only while it still points to itself, so with
 * no live host the callback returns 0 and records nothing.
 */
#include "tests/support/hosts/DirectHost.h"

#include <cstring>

#include "platform/vst/VstString.h"
#include "tests/support/hosts/MidiEventList.h"

namespace tarn::test {

namespace {

DirectHost* activeHost = nullptr;

intptr_t answer(vst::AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    DirectHost* host = activeHost;
    if (host == nullptr)
        return 0;
    {
        const std::lock_guard<std::mutex> recording(host->callsLock);
        // Every call is recorded under the lock before it is answered, including opcodes that get
        // 0.
        host->calls.push_back(testhost::HostCall{opcode, index, value, opt});
    }
    const testhost::HostConfig& config = host->config;
    switch (opcode)
    {
    case vst::audioMasterVersion: return config.versionAnswer;
    case vst::audioMasterGetVendorString:
        // With answerVendor false the vendor request gets 0, while the product string is always
        // answered.
        if (!config.answerVendor)
            return 0;
        vst::copyVstString(static_cast<char*>(ptr), config.vendor.c_str(), vst::kVstMaxVendorStrLen);
        return 1;
    case vst::audioMasterGetProductString:
        vst::copyVstString(static_cast<char*>(ptr), config.product.c_str(), vst::kVstMaxProductStrLen);
        return 1;
    case vst::audioMasterGetTime:
        if (!config.answerTimeInfo)
            return 0;
        // Cleared and refilled on each request, and its address returned. The buffer belongs to
        // the host, so the pointer stays usable until the next request or the host's destruction.
        std::memset(&host->timeInfo, 0, sizeof(host->timeInfo));
        host->timeInfo.tempo = config.tempo;
        host->timeInfo.sampleRate = config.sampleRate;
        host->timeInfo.flags = config.tempoValid ? vst::kVstTempoValid : 0;
        return reinterpret_cast<intptr_t>(&host->timeInfo);
    default: return 0;
    }
}

} // namespace

// The newest host takes over the callback; an older host still alive gets no more calls recorded.
DirectHost::DirectHost(testhost::HostConfig hostConfig) : config(std::move(hostConfig)) { activeHost = this; }

DirectHost::~DirectHost()
{
    if (activeHost == this)
        activeHost = nullptr;
}

vst::HostCallback DirectHost::callback() const { return &answer; }

std::unique_ptr<TarnBromV> DirectHost::create(const PluginUi& ui)
{
    return std::unique_ptr<TarnBromV>(new TarnBromV(&answer, ui));
}

void programChange(TarnBromV& plugin, uint8_t program)
{
    MidiEventList midi;
    // Status 0xC0 is a program change on channel 1, placed at frame 0.
    midi.add(0, 0xC0, program);
    plugin.processEvents(midi.events());
}

} // namespace tarn::test
