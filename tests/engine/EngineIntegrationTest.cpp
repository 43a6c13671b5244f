// The modules wired together inside the engine: modulation reaching its
// destination through the routing, the effects switched by engine commands,
// the arpeggiator and the external input heard at the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/engine/EngineHarness.h"
#include "tests/support/audio/AudioMeasure.h"

using tarn::test::EngineHarness;

namespace {
constexpr double kRate = 44100.0;

// Pitch by zero crossings in consecutive windows of `window` samples.
std::vector<double> pitchTrack(const std::vector<float>& x, size_t window)
{
    std::vector<double> track;
    for (size_t start = 0; start + window <= x.size(); start += window)
    {
        const std::vector<float> part(x.begin() + static_cast<long>(start),
                                      x.begin() + static_cast<long>(start + window));
        track.push_back(audiomeasure::crossingFrequency(part, 0.0f, kRate));
    }
    return track;
}

// First sample at or after `from` whose magnitude exceeds `level`; -1 if none.
long firstAbove(const std::vector<float>& x, float level, size_t from = 0)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > level)
            return static_cast<long>(i);
    return -1;
}

void routeEveryVoice(EngineHarness& h, int32_t source, int32_t destination)
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
        ASSERT_EQ(h->connect(source, destination, v), 0);
}
} // namespace

TEST(EngineIntegration, LfoThroughTheMatrixToOscillatorFmGivesVibrato)
{
    struct Case
    {
        float rateHz;
        int32_t tempoSync;
        float ratio;
        double vibratoHz;
    };
    // Free at 2.5 Hz, and synced at 120 bpm with one beat per cycle (2 Hz).
    const Case cases[] = {{2.5f, 0, 1.0f, 2.5}, {0.3f, 1, 1.0f, 2.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vibratoHz);
        EngineHarness h;
        h.plainPatch();
        h.command.type = LFO_SINE;
        h.command.rate = c.rateHz;
        h.command.tempoSync = c.tempoSync;
        h.command.hostTempo = 120.0f;
        h.command.syncRatio = c.ratio;
        h.send(CMD_LFO);
        routeEveryVoice(h, SRC_LFO, DST_MATRIX1);
        routeEveryVoice(h, SRC_MATRIX1, DST_OSC1_FM);
        // 1/24 of the full FM range: +-1 semitone.
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            h.command.voice = v;
            h.command.slot = 0;
            h.command.value = 1.0f / 24.0f;
            h.send(CMD_MATRIX_AMOUNT);
        }
        h.noteOn(69);
        h.blocks(20);
        const std::vector<float> out = h.renderLeft(static_cast<int32_t>(2.0 * kRate / kBlockLength));
        const std::vector<double> track = pitchTrack(out, 441); // 100 windows a second
        double low = 1e9;
        double high = 0.0;
        std::vector<float> deviation;
        for (double hz : track)
        {
            low = std::min(low, hz);
            high = std::max(high, hz);
            deviation.push_back(static_cast<float>(12.0 * std::log2(hz / 440.0)));
        }
        EXPECT_NEAR(12.0 * std::log2(high / 440.0), 1.0, 0.15);
        EXPECT_NEAR(12.0 * std::log2(low / 440.0), -1.0, 0.15);
        EXPECT_NEAR(audiomeasure::crossingFrequency(deviation, 0.0f, 100.0), c.vibratoHz, 0.05 * c.vibratoHz);
    }
}

