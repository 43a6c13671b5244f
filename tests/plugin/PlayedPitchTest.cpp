// Pitch the player hears: note 69 at 440 Hz, a full pitch bend with a coarse
// range of one octave, and vibrato from a matrix slot routing the LFO to
// oscillator 1's FM. Measured by upward zero crossings of the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/hosts/PlainSaw.h"

namespace param = tarn::param;

namespace {

class PlayedPitch : public ::testing::Test
{
protected:
    PlayedPitch()
    {
        tarn::test::initPlainSaw(plugin->getRecord());
        plugin->setProgram(0);
    }

    // Plays note 69 and returns `seconds` of the left output after a settling time.
    std::vector<float> play(float seconds)
    {
        tarn::test::MidiEventList midi;
        midi.add(0, 0x90, 69, 100);
        plugin->processEvents(midi.events());
        const int32_t block = 512;
        const int32_t total = static_cast<int32_t>(seconds * 44100.0f) + 4410;
        std::vector<float> out;
        std::vector<float> left(block), right(block);
        float* outputs[2] = {left.data(), right.data()};
        for (int32_t done = 0; done < total; done += block)
        {
            plugin->processReplacing(nullptr, outputs, block);
            out.insert(out.end(), left.begin(), left.end());
        }
        return std::vector<float>(out.begin() + 4410, out.end());
    }

    // Upward zero-crossing times in samples.
    static std::vector<double> crossings(const std::vector<float>& x) { return audiomeasure::upwardCrossings(x, 0.0f); }

    static double frequency(const std::vector<float>& x) { return audiomeasure::crossingFrequency(x, 0.0f, 44100.0); }

    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
};

TEST_F(PlayedPitch, NoteSixtyNineIsA440AndFullBendRaisesItAnOctave)
{
    EXPECT_NEAR(frequency(play(0.5f)), 440.0, 440.0 * 0.01);
    plugin->setParameter(param::PITCH_WHEEL_CONTROL, 1.0f);
    EXPECT_NEAR(frequency(play(0.5f)), 880.0, 880.0 * 0.01);
}

TEST_F(PlayedPitch, LfoToOscillatorOneFmGivesVibrato)
{
    auto spread = [](const std::vector<double>& at) {
        std::vector<double> periods;
        for (size_t i = 1; i < at.size(); ++i)
            periods.push_back(at[i] - at[i - 1]);
        if (periods.empty())
            return -1.0; // no pitch at all
        const auto [low, high] = std::minmax_element(periods.begin(), periods.end());
        return (*high - *low) / *low;
    };
    const double steady = spread(crossings(play(1.0f)));
    plugin->setParameter(param::LFO_RATE, 0.5f);
    plugin->setParameter(param::TRAPPE_MODUL, 1.0f);    // matrix gate open
    plugin->setParameter(param::matrixInput(0), 8.0f);  // slot 1 input: LFO
    plugin->setParameter(param::matrixOutput(0), 0.0f); // slot 1 output: oscillator 1 FM
    plugin->setParameter(param::matrixAmount(0), 1.0f); // full amount
    const double vibrato = spread(crossings(play(1.0f)));
    EXPECT_GE(steady, 0.0);
    EXPECT_LT(steady, 0.01);
    EXPECT_GT(vibrato, 0.02);
}

} // namespace
