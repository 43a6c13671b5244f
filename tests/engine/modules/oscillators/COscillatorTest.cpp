#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/tables/BlepTable.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/engine/ModuleRig.h"

using namespace audiomeasure;
using modulerig::OscillatorRig;
using modulerig::Waves;

namespace {
// Skips the start so every measurement sees the settled waveform.
std::vector<float> settled(std::vector<float> x, size_t skip)
{
    x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(skip, x.size())));
    return x;
}
} // namespace

TEST(BlepTable, BandTablesMatchTheirMeasuredShape)
{
    struct Case
    {
        float rate;
        int32_t phases, length, crossing;
        int32_t quarter;
    };
    const Case cases[] = {{44100.0f, 512, 16384, 8279, 8},
                          {48000.0f, 1024, 34950, 16565, 8},
                          {48001.0f, 2048, 40400, 17083, 4},
                          {96000.0f, 2048, 40400, 17083, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const BlepTable& t = BlepTable::forRate(c.rate);
        EXPECT_EQ(t.phases, c.phases);
        EXPECT_EQ(t.length, c.length);
        EXPECT_EQ(t.quarter(), c.quarter);
        std::vector<float> steps(static_cast<size_t>(t.length));
        for (int32_t i = 0; i < t.length; ++i)
            steps[static_cast<size_t>(i)] = t.at(i);
        EXPECT_NEAR(steps.front(), 0.0f, 1e-4f);
        EXPECT_NEAR(steps.back(), 1.0f, 0.02f);
        const int32_t crossing = static_cast<int32_t>(
            std::find_if(steps.begin(), steps.end(), [](float v) { return v >= 0.5f; }) - steps.begin());
        EXPECT_NEAR(crossing, c.crossing, c.phases / 16);
        const float lo = *std::min_element(steps.begin(), steps.end());
        const float hi = *std::max_element(steps.begin(), steps.end());
        EXPECT_LT(lo, -0.05f);
        EXPECT_GT(lo, -0.1f);
        EXPECT_GT(hi, 1.05f);
        EXPECT_LT(hi, 1.1f);
    }
}

TEST(COscillator, PitchByZeroCrossingsForEveryBandAndWave)
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    const float pitches[] = {27.5f, 110.0f, 261.62f, 440.0f, 1760.0f, 4186.01f};
    const Waves waves[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (float rate : rates)
        for (float hz : pitches)
            for (const Waves& w : waves)
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz rate, " << hz << " Hz, saw " << w.saw << " pulse "
                                                << w.pulse << " tri " << w.triangle);
                OscillatorRig rig(rate, w);
                rig.frequency = hz;
                const std::vector<float> x = settled(rig.renderSeconds(hz < 100.0f ? 1.0 : 0.25), 2048);
                const double measured = crossingFrequency(x, 0.0f, rate);
                EXPECT_NEAR(measured, hz, std::max(0.1, hz * 4e-4));
            }
}