TEST(EngineIntegration, FilterContourAndKeyboardFollowMoveTheCutoff)
{
    // A self-oscillating filter with no oscillator in the mixer sings at its
    // cutoff; the filter envelope held at full sustain moves it by the contour,
    // and keyboard follow by (note - 41) x amount / 12 semitones.
    struct Case
    {
        double contourSemitones;
        int32_t note;
        float followAmount; // 0 = off
        double hz;
    };
    const Case cases[] = {{0.0, 60, 0.0f, 500.0},
                          {12.0, 60, 0.0f, 1000.0},
                          {19.0, 60, 0.0f, 500.0 * std::pow(2.0, 19.0 / 12.0)},
                          {0.0, 53, 12.0f, 1000.0},
                          {0.0, 29, 12.0f, 250.0},
                          {0.0, 65, 8.0f, 500.0 * std::pow(2.0, 24.0 * 8.0 / 144.0)},
                          {12.0, 53, 12.0f, 2000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "contour " << c.contourSemitones << " note " << c.note << " follow "
                                        << c.followAmount);
        EngineHarness h;
        h.plainPatch(0.0f, 0.0f, 500.0f, 4.0f);
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            h.command.voice = v;
            h.command.amount = static_cast<float>(c.contourSemitones / 108.0);
            h.send(CMD_FILTER_CONTOUR);
        }
        h.command.amount = c.followAmount;
        h.command.flag = c.followAmount > 0.0f ? 1 : 0;
        h.send(CMD_KBD_FOLLOW);
        h.noteOn(c.note);
        const std::vector<float> out = h.renderLeft(static_cast<int32_t>(0.6 * kRate / kBlockLength));
        EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, kRate, out.size() / 2), c.hz, 0.02 * c.hz);
    }
}

TEST(EngineIntegration, ExternalInputReachesTheMixer)
{
    EngineHarness h;
    h.plainPatch(0.0f);
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        h.command.voice = v;
        h.command.slot = CMixer::kExternalChannel;
        h.command.value = 1.0f;
        h.send(CMD_MIXER_LEVEL);
    }
    h.noteOn(60);
    std::vector<float> out;
    float input[kBlockLength];
    const double hz = 1000.0;
    for (int32_t b = 0; b < 400; ++b)
    {
        for (int32_t k = 0; k < kBlockLength; ++k)
            input[k] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * hz * (b * kBlockLength + k) / kRate));
        h->pushAudioInput(input, nullptr, kBlockLength);
        const std::vector<float> block = h.renderLeft(1);
        out.insert(out.end(), block.begin(), block.end());
    }
    EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, kRate, out.size() / 2), hz, 1.0);
    EXPECT_GT(audiomeasure::rmsDb(out, out.size() / 2), -40.0);

    // Without a mixer level the input stays out of the voice.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        h.command.voice = v;
        h.command.value = 0.0f;
        h.send(CMD_MIXER_LEVEL);
    }
    std::vector<float> quiet;
    for (int32_t b = 0; b < 200; ++b)
    {
        h->pushAudioInput(input, nullptr, kBlockLength);
        const std::vector<float> block = h.renderLeft(1);
        quiet.insert(quiet.end(), block.begin(), block.end());
    }
    EXPECT_LT(audiomeasure::rmsDb(quiet, quiet.size() / 2), -100.0);
}

TEST(EngineIntegration, ArpeggiatorPlaysThroughTheVoiceChainAtItsStepTime)
{
    EngineHarness h;
    h.plainPatch();
    // Short release, so each step's note ends before the next one sounds long.
    h.command.enable = 0;
    h.command.flag = 0;
    h.send(CMD_RELEASE_ENABLE);
    h.command.arpOn = 1;
    h.command.arpHold = 0;
    h.command.tempoSync = 0;
    h.command.periodMs = 100.0f;
    h.command.arpOctaves = 1;
    h.command.arpRepeats = 1;
    h.command.arpMode = 0;
    h.send(CMD_ARPEGGIATOR);
    h.noteOn(60);
    h.noteOn(67);
    const std::vector<float> out = h.renderLeft(static_cast<int32_t>(1.0 * kRate / kBlockLength));
    // Up mode alternates 60 and 67, a step every 100 ms (4410 samples) from the
    // first: the pitch 30-80 ms into each step, clear of the last note's release.
    for (size_t k = 0; k < 9; ++k)
    {
        const size_t start = k * 4410 + 1323;
        const std::vector<float> part(out.begin() + static_cast<long>(start),
                                      out.begin() + static_cast<long>(start + 2205));
        const double expected = k % 2 == 0 ? 261.62 : 392.0;
        EXPECT_NEAR(audiomeasure::crossingFrequency(part, 0.0f, kRate), expected, 0.01 * expected) << "step " << k;
    }
}

