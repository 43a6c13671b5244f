// The sound a host hears from the built instrument: the base sound arrives as
// a state chunk, notes as MIDI events and changes as host parameters, all
// through the test host. Pitch is measured by zero crossings, levels in dB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/PlainSaw.h"
#include "tools/testhost/LoadedPlugin.h"

namespace param = tarn::param;

using testhost::LoadedPlugin;
using testhost::MidiMessage;

namespace host_sound_test {

namespace {

// Every instrument here starts at this rate with kBlock as its largest block, and render always
// asks for exactly kBlock frames per call.
constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

// A started instrument playing `sound` (restored from a chunk).
std::unique_ptr<LoadedPlugin> loadWith(const tarn::PresetRecord& sound)
{
    return tarn::test::loadInstrumentPlaying(sound, static_cast<float>(kRate), kBlock);
}

// Renders `seconds` in host blocks; `input` feeds both inputs. Answers the
// left output, or with `both` the left then the right output.
std::vector<float> render(LoadedPlugin& plugin, double seconds, float input = 0.0f, bool both = false)
{
    // Rendering goes in whole blocks, so the length is `seconds * kRate` truncated, then rounded
    // up to a multiple of 512: 0.5 s is 22050 samples, which takes 44 calls and gives 22528.
    std::vector<float> out, rightOut, left, right;
    // One block of the constant `input`, passed as the input on every call.
    const std::vector<float> in(kBlock, input);
    const auto total = static_cast<size_t>(seconds * kRate);
    while (out.size() < total)
    {
        plugin.processReplacing(kBlock, left, right, &in);
        out.insert(out.end(), left.begin(), left.end());
        rightOut.insert(rightOut.end(), right.begin(), right.end());
    }
    // The right output is appended only after the loop, because the loop condition counts left
    // samples in `out`; with `both` the result is twice as long.
    if (both)
        out.insert(out.end(), rightOut.begin(), rightOut.end());
    return out;
}

// Plays `note` and answers the pitch after 0.1 s of settling.
double playedPitch(LoadedPlugin& plugin, uint8_t note)
{
    // The note has velocity 100 and is never released; the pitch is counted over the samples after
    // the first 4410.
    plugin.sendMidi({{0, {0x90, note, 100}}});
    const std::vector<float> out = render(plugin, 0.5);
    return audiomeasure::crossingFrequency(out, 0.0f, kRate, static_cast<size_t>(0.1 * kRate));
}

// Sets the pitch-bend range by RPN 0 (data entry in semitones), then bends fully up.
void bendRangeThenFullUp(LoadedPlugin& plugin, uint8_t semitones)
{
    // CC 101 and 100 at 0 select RPN 0, CC 6 sets the range in semitones and CC 38 zeros the
    // cents, in that order and in one list, before the bend of 0x7F 0x7F, the 14-bit maximum
    // 16383.
    plugin.sendMidi({{0, {0xB0, 101, 0}},
                     {0, {0xB0, 100, 0}},
                     {0, {0xB0, 6, semitones}},
                     {0, {0xB0, 38, 0}},
                     {0, {0xE0, 0x7F, 0x7F}}});
}

TEST(HostSound, NotesSoundAtTheirPitchAndBendMovesThem)
{
    struct Case
    {
        const char* what;
        uint8_t note;
        std::function<void(LoadedPlugin&)> change;
        double hz;
    };
    // Each case expects a frequency within 1% of `hz`; the bend parameter at 1.0 or 0.0 is
    // expected to move note 69 a full octave up or down.
    const Case cases[] = {
        {"note 69", 69, [](LoadedPlugin&) {}, 440.0},
        {"note 57", 57, [](LoadedPlugin&) {}, 220.0},
        {"note 81", 81, [](LoadedPlugin&) {}, 880.0},
        {"bend parameter full up",
         69,
         [](LoadedPlugin& p) { p.setParameter(param::PITCH_WHEEL_CONTROL, 1.0f); },
         880.0},
        {"bend parameter full down",
         69,
         [](LoadedPlugin& p) { p.setParameter(param::PITCH_WHEEL_CONTROL, 0.0f); },
         220.0},
        {"MIDI bend full up",
         69,
         [](LoadedPlugin& p) {
             // 16383 is 8191 steps above the centre 8192, one step short of a full bend, so across
             // a 12-semitone range the expectation is 880 * 2^(-1/8192), about 0.07 Hz below 880
             // and well inside the 8.8 Hz tolerance.
             p.sendMidi({{0, {0xE0, 0x7F, 0x7F}}});
         },
         880.0 * std::pow(2.0, -1.0 / 8192.0)},
        {"MIDI bend centre",
         69,
         [](LoadedPlugin& p) {
             // MSB 0x40 with LSB 0 is exactly 8192, the centre, sent with status 0xE3 rather than
             // 0xE0; note 69 is expected to stay at 440 Hz.
             p.sendMidi({{0, {0xE3, 0x00, 0x40}}});
         },
         440.0},
        {"bend range of 2 by RPN, full up",
         69,
         [](LoadedPlugin& p) { bendRangeThenFullUp(p, 2); },
         440.0 * std::pow(2.0, 2.0 / 12.0)},
        {"bend range of 7 by RPN, full up",
         69,
         [](LoadedPlugin& p) { bendRangeThenFullUp(p, 7); },
         440.0 * std::pow(2.0, 7.0 / 12.0)},
    };
    // Each case gets a fresh instrument, so a bend or bend range left by one case cannot reach the
    // next; the change is made before the note is played.
    for (const Case& c : cases)
    {
        auto plugin = loadWith(tarn::test::plainDrySaw());
        ASSERT_NE(plugin, nullptr);
        c.change(*plugin);
        EXPECT_NEAR(playedPitch(*plugin, c.note), c.hz, c.hz * 0.01) << c.what;
    }
}

// Plays note 57, then note 69 from 0.2 s on, over `seconds`; both outputs.
std::vector<float> playPhrase(LoadedPlugin& plugin, double seconds, float input)
{
    // Note 57 is not released before note 69 starts. The layout is left then right of the first
    // 0.2 s (18 blocks, 9216 samples each), then left then right of the rest; equal `seconds` give
    // equal layouts, which differenceDb relies on.
    plugin.sendMidi({{0, {0x90, 57, 100}}});
    std::vector<float> out = render(plugin, 0.2, input, true);
    plugin.sendMidi({{0, {0x90, 69, 100}}});
    const std::vector<float> rest = render(plugin, seconds - 0.2, input, true);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Level of the difference of two renders relative to the first, in dB.
double differenceDb(const std::vector<float>& a, const std::vector<float>& b)
{
    // The two renders are compared sample by sample over the shorter length; for example, if `b`
    // is `a` at half amplitude, the difference is 0.5 * a and the result is about -6 dB.
    std::vector<float> d(std::min(a.size(), b.size()));
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = a[i] - b[i];
    return audiomeasure::rmsDb(d) - audiomeasure::rmsDb(a);
}

// How to hear host parameter `index`: a sound where it matters and two values.
using Setup = std::function<void(tarn::PresetRecord&)>;
// `from` and `to` are sent to parameter `index`, one per take, on the plain dry saw changed by
// `setup`.
struct ParameterCase
{
    int32_t index;
    Setup setup;
    float from;
    float to;
};

std::vector<ParameterCase> hostParameterCases()
{
    const Setup none = [](tarn::PresetRecord&) {};
    const Setup chorus = [](tarn::PresetRecord& r) {
        r.ON_CHORUS = 1.0f;
        r.DRY_WET_CHORUS = 0.5f;
    };
    const Setup delay = [](tarn::PresetRecord& r) {
        r.ON_DELAI = 1.0f;
        r.DRY_WET_DELAI = 0.5f;
        r.SPEED_DELAI_LEFT = r.SPEED_DELAI_RIGHT = 0.05f;
        r.DEPTH_DELAI_LEFT = r.DEPTH_DELAI_RIGHT = 0.5f;
    };
    const Setup threeOscillators = [](tarn::PresetRecord& r) {
        r.ON_OSC2 = r.ON_OSC3 = 1.0f;
        r.RANGE_OSC2 = r.RANGE_OSC3 = 0.6f;
        r.WAVE_OSC2 = r.WAVE_OSC3 = 0.4f;
        r.LEVEL_OSC2 = r.LEVEL_OSC3 = 0.8f;
    };
    const Setup pulses = [](tarn::PresetRecord& r) {
        r.ON_OSC2 = r.ON_OSC3 = 1.0f;
        r.RANGE_OSC2 = r.RANGE_OSC3 = 0.6f;
        r.WAVE_OSC1 = r.WAVE_OSC2 = r.WAVE_OSC3 = 0.9f;
        r.LEVEL_OSC2 = r.LEVEL_OSC3 = 0.8f;
    };
    const Setup noise = [](tarn::PresetRecord& r) { r.ON_NOISE = 1.0f; };
    const Setup external = [](tarn::PresetRecord& r) { r.ON_EXT = 1.0f; };
    const Setup filter = [](tarn::PresetRecord& r) {
        r.CUT_OFF = 0.4f;
        r.EMPHASIS = 0.3f;
        r.AMOUNT = 0.8f;
        r.TEMPS_DECAY_VCF = 0.1f;
        r.LEVEL_SUSTAIN_VCF = 0.2f;
    };
    const Setup envelope = [](tarn::PresetRecord& r) { r.LEVEL_SUSTAIN_VCA = 0.5f; };
    const Setup glide = [](tarn::PresetRecord& r) {
        r.ON_GLIDE = 1.0f;
        r.POLY_ON = 0.0f;
    };
    const Setup unison = [](tarn::PresetRecord& r) {
        r.POLY_ON = 0.0f;
        r.UNISSON_ON = 1.0f;
        r.NBR_VOIES = 3.0f;
    };
    // Matrix slot `slot` from `source` to `destination`, at full amount (0.5 is none).
    const auto matrix = [](int slot, float source, float destination) {
        // The captures are by value because the returned Setup outlives this call and runs later,
        // after `slot`, `source` and `destination` are gone.
        return Setup([=](tarn::PresetRecord& r) {
            r.TRAPPE_MODUL = 1.0f;
            r.LFO_RATE = 0.5f;
            r.matrix[slot].source = source;
            r.matrix[slot].destination = destination;
            r.matrix[slot].amount = 1.0f;
        });
    };
    const Setup oscillatorModulation = [](tarn::PresetRecord& r) {
        r.ON_OSC3 = 1.0f;
        r.RANGE_OSC3 = 0.2f;
        r.MODUL_OSC = 1.0f;
        r.MODULATION_WHEEL_CONTROL = 1.0f;
    };
    const Setup formant = [](tarn::PresetRecord& r) {
        r.ON_FORMANT_FILTER = 1.0f;
        r.FORMANT_DRY_WET = 0.5f;
    };

    // These three routings into destination 0 differ only in source; slots[] sets the same source
    // and destination once in each of the eight slots, paired in the table with parameters 36 to
    // 43 in slot order.
    const Setup lfoToFm = matrix(0, 8.0f, 0.0f);
    const Setup wheelToPitch = matrix(0, 4.0f, 0.0f);
    const Setup footToPitch = matrix(0, 6.0f, 0.0f);
    const Setup slots[8] = {matrix(0, 8.0f, 11.0f),
                            matrix(1, 8.0f, 11.0f),
                            matrix(2, 8.0f, 11.0f),
                            matrix(3, 8.0f, 11.0f),
                            matrix(4, 8.0f, 11.0f),
                            matrix(5, 8.0f, 11.0f),
                            matrix(6, 8.0f, 11.0f),
                            matrix(7, 8.0f, 11.0f)};
    // Entry i must have index i, and the count must equal param::kHostCount. Rows 36 to 43 move
    // alternately up to 1.0 and down to 0.0 from 0.5.
    return {
        // clang-format off
        {0, none, 0.8f, 0.3f},       {1, glide, 0.0f, 0.8f},      {2, none, 0.5f, 0.7f},
        {3, unison, 0.0f, 1.0f},     {4, chorus, 0.2f, 0.8f},     {5, chorus, 0.2f, 0.8f},
        {6, chorus, 0.0f, 1.0f},     {7, delay, 0.05f, 0.1f},     {8, delay, 0.2f, 0.8f},
        {9, delay, 0.05f, 0.1f},     {10, delay, 0.2f, 0.8f},     {11, delay, 0.0f, 1.0f},
        {12, none, 0.5f, 0.8f},      {13, wheelToPitch, 0.0f, 1.0f}, {14, footToPitch, 0.0f, 1.0f},
        // clang-format on
        {15, oscillatorModulation, 0.0f, 1.0f},
        {16, threeOscillators, 0.5f, 0.6f},
        // clang-format off
        {17, threeOscillators, 0.5f, 0.6f},     {18, none, 0.8f, 0.3f},
        {19, threeOscillators, 0.8f, 0.3f},     {20, threeOscillators, 0.8f, 0.3f},
        {21, pulses, 0.5f, 0.9f},    {22, pulses, 0.5f, 0.9f},    {23, pulses, 0.5f, 0.9f},
        {24, noise, 0.0f, 0.8f},     {25, external, 0.0f, 0.8f},  {26, none, 1.0f, 0.3f},
        {27, filter, 0.0f, 0.8f},    {28, filter, 0.0f, 1.0f},    {29, filter, 0.0f, 0.6f},
        {30, filter, 0.2f, 0.6f},    {31, filter, 0.0f, 1.0f},    {32, none, 0.0f, 0.6f},
        {33, envelope, 0.2f, 0.6f},  {34, none, 1.0f, 0.3f},      {35, lfoToFm, 0.3f, 0.6f},
        {36, slots[0], 0.5f, 1.0f},  {37, slots[1], 0.5f, 0.0f},  {38, slots[2], 0.5f, 1.0f},
        {39, slots[3], 0.5f, 0.0f},  {40, slots[4], 0.5f, 1.0f},  {41, slots[5], 0.5f, 0.0f},
        {42, slots[6], 0.5f, 1.0f},  {43, slots[7], 0.5f, 0.0f},  {44, formant, 0.1f, 0.9f},
        {45, formant, 0.1f, 0.9f},   {46, formant, 0.0f, 1.0f},   {47, formant, 0.1f, 0.9f},
        // clang-format on
    };
}

// Every host parameter, moved from one value to another on a sound where it
// matters, changes what the host hears. One test per parameter.
class HostParameterSound : public ::testing::TestWithParam<int32_t>
{};

TEST_P(HostParameterSound, ChangesWhatTheHostHears)
{
    const std::vector<ParameterCase> cases = hostParameterCases();
    // These checks keep the table and the test range in step, so a missing or reordered row fails
    // here instead of testing the wrong parameter.
    ASSERT_EQ(static_cast<int32_t>(cases.size()), param::kHostCount);
    const ParameterCase& c = cases[static_cast<size_t>(GetParam())];
    ASSERT_EQ(c.index, GetParam());
    tarn::PresetRecord sound = tarn::test::plainDrySaw();
    c.setup(sound);
    std::vector<float> heard[2];
    // Each take loads its own instrument from the same sound and sets the parameter before any
    // note. It then plays the phrase with a constant 0.25 on both inputs, so the external input
    // setup has a signal to pass.
    for (int take = 0; take < 2; ++take)
    {
        auto plugin = loadWith(sound);
        ASSERT_NE(plugin, nullptr);
        plugin->setParameter(c.index, take == 0 ? c.from : c.to);
        heard[take] = playPhrase(*plugin, 0.6, 0.25f);
    }
    // The first take must be audible, so the difference is measured against real sound. -30 dB
    // relative means the takes must differ by at least about 3% of the first take's RMS amplitude.
    EXPECT_GT(audiomeasure::rmsDb(heard[0]), -40.0) << c.index;
    EXPECT_GT(differenceDb(heard[0], heard[1]), -30.0) << "parameter " << c.index;
}

// This makes one test per index from 0 to kHostCount - 1, named, for example, parameter7.
INSTANTIATE_TEST_SUITE_P(HostSound, HostParameterSound, ::testing::Range<int32_t>(0, param::kHostCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "parameter" + std::to_string(info.param);
                         });

// MIDI into the built instrument while note 57 sounds: pressure, controllers
// and the sustain pedal act on what is heard.
TEST(HostSound, MidiWhileANoteSoundsActsOnTheSound)
{
    // Each case's render is judged against the render with no MIDI: Changed needs a difference
    // above -20 dB (about 10% of the amplitude), StillSounding a level within 1 dB, and Silent a
    // level below -90 dB.
    enum class Heard
    {
        Changed,
        StillSounding,
        Silent
    };
    // Matrix slot 1 from `source` to oscillator 1 FM at full amount.
    const auto toPitch = [](float source) {
        // `source` is captured by value because the returned setup runs after toPitch has
        // returned.
        return [=](tarn::PresetRecord& r) {
            r.TRAPPE_MODUL = 1.0f;
            r.matrix[0].source = source;
            r.matrix[0].destination = 0.0f;
            r.matrix[0].amount = 1.0f;
        };
    };
    const auto plain = [](tarn::PresetRecord&) {};
    struct Case
    {
        const char* what;
        std::function<void(tarn::PresetRecord&)> setup;
        std::vector<MidiMessage> midi;
        Heard heard;
    };
    // The pressure and controller cases pair each message with the matrix source it is expected to
    // drive. The note-off cases target note 57, the note already sounding. In the sustain case,
    // the pedal at offset 0 comes before the note-off at offset 10 in the same call.
    const Case cases[] = {
        {"channel pressure", toPitch(5.0f), {{0, {0xD0, 127, 0}}}, Heard::Changed},
        {"key pressure", toPitch(5.0f), {{0, {0xA0, 57, 127}}}, Heard::Changed},
        {"modulation wheel", toPitch(4.0f), {{0, {0xB0, 1, 127}}}, Heard::Changed},
        {"expression", toPitch(6.0f), {{0, {0xB0, 11, 127}}}, Heard::Changed},
        {"foot controller", toPitch(6.0f), {{0, {0xB0, 4, 127}}}, Heard::Changed},
        {"pitch bend", plain, {{0, {0xE0, 0x7F, 0x7F}}}, Heard::Changed},
        {"note off", plain, {{0, {0x80, 57, 0}}}, Heard::Silent},
        {"note on with velocity 0", plain, {{0, {0x90, 57, 0}}}, Heard::Silent},
        {"sustain pedal, then note off", plain, {{0, {0xB0, 64, 127}}, {10, {0x80, 57, 0}}}, Heard::StillSounding},
        {"all notes off", plain, {{0, {0xB0, 123, 0}}}, Heard::Silent},
    };
    const auto play = [](const tarn::PresetRecord& sound, const std::vector<MidiMessage>& midi) {
        auto plugin = loadWith(sound);
        // This uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions
        // returning void; a missing instrument gives an empty render instead.
        EXPECT_NE(plugin, nullptr);
        if (!plugin)
            return std::vector<float>();
        // Note 57 sounds for 0.1 s before the MIDI arrives at the start of the next call. The next
        // 0.2 s is discarded, and the returned 0.2 s (9216 samples after rounding to 18 blocks) is
        // the part compared.
        plugin->sendMidi({{0, {0x90, 57, 100}}});
        render(*plugin, 0.1);
        if (!midi.empty())
            plugin->sendMidi(midi);
        render(*plugin, 0.2);
        return render(*plugin, 0.2); // well after any release
    };
    for (const Case& c : cases)
    {
        tarn::PresetRecord sound = tarn::test::plainDrySaw();
        c.setup(sound);
        // The untouched take must sound above -30 dB, or a Silent expectation would pass without
        // any MIDI having acted.
        const std::vector<float> untouched = play(sound, {});
        const std::vector<float> heard = play(sound, c.midi);
        ASSERT_GT(audiomeasure::rmsDb(untouched), -30.0) << c.what;
        switch (c.heard)
        {
        case Heard::Changed: EXPECT_GT(differenceDb(untouched, heard), -20.0) << c.what; break;
        case Heard::StillSounding:
            EXPECT_NEAR(audiomeasure::rmsDb(heard), audiomeasure::rmsDb(untouched), 1.0) << c.what;
            break;
        case Heard::Silent: EXPECT_LT(audiomeasure::rmsDb(heard), -90.0) << c.what; break;
        }
    }
}

// 256 events in one processing call (every key on, then every key off) leave
// nothing sounding once the releases have passed.
TEST(HostSound, ABurstOfEveryKeyOnAndOffEndsInSilence)
{
    auto plugin = loadWith(tarn::test::plainDrySaw());
    ASSERT_NE(plugin, nullptr);
    // The note-ons sit at offsets 0 to 127 and the note-offs at 200 to 327, all inside one
    // 512-frame call, so every key is pressed before any is released.
    std::vector<MidiMessage> burst;
    for (uint8_t note = 0; note < 128; ++note)
        burst.push_back({note, {0x90, note, 100}});
    for (uint8_t note = 0; note < 128; ++note)
        burst.push_back({static_cast<int32_t>(200 + note), {0x80, note, 0}});
    plugin->sendMidi(burst);
    // This 0.3 s is discarded to let the releases pass. The next 0.2 s must be below -90 dB, and
    // note 69 afterwards must still play at 440 Hz within 1%.
    render(*plugin, 0.3);
    EXPECT_LT(audiomeasure::rmsDb(render(*plugin, 0.2)), -90.0);
    // The instrument still plays afterwards.
    EXPECT_NEAR(playedPitch(*plugin, 69), 440.0, 440.0 * 0.01);
}

} // namespace

} // namespace host_sound_test