TEST(COscillator, WaveformsHaveTheirHarmonicSeries)
{
    const float f0 = 441.0f;
    struct Case
    {
        Waves waves;
        float width;
        // Expected magnitudes of harmonics 1..8 relative to the first; negative = below -30 dB.
        float relative[8];
    };
    const Case cases[] = {
        {{1, 0, 0}, 0.5f, {1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, 1.0f / 6, 1.0f / 7, 1.0f / 8}},
        {{0, 1, 0}, 0.5f, {1.0f, -1, 1.0f / 3, -1, 1.0f / 5, -1, 1.0f / 7, -1}},
        // A quarter pulse: |sin(pi n / 4)| / n, every fourth harmonic missing.
        {{0, 1, 0}, 0.25f, {1.0f, 1.4142f / 2, 1.0f / 3, -1, 1.0f / 5, 1.4142f / 6, 1.0f / 7, -1}},
        {{0, 0, 1}, 0.5f, {1.0f, -1, 1.0f / 9, -1, 1.0f / 25, -1, 1.0f / 49, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pulse " << c.waves.pulse << " tri " << c.waves.triangle << " width "
                                        << c.width);
        OscillatorRig rig(44100.0f, c.waves);
        rig.frequency = f0;
        rig.width = c.width;
        const std::vector<float> x = settled(rig.render(600), 4096);
        const double first = magnitudeAt(x, 44100.0, f0);
        EXPECT_GT(first, 0.1);
        for (int n = 2; n <= 8; ++n)
        {
            const double ratio = magnitudeAt(x, 44100.0, f0 * n) / first;
            if (c.relative[n - 1] < 0.0f)
                EXPECT_LT(toDb(ratio), -30.0) << "harmonic " << n;
            else
                EXPECT_NEAR(toDb(ratio), toDb(c.relative[n - 1]), 1.0) << "harmonic " << n;
        }
    }
}

TEST(COscillator, SawtoothAliasesFarLessThanANaiveOne)
{
    const int notes[] = {96, 100, 104, 108};
    for (int note : notes)
    {
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        SCOPED_TRACE(note);
        OscillatorRig rig(44100.0f);
        rig.frequency = static_cast<float>(hz);
        const std::vector<float> x = settled(rig.render(300), 2048);
        const double f0 = crossingFrequency(x, 0.0f, 44100.0);
        std::vector<float> naive(x.size());
        for (size_t i = 0; i < naive.size(); ++i)
        {
            const double p = std::fmod(static_cast<double>(i) * f0 / 44100.0, 1.0);
            naive[i] = static_cast<float>(p - 0.5);
        }
        const size_t size = 8192;
        const double aliasBl = offHarmonicPower(powerSpectrum(x, size), 44100.0, f0, 22050.0, 4);
        const double aliasNaive = offHarmonicPower(powerSpectrum(naive, size), 44100.0, f0, 22050.0, 4);
        EXPECT_LT(10.0 * std::log10(aliasBl / aliasNaive), -30.0);
    }
}

TEST(COscillator, PulseWidthSetsTheDutyCycleWithinItsLimits)
{
    struct Case
    {
        float width;
        int32_t triangle;
        double duty;
    };
    const Case cases[] = {{0.5f, 0, 0.5}, {0.25f, 0, 0.25}, {0.1f, 0, 0.1}, {0.0f, 0, 0.02}, {1.0f, 0, 0.98}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " triangle " << c.triangle);
        OscillatorRig rig(44100.0f, Waves{0, 1, c.triangle});
        rig.frequency = 110.0f;
        rig.width = c.width;
        const std::vector<float> x = settled(rig.render(400), 4096);
        const double high = static_cast<double>(std::count_if(x.begin(), x.end(), [](float v) { return v > 0.0f; }));
        EXPECT_NEAR(high / static_cast<double>(x.size()), c.duty, 0.01);
    }
}

TEST(COscillator, ThirdOscillatorPulseIsUnipolarAndItsSawCanFall)
{
    OscillatorRig rig(44100.0f, Waves{0, 1, 0}, 3);
    rig.frequency = 220.0f;
    const std::vector<float> x = settled(rig.render(200), 2048);
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    EXPECT_NEAR(*lo, -1.0f, 0.12f);
    EXPECT_NEAR(*hi, 0.0f, 0.12f);

    OscillatorRig inverted(44100.0f, Waves{1, 0, 0}, 3);
    inverted.message.invert = 1;
    inverted.setWaves(Waves{1, 0, 0});
    inverted.frequency = 220.0f;
    const std::vector<float> y = settled(inverted.render(200), 2048);
    // A falling saw ramps down: most sample-to-sample steps are negative.
    const auto falling = std::count_if(y.begin() + 1, y.end(), [&](const float& v) { return v < *(&v - 1); });
    EXPECT_GT(static_cast<double>(falling) / static_cast<double>(y.size()), 0.9);
}

TEST(COscillator, HardSyncLocksTheSlaveToTheMasterCycle)
{
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        OscillatorRig master(44100.0f);
        OscillatorRig slave(44100.0f, Waves{1, 0, 0}, 2);
        master.frequency = 220.0f;
        slave.frequency = 317.0f;
        slave.sync = mode;
        SignalPort* syncPort = master.osc.sourcePort(COscillator::kPortSync, 0);
        ASSERT_EQ(slave.osc.attachInput(COscillator::kInputSync, syncPort, 0, 1), 0);
        std::vector<float> x;
        for (int b = 0; b < 500; ++b)
        {
            master.block();
            slave.block();
            x.insert(x.end(), slave.out->data, slave.out->data + kBlockLength);
        }
        x = settled(x, 4096);
        const std::vector<double> spectrum = powerSpectrum(x, 16384);
        double total = 0.0;
        for (double p : spectrum)
            total += p;
        const double off = offHarmonicPower(spectrum, 44100.0, 220.0, 20000.0, 4);
        if (mode == 1)
            EXPECT_LT(10.0 * std::log10(off / total), -30.0);
        else
            EXPECT_GT(10.0 * std::log10(off / total), -10.0);
    }
}