TEST(EngineIntegration, MotionTrackReplaysIntoItsDestination)
{
    // A curve rising from -0.5 to +0.5 routed to oscillator 1 FM (24 semitones
    // per unit) sweeps the pitch upward from one octave down to one octave up.
    EngineHarness h;
    h.plainPatch();
    std::vector<float> curve(CMotionTrack::kCurvePoints);
    for (int32_t i = 0; i < CMotionTrack::kCurvePoints; ++i)
        curve[static_cast<size_t>(i)] = -0.5f + static_cast<float>(i) / (CMotionTrack::kCurvePoints - 1);
    h->setMotionCurve(0, curve.data());
    h->setMotionSpeed(0, 1.0f); // 8x: the curve in 2000 blocks
    h->setMotionLoop(0, 0.0f);
    h->setMotionRecorderOn(1.0f);
    routeEveryVoice(h, SRC_MOTION1, DST_OSC1_FM);
    h.noteOn(57);
    h.blocks(2);
    std::vector<double> semis;
    for (int32_t part = 0; part < 4; ++part)
    {
        const std::vector<float> out = h.renderLeft(500);
        const std::vector<float> tail(out.end() - 4410, out.end());
        semis.push_back(12.0 * std::log2(audiomeasure::crossingFrequency(tail, 0.0f, kRate) / 220.0));
    }
    // The curve moves 0.192 points a block; each window is centred 50 blocks
    // before the end of its part, a block after the gate.
    for (int32_t part = 0; part < 4; ++part)
    {
        const double position = 0.192 * (500.0 * (part + 1) + 2.0 - 50.0 - 1.0);
        EXPECT_NEAR(semis[static_cast<size_t>(part)], -12.0 + 24.0 * position / 383.0, 0.2) << part;
    }

    // With the recorder off the track's output is silent and the pitch returns.
    h->setMotionRecorderOn(0.0f);
    const std::vector<float> out = h.renderLeft(200);
    EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, kRate, out.size() / 2), 220.0, 0.5);
}

