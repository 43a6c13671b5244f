// The parameter road and MIDI intake on the plug-in object itself: host
// automation, program re-application, motion recording, MIDI positions and
// program changes against a small library, notes at their frame offsets and
// the MIDI clock at several host block sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "engine/ModDestination.h"
#include "engine/ModSource.h"
#include "plugin/library/position/IPresetLibraryView.h"
#include "plugin/params/ParamId.h"
#include "presets/midilearn/ControlMap.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"

using tarn::IPresetLibraryView;

namespace param = tarn::param;

namespace plugin_parameter_road_test {

namespace {

// A library of fixed sizes that records the loads it is asked for.
class FakeLibrary : public IPresetLibraryView
{
public:
    // Two banks: bank 0 has sub-banks of 3 and 2 presets, and bank 1 has sub-banks of 4, 0 and 5.
    // Tests may clear this to make an empty library.
    std::vector<std::vector<int32_t>> presets = {{3, 2}, {4, 0, 5}}; // [bank][sub-bank] -> presets
    // Each loadPreset call appends (bank, subBank, preset), so tests can count the loads and check
    // their indices.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> loads;

    int32_t bankCount() override { return static_cast<int32_t>(presets.size()); }
    int32_t subBankCount(int32_t bank) override
    {
        // A bank out of range has no sub-banks, so after presets.clear() every count is 0.
        return bank >= 0 && bank < bankCount() ? static_cast<int32_t>(presets[bank].size()) : 0;
    }
    int32_t presetCount(int32_t bank, int32_t subBank) override
    {
        // subBankCount also checks the bank, so presetCount(5, 0) is 0 and the empty sub-bank
        // presetCount(1, 1) is 0 too.
        return subBank >= 0 && subBank < subBankCount(bank) ? presets[bank][subBank] : 0;
    }
    bool loadPreset(int32_t bank, int32_t subBank, int32_t preset) override
    {
        // Records the request and reports success; the plug-in's positions are left to the plug-in
        // itself.
        loads.emplace_back(bank, subBank, preset);
        return true;
    }
};

struct Buffers
{
    explicit Buffers(int32_t frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames)) {}
    float** outputs()
    {
        // Refilled on every call, so the returned array always points at this object's own
        // vectors.
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<float> left, right;
    float* pointers[2] = {};
};

class PluginRoad : public ::testing::Test
{
protected:
    // The notifications of the construction's own start-up sound are not
    // what these tests look at.
    PluginRoad()
    {
        // With the filter at 0, channel-one notes and clock bytes reach the plug-in, which the
        // note, controller and clock tests below rely on.
        plugin->getNoteQueue().channelFilter = 0;
        // Cleared so that automation() sees only the host calls made by the test body.
        host.calls.clear();
    }
    // Renders the given number of frames into throwaway buffers with no inputs; the note tests use
    // it to drain the note queue.
    void process(int32_t frames)
    {
        Buffers buffers(frames);
        plugin->processReplacing(nullptr, buffers.outputs(), frames);
    }
    // Keeps only the audioMasterAutomate calls, in the order the host received them.
    std::vector<testhost::HostCall> automation() const
    {
        std::vector<testhost::HostCall> found;
        for (const auto& call : host.calls)
            if (call.opcode == vst::audioMasterAutomate)
                found.push_back(call);
        return found;
    }
    // Moves the positions as a loaded preset would: bank, sub-bank and preset.
    void placeAt(int32_t bank, int32_t subBank, int32_t preset)
    {
        // Maps an index onto 0..1 as index/count, so preset 3 of 5 gives 0.6 and bank 1 of 2 gives
        // 0.5; a count of 0 gives 0 instead of dividing by zero.
        auto fraction = [](int32_t index, int32_t count) {
            return count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
        };
        // Set in this order because each level's count depends on the indices above it, as
        // subBankCount(bank) and presetCount(bank, subBank) show.
        plugin->setParameter(param::BANK_SELECT, fraction(bank, library.bankCount()));
        plugin->setParameter(param::SUB_BANK_SELECT, fraction(subBank, library.subBankCount(bank)));
        plugin->setParameter(param::PRESET_SELECT, fraction(preset, library.presetCount(bank, subBank)));
    }