// The synchronised oscillators of the factory's sync sounds (oscillator 2 a
// fifth to an octave and a half over oscillator 1, counting their envelope's
// FM at its peak) at the top of the keyboard and past it. A master faster than
// the sync edge's delay must neither hold back the slave's own cycle nor let
// its phase run off: the slave holds no more than half its swing as DC in any
// 20 ms, and its peaks stay within three times a wave's own (edges crowded at
// the band limit ring together; a runaway leaves this by orders of magnitude).
TEST(COscillator, SyncedSlaveStaysBoundedAtTheTopKeysAtEveryRate)
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f};
    const float intervals[] = {7.0f, 9.0f, 12.0f, 14.2f, 16.8f, 19.2f}; // semitones over the master
    const Waves slaveWaves[] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (float rate : rates)
        for (int32_t mode : {1, 2})
            for (float interval : intervals)
                for (const Waves& w : slaveWaves)
                    for (int32_t key = 96; key <= 127; ++key)
                    {
                        OscillatorRig master(rate);
                        OscillatorRig slave(rate, w, 2);
                        master.frequency = 440.0f * std::pow(2.0f, (static_cast<float>(key) - 69.0f) / 12.0f);
                        slave.frequency = master.frequency * std::pow(2.0f, interval / 12.0f);
                        slave.sync = mode;
                        slave.osc.attachInput(
                            COscillator::kInputSync, master.osc.sourcePort(COscillator::kPortSync, 0), 0, 1);
                        const size_t stretch = static_cast<size_t>(0.02 * rate);
                        std::vector<float> x;
                        while (x.size() < 8 * stretch)
                        {
                            master.block();
                            slave.block();
                            x.insert(x.end(), slave.out->data, slave.out->data + kBlockLength);
                        }
                        const double swing = 0.5 * (w.saw + w.pulse); // the waves' own peak
                        SCOPED_TRACE(testing::Message()
                                     << rate << " Hz, mode " << mode << ", +" << interval << " st, saw " << w.saw
                                     << " pulse " << w.pulse << ", key " << key);
                        EXPECT_LE(peakLevel(x), 3.0 * swing);
                        EXPECT_LE(worstStretchMean(x, stretch), swing);
                        // Driven this hard, still nothing a note's start would clear.
                        EXPECT_FALSE(slave.osc.repairVoice(0));
                    }
}

TEST(COscillator, DetachingSyncOrSwitchingOnTheTriangleNeverFreezesAVoice)
{
    for (int trial = 0; trial < 24; ++trial)
    {
        SCOPED_TRACE(trial);
        OscillatorRig master(44100.0f);
        OscillatorRig slave(44100.0f, Waves{1, 0, 0}, 2);
        master.frequency = 1000.0f + 37.0f * trial;
        slave.frequency = 300.0f;
        slave.sync = 1;
        SignalPort* syncPort = master.osc.sourcePort(COscillator::kPortSync, 0);
        slave.osc.attachInput(COscillator::kInputSync, syncPort, 0, 1);
        for (int b = 0; b < 10 + trial; ++b)
        {
            master.block();
            slave.block();
        }
        if (trial % 2 == 0)
            slave.osc.detachInput(COscillator::kInputSync, 0, 1);
        else
            slave.setWaves(Waves{0, 0, 1}); // the saw fades out, the triangle takes over
        const std::vector<float> x = settled(slave.render(400), 12000);
        EXPECT_NEAR(crossingFrequency(x, 0.0f, 44100.0), 300.0, 1.0);
    }
}

