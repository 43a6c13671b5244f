// The built libraries as a host sees them: entries, identity, dispatcher
// answers, canDo, pins, editor registration, exported symbols.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/AudioMeasure.h"
#include "tests/support/LoadedInstrument.h"
#include "tests/support/PluginPaths.h"
#include "tools/testhost/HostQuirks.h"
#include "tools/testhost/LoadedPlugin.h"

using tarn::test::PluginBuild;
using testhost::HostConfig;
using testhost::LoadedPlugin;

namespace {

class BuildTest : public ::testing::TestWithParam<PluginBuild>
{
protected:
    std::unique_ptr<LoadedPlugin> loadPlugin(const HostConfig& config = HostConfig())
    {
        std::string error;
        auto plugin = LoadedPlugin::load(GetParam().path, config, &error);
        EXPECT_NE(plugin, nullptr) << error;
        return plugin;
    }
};

std::string buildName(const ::testing::TestParamInfo<PluginBuild>& info) { return info.param.name; }

} // namespace

TEST_P(BuildTest, BothEntriesAnswerNullToAHostOfVersionZero)
{
    HostConfig config;
    config.versionAnswer = 0;
    EXPECT_TRUE(LoadedPlugin::entryAnswersNull(GetParam().path, config, LoadedPlugin::Entry::VSTPluginMain));
    EXPECT_TRUE(LoadedPlugin::entryAnswersNull(GetParam().path, config, LoadedPlugin::Entry::main));
}

TEST_P(BuildTest, BothEntriesGiveAnEffectRecord)
{
    for (auto entry : {LoadedPlugin::Entry::VSTPluginMain, LoadedPlugin::Entry::main})
    {
        std::string error;
        auto plugin = LoadedPlugin::load(GetParam().path, HostConfig(), &error, entry);
        ASSERT_NE(plugin, nullptr) << error;
        EXPECT_EQ(plugin->effect()->magic, vst::kEffectMagic);
    }
}

TEST_P(BuildTest, EffectRecordCarriesTheIdentity)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const vst::AEffect& effect = *plugin->effect();
    const bool isEffect = GetParam().isEffect;
    EXPECT_EQ(effect.numPrograms, 1);
    EXPECT_EQ(effect.numParams, 48);
    EXPECT_EQ(effect.numInputs, 2);
    EXPECT_EQ(effect.numOutputs, 2);
    const int32_t expectedId = isEffect ? ('W' * 65536 + 'Q' * 256 + 'X') : ('J' * 65536 + 'W' * 256 + 'X');
    EXPECT_EQ(effect.uniqueID, expectedId);
    const int32_t common =
        vst::effFlagsHasEditor | vst::effFlagsCanReplacing | vst::effFlagsProgramChunks | vst::effFlagsCanMono;
    EXPECT_EQ(effect.flags, isEffect ? common : common | vst::effFlagsIsSynth);
    EXPECT_NE(effect.processReplacing, nullptr);
    EXPECT_NE(effect.process, nullptr);
}

TEST_P(BuildTest, DispatcherAnswers)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const bool isEffect = GetParam().isEffect;

    struct TextCase
    {
        int32_t opcode;
        int32_t index;
        const char* instrument;
        const char* effect;
    };
    const TextCase texts[] = {
        {vst::effGetEffectName, 0, "Tarn V2 64", "Tarn V2 Efx 64"},
        {vst::effGetProductString, 0, "Tarn V2 64", "Tarn V2 Efx 64"},
        {vst::effGetVendorString, 0, "Veltrix", "Veltrix"},
        {vst::effGetParamLabel, 0, " ", " "},
        {vst::effGetParamLabel, 47, " ", " "},
        {vst::effGetParamDisplay, 3, "", ""},
    };
    for (const TextCase& c : texts)
    {
        EXPECT_EQ(plugin->dispatchString(c.opcode, c.index), isEffect ? c.effect : c.instrument)
            << "opcode " << c.opcode << " index " << c.index;
    }

    char buffer[256] = {};
    struct ValueCase
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* ptr;
        intptr_t instrument;
        intptr_t effect;
    };
    const ValueCase values[] = {
        {vst::effGetVendorVersion, 0, 0, nullptr, 2630, 2630},
        {vst::effGetVstVersion, 0, 0, nullptr, 2400, 2400},
        {vst::effGetVu, 0, 0, nullptr, 16383, 16383}, // 0.5 scaled by 32767
        {vst::effGetPlugCategory, 0, 0, nullptr, vst::kPlugCategSynth, vst::kPlugCategUnknown},
        {vst::effGetMidiProgramName, 0, 0, buffer, -1, -1},
        {vst::effGetCurrentMidiProgram, 0, 0, buffer, -1, -1},
        {vst::effGetMidiProgramCategory, 0, 0, buffer, 0, 0},
        {vst::effHasMidiProgramsChanged, 0, 0, nullptr, 0, 0},
        {vst::effGetMidiKeyName, 0, 0, buffer, 0, 0},
        {vst::effSetViewPosition, 120, 80, nullptr, 1, 1},
        {vst::effGetProgram, 0, 0, nullptr, 0, 0},
    };
    for (const ValueCase& c : values)
    {
        EXPECT_EQ(plugin->dispatch(c.opcode, c.index, c.value, c.ptr), isEffect ? c.effect : c.instrument)
            << "opcode " << c.opcode;
    }
}