    // Declared before plugin, because members are initialised in declaration order and plugin's
    // initialiser calls host.create().
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
    FakeLibrary library;
};

TEST_F(PluginRoad, AutomatedChangesNotifyTheHostOnlyForHostParameters)
{
    // Ids 0 and 47 lie inside the host parameters; 48, 100, 234 and -1 do not, so they must
    // produce no automate call.
    for (int32_t id : {0, 47, 48, 100, 234, -1})
        plugin->setParameterAutomated(id, 0.5f);
    const auto calls = automation();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[1].index, 47);
    // opt carries the automated value. Reading ON_GLIDE back shows that the value is stored as
    // well as reported.
    EXPECT_FLOAT_EQ(calls[1].opt, 0.5f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::ON_GLIDE), 0.5f);
}

TEST_F(PluginRoad, ApplyingTheRecordReappliesHostParametersThenTheRestInOrder)
{
    tarn::PresetRecord& record = plugin->getRecord();
    tarn::initDefaultPreset(record);
    record.TRAPPE_MODUL = 1.0f;
    record.matrix[0] = {11.0f, 8.0f, 0.9f}; // LFO -> cutoff
    record.ON_OSC1 = 0.0f;
    record.WAVE_OSC1 = 0.6f; // square
    record.WIDTH_OSC1 = 0.12f;
    // Cleared so that only the notifications from applyRecord are counted.
    host.calls.clear();

    // As a preset load re-applies it: the host hears of every host parameter.
    plugin->applyRecord(TarnBromV::HostNotice::automation);

    const auto calls = automation();
    // Exactly one call for each host parameter, ids 0 to 47 in ascending order.
    ASSERT_EQ(calls.size(), 48u);
    for (int32_t id = 0; id < 48; ++id)
        EXPECT_EQ(calls[id].index, id);
    EXPECT_FALSE(plugin->isApplyingProgram());
    EXPECT_FLOAT_EQ(record.WIDTH_OSC1, 0.12f); // re-applying keeps the stored width
    const CTarn& engine = plugin->getEngine();
    // Voices 0 and 31 are the first and last voice; getVoiceGate(32) elsewhere answers as out of
    // range.
    for (int32_t v : {0, 31})
    {
        EXPECT_EQ(engine.getRoute(DST_FILTER_CUTOFF, v, 0), SRC_MATRIX1) << v;
        EXPECT_EQ(engine.getRoute(DST_MATRIX1, v, 0), SRC_LFO) << v;
        // ON_OSC1 = 0 removes oscillator 1's mix route, while oscillator 2 keeps its own.
        EXPECT_EQ(engine.getRoute(DST_MIX_OSC1, v, 0), -1) << v;
        EXPECT_EQ(engine.getRoute(DST_MIX_OSC2, v, 0), SRC_OSC2) << v;
    }
    EXPECT_EQ(plugin->getRouting().sourceStates[0], 0);

    // Re-applying the same record again changes no route.
    plugin->setProgram(0);
    // After re-applying, slot 0 still holds the single cutoff route and slot 1 stays empty, so no
    // duplicate route was added.
    EXPECT_EQ(engine.getRoute(DST_FILTER_CUTOFF, 3, 0), SRC_MATRIX1);
    EXPECT_EQ(engine.getRoute(DST_FILTER_CUTOFF, 3, 1), -1);

    // Closing the matrix gate releases the route in the engine.
    plugin->setParameter(param::TRAPPE_MODUL, 0.0f);
    EXPECT_EQ(engine.getRoute(DST_FILTER_CUTOFF, 3, 0), -1);
    EXPECT_EQ(engine.getRoute(DST_MATRIX1, 3, 0), -1);
}