TEST(EngineIntegration, EffectsSwitchedOnByCommandsChangeTheOutput)
{
    // The reference tone passes the vocal filter, chorus and delay like the voices.
    struct Case
    {
        const char* name;
        void (*switchOn)(EngineHarness&);
        long firstSoundAfter; // samples after the tone starts
        long tolerance;
    };
    const Case cases[] = {
        {"dry", [](EngineHarness&) {}, 0, 0},
        // Full wet, depth 0: the tap reads 20 ms plus its spread offset back.
        {"chorus",
         [](EngineHarness& h) {
             h.command.type = 0;
             h.command.rate = 1.0f;
             h.command.amount = 0.0f;
             h.command.chorusMix = 1.0f;
             h.command.enable = 1;
             h.send(CMD_CHORUS);
         },
         882 + 70,
         80},
        // Full wet, 100 ms both sides, no feedback.
        {"delay",
         [](EngineHarness& h) {
             h.command.periodMs = 100.0f;
             h.command.tempoSync = 0;
             h.command.value = 0.0f;
             h.send(CMD_DELAY_LEFT);
             h.send(CMD_DELAY_RIGHT);
             h.command.amount = 1.0f;
             h.command.enable = 1;
             h.send(CMD_DELAY_MIX);
         },
         4410,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        c.switchOn(h);
        h.blocks(400); // smoothed settings settle
        h.command.flag = 1;
        h.send(CMD_A440);
        const std::vector<float> out = h.renderLeft(200);
        const long first = firstAbove(out, 1e-3f);
        if (c.tolerance == 0)
            EXPECT_EQ(first, 0);
        else
            EXPECT_NEAR(
                static_cast<double>(first), static_cast<double>(c.firstSoundAfter), static_cast<double>(c.tolerance));
        EXPECT_GT(audiomeasure::rmsDb(out, out.size() / 2), -20.0);
    }
}

TEST(EngineIntegration, FormantFilterSwitchedOnShapesTheVoices)
{
    // White noise through the voices with the cursor on the first vowel point:
    // the output's spectrum peaks at its first formant (about 737.6 Hz); with
    // the vocal filter off it stays flat.
    double peakOverValley[2] = {};
    for (int32_t on : {0, 1})
    {
        EngineHarness h;
        h.plainPatch(0.0f, 1.0f);
        h.command.flag = 3; // white
        h.send(CMD_NOISE);
        float x = 0.0f;
        float y = 0.0f;
        h->getFormantPoint(0, x, y);
        h->setFormantPoint(5, x, y);
        h->setFormantMix(1.0f);
        h->setFormantOn(on);
        h.noteOn(60);
        h.blocks(200);
        const std::vector<float> out = h.renderLeft(static_cast<int32_t>(3.0 * kRate / kBlockLength));
        const std::vector<double> spectrum = audiomeasure::averagedSpectrum(out, 8192);
        if (on != 0)
        {
            EXPECT_NEAR(audiomeasure::peakFrequency(spectrum, kRate, 600.0, 900.0), 737.6, 7.0);
        }
        peakOverValley[on] = audiomeasure::toDb(audiomeasure::bandMagnitude(spectrum, kRate, 700.0, 780.0)
                                                / audiomeasure::bandMagnitude(spectrum, kRate, 900.0, 1000.0));
    }
    EXPECT_NEAR(peakOverValley[0], 0.0, 2.0);
    EXPECT_GT(peakOverValley[1], peakOverValley[0] + 10.0);
}

TEST(EngineIntegration, HotAndNonFiniteInputThroughEveryModulationStaysFinite)
{
    // The external input and the amplifier's output drive the LFO rate, the
    // oscillators' pitch and width, the cutoff, pan and the vocal cursor, with
    // every effect on; huge and non-finite input samples must neither hang the
    // block nor reach the output as anything but finite values.
    const float hot[] = {
        1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float value : hot)
    {
        SCOPED_TRACE(value);
        EngineHarness h;
        h.plainPatch(1.0f, 1.0f, 2000.0f, 3.5f);
        const int32_t sources[] = {SRC_EXT_IN, SRC_AMP, SRC_VCA_OUT, SRC_LFO};
        const int32_t destinations[] = {DST_LFO_FM,
                                        DST_LFO_AM,
                                        DST_OSC123_FM,
                                        DST_OSC123_PWM,
                                        DST_FILTER_CUTOFF,
                                        DST_FILTER_EMPHASIS,
                                        DST_PAN,
                                        DST_FORMANT_X,
                                        DST_FORMANT_Y,
                                        DST_AMP_AM,
                                        DST_GLIDE};
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            h.command.voice = v;
            h.command.slot = CMixer::kExternalChannel;
            h.command.value = 1.0f;
            h.send(CMD_MIXER_LEVEL);
            for (int32_t s : sources)
                for (int32_t d : destinations)
                    h->connect(s, d, v);
        }
        h->setFormantOn(1);
        h->setFormantMix(1.0f);
        h->setFormantLfoOn(1.0f);
        h.command.type = 2;
        h.command.rate = 5.0f;
        h.command.amount = 1.0f;
        h.command.chorusMix = 0.5f;
        h.command.enable = 1;
        h.send(CMD_CHORUS);
        h.command.periodMs = 50.0f;
        h.command.value = 0.9f;
        h.send(CMD_DELAY_LEFT);
        h.send(CMD_DELAY_RIGHT);
        h.command.amount = 0.5f;
        h.send(CMD_DELAY_MIX);
        h->setMotionRecorderOn(1.0f);
        for (int32_t note : {36, 60, 84, 108})
            h.noteOn(note);

        std::vector<float> input(kBlockLength, value);
        input[3] = 0.5f;
        float left[kBlockLength];
        float right[kBlockLength];
        for (int32_t b = 0; b < 300; ++b)
        {
            h->pushAudioInput(input.data(), input.data(), kBlockLength);
            h->renderBlock(left, right);
            ASSERT_TRUE(audiomeasure::allFinite(left, kBlockLength)) << "block " << b;
            ASSERT_TRUE(audiomeasure::allFinite(right, kBlockLength)) << "block " << b;
        }
        // Once the input is quiet again the voices are heard: nothing stayed poisoned.
        std::fill(input.begin(), input.end(), 0.0f);
        std::vector<float> after;
        for (int32_t b = 0; b < 300; ++b)
        {
            h->pushAudioInput(input.data(), input.data(), kBlockLength);
            h->renderBlock(left, right);
            after.insert(after.end(), left, left + kBlockLength);
        }
        EXPECT_TRUE(audiomeasure::allFinite(after.data(), after.size()));
        EXPECT_GT(audiomeasure::rmsDb(after, after.size() / 2), -40.0);
    }
}