TEST_P(BuildTest, ParameterNamesAndValuesAreSafeForEveryIndex)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    for (int32_t index : {-1, 0, 47, 48, 1 << 30})
    {
        char text[64];
        std::memset(text, 'x', sizeof(text));
        plugin->dispatch(vst::effGetParamName, index, 0, text);
        EXPECT_LT(std::strlen(text), size_t{9}) << index; // within the host's 8-byte field
        // Indices outside 0-47 read 0; the others the start-up sound's value.
        const float value = plugin->getParameter(index);
        if (index < 0 || index > 47)
            EXPECT_EQ(value, 0.0f) << index;
        else
            EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << index;
        plugin->setParameter(index, 0.5f);
    }
    // Null pointers from the host are refused, not dereferenced.
    for (int32_t opcode : {vst::effGetParamName,
                           vst::effGetParamLabel,
                           vst::effGetParamDisplay,
                           vst::effGetEffectName,
                           vst::effGetVendorString,
                           vst::effGetProductString,
                           vst::effGetOutputProperties,
                           vst::effCanDo,
                           vst::effProcessEvents,
                           vst::effEditGetRect,
                           vst::effGetChunk,
                           vst::effSetChunk})
    {
        EXPECT_EQ(plugin->dispatch(opcode, 0, 8, nullptr), 0) << opcode;
    }
}

TEST_P(BuildTest, CanDoAnswers)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    struct Case
    {
        const char* text;
        intptr_t answer;
    };
    const Case cases[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"midiProgramNames", 1},
        {"1in2out", 1},
        {"hasCockosViewAsConfig", static_cast<intptr_t>(0xbeef0000u)},
        {"2in2out", -1},
        {"1in1out", -1},
        {"bypass", -1},
        {"sendVstEvents", -1},
        {"receivevstevents", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin->canDo(c.text), c.answer) << c.text;
    // The wide answer reaches the host without sign extension.
    EXPECT_GT(plugin->canDo("hasCockosViewAsConfig"), 0);
}

TEST_P(BuildTest, OutputPins)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    for (int32_t pin : {0, 1})
    {
        vst::VstPinProperties properties{};
        EXPECT_EQ(plugin->dispatch(vst::effGetOutputProperties, pin, 0, &properties), 1);
        EXPECT_STREQ(properties.label, pin == 0 ? "tarnbrom v 1" : "tarnbrom v 2");
        EXPECT_EQ(properties.flags, vst::kVstPinIsActive | vst::kVstPinIsStereo);
    }
    for (int32_t pin : {2, -1, 1000})
    {
        vst::VstPinProperties properties{};
        EXPECT_EQ(plugin->dispatch(vst::effGetOutputProperties, pin, 0, &properties), 0) << pin;
    }
}

TEST_P(BuildTest, EditorRegisteredWithItsRectangleAndHarmlessWithoutWindow)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    vst::ERect* rect = nullptr;
    EXPECT_EQ(plugin->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 1016);
    EXPECT_EQ(rect->bottom - rect->top, 743);
    plugin->dispatch(vst::effEditIdle);
    plugin->dispatch(vst::effEditClose);
    plugin->dispatch(vst::effEditOpen, 0, 0, nullptr);
    plugin->dispatch(vst::effEditIdle);
    plugin->dispatch(vst::effEditClose);
}

TEST_P(BuildTest, ResumeAsksForMidiEvents)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->clearCalls();
    plugin->dispatch(vst::effMainsChanged, 0, 1);
    const auto wants = plugin->callsWithOpcode(vst::audioMasterWantMidi);
    ASSERT_EQ(wants.size(), 1u);
    EXPECT_EQ(wants[0].value, 1);
}

