/*
 * Pins the mapping from normalised parameter values to engine and display values, and the
 * selectors that decode a value into oscillator footage, tuning, wave switches and LFO wave codes
 * inside an EngineCommand. Most curves return the engine value and write the displayed one through
 * a reference, which the two helpers below split apart; the others take the value alone, or the
 * value and a switch. Named-value and step tests fix exact points, the selection tests check the
 * EngineCommand fields each selector writes, and the hostile-input test demands finite, in-range
 * results for NaN, infinities, extremes and a denormal.
 */
#include "engine/EngineCommand.h"
#include "plugin/params/ParamSelectors.h"
#include "plugin/params/ParamValueCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace tarn {
namespace {

using C = ParamValueCurves;
using S = ParamSelectors;

// Keeps only what the curve writes through its reference argument, the value shown to the user,
// and drops the returned engine value.
float display(float (*curve)(float, float&), float x)
{
    float shown = 0.0f;
    curve(x, shown);
    return shown;
}

// Keeps only the returned engine value; the shown value goes to a local that is dropped.
float engine(float (*curve)(float, float&), float x)
{
    float shown = 0.0f;
    return curve(x, shown);
}

// One curve call wrapped in a closure, so reference-writing, one-argument and two-argument curves
// share one table.
struct NamedValue
{
    const char* what;
    std::function<float()> curve;
    float want;
    float tolerance;
};

TEST(ParamCurvesTest, NamedValues)
{
    // Under EXPECT_NEAR a tolerance of 0 demands the exact float. The cutoff display points lie on
    // 10 × (x − 0.5), so 0.55 shows 0.5; fine tune 0 and 1 are 2^(−1/12) and 2^(1/12), one
    // equal-tempered semitone each way; matrix amounts lie on 2x − 1; level gives 1 at 0.6 and at
    // 1 gives 2, or 6 with its second argument at 1; vca attack at 1 drives the engine to 18000
    // but shows 25000.
    const NamedValue cases[] = {
        {"cutoff 0", [] { return engine(C::cutoffCurve, 0.0f); }, 20.0f, 0.0f},
        {"cutoff 0 display", [] { return display(C::cutoffCurve, 0.0f); }, -5.0f, 0.0f},
        {"cutoff 0.5", [] { return engine(C::cutoffCurve, 0.5f); }, 1044.0f, 0.0f},
        {"cutoff 0.5 display", [] { return display(C::cutoffCurve, 0.5f); }, 0.0f, 0.0f},
        {"cutoff 0.55", [] { return engine(C::cutoffCurve, 0.55f); }, 1566.0f, 0.01f},
        {"cutoff 0.55 display", [] { return display(C::cutoffCurve, 0.55f); }, 0.5f, 1e-5f},
        {"cutoff 1", [] { return engine(C::cutoffCurve, 1.0f); }, 20000.0f, 0.0f},
        {"cutoff 1 display", [] { return display(C::cutoffCurve, 1.0f); }, 5.0f, 0.0f},
        {"vca attack 1", [] { return engine(C::vcaAttackCurve, 1.0f); }, 18000.0f, 0.0f},
        {"vca attack 1 display", [] { return display(C::vcaAttackCurve, 1.0f); }, 25000.0f, 0.0f},
        {"vca attack 0", [] { return engine(C::vcaAttackCurve, 0.0f); }, 0.52f, 0.0f},
        {"vca attack 0 display", [] { return display(C::vcaAttackCurve, 0.0f); }, 0.0f, 0.0f},
        {"vcf attack 1", [] { return engine(C::vcfAttackCurve, 1.0f); }, 25000.0f, 0.0f},
        {"vcf decay 0.05", [] { return engine(C::vcfDecayCurve, 0.05f); }, 5.0f, 1e-4f},
        {"vca decay 1", [] { return engine(C::vcaDecayCurve, 1.0f); }, 28000.0f, 0.0f},
        {"sustain 0.15", [] { return engine(C::sustainCurve, 0.15f); }, 0.0f, 0.0f},
        {"sustain 1", [] { return engine(C::sustainCurve, 1.0f); }, 1.0f, 1e-6f},
        {"sustain 1 display", [] { return display(C::sustainCurve, 1.0f); }, 10.0f, 0.0f},
        {"glide 1", [] { return engine(C::glideTimeCurve, 1.0f); }, 2000.0f, 0.0f},
        {"glide 0.5 display", [] { return display(C::glideTimeCurve, 0.5f); }, 5.0f, 0.0f},
        {"emphasis 1", [] { return engine(C::emphasisCurve, 1.0f); }, 4.0f, 0.0f},
        {"emphasis 0.3 display", [] { return display(C::emphasisCurve, 0.3f); }, 3.0f, 1e-6f},
        {"level 1", [] { return C::levelGainCurve(1.0f, 0.0f); }, 2.0f, 0.0f},
        {"level 1 soft clip", [] { return C::levelGainCurve(1.0f, 1.0f); }, 6.0f, 0.0f},
        {"level 0.6", [] { return C::levelGainCurve(0.6f, 0.0f); }, 1.0f, 1e-7f},
        {"level 0.6 soft clip", [] { return C::levelGainCurve(0.6f, 0.5f); }, 1.0f, 1e-7f},
        {"lfo rate 0", [] { return C::lfoRateCurve(0.0f); }, 0.0125f, 0.0f},
        {"lfo rate 1", [] { return C::lfoRateCurve(1.0f); }, 50.0f, 0.0f},
        {"matrix 0", [] { return C::matrixAmountCurve(0.0f); }, -1.0f, 0.0f},
        {"matrix 0.5", [] { return C::matrixAmountCurve(0.5f); }, 0.0f, 1e-7f},
        {"matrix 1", [] { return C::matrixAmountCurve(1.0f); }, 1.0f, 0.0f},
        {"fine 0", [] { return C::fineTuneRatio(0.0f); }, 0.9438743f, 0.0f},
        {"fine 0.5", [] { return C::fineTuneRatio(0.5f); }, 1.0f, 0.0f},
        {"fine 1", [] { return C::fineTuneRatio(1.0f); }, 1.059463f, 0.0f},
        {"master 0", [] { return C::masterTuneRatio(0.0f); }, 0.848964f, 0.0f},
        {"master 0.5", [] { return C::masterTuneRatio(0.5f); }, 1.0f, 0.0f},
        {"master 0.7", [] { return C::masterTuneRatio(0.7f); }, 1.051463f, 1e-6f},
        {"master 1", [] { return C::masterTuneRatio(1.0f); }, 1.189207f, 0.0f},
        {"chorus 0.01", [] { return C::chorusRateCurve(0.01f); }, 0.1f, 1e-6f},
        {"chorus 0.1", [] { return C::chorusRateCurve(0.1f); }, 0.2f, 1e-6f},
        {"chorus 0.3", [] { return C::chorusRateCurve(0.3f); }, 1.0f, 1e-6f},
        {"chorus 1", [] { return C::chorusRateCurve(1.0f); }, 5.0f, 1e-6f},
        {"delay 0", [] { return C::delayTimeCurve(0.0f); }, 0.2f, 1e-6f},
        {"delay 0.1", [] { return C::delayTimeCurve(0.1f); }, 100.0f, 1e-3f},
        {"delay 0.5", [] { return C::delayTimeCurve(0.5f); }, 500.0f, 1e-3f},
        {"delay 0.8", [] { return C::delayTimeCurve(0.8f); }, 2000.0f, 2e-3f},
        {"delay 1", [] { return C::delayTimeCurve(1.0f); }, 5000.0f, 1e-3f},
        {"tempo 0", [] { return C::tempoSyncRatio(0.0f); }, -8.0f, 0.0f},
        {"tempo 0.3", [] { return C::tempoSyncRatio(0.3f); }, -3.0f, 0.0f},
        {"tempo 0.4", [] { return C::tempoSyncRatio(0.4f); }, -2.5f, 0.0f},
        {"tempo 0.5", [] { return C::tempoSyncRatio(0.5f); }, 1.0f, 0.0f},
        {"tempo 0.55", [] { return C::tempoSyncRatio(0.55f); }, 1.5f, 0.0f},
        {"tempo 1", [] { return C::tempoSyncRatio(1.0f); }, 8.0f, 0.0f},
        {"tempo reversed 0", [] { return C::tempoSyncRatioReversed(0.0f); }, 8.0f, 0.0f},
        {"tempo reversed 0.55", [] { return C::tempoSyncRatioReversed(0.55f); }, -2.0f, 0.0f},
        {"tempo reversed 1", [] { return C::tempoSyncRatioReversed(1.0f); }, -8.0f, 0.0f},
    };
    // The closure runs inside EXPECT_NEAR, and a failing row is named by its what text.
    for (const NamedValue& c : cases)
        EXPECT_NEAR(c.curve(), c.want, c.tolerance) << c.what;
}

TEST(ParamCurvesTest, TempoRatiosStepAtSeventeenths)
{
    // The forward list has no 0 and no -1: after -2.5 and -2 it jumps to 1 and 1.5, then whole
    // steps up to 8.
    const float ratios[] = {-8, -7, -6, -5, -4, -3, -2.5f, -2, 1, 1.5f, 2, 3, 4, 5, 6, 7, 8};
    for (int step = 0; step < 17; ++step)
    {
        // The middle of band step: step 9 gives 9.5 / 17 ≈ 0.559, in the same band as the named
        // value 0.55, ratio 1.5.
        const float middle = (static_cast<float>(step) + 0.5f) / 17.0f;
        EXPECT_EQ(C::tempoSyncRatio(middle), ratios[step]) << step;
        // The reversed curve walks the same list from its far end, so step 9 gives ratios[7], -2,
        // matching the named reversed value at 0.55.
        EXPECT_EQ(C::tempoSyncRatioReversed(middle), ratios[16 - step]) << step;
    }
}

// For oscillators 1 and 2, coarse gives (coarse − 0.5) × 24 semitones, rounded half away from
// zero. Oscillator 3 spans ±48 in its LowMono and Low bands (coarse 0.75 gives 24, a factor of 96)
// but ±12 from range 0.3 up, and its bands sit higher: 16' at 0.5 rather than 0.4.
TEST(ParamCurvesTest, RangeSelection)
{
    const struct
    {
        bool osc3;
        float range, coarse;
        int footage, offset, lowMono;
        const char* text;
    } cases[] = {
        {false, 0.0f, 0.5f, 0, 0, 0, "Low"},      {false, 0.2f, 0.5f, 1, 0, 0, "32'"},
        {false, 0.4f, 0.5f, 2, 0, 0, "16'"},      {false, 0.5f, 0.5f, 3, 0, 0, "8'"},
        {false, 0.7f, 0.5f, 4, 0, 0, "4'"},       {false, 0.9f, 0.5f, 5, 0, 0, "2'"},
        {false, 0.5f, 0.0f, 3, -12, 0, "8'"},     {false, 0.5f, 1.0f, 3, 12, 0, "8'"},
        {false, 0.5f, 0.52f, 3, 0, 0, "8'"},    // 0.48 rounds to 0
        {false, 0.5f, 0.5625f, 3, 2, 0, "8'"},  // 1.5 rounds away from zero
        {false, 0.5f, 0.4375f, 3, -2, 0, "8'"}, // -1.5 likewise
        {true, 0.1f, 0.0f, 0, -48, 1, "LowMono"}, {true, 0.1f, 1.0f, 0, 48, 1, "LowMono"},
        {true, 0.2f, 0.75f, 0, 24, 0, "Low"},     {true, 0.3f, 0.0f, 1, -12, 0, "32'"},
        {true, 0.5f, 0.5f, 2, 0, 0, "16'"},       {true, 0.6f, 0.5f, 3, 0, 0, "8'"},
        {true, 0.8f, 0.5f, 4, 0, 0, "4'"},        {true, 0.9f, 1.0f, 5, 12, 0, "2'"},
    };
    for (const auto& c : cases)
    {
        EngineCommand command;
        // enable starts at 7 so the test shows both selectors overwrite it: 1 in the LowMono band,
        // 0 otherwise.
        command.enable = 7;
        // The selector returns the band's label as a C string.
        const char* text =
            c.osc3 ? S::osc3RangeSelect(c.range, c.coarse, command) : S::oscRangeSelect(c.range, c.coarse, command);
        const std::string what = std::to_string(c.range) + " / " + std::to_string(c.coarse);
        EXPECT_STREQ(text, c.text) << what;
        EXPECT_EQ(command.footage, c.footage) << what;
        EXPECT_EQ(command.tuneIndex, c.offset) << what;
        EXPECT_EQ(command.enable, c.lowMono) << what;
    }
}

// With reset true and previous in another band than wave, width is replaced by the new shape's
// value: 0.48 for triangular, saw-triangular and square, 0.29 wide, 0.17 narrow rectangular. In
// the same band, as triangle 0.1 from 0.1 or narrow 0.9 from 0.95, or with reset false, the given
// width stays. Sawtooth ignores both and sets 0.5 on oscillators 1 and 2, 0 on oscillator 3, with
// width text "0.0"; other texts carry two decimals and a trailing space.
TEST(ParamCurvesTest, WaveSelectionSetsShapeAndWidth)
{
    struct Case
    {
        bool osc3;
        float wave, width, previous;
        bool reset;
        const char* shape;
        int saw, pulse, triangle, triSaw;
        float newWidth;
        const char* widthText;
    };
    const Case cases[] = {
        {false, 0.1f, 0.3f, 0.1f, true, "triangular", 0, 0, 1, 0, 0.3f, "0.30 "},
        {false, 0.1f, 0.3f, 0.9f, true, "triangular", 0, 0, 1, 0, 0.48f, "0.48 "},
        {false, 0.1f, 0.3f, 0.9f, false, "triangular", 0, 0, 1, 0, 0.3f, "0.30 "},
        {false, 0.2f, 0.3f, 0.1f, true, "saw-triangular", 0, 0, 1, 1, 0.48f, "0.48 "},
        {false, 0.4f, 0.3f, 0.4f, false, "sawtooth", 1, 0, 0, 0, 0.5f, "0.0"},
        {false, 0.4f, 0.3f, 0.9f, true, "sawtooth", 1, 0, 0, 0, 0.5f, "0.0"},
        {false, 0.6f, 0.3f, 0.4f, true, "square", 0, 1, 0, 0, 0.48f, "0.48 "},
        {false, 0.6f, 0.3f, 0.6f, true, "square", 0, 1, 0, 0, 0.3f, "0.30 "},
        {false, 0.7f, 0.6f, 0.6f, true, "wide rectangular", 0, 1, 0, 0, 0.29f, "0.29 "},
        {false, 0.9f, 0.5f, 0.4f, true, "narrow rectangular", 0, 1, 0, 0, 0.17f, "0.17 "},
        {false, 0.9f, 0.5f, 0.95f, true, "narrow rectangular", 0, 1, 0, 0, 0.5f, "0.50 "},
        {true, 0.1f, 0.3f, 0.9f, true, "triangular", 0, 0, 1, 0, 0.48f, "0.48 "},
        {true, 0.2f, 0.3f, 0.2f, false, "inverted saw", 1, 0, 0, 0, 0.0f, "0.0"},
        {true, 0.4f, 0.3f, 0.4f, false, "sawtooth", 1, 0, 0, 0, 0.0f, "0.0"},
        {true, 0.6f, 0.3f, 0.1f, true, "square", 0, 1, 0, 0, 0.48f, "0.48 "},
        {true, 0.9f, 0.3f, 0.1f, true, "narrow rectangular", 0, 1, 0, 0, 0.17f, "0.17 "},
    };
    for (const Case& c : cases)
    {
        EngineCommand command;
        command.enable = 7;
        float width = c.width;
        // Starts as "unset" so a selector that writes no width text fails the comparison.
        char widthText[32] = "unset";
        const char* shape =
            c.osc3 ? S::osc3WaveSelect(c.wave, width, c.reset, c.previous, command, widthText, sizeof(widthText))
                   : S::oscWaveSelect(c.wave, width, c.reset, c.previous, command, widthText, sizeof(widthText));
        const std::string what =
            std::string(c.osc3 ? "osc3 " : "osc ") + std::to_string(c.wave) + " from " + std::to_string(c.previous);
        EXPECT_STREQ(shape, c.shape) << what;
        // Switches: triangle alone for triangular, triangle with triSaw for saw-triangular, saw
        // for both saws, pulse for every rectangle.
        EXPECT_EQ(command.sawSwitch, c.saw) << what;
        EXPECT_EQ(command.pulseSwitch, c.pulse) << what;
        EXPECT_EQ(command.triangleSwitch, c.triangle) << what;
        EXPECT_EQ(command.triSawSwitch, c.triSaw) << what;
        // The new width comes back both through the reference and in command.width.
        EXPECT_EQ(width, c.newWidth) << what;
        EXPECT_EQ(command.width, c.newWidth) << what;
        EXPECT_STREQ(widthText, c.widthText) << what;
        // Oscillators 1 and 2 leave `enable`; oscillator 3 carries its inversion there.
        const int enable = c.osc3 ? (std::string(c.shape) == "inverted saw" ? 1 : 0) : 7;
        EXPECT_EQ(command.enable, enable) << what;
    }
}

TEST(ParamCurvesTest, LfoWaveCodes)
{
    const struct
    {
        float wave;
        int code;
        const char* text;
    } cases[] = {
        {0.0f, 64, "sine"},
        {0.2f, 67, "saw down"},
        {0.3f, 66, "saw up"},
        {0.5f, 65, "square"},
        {0.6f, 69, "noise"},
        {0.8f, 70, "randS&H"},
        {0.8471429f, 70, "randS&H"},
        {0.9f, 68, "triangle"},
        {1.0f, 68, "triangle"},
    };
    for (const auto& c : cases)
    {
        EngineCommand command;
        EXPECT_STREQ(S::lfoWaveSelect(c.wave, command), c.text) << c.wave;
        EXPECT_EQ(command.type, c.code) << c.wave;
    }
}

// Values no host or file should send still give results inside each curve's range.
TEST(ParamCurvesTest, HostileInputsStayInRange)
{
    struct Range
    {
        const char* what;
        std::function<float(float)> curve;
        float low, high;
    };
    // Each bound is the curve's named endpoint from the table above, such as cutoff 20 to 20000;
    // "level odd switch" feeds the hostile value as the second argument of levelGainCurve instead
    // of the first.
    const Range ranges[] = {
        {"master tune", C::masterTuneRatio, 0.848964f, 1.189207f},
        {"fine tune", C::fineTuneRatio, 0.9438743f, 1.059463f},
        {"cutoff", [](float x) { return engine(C::cutoffCurve, x); }, 20.0f, 20000.0f},
        {"cutoff display", [](float x) { return display(C::cutoffCurve, x); }, -5.0f, 5.0f},
        {"emphasis", [](float x) { return engine(C::emphasisCurve, x); }, 0.0f, 4.0f},
        {"lfo rate", C::lfoRateCurve, 0.0125f, 50.0f},
        {"level", [](float x) { return C::levelGainCurve(x, 0.0f); }, 0.0f, 2.0f},
        {"level soft clip", [](float x) { return C::levelGainCurve(x, 1.0f); }, 0.0f, 6.0f},
        {"level odd switch", [](float x) { return C::levelGainCurve(0.5f, x); }, 0.0f, 6.0f},
        {"chorus rate", C::chorusRateCurve, 0.0f, 5.0f},
        {"delay", C::delayTimeCurve, 0.2f, 5000.0f},
        {"glide", [](float x) { return engine(C::glideTimeCurve, x); }, 0.0f, 2000.0f},
        {"glide display", [](float x) { return display(C::glideTimeCurve, x); }, 0.0f, 10.0f},
        {"vcf attack", [](float x) { return engine(C::vcfAttackCurve, x); }, 0.52f, 25000.0f},
        {"vca attack", [](float x) { return engine(C::vcaAttackCurve, x); }, 0.52f, 18000.0f},
        {"vcf decay", [](float x) { return engine(C::vcfDecayCurve, x); }, 0.0f, 28000.0f},
        {"vca decay", [](float x) { return engine(C::vcaDecayCurve, x); }, 0.0f, 28000.0f},
        {"envelope display", [](float x) { return display(C::vcaDecayCurve, x); }, 0.0f, 25000.0f},
        {"sustain", [](float x) { return engine(C::sustainCurve, x); }, 0.0f, 1.0f},
        {"sustain display", [](float x) { return display(C::sustainCurve, x); }, 0.0f, 10.0f},
        {"matrix amount", C::matrixAmountCurve, -1.0f, 1.0f},
        {"tempo", C::tempoSyncRatio, -8.0f, 8.0f},
        {"tempo reversed", C::tempoSyncRatioReversed, -8.0f, 8.0f},
    };
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities, -1 and 2 just outside the range, the largest float below 1, the
    // largest finite floats of both signs and the smallest denormal.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                             inf,
                             -inf,
                             -1.0f,
                             2.0f,
                             std::nextafter(1.0f, 0.0f),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min()};
    for (const Range& range : ranges)
    {
        for (float x : hostile)
        {
            // EXPECT_GE and EXPECT_LE are both false for NaN, so a NaN result fails all three
            // checks, not one.
            const float y = range.curve(x);
            EXPECT_TRUE(std::isfinite(y)) << range.what << " of " << x;
            EXPECT_GE(y, range.low) << range.what << " of " << x;
            EXPECT_LE(y, range.high) << range.what << " of " << x;
        }
    }

