// The built libraries as a host sees them: entries, identity, dispatcher
// answers, canDo, pins, editor registration, exported symbols.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tools/testhost/HostQuirks.h"
#include "tools/testhost/LoadedPlugin.h"

using tarn::test::PluginBuild;
using testhost::HostConfig;
using testhost::LoadedPlugin;

namespace {

// Runs each test against every build that pluginBuilds() lists. loadPlugin records a failure with
// the loader's error text but still returns null, so callers must assert before using the result.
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

// Names each instantiation after its build, so a failure shows which library failed.
std::string buildName(const ::testing::TestParamInfo<PluginBuild>& info) { return info.param.name; }

} // namespace

// A host that answers 0 to the version query must get null from both entry points.
TEST_P(BuildTest, BothEntriesAnswerNullToAHostOfVersionZero)
{
    HostConfig config;
    config.versionAnswer = 0;
    EXPECT_TRUE(LoadedPlugin::entryAnswersNull(GetParam().path, config, LoadedPlugin::Entry::VSTPluginMain));
    EXPECT_TRUE(LoadedPlugin::entryAnswersNull(GetParam().path, config, LoadedPlugin::Entry::main));
}

// Loads through each entry point separately, so each one is checked on its own.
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

// Both builds share the counts and flags except the synth flag, which only the instrument sets.
// The unique ID packs three characters as c1 × 65536 + c2 × 256 + c3, with different characters
// per build.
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

// Every case lists one expected answer per build. Strings are checked first, then integer answers.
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

    // Zeroed scratch space for the opcodes that write through their pointer argument.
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
        {vst::effGetPlugCategory, 0, 0, nullptr, vst::kPlugCategSynth, vst::kPlugCategEffect},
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
    // Covers in-range indices, the first out-of-range index 48, a negative index and a very large
    // one.
    for (int32_t index : {-1, 0, 47, 48, 1 << 30})
    {
        char text[64];
        // Filled with 'x' and no terminator, so strlen finds an end only where the plug-in wrote
        // one.
        std::memset(text, 'x', sizeof(text));
        plugin->dispatch(vst::effGetParamName, index, 0, text);
        EXPECT_LT(std::strlen(text), size_t{9}) << index; // within the host's 8-byte field
        // Indices outside 0-47 read 0; the others the start-up sound's value.
        const float value = plugin->getParameter(index);
        if (index < 0 || index > 47)
            EXPECT_EQ(value, 0.0f) << index;
        else
            EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << index;
        // Setting an out-of-range index must not crash.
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
        // Each opcode gets the value 8 and a null pointer and must answer 0.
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
    // Exact, case-sensitive matching: "receivevstevents" and the empty string are refused like
    // unknown requests.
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

// Only pins 0 and 1 exist; each must report a label and the active and stereo flags.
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
    // Pins past the end or negative must answer 0 and leave the properties untouched by any crash.
    for (int32_t pin : {2, -1, 1000})
    {
        vst::VstPinProperties properties{};
        EXPECT_EQ(plugin->dispatch(vst::effGetOutputProperties, pin, 0, &properties), 0) << pin;
    }
}

// The editor's size is 1016 × 743. Idle and close before any open, then open with a null window,
// must all do no harm.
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

// Calls from loading are cleared, so the single want-MIDI request with value 1 must come from
// resume itself.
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

// Looks up the two entry points and three mangled C++ internal names directly in the loaded
// library; only the entry points may resolve.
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
    // replayArdourStartup must report a block length above 0. A full 1024-frame block after it
    // must be all finite, and the instance must still answer its name.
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

// The process function is called through the effect record itself, so the wrapper plays no part.
// The NaN fill makes any unwritten frame fail the finite check.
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

// Both builds loaded into one process must each keep answering their own name.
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

// One instantiation per build, named by buildName.
INSTANTIATE_TEST_SUITE_P(Builds, BuildTest, ::testing::ValuesIn(tarn::test::pluginBuilds()), buildName);