TEST_F(PluginRoad, StartMotionRecordArmsTheFirstEmptyTrack)
{
    tarn::PresetRecord& record = plugin->getRecord();
    tarn::initDefaultPreset(record);
    // One non-zero point makes curve 0 non-empty, so curve 1 is the first empty track.
    record.curves[0].points[10] = 0.5f;
    EXPECT_TRUE(plugin->startMotionRecord());
    EXPECT_FLOAT_EQ(record.curves[1].settings.recordState, 0.75f);
    EXPECT_EQ(plugin->getMotionRecordState(1), 1);
    EXPECT_EQ(plugin->getMotionRecordState(0), 0);

    for (auto& curve : record.curves)
        curve.points[0] = 0.1f;
    record.curves[2].settings.recordState = 0.0f;
    EXPECT_FALSE(plugin->startMotionRecord()) << "no empty track";
    EXPECT_FLOAT_EQ(record.curves[2].settings.recordState, 0.0f);
}

TEST_F(PluginRoad, PitchBendRangeFromTheParserIsInWholeSemitonesUpToAnOctave)
{
    const struct
    {
        int32_t semitones;
        float coarse;
        float on;
    } cases[] = {{0, 0.0f, 0.0f},
                 {2, 2.0f / 12.0f, 1.0f},
                 {12, 1.0f, 1.0f},
                 {24, 1.0f, 1.0f},
                 {96, 1.0f, 1.0f},
                 {-3, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        plugin->pitchBendRangeReceived(c.semitones);
        EXPECT_FLOAT_EQ(plugin->getParameter(param::PITCH_BEND_COARSE), c.coarse) << c.semitones;
        EXPECT_FLOAT_EQ(plugin->getParameter(param::PITCH_BEND_ACTIF), c.on) << c.semitones;
    }
}

TEST_F(PluginRoad, ProgramChangeSelectsAndLoadsByIndex)
{
    plugin->setPresetLibrary(&library);
    // Bank 1 of 2 and sub-bank 2 of 3 give BANK_SELECT 0.5 and SUB_BANK_SELECT 2/3.
    placeAt(1, 2, 0);                   // a sub-bank of 5 presets
    ASSERT_TRUE(library.loads.empty()); // moving positions loads nothing
    EXPECT_EQ(plugin->getPresetPosition().preset, 0);

    tarn::test::MidiEventList midi;
    const struct
    {
        int32_t program;
        bool loads;
        int32_t preset;
    } steps[] = {{3, true, 3}, {3, false, 3}, {9, true, 4}, {9, false, 4}, {0, true, 0}};
    for (const auto& s : steps)
    {
        library.loads.clear();
        midi.clear();
        midi.add(0, 0xC0, static_cast<uint8_t>(s.program));
        plugin->processEvents(midi.events());
        EXPECT_EQ(library.loads.size(), s.loads ? 1u : 0u) << s.program;
        if (s.loads)
        {
            EXPECT_EQ(library.loads[0], std::make_tuple(1, 2, s.preset));
        }
        EXPECT_EQ(plugin->getPresetPosition().preset, s.preset);
        EXPECT_FLOAT_EQ(plugin->getParameter(param::PRESET_SELECT), static_cast<float>(s.preset) / 5.0f);
        // Back at 0 once processEvents returns, so the load is carried out within that call.
        EXPECT_EQ(plugin->pendingProgramLoad, 0);
    }
}

TEST_F(PluginRoad, ProgramChangeIntoAnEmptySubBankChangesNothing)
{
    plugin->setPresetLibrary(&library);
    placeAt(1, 1, 0); // sub-bank without presets
    const float before = plugin->getParameter(param::PRESET_SELECT);
    plugin->handleMidiController(0x7F, 0); // harmless other controller
    tarn::test::MidiEventList midi;
    midi.add(0, 0xC0, 2);
    plugin->processEvents(midi.events());
    EXPECT_TRUE(library.loads.empty());
    // A count of 0 must not reach a 0/0 division, which would leave NaN in PRESET_SELECT.
    EXPECT_FALSE(std::isnan(plugin->getParameter(param::PRESET_SELECT)));
    EXPECT_FLOAT_EQ(plugin->getParameter(param::PRESET_SELECT), before);

    plugin->setPresetLibrary(nullptr); // no library at all
    plugin->processEvents(midi.events());
    EXPECT_FALSE(std::isnan(plugin->getParameter(param::PRESET_SELECT)));
}

TEST_F(PluginRoad, BankAndSubBankSelectOnlyMoveThePositions)
{
    plugin->setPresetLibrary(&library);
    placeAt(1, 0, 0);
    plugin->handleMidiController(0, 0); // value 0 asks for the entry before the first: the first
    EXPECT_EQ(plugin->getPresetPosition().bank, 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::BANK_SELECT), 0.0f);
    // The values behave as one-based: value 2 selects bank index 1, the last of two, giving 1/2.
    plugin->handleMidiController(0, 2);
    EXPECT_EQ(plugin->getPresetPosition().bank, 1);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::BANK_SELECT), 0.5f);
    plugin->handleMidiController(32, 100); // past the end: the last sub-bank
    // Value 100 asks for index 99, which is held at the last of bank 1's three sub-banks, index 2.
    EXPECT_EQ(plugin->getPresetPosition().subBank, 2);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::SUB_BANK_SELECT), 2.0f / 3.0f);
    EXPECT_TRUE(library.loads.empty());

    library.presets.clear(); // an empty library: nothing moves, no NaN
    plugin->handleMidiController(0, 1);
    plugin->handleMidiController(32, 1);
    // With no banks the stored selections keep their earlier values.
    EXPECT_FLOAT_EQ(plugin->getParameter(param::BANK_SELECT), 0.5f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::SUB_BANK_SELECT), 2.0f / 3.0f);
}

