// Preset changes on the UI thread, and the library read again on the
// plug-in's own thread, while the audio thread takes MIDI and renders: a
// selection, a chunk restore, the library's new lists and the audio thread's
// own program changes never write the record, the library position or the
// engine at the same time (this folder also runs under ThreadSanitizer), and afterwards the
// record holds one whole preset.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/vst/VstApi.h"
#include "plugin/host/TarnBromV.h"
#include "presets/library/PresetTree.h"
#include "presets/library/PresetTreeListener.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/hosts/TestLibrary.h"

using tarn::PresetPosition;
using tarn::test::where;

namespace preset_change_concurrency_test {

constexpr int32_t kFrames = 64;
constexpr int32_t kUiChanges = 12;
constexpr int32_t kCallsPerProgramChange = 8;

// Runs on the audio thread until `done`: each call brings a note, its off,
// with `controllers` a bend and the modulation wheel, every few calls a
// program change, then renders.
class AudioThread
{
public:
    explicit AudioThread(TarnBromV& plugin, bool controllers = true)
        : thread([this, &plugin, controllers] {
              float left[kFrames], right[kFrames];
              float* outputs[2] = {left, right};
              for (int32_t call = 0; !done.load(); ++call)
              {
                  const auto note = static_cast<uint8_t>(60 + call % 12);
                  tarn::test::MidiEventList midi;
                  if (call % kCallsPerProgramChange == 0)
                      midi.add(0, 0xC0, static_cast<uint8_t>(call / kCallsPerProgramChange % 5));
                  midi.add(5, 0x90, note, 100).add(40, 0x80, note, 0);
                  if (controllers)
                      midi.add(20, 0xE0, 0, static_cast<uint8_t>(call % 128))
                          .add(30, 0xB0, 1, static_cast<uint8_t>(call % 128));
                  plugin.processEvents(midi.events());
                  plugin.processReplacing(nullptr, outputs, kFrames);
                  for (float x : left)
                      finite = finite && std::isfinite(x);
              }
          })
    {}
    ~AudioThread() { stop(); }

    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }
    bool allFinite() const { return finite; }

private:
    std::atomic<bool> done{false};
    bool finite = true;
    std::thread thread;
};

void render(TarnBromV& plugin)
{
    float left[kFrames], right[kFrames];
    float* outputs[2] = {left, right};
    plugin.processReplacing(nullptr, outputs, kFrames);
}

TEST(PresetChangeConcurrency, UiSelectionsAgainstMidiProgramChanges)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0);

    AudioThread audio(*plugin);
    for (int32_t i = 0; i < kUiChanges; ++i)
        plugin->selectPreset(0, i % 2, i % 3);
    audio.stop();
    render(*plugin); // what the audio thread held back is taken now

    EXPECT_TRUE(audio.allFinite());
    const PresetPosition& at = plugin->getPresetPosition();
    EXPECT_FLOAT_EQ(plugin->getParameter(0), where(at.bank, at.subBank, at.preset))
        << "the record is not the preset at the position";
}

TEST(PresetChangeConcurrency, UiSavesAgainstMidiProgramChanges)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0);

    // A save reads the record the way the editor does, while controllers
    // from MIDI may change single values; only the position and the loads
    // are kept apart.
    AudioThread audio(*plugin, false);
    for (int32_t i = 0; i < kUiChanges / 2; ++i)
    {
        plugin->saveAsNewPreset(0, 1); // the library grows: every instance finds its place again
        plugin->writeTextPreset();
    }
    audio.stop();
    render(*plugin);

    EXPECT_TRUE(audio.allFinite());
    EXPECT_EQ(plugin->getPresetCount(), 3 + kUiChanges / 2);
}

TEST(PresetChangeConcurrency, ChunkRestoresAgainstRendering)
{
    tarn::test::DirectHost host;
    auto plugin = host.create();
    tarn::PresetRecord sounds[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        tarn::initDefaultPreset(sounds[k]);
        sounds[k].CANAL_MIDI = 0.0f;
        sounds[k].VOLUME = 0.25f + 0.5f * static_cast<float>(k);
        sounds[k].NBR_VOIES = k == 0 ? 2.0f : 8.0f; // a routing and voice change each time
    }

    AudioThread audio(*plugin);
    for (int32_t i = 0; i < kUiChanges; ++i)
    {
        tarn::PresetRecord copy = sounds[i % 2];
        plugin->setChunk(&copy, sizeof copy);
    }
    audio.stop();
    render(*plugin);

    EXPECT_TRUE(audio.allFinite());
    EXPECT_FLOAT_EQ(plugin->getRecord().VOLUME, sounds[(kUiChanges - 1) % 2].VOLUME);
}

