// A host callback for tests that construct TarnBromV directly (without the
// shared library): answers from a testhost::HostConfig and records calls.
// The plug-in may call back from several threads: recording is locked (read
// `calls` once they are done).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "plugin/process/PluginUi.h"
#include "tools/testhost/HostConfig.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

class DirectHost
{
public:
    explicit DirectHost(testhost::HostConfig config = testhost::HostConfig());
    ~DirectHost();

    // A plug-in object built with this host's callback and `ui` (by default
    // none: no editor, and prompts only in a PromptScope or when headless).
    std::unique_ptr<TarnBromV> create(const PluginUi& ui = PluginUi{});
    vst::HostCallback callback() const;

    testhost::HostConfig config;
    std::vector<testhost::HostCall> calls;
    std::mutex callsLock;
    vst::VstTimeInfo timeInfo{};
};

// A MIDI program change (channel 1) handed to the plug-in's processEvents, as
// a host passes it on before a processing call.
void programChange(TarnBromV& plugin, uint8_t program);

} // namespace tarn::test