TEST_F(PluginRoad, ControllersReachTheirParameters)
{
    tarn::test::MidiEventList midi;
    // CC 1 at 127 gives 1.0 and CC 11 at 0 gives 0.0. A bend with LSB 0 and MSB 0x40 is the
    // centre, 8192 of 16383, giving 0.5.
    midi.add(0, 0xB0, 1, 127).add(0, 0xB0, 11, 0).add(0, 0xE0, 0x00, 0x40);
    plugin->processEvents(midi.events());
    EXPECT_FLOAT_EQ(plugin->getParameter(param::MODULATION_WHEEL_CONTROL), 1.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::FOOT_WHEEL_CONTROL), 0.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::PITCH_WHEEL_CONTROL), 0.5f);
    // takeMidiActivity reports activity once, then reads as 0 until new MIDI arrives.
    EXPECT_EQ(plugin->takeMidiActivity(), 1);
    EXPECT_EQ(plugin->takeMidiActivity(), 0);
}

TEST_F(PluginRoad, NotesPlayAtTheirFrameOffsets)
{
    tarn::initDefaultPreset(plugin->getRecord());
    plugin->setProgram(0);
    plugin->getNoteQueue().channelFilter = 0;
    tarn::test::MidiEventList midi;
    // Offset 50 in a 100-sample call plays before the third render step;
    // offset 150 lies past the call and is dropped with the queue.
    midi.add(150, 0x90, 64, 100).add(50, 0x90, 60, 100);
    plugin->processEvents(midi.events());
    // Both events are queued whatever their offset; filtering happens while rendering.
    EXPECT_EQ(plugin->getNoteQueue().count, 2);
    process(100);
    EXPECT_EQ(plugin->getNoteQueue().count, 0);
    EXPECT_EQ(plugin->getEngine().getActiveCount(), 0); // the first entry held back the second

    midi.clear();
    midi.add(50, 0x90, 60, 100).add(150, 0x90, 64, 100);
    plugin->processEvents(midi.events());
    process(100);
    // In this order the offset-50 note plays before the out-of-range entry, so one voice sounds.
    EXPECT_EQ(plugin->getEngine().getActiveCount(), 1);
}