namespace {

// The rate every instance runs at before a case requests another.
constexpr float kPreviousRate = 48000.0f;

// The default sound's C major chord, held for 0.4 s at `rate`: both channels.
std::vector<float> heldChord(LoadedPlugin& plugin, float rate)
{
    // Left and right are appended block by block, so `heard` alternates 512-frame stretches of
    // each channel. At 48 kHz the loop needs 19200 samples and runs 38 blocks (19456 frames).
    plugin.sendMidi({{0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}, {0, {0x90, 67, 100}}});
    std::vector<float> left, right, heard;
    for (int32_t done = 0; done < static_cast<int32_t>(rate * 0.4f); done += 512)
    {
        plugin.processReplacing(512, left, right);
        heard.insert(heard.end(), left.begin(), left.end());
        heard.insert(heard.end(), right.begin(), right.end());
    }
    plugin.sendMidi({{0, {0x80, 60, 0}}, {0, {0x80, 64, 0}}, {0, {0x80, 67, 0}}});
    return heard;
}

// Pitch of an A4 played at `rate`: the strongest partial between 300 and
// 600 Hz of its left channel, its first 0.1 s left out, in bins of at most
// 8 Hz.
double pitchOfA4(LoadedPlugin& plugin, float rate)
{
    // 0.5 s of A4 in 512-frame blocks; only the left channel is kept.
    plugin.sendMidi({{0, {0x90, 69, 100}}});
    std::vector<float> left, right, heard;
    for (int32_t done = 0; done < static_cast<int32_t>(rate * 0.5f); done += 512)
    {
        plugin.processReplacing(512, left, right);
        heard.insert(heard.end(), left.begin(), left.end());
    }
    plugin.sendMidi({{0, {0x80, 69, 0}}});
    // The sound's first tenth of a second is dropped before measuring.
    heard.erase(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(rate * 0.1f));
    int32_t fftSize = 1024;
    // Doubles from 1024 until fftSize is at least rate / 8, which keeps bins at most 8 Hz wide. At
    // 44100 this stops at 8192 (about 5.4 Hz); at 768000 it stops at 131072 (about 5.9 Hz).
    while (fftSize < rate / 8.0f)
        fftSize *= 2;
    return audiomeasure::peakFrequency(audiomeasure::averagedSpectrum(heard, fftSize), rate, 300.0, 600.0);
}

// Returns null if the instrument fails to load, and the caller must assert on that. Otherwise the
// instrument is started at `rate` with 512-frame blocks and set to the default sound.
std::unique_ptr<LoadedPlugin> playingAt(float rate)
{
    auto plugin = tarn::test::loadInstrument();
    if (plugin != nullptr)
    {
        plugin->start(rate, 512);
        tarn::test::playTheDefaultSound(*plugin);
    }
    return plugin;
}

} // namespace

// Sample rates from a host: those the engine cannot run at (below 8 kHz,
// above 768 kHz, not a number) are refused and the rate before stays, so a
// held chord keeps its level and an A4 its pitch, and a later ordinary rate
// plays in tune. Rates within the range play the chord at about the level of
// 48 kHz and the A4 in tune.
TEST(HostSampleRates, RatesTheEngineCannotRunAtAreRefusedAndThePreviousRateStays)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float rate;
        bool accepted;
    };
    const Case cases[] = {{0.0f, false},
                          {-44100.0f, false},
                          {std::nanf(""), false},
                          {inf, false},
                          {-inf, false},
                          {0.5f, false},
                          {1.0f, false},
                          {1000.0f, false},
                          {7999.0f, false},
                          {768001.0f, false},
                          {1e9f, false},
                          {8000.0f, true},
                          {22050.0f, true},
                          {44100.0f, true},
                          {96000.0f, true},
                          {192000.0f, true},
                          {384000.0f, true},
                          {768000.0f, true}};

    // The reference level is the held chord at 48 kHz, required to be clearly audible.
    auto reference = playingAt(kPreviousRate);
    ASSERT_NE(reference, nullptr);
    const float referencePeak = audiomeasure::peakLevel(heldChord(*reference, kPreviousRate));
    ASSERT_GT(referencePeak, 0.05f);

    // Each case gets a new instance running at 48 kHz, so a refused rate can only leave 48 kHz in
    // place.
    for (const Case& c : cases)
    {
        auto plugin = playingAt(kPreviousRate);
        ASSERT_NE(plugin, nullptr);
        plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, c.rate);
        // The rate the engine should now run at. heldChord and pitchOfA4 size their loops from it,
        // so a wrong guess here changes how much audio is measured.
        const float rate = c.accepted ? c.rate : kPreviousRate;
        const std::vector<float> chord = heldChord(*plugin, rate);
        ASSERT_TRUE(audiomeasure::allFinite(chord.data(), chord.size())) << c.rate;
        const float peak = audiomeasure::peakLevel(chord);
        // The level must stay within 0.25× to 2× of the reference, and the pitch within 4.4 Hz
        // (1%) of 440.
        EXPECT_LT(peak, 2.0f * referencePeak) << c.rate;
        EXPECT_GT(peak, 0.25f * referencePeak) << c.rate;
        EXPECT_NEAR(pitchOfA4(*plugin, rate), 440.0, 4.4) << c.rate;

        if (!c.accepted)
        {
            // After a refused rate, an ordinary 44.1 kHz request must still be taken and play A4
            // in tune.
            plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
            EXPECT_NEAR(pitchOfA4(*plugin, 44100.0f), 440.0, 4.4) << "44.1 kHz after " << c.rate;
        }
    }
}