    // Every hostile value is crossed with every other, as range and coarse and then as wave and
    // previous, with a fresh command for each pair.
    for (float x : hostile)
    {
        for (float y : hostile)
        {
            EngineCommand command;
            S::oscRangeSelect(x, y, command);
            EXPECT_TRUE(command.footage >= 0 && command.footage <= 5) << x << " " << y;
            EXPECT_TRUE(command.tuneIndex >= -12 && command.tuneIndex <= 12) << x << " " << y;
            S::osc3RangeSelect(x, y, command);
            EXPECT_TRUE(command.footage >= 0 && command.footage <= 5) << x << " " << y;
            EXPECT_TRUE(command.tuneIndex >= -48 && command.tuneIndex <= 48) << x << " " << y;
            S::lfoWaveSelect(x, command);
            // The LFO selector gets only x, so its check repeats for each y.
            EXPECT_TRUE(command.type >= 64 && command.type <= 70) << x;

            float width = 0.3f;
            char text[64];
            EXPECT_NE(S::oscWaveSelect(x, width, true, y, command, text, sizeof(text)), nullptr);
            EXPECT_TRUE(width >= 0.0f && width <= 0.5f) << x << " " << y;
            // Whatever the wave and previous values, at least one of the saw, pulse and triangle
            // switches must be set.
            EXPECT_EQ(command.sawSwitch + command.pulseSwitch + command.triangleSwitch >= 1, true);
        }
    }
}

} // namespace
} // namespace tarn