TEST_F(PluginRoad, ClockTempoIsRightAtEveryHostBlockSize)
{
    // Not the start tempo of 120, so a clock that is ignored fails; the host
    // gives no tempo of its own (a host tempo would win every processing call).
    const double bpm = 150.0;
    // MIDI clock runs at 24 ticks per quarter note: 44100 × 60 / (150 × 24) = 735 samples.
    const double samplesPerClock = 44100.0 * 60.0 / (bpm * 24.0); // 735
    tarn::test::DirectHost clockHost;
    // With no host tempo, only the clock can move the tempo away from 120.
    clockHost.config.tempoValid = false;
    // None of these sizes divides 735, so ticks land at changing offsets. Blocks of 44, 64 and 512
    // often hold none, and 1024 holds one or two.
    for (int32_t block : {44, 64, 512, 1024})
    {
        auto fresh = clockHost.create();
        fresh->getNoteQueue().channelFilter = 0;
        int64_t start = 0;
        int32_t clocks = 0;
        // 48 ticks span two beats.
        while (clocks < 48)
        {
            tarn::test::MidiEventList midi;
            for (;;)
            {
                // The absolute sample of tick clocks+1. Every tick that falls before the block's
                // end is added at its offset from the block's start.
                const int64_t at = static_cast<int64_t>(std::llround(samplesPerClock * (clocks + 1)));
                if (at >= start + block)
                    break;
                midi.add(static_cast<int32_t>(at - start), 0xF8);
                ++clocks;
            }
            // Events are handed over before the block they belong to is rendered, as a host does.
            fresh->processEvents(midi.events());
            Buffers buffers(block);
            fresh->processReplacing(nullptr, buffers.outputs(), block);
            start += block;
        }
        EXPECT_NEAR(fresh->getTempo(), bpm, bpm * 0.01) << block;
    }
}

TEST_F(PluginRoad, ClockIsFilteredLikeChannelNine)
{
    tarn::test::MidiEventList midi;
    // Ten samples apart would mean 44100 × 60 / (10 × 24) = 11025 BPM.
    midi.add(0, 0xF8).add(10, 0xF8); // ten samples apart: limited to 350
    plugin->getNoteQueue().channelFilter = 2;
    plugin->processEvents(midi.events());
    // Filter 2 ignores the clock, so the start tempo of 120 remains.
    EXPECT_DOUBLE_EQ(plugin->getTempo(), 120.0);
    plugin->getNoteQueue().channelFilter = 9;
    plugin->processEvents(midi.events());
    EXPECT_DOUBLE_EQ(plugin->getTempo(), 350.0);
}

TEST_F(PluginRoad, CurvesAndLoopPoints)
{
    float* loops = plugin->getCurveLoopPoints();
    ASSERT_NE(loops, nullptr);
    // An empty library starts with the default sound, whose loops span -1..1.
    EXPECT_FLOAT_EQ(loops[0], -1.0f);
    EXPECT_FLOAT_EQ(loops[7], 1.0f);
    plugin->setParameter(param::curve(1, param::COURBE_START), 1.7f);
    // The start value 1.7 for curve 1 appears in loops[1] held at 1.0.
    EXPECT_FLOAT_EQ(loops[1], 1.0f);

    // 384 matches getCurveLength below.
    std::vector<float> points(384, 0.25f);
    plugin->setStoredCurve(1, points.data());
    EXPECT_FLOAT_EQ(plugin->getRecord().curves[1].points[383], 0.25f);
    plugin->setStoredCurve(9, points.data()); // any other number is track 3
    EXPECT_FLOAT_EQ(plugin->getRecord().curves[3].points[0], 0.25f);
    // A null curve must be accepted without effect. A negative track number also falls to track 3.
    plugin->setStoredCurve(2, nullptr);
    EXPECT_EQ(plugin->getStoredCurve(-4), plugin->getRecord().curves[3].points);
    EXPECT_EQ(plugin->getCurveLength(), 384);
}

