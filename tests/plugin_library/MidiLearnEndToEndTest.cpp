// MIDI learn from end to end, driven through the plug-in's effect record as a
// host drives it: a controller learned from processEvents is assigned at the
// editor's idle, then moves its parameter with the glide; the configuration
// outlives every instance in the control folder and the host's chunk brings
// it back by its id.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/services/UiServices.h"
#include "plugin/host/TarnBromV.h"
#include "presets/midilearn/ControlMap.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/library/TempDataFolder.h"

using tarn::test::TempDataFolder;

namespace {

// Parameter index used both to pick the learn target and to read the parameter back through
// getParameter.
constexpr int32_t kCutoff = 26;
// Used both as the block size announced to the plug-in and as the length of every rendered block,
// so the glide's progress is counted in blocks of 44 samples.
constexpr int32_t kGlideBlock = 44;

// Drives the plug-in only through its AEffect record, the way a host does: the constructor opens
// it, sets a 44100 Hz sample rate and the block size, then switches it on, all before any events
// or audio are sent.
struct Host
{
    explicit Host(TarnBromV& plugin) : effect(plugin.getAeffect())
    {
        effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, vst::effSetBlockSize, 0, kGlideBlock, nullptr, 0.0f);
        effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    // Sends one control change on MIDI channel 1 (status 0xB0) at sample offset 0. The event list
    // is local to this call.
    void controller(uint8_t number, uint8_t value)
    {
        tarn::test::MidiEventList midi;
        midi.add(0, 0xB0, number, value);
        effect->dispatcher(effect, vst::effProcessEvents, 0, 0, midi.events(), 0.0f);
    }

    // Renders blocks of 44 samples; the parameter afterwards.
    float cutoffAfter(int blocks)
    {
        // The input is silent and shared by both channels; the output is discarded, since only the
        // parameter value is checked.
        std::vector<float> in(kGlideBlock), left(kGlideBlock), right(kGlideBlock);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        for (int i = 0; i < blocks; ++i)
            effect->processReplacing(effect, inputs, outputs, kGlideBlock);
        return effect->getParameter(effect, kCutoff);
    }

    void editorIdle() { effect->dispatcher(effect, vst::effEditIdle, 0, 0, nullptr, 0.0f); }