TEST(PresetChangeConcurrency, HostProgramAndChunkCallsAgainstMidiProgramChanges)
{
    // The host restores its state, re-selects and names its one program on
    // its UI thread, through the dispatcher, while MIDI program changes load
    // library presets on the audio thread: one writer of the record at a
    // time, so it ends as one whole sound.
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0);
    constexpr float kChunkCutoff = 0.123f; // library presets keep the default cutoff
    tarn::PresetRecord sounds[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        tarn::initDefaultPreset(sounds[k]);
        sounds[k].CANAL_MIDI = 0.0f;
        sounds[k].VOLUME = 0.9f + 0.05f * static_cast<float>(k);
        sounds[k].CUT_OFF = kChunkCutoff;
        sounds[k].NBR_VOIES = k == 0 ? 2.0f : 8.0f;
        sounds[k].WAVE_OSC1 = k == 0 ? 0.1f : 0.9f;
        sounds[k].TRAPPE_MODUL = 1.0f;
    }
    vst::AEffect* effect = plugin->getAeffect();

    AudioThread audio(*plugin);
    for (int32_t i = 0; i < kUiChanges; ++i)
    {
        tarn::PresetRecord copy = sounds[i % 2];
        effect->dispatcher(effect, vst::effSetChunk, 0, sizeof copy, &copy, 0.0f);
        effect->dispatcher(effect, vst::effSetProgram, 0, 0, nullptr, 0.0f);
        char name[] = "Host's name";
        effect->dispatcher(effect, vst::effSetProgramName, 0, 0, name, 0.0f);
    }
    audio.stop();
    render(*plugin);

    EXPECT_TRUE(audio.allFinite());
    const tarn::PresetRecord& record = plugin->getRecord();
    const tarn::PresetRecord* chunk = nullptr;
    for (const tarn::PresetRecord& sound : sounds)
        if (record.VOLUME == sound.VOLUME)
            chunk = &sound;
    if (chunk != nullptr)
    {
        EXPECT_EQ(record.CUT_OFF, kChunkCutoff) << "half of a restored chunk";
        EXPECT_EQ(record.NBR_VOIES, chunk->NBR_VOIES);
        EXPECT_EQ(record.WAVE_OSC1, chunk->WAVE_OSC1);
    }
    else
    {
        const PresetPosition& at = plugin->getPresetPosition();
        EXPECT_FLOAT_EQ(record.VOLUME, where(at.bank, at.subBank, at.preset)) << "not the preset at the position";
        EXPECT_NE(record.CUT_OFF, kChunkCutoff) << "half a library preset, half a chunk";
    }
}

// Counts the tree's notifications, from whichever thread delivers them.
class CountingListener : public tarn::PresetTreeListener
{
public:
    void banksChanged() override { ++heard; }
    void subBanksChanged() override {}
    void presetsChanged() override {}

    std::atomic<int> heard{0};
};

TEST(PresetChangeConcurrency, TheLibraryWatchReadsTheLibraryAgainWhileMidiProgramChangesPlay)
{
    // Another process changes the library (its change token moves) while the
    // instance, switched on and without an editor, takes MIDI program
    // changes: the plug-in's own thread reads the library again and moves
    // the position, the audio thread reads both, and afterwards the record
    // holds the preset at the position.
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0);
    plugin->dispatcher(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    CountingListener listener;
    plugin->getTree()->addListener(&listener);

    AudioThread audio(*plugin, false);
    for (int round = 0; round < 4; ++round)
    {
        const int before = listener.heard.load();
        char token[24];
        std::snprintf(token, sizeof token, "%016x", 0x5eed0000 + round);
        library.data.writeFile("library.lock", token);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (listener.heard.load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(listener.heard.load(), before) << "round " << round << ": the library was not read again";
    }
    audio.stop();
    plugin->getTree()->removeListener(&listener);
    render(*plugin);

    EXPECT_TRUE(audio.allFinite());
    const PresetPosition& at = plugin->getPresetPosition();
    EXPECT_FLOAT_EQ(plugin->getParameter(0), where(at.bank, at.subBank, at.preset))
        << "the record is not the preset at the position";
}

} // namespace preset_change_concurrency_test
