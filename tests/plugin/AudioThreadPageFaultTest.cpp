// The engine's big rings (delay lines, chorus line, soft clipper histories)
// take memory only once used, yet the audio thread never makes the kernel
// commit one of their pages: a started instance whose sound runs them plays
// its first seconds with no more page faults on the thread that processes than
// the same sound with them off, whether the sound came as the host's state or
// the audio thread found it in use and the host's idle came between, to this
// instance or to another (a host idles the editors that are open). (The
// rest of an instance's heap is first written at moments that shift with its
// layout by a page or two; a ring left to the audio thread faults hundreds of
// times in 3 s.)
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tools/testhost/LoadedPlugin.h"

using testhost::LoadedPlugin;

namespace {

constexpr int32_t kBlock = 256;
// Pages the rest of the instance may fault more or less from run to run: its
// layout shifts by a page or two, and on a busy machine short of memory the
// kernel moves or takes back a few more. Far below the hundreds of a ring.
constexpr long kRunToRunFaults = 16;

long threadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

void setEffects(tarn::PresetRecord& sound, bool on)
{
    const float value = on ? 1.0f : 0.0f;
    sound.ON_DELAI = value;
    sound.ON_CHORUS = value;
    sound.SOFT_DIST = value;
    sound.DRY_WET_DELAI = 0.5f;
}

// The default sound with delay, chorus and soft clipping on or off.
tarn::PresetRecord defaultSound(bool effects)
{
    tarn::PresetRecord sound;
    std::memset(&sound, 0, sizeof sound);
    tarn::initDefaultPreset(sound);
    setEffects(sound, effects);
    return sound;
}

void giveState(LoadedPlugin& plugin, tarn::PresetRecord sound)
{
    plugin.dispatch(vst::effSetChunk, 0, sizeof sound, &sound);
}

tarn::PresetRecord stateOf(LoadedPlugin& plugin)
{
    tarn::PresetRecord sound;
    std::memset(&sound, 0, sizeof sound);
    void* data = nullptr;
    const auto size = plugin.dispatch(vst::effGetChunk, 0, 0, &data);
    if (data != nullptr && size >= static_cast<intptr_t>(sizeof sound))
        std::memcpy(&sound, data, sizeof sound);
    return sound;
}

void playChord(LoadedPlugin& plugin)
{
    plugin.sendMidi({{0, {0x90, 48, 100}}, {0, {0x90, 55, 100}}, {0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}});
}

// Minor page faults of this thread while it processes `seconds` of audio.
long faultsWhileProcessing(LoadedPlugin& plugin, double seconds)
{
    std::vector<float> left, right;
    left.reserve(kBlock);
    right.reserve(kBlock);
    long faults = 0;
    const auto blocks = static_cast<int32_t>(seconds * 44100.0 / kBlock);
    for (int32_t b = 0; b < blocks; ++b)
    {
        const long before = threadMinorFaults();
        plugin.processReplacing(kBlock, left, right);
        faults += threadMinorFaults() - before;
    }
    return faults;
}

// Minor page faults while a second instance processes its first 3 s: the
// chord, then the host's one idle after `prepare`, to the instance itself or
// (`idleElsewhere`) to the first instance. A first instance, kept while the
// second is measured, makes the same run first: it maps the code and tables
// every instance shares, so what faults then is the measured instance's own
// memory (the first block counted: the rings are written from the first
// sample).
long faultsOfASecondInstance(const std::function<void(LoadedPlugin&)>& prepare, bool idleElsewhere)
{
    std::unique_ptr<LoadedPlugin> plugins[2];
    long faults = -1;
    for (auto& plugin : plugins)
    {
        plugin = tarn::test::loadStartedInstrument();
        if (plugin == nullptr)
            return -1;
        prepare(*plugin);
        (idleElsewhere ? *plugins[0] : *plugin).dispatch(vst::effIdle);
        playChord(*plugin);
        faults = faultsWhileProcessing(*plugin, 3.0);
    }
    return faults;
}

TEST(AudioThreadPageFault, TheEffectsRingsAddNoPageFaultToAStartedInstancesFirstSeconds)
{
    struct Case
    {
        const char* what;
        // What comes before the host's one idle, with the effects on or off.
        std::function<void(LoadedPlugin&, bool)> prepare;
        // The idle goes to another instance.
        bool idleElsewhere = false;
    };
    // The start sound (delay and chorus), once the audio thread has run it.
    const auto runStartSound = [](LoadedPlugin& plugin, bool effects) {
        tarn::PresetRecord start = stateOf(plugin);
        ASSERT_GT(start.ON_DELAI, 0.5f);
        ASSERT_GT(start.ON_CHORUS, 0.5f);
        if (!effects)
        {
            setEffects(start, false);
            giveState(plugin, start);
        }
        std::vector<float> left, right;
        playChord(plugin);
        plugin.processReplacing(kBlock, left, right);
    };
    const Case cases[] = {
        {"the host's state chunk",
         [](LoadedPlugin& plugin, bool effects) { giveState(plugin, defaultSound(effects)); }},
        {"the host's state chunk, then a new sample rate (the rings are made anew)",
         [](LoadedPlugin& plugin, bool effects) {
             giveState(plugin, defaultSound(effects));
             plugin.dispatch(vst::effMainsChanged, 0, 0);
             plugin.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
             plugin.dispatch(vst::effMainsChanged, 0, 1);
         }},
        {"the start sound (delay and chorus), once the audio thread has run it", runStartSound},
        {"the same, the idle another instance's", runStartSound, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long without =
            faultsOfASecondInstance([&](LoadedPlugin& plugin) { c.prepare(plugin, false); }, c.idleElsewhere);
        const auto withEffects = [&] {
            return faultsOfASecondInstance([&](LoadedPlugin& plugin) { c.prepare(plugin, true); }, c.idleElsewhere);
        };
        long with = withEffects();
        // On a machine short of memory the kernel may take back and fault in
        // a few pages of any run; a ring left to the audio thread faults in
        // every run, so the fewest of up to three runs counts.
        for (int32_t retry = 0; retry < 2 && with > without + kRunToRunFaults; ++retry)
            with = std::min(with, withEffects());
        ASSERT_GE(without, 0);
        EXPECT_LE(with, without + kRunToRunFaults) << "with the effects off: " << without;
    }
}

} // namespace
