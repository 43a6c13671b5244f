// The voice spread of a unison stack: the stack is heard at the note it
// plays, whatever its voice count and spread, and keeps the width the spread
// gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/EngineHarness.h"
#include "tests/support/audio/AudioMeasure.h"

using tarn::test::EngineHarness;

namespace unison_stack_test {

constexpr double kRate = 44100.0;
constexpr int32_t kNote = 93; // A6, 1760 Hz: voices a cent or two apart lie bins apart
constexpr double kNoteHz = 1760.0;
constexpr size_t kSpectrumSize = 65536;
constexpr int32_t kFrom = 8192; // samples: past the attack
constexpr int kHarmonics = 6;
constexpr double kReachCents = 50.0;
constexpr double kMaxCentreCents = 2.0;

// Where the spread puts voice v across its width: a fixed order that sets
// neighbouring voices apart, 0 to 31/32 of the width, whose full width is
// (spread - 0.1) x 4.4 % of the frequency.
double placeOf(int32_t v) { return static_cast<double>((13 * v) % 32) / 32.0; }

// The standard deviation, in cents, of the pitches of voices 0..count-1 that
// the spread sets apart.
double designedWidthCents(int32_t count, double spread)
{
    std::vector<double> cents;
    double mean = 0.0;
    for (int32_t v = 0; v < count; ++v)
    {
        cents.push_back(1200.0 * std::log2(1.0 + placeOf(v) * (spread - 0.1) * 0.044));
        mean += cents.back();
    }
    mean /= static_cast<double>(count);
    double squares = 0.0;
    for (double c : cents)
        squares += (c - mean) * (c - mean);
    return std::sqrt(squares / static_cast<double>(count));
}

struct Stack
{
    int32_t voices;
    float spread; // the command's value: the plug-in sends the detune knob + 0.01 in unison
};

TEST(UnisonStack, IsCentredOnTheNoteAndKeepsItsWidth)
{
    const Stack stacks[] = {{2, 0.51f}, {3, 1.01f}, {4, 0.51f}, {4, 0.01f}, {6, 0.26f}, {8, 1.01f}, {32, 0.76f}};
    for (const Stack& s : stacks)
    {
        SCOPED_TRACE(::testing::Message() << s.voices << " voices, spread " << s.spread);
        EngineHarness h;
        h.plainPatch();
        // In the plug-in's order: the spread, then the voice count and mode.
        h.command.tune = s.spread;
        h.send(CMD_VOICE_SPREAD);
        h.voiceCount(s.voices);
        h.voiceMode(KBD_LAST);
        h.noteOn(kNote);
        std::vector<float> left;
        std::vector<float> right;
        h.render(left, right, kFrom + static_cast<int32_t>(kSpectrumSize), 512);
        std::vector<float> mono(left.begin() + kFrom, left.end());
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (mono[i] + right[kFrom + i]);
        const audiomeasure::HarmonicSpread heard = audiomeasure::harmonicSpread(
            audiomeasure::powerSpectrum(mono, kSpectrumSize), kRate, kNoteHz, kHarmonics, kReachCents);

        EXPECT_LE(std::fabs(heard.centreCents), kMaxCentreCents) << "the stack is off the note";
        // The window's own spread (well under 2 cents here) adds to the voices'.
        const double designed = designedWidthCents(s.voices, s.spread);
        EXPECT_NEAR(heard.widthCents, designed, 0.1 * designed + 1.5) << "the stack's width changed";
    }
}

} // namespace unison_stack_test