TEST(EngineIntegration, ModulationMixWithTheWheelGivesOscillatorThreeVibrato)
{
    // Oscillator 3 at its low range off the keyboard (261.62 / 128 Hz) feeds
    // the modulation mix, which the oscillator-modulation switch routes to the
    // pitch of oscillator 1; the wheel sets the depth.
    const float wheels[] = {0.0f, 0.5f};
    for (float wheelValue : wheels)
    {
        SCOPED_TRACE(wheelValue);
        EngineHarness h;
        h.plainPatch();
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            h.command.voice = v;
            h.command.footage = 0;
            h.command.tuneIndex = 0;
            h.command.enable = 0;
            h.send(CMD_OSC3_RANGE);
            h.command.sawSwitch = 0;
            h.command.pulseSwitch = 0;
            h.command.triangleSwitch = 1;
            h.send(CMD_OSC3_WAVE);
        }
        h.command.mix = 0.0f;
        h.command.osc2Keyboard = 1;
        h.command.osc3Keyboard = 0;
        h.command.flag = 0;
        h.command.oscModulation = 1;
        h.send(CMD_MOD_SWITCHES);
        h.command.wheel = wheelValue;
        h.send(CMD_MOD_WHEEL);
        h.noteOn(69);
        h.blocks(20);
        const std::vector<float> out = h.renderLeft(static_cast<int32_t>(2.0 * kRate / kBlockLength));
        std::vector<float> deviation;
        double widest = 0.0;
        for (double hz : pitchTrack(out, 441))
        {
            deviation.push_back(static_cast<float>(12.0 * std::log2(hz / 440.0)));
            widest = std::max(widest, std::fabs(static_cast<double>(deviation.back())));
        }
        if (wheelValue == 0.0f)
        {
            EXPECT_LT(widest, 0.05);
        }
        else
        {
            EXPECT_GT(widest, 0.5);
            EXPECT_NEAR(audiomeasure::crossingFrequency(deviation, 0.0f, 100.0), 261.62 / 128.0, 0.1);
        }
    }
}

TEST(EngineIntegration, AHeldNoteKeepsItsPitchWhenTheHostChangesTheRate)
{
    // Without voice detune nothing nudges the oscillators' period, so the new
    // rate alone must make them recompute it.
    EngineHarness h;
    h.plainPatch();
    h.command.tune = 0.0f;
    h.send(CMD_VOICE_DETUNE);
    h.noteOn(69);
    h.renderLeft(100);
    h.command.sampleRate = 48000.0f;
    h.send(CMD_SAMPLE_RATE);
    const std::vector<float> x = h.renderLeft(600);
    const std::vector<float> tail(x.begin() + 9600, x.end());
    EXPECT_NEAR(audiomeasure::crossingFrequency(tail, 0.0f, 48000.0), 440.0, 1.0);
}