    // effGetChunk returns the size and points data at the plug-in's buffer; the bytes are copied
    // here so they can still be used after this instance is destroyed.
    std::vector<unsigned char> chunk()
    {
        void* data = nullptr;
        const auto size = effect->dispatcher(effect, vst::effGetChunk, 0, 0, &data, 0.0f);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    vst::AEffect* effect;
};

} // namespace

// The inner scope destroys the first instance before the folder is checked and a second instance
// is created from the same host and folder.
TEST(MidiLearnEndToEnd, LearnedControllerGlidesAndComesBackInANewLife)
{
    TempDataFolder data;
    tarn::test::DirectHost host;
    std::vector<unsigned char> saved;
    // -1 until the first configuration is created and its id is read.
    int liveId = -1;
    {
        auto plugin = host.create(UiServices::forPlugin());
        Host driver(*plugin);
        // What the learn menu does: a configuration, learn mode, the parameter.
        tarn::ControlManager& learn = plugin->getControlManager();
        learn.createMap("Live");
        liveId = learn.getCurrentMapId();
        learn.setLearning(true);
        plugin->selectLearnParameter(kCutoff);

        // Sent while learning; the two rendered blocks let the plug-in handle the event, but the
        // assignment only happens at the editor's idle.
        driver.controller(74, 64);
        const float before = driver.cutoffAfter(2);
        EXPECT_EQ(learn.getControllerNumber(kCutoff), -1) << "the audio thread only queues the request";
        driver.editorIdle();
        EXPECT_EQ(learn.getControllerType(kCutoff), tarn::ControlMap::kTypeCC);
        EXPECT_EQ(learn.getControllerNumber(kCutoff), 74);
        EXPECT_EQ(driver.cutoffAfter(2), before) << "the learning value itself moves nothing";
        learn.setLearning(false);

        // With learning off, value 127 sets a new target. One block moves the parameter only
        // slightly, and 5000 blocks take it all the way to 1.0.
        driver.controller(74, 127);
        EXPECT_NEAR(driver.cutoffAfter(1), 0.0224f, 0.0005f);
        EXPECT_EQ(driver.cutoffAfter(5000), 1.0f);

        saved = driver.chunk();
        int32_t storedId = -2;
        // Reads the four bytes at offset 7180 of the chunk, where the test expects the current
        // configuration's id. memcpy avoids an unaligned read.
        std::memcpy(&storedId, saved.data() + 7180, sizeof storedId);
        EXPECT_EQ(storedId, liveId);
        // Created after the chunk was taken, so the saved chunk still names Live.
        learn.createMap("Other");
        // Each configuration is written as it changes.
        EXPECT_TRUE(data.exists("control/Live.xml"));
        EXPECT_TRUE(data.exists("control/Other.xml"));
    }
    // The last instance saved every configuration as well.
    EXPECT_TRUE(data.exists("control/Live.xml"));
    EXPECT_TRUE(data.exists("control/Other.xml"));

    // The new instance reads the configurations that the first instance wrote to the shared
    // folder.
    auto plugin = host.create(UiServices::forPlugin());
    Host driver(*plugin);
    tarn::ControlManager& learn = plugin->getControlManager();
    EXPECT_EQ(learn.getCurrentMapId(), liveId) << "the repository's default";
    learn.selectMapByName("Other");
    ASSERT_NE(learn.getCurrentMapId(), liveId);
    driver.controller(74, 0);
    // Other has no assignment for controller 74, so value 0 leaves the parameter at 0.5.
    EXPECT_EQ(driver.cutoffAfter(3), 0.5f) << "Other assigns nothing";

    // Restoring the saved chunk has to bring back both the Live configuration, found by its id,
    // and the saved parameter values.
    plugin->getAeffect()->dispatcher(
        plugin->getAeffect(), vst::effSetChunk, 0, static_cast<intptr_t>(saved.size()), saved.data(), 0.0f);
    EXPECT_EQ(learn.getCurrentMapId(), liveId);
    EXPECT_EQ(learn.getControllerNumber(kCutoff), 74);
    EXPECT_EQ(driver.cutoffAfter(1), 1.0f) << "the chunk's sound";
    driver.controller(74, 127);
    EXPECT_NEAR(driver.cutoffAfter(1), 0.0224f, 0.0005f) << "a new glide table starts from 0.0";
    EXPECT_EQ(driver.cutoffAfter(5000), 1.0f);
}

TEST(MidiLearnEndToEnd, LearningWorksBeforeAnyConfigurationIsSaved)
{
    // A fresh install: no control folder, no configuration.
    TempDataFolder data;
    tarn::test::DirectHost host;
    auto plugin = host.create(UiServices::forPlugin());
    Host driver(*plugin);
    tarn::ControlManager& learn = plugin->getControlManager();
    // No configuration exists at first, yet learning must still succeed.
    EXPECT_EQ(learn.getMapCount(), 0);
    learn.setLearning(true);
    plugin->selectLearnParameter(kCutoff);
    driver.controller(20, 64);
    driver.cutoffAfter(1);
    driver.editorIdle();
    EXPECT_EQ(learn.getControllerNumber(kCutoff), 20);
    learn.setLearning(false);
    driver.controller(20, 127);
    EXPECT_EQ(driver.cutoffAfter(5000), 1.0f);
    EXPECT_EQ(learn.getMapNames(), juce::StringArray{"New Config"}) << "a configuration was made for it";
    EXPECT_TRUE(data.exists("control/New Config.xml")) << "and written at once";
    int32_t storedId = -2;
    const std::vector<unsigned char> saved = driver.chunk();
    // The same offset as in the first test, read from this instance's chunk.
    std::memcpy(&storedId, saved.data() + 7180, sizeof storedId);
    EXPECT_EQ(storedId, learn.getCurrentMapId()) << "the host's state names it";
}