TEST_F(PluginRoad, AccessorsAnswerNeutrallyForBadIndices)
{
    // Voice indices outside 0..31 answer 0.
    EXPECT_EQ(plugin->getVoiceGate(-1), 0);
    EXPECT_EQ(plugin->getVoiceGate(32), 0);
    float x = 1.0f, y = 1.0f;
    EXPECT_FALSE(plugin->getFormantPoint(-1, x, y));
    EXPECT_TRUE(plugin->getFormantPoint(9, x, y));
    float radius = -1.0f;
    EXPECT_TRUE(plugin->getFormantRadius(radius));
    EXPECT_FALSE(plugin->querySpareFlag());
    EXPECT_EQ(plugin->querySpareLevel(), 0.0f);
    EXPECT_EQ(plugin->zeroHook2(), 0);
    EXPECT_STREQ(plugin->getParameterId(0), "General Level");
    EXPECT_STREQ(plugin->getParameterId(999), "");
    EXPECT_TRUE(plugin->isParameterLearnable(0));
    EXPECT_FALSE(plugin->isParameterLearnable(999));
    const struct
    {
        int32_t key, number, kind, base;
    } splits[] = {{100, 0, 3, 100}, {47, 47, 2, 0}, {234, 134, 3, 100}, {0, 0, 2, 0}};
    for (const auto& s : splits)
    {
        // Set to -9 so that a field splitParameterIndex leaves unwritten fails the check.
        int32_t number = -9, kind = -9, base = -9;
        TarnBromV::splitParameterIndex(s.key, number, kind, base);
        EXPECT_EQ(number, s.number);
        EXPECT_EQ(kind, s.kind);
        EXPECT_EQ(base, s.base);
    }
    // These NRPNs, with a negative, a very large and a high number, carry no expectations; the
    // test only requires that the calls return.
    plugin->nrpnReceived(-1, 5);
    plugin->nrpnReceived(1 << 30, 5);
    plugin->nrpnReceived(394, 64);
}

} // namespace

// A learned controller glides its parameter one step per 44 rendered samples,
// so after the same rendered time the value is the same at every host block size.
TEST(ControllerGlide, AdvancesWithRenderedSamplesNotProcessingCalls)
{
    // Holds CUT_OFF after 3200 rendered samples, one value for each block size.
    std::vector<float> reached;
    for (int32_t block : {32, 64, 100, 640, 3200})
    { // each divides 3200
        tarn::test::DirectHost host;
        auto plugin = host.create();
        plugin->getNoteQueue().channelFilter = 0;
        plugin->getControlManager().createMap("Glide");
        // Learns CC 74 into the new map for parameter 26; the test reads CUT_OFF as the glided
        // parameter.
        plugin->assignController(tarn::ControlMap::kTypeCC, 74, 26);
        // Starting at 0 while CC 74 at 127 asks for the top, so the glide runs upward.
        plugin->setParameter(param::CUT_OFF, 0.0f);
        tarn::test::MidiEventList midi;
        midi.add(0, 0xB0, 74, 127);
        plugin->processEvents(midi.events());
        std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
        float* outputs[2] = {left.data(), right.data()};
        // 3200 samples at one step per 44 samples is about 72 steps, which is not enough to
        // finish, as the 0.95 bound checks.
        for (int32_t done = 0; done < 3200; done += block)
            plugin->processReplacing(nullptr, outputs, block);
        reached.push_back(plugin->getParameter(param::CUT_OFF));
    }
    EXPECT_GT(reached[0], 0.05f);
    EXPECT_LT(reached[0], 0.95f); // still gliding
    for (float value : reached)
        EXPECT_NEAR(value, reached[0], 0.02f);
}

} // namespace plugin_parameter_road_test