TEST_P(BuildTest, OnlyTheTwoEntriesAreExported)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    void* handle = plugin->libraryHandle();
    EXPECT_NE(dlsym(handle, "VSTPluginMain"), nullptr);
    EXPECT_NE(dlsym(handle, "main"), nullptr);
    for (const char* internal : {"_ZN9TarnBromVC1EPFlPN3vst7AEffectEiilPvfE",
                                 "_Z20createEffectInstancePFlPN3vst7AEffectEiilPvfE",
                                 "_ZN5CTarn15renderReplacingEPfS0_RiS1_"})
    {
        EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
    }
}

TEST_P(BuildTest, ArdourStartupSequenceDoesNoHarm)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const int32_t shortBlock = testhost::replayArdourStartup(*plugin, 1024);
    EXPECT_GT(shortBlock, 0);
    std::vector<float> left;
    std::vector<float> right;
    plugin->processReplacing(1024, left, right);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
    }
    EXPECT_EQ(plugin->dispatchString(vst::effGetEffectName), GetParam().isEffect ? "Tarn V2 Efx 64" : "Tarn V2 64");
}

TEST_P(BuildTest, EveryHostBlockSizeIsWrittenCompletely)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->start(44100.0f, 512);
    for (int32_t frames : {1, 37, 44, 100, 512, 4096, 8192, 16384})
    {
        std::vector<float> left(static_cast<size_t>(frames), std::nanf(""));
        std::vector<float> right(static_cast<size_t>(frames), std::nanf(""));
        std::vector<float> input(static_cast<size_t>(frames), 0.25f);
        float* inputs[2] = {input.data(), input.data()};
        float* outputs[2] = {left.data(), right.data()};
        plugin->effect()->processReplacing(plugin->effect(), inputs, outputs, frames);
        for (int32_t i = 0; i < frames; ++i)
        {
            ASSERT_TRUE(std::isfinite(left[static_cast<size_t>(i)]) && std::isfinite(right[static_cast<size_t>(i)]))
                << "frame " << i << " of " << frames;
        }
    }
}

TEST(TwoBuilds, LiveSideBySideInOneProcess)
{
    std::string error;
    auto instrument = LoadedPlugin::load(TARN_INSTRUMENT_PATH, HostConfig(), &error);
    ASSERT_NE(instrument, nullptr) << error;
    auto effect = LoadedPlugin::load(TARN_EFFECT_PATH, HostConfig(), &error);
    ASSERT_NE(effect, nullptr) << error;
    EXPECT_EQ(instrument->dispatchString(vst::effGetEffectName), "Tarn V2 64");
    EXPECT_EQ(effect->dispatchString(vst::effGetEffectName), "Tarn V2 Efx 64");
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildTest, ::testing::ValuesIn(tarn::test::pluginBuilds()), buildName);

// Odd sample rates from a host (those below 1 become 1) leave a playable
// plug-in with finite output; a later ordinary rate plays in tune again.
TEST(HostSampleRates, OddRatesKeepTheOutputFiniteAndTheInstrumentPlayable)
{
    struct Case
    {
        float rate;
        bool checkTuningAfter;
    };
    const Case cases[] = {{0.5f, true},
                          {std::nanf(""), true},
                          {0.0f, true},
                          {-44100.0f, true},
                          {1.0f, true},
                          {10.0f, true},
                          {8000.0f, true},
                          {192000.0f, true},
                          {std::numeric_limits<float>::infinity(), true}};
    for (const Case& c : cases)
    {
        auto plugin = tarn::test::loadInstrument();
        ASSERT_NE(plugin, nullptr);
        tarn::test::playTheDefaultSound(*plugin);
        plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, c.rate);
        plugin->dispatch(vst::effMainsChanged, 0, 1);
        plugin->sendMidi({{0, {0x90, 69, 100}}});
        std::vector<float> left, right;
        for (int32_t block = 0; block < 8; ++block)
        {
            plugin->processReplacing(512, left, right);
            ASSERT_TRUE(audiomeasure::allFinite(left.data(), left.size())
                        && audiomeasure::allFinite(right.data(), right.size()))
                << c.rate;
        }
        plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        plugin->sendMidi({{0, {0x80, 69, 0}}, {10, {0x90, 69, 100}}});
        std::vector<float> heard;
        for (int32_t block = 0; block < 60; ++block)
        {
            plugin->processReplacing(512, left, right);
            heard.insert(heard.end(), left.begin(), left.end());
        }
        EXPECT_TRUE(audiomeasure::allFinite(heard.data(), heard.size())) << c.rate;
        EXPECT_GT(audiomeasure::rmsDb(heard, 8820), -40.0) << c.rate;
        if (c.checkTuningAfter)
        {
            EXPECT_NEAR(audiomeasure::crossingFrequency(heard, 0.0f, 44100.0, 8820), 440.0, 4.4) << c.rate;
        }
    }
}