TEST(COscillator, SlowestReachablePitchKeepsRunningAtEveryRate)
{
    // Note 21 two octaves below the lowest footage, coarse -48, fine, tune and bend all down.
    const float lowest = 27.5f / 128.0f / 16.0f * 0.94f * 0.97f * 0.25f;
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        OscillatorRig rig(rate);
        rig.message.driftDepth = 0.0f;
        rig.message.driftRate = 0.0f;
        rig.osc.params(rig.message, COscillator::kDrift);
        rig.frequency = lowest;
        const std::vector<float> x = rig.render(200);
        ASSERT_TRUE(allFinite(x.data(), x.size()));
        // A rising ramp: the slope per sample is the frequency over the rate.
        const size_t a = 2000;
        const size_t b = x.size() - 1;
        const double slope = (x[b] - x[a]) / static_cast<double>(b - a);
        EXPECT_NEAR(slope, lowest / rate, 0.1 * lowest / rate);
    }
}

TEST(COscillator, InputsAreBoundedAndSlotsRefuseASeventh)
{
    OscillatorRig rig(44100.0f);
    modulerig::TestPort fm[7];
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(rig.osc.attachInput(COscillator::kInputFm, &fm[s].port, 0, s), 0);
    EXPECT_EQ(rig.osc.attachInput(COscillator::kInputFm, &fm[6].port, 0, 6), 1);
    EXPECT_EQ(rig.osc.attachInput(99, &fm[6].port, 0, 6), 1);
    // A signal port is not a sync source.
    EXPECT_EQ(rig.osc.attachInput(COscillator::kInputSync, &fm[6].port, 0, 1), 0);
    rig.sync = 1;
    rig.frequency = 440.0f;
    const std::vector<float> x = settled(rig.render(200), 2048);
    EXPECT_NEAR(crossingFrequency(x, 0.0f, 44100.0), 440.0, 0.2);
}

// A pitch input moves the pitch by its semitones, as far down as up: a
// fraction of a semitone below the pitch lies between the two semitones
// around it (within a cent: the ratio is interpolated between semitones).
TEST(COscillator, FmInputShiftsThePitchInSemitones)
{
    for (const float semitones : {12.0f, -12.0f, 1.9f, -1.9f, -0.5f, -6.25f})
    {
        SCOPED_TRACE(semitones);
        OscillatorRig rig(44100.0f);
        modulerig::TestPort fm(1);
        fm.fill(semitones / 24.0f);
        rig.osc.attachInput(COscillator::kInputFm, &fm.port, 0, 1);
        rig.frequency = 880.0f;
        const std::vector<float> x = settled(rig.render(200), 2048);
        const double expected = 880.0 * std::pow(2.0, semitones / 12.0);
        const double cent = std::pow(2.0, 1.0 / 1200.0) - 1.0;
        EXPECT_NEAR(crossingFrequency(x, 0.0f, 44100.0), expected, expected * cent);
    }
}

TEST(COscillator, PlaysInTuneAfterARateOfOneHertz)
{
    // At 1 Hz every pitch lies above the rate; the phase must stay in range so
    // that a voice still sounding when an ordinary rate returns plays at once.
    const Waves waves[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t number = 1; number <= 3; ++number)
        for (const Waves& w : waves)
        {
            SCOPED_TRACE(testing::Message() << "oscillator " << number << ", saw " << w.saw << " pulse " << w.pulse
                                            << " tri " << w.triangle);
            OscillatorRig rig(1.0f, w, number);
            rig.render(100);
            rig.osc.setSampleRate(44100.0f);
            const std::vector<float> x = settled(rig.render(500), 8820);
            const float level = number == 3 && w.pulse != 0 ? -0.5f : 0.0f; // the third pulse is unipolar
            EXPECT_NEAR(crossingFrequency(x, level, 44100.0), 440.0, 0.5);
        }
}

TEST(COscillator, AHeldNoteKeepsItsPitchAcrossARateChange)
{
    // The host may change the rate while a note sounds; the cycle length must
    // follow the new rate even though the pitch itself did not change.
    const Waves waves[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Waves& w : waves)
    {
        SCOPED_TRACE(testing::Message() << "saw " << w.saw << " pulse " << w.pulse << " tri " << w.triangle);
        OscillatorRig rig(44100.0f, w);
        rig.render(100);
        rig.osc.setSampleRate(48000.0f);
        const std::vector<float> x = settled(rig.render(500), 9600);
        EXPECT_NEAR(crossingFrequency(x, 0.0f, 48000.0), 440.0, 0.5);
    }
}
