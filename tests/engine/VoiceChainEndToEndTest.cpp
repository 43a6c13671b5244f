// The voice chain inside the engine: a note through oscillator, mixer, filter,
// envelopes and amplifier comes out at the note's pitch after one silent block.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/EngineHarness.h"
#include "tests/support/audio/AudioMeasure.h"

namespace {
// A saw through an open filter at full level on every voice.
struct EngineRig : tarn::test::EngineHarness
{
    // A non-zero initResult is reported with EXPECT, not ASSERT, so plainPatch still runs.
    explicit EngineRig(float rate) : EngineHarness(2, rate)
    {
        EXPECT_EQ(initResult, 0);
        plainPatch();
    }
    // Only the left channel is rendered and measured.
    std::vector<float> render(int blocks) { return renderLeft(blocks); }
};
} // namespace

TEST(VoiceChainEndToEnd, RangeCoarseFineAndMasterTuneScaleThePitch)
{
    struct Case
    {
        int32_t footage;   // code 0..5: x 1/128, 1/4, 1/2, 1, 2, 4
        int32_t tuneIndex; // semitones
        float fine;
        float masterTune;
        double hz; // for note 69
    };
    // Fine and master tune act as frequency ratios: 440 × 1.01 = 444.4 and 440 × 0.98 = 431.2. The
    // last case combines footage code 1 with +12 semitones: 440 × 1/4 × 2 = 220.
    const Case cases[] = {{3, 0, 1.0f, 1.0f, 440.0},
                          {4, 0, 1.0f, 1.0f, 880.0},
                          {2, 0, 1.0f, 1.0f, 220.0},
                          {3, 7, 1.0f, 1.0f, 440.0 * std::pow(2.0, 7.0 / 12.0)},
                          {3, -12, 1.0f, 1.0f, 220.0},
                          {3, 0, 1.01f, 1.0f, 444.4},
                          {3, 0, 1.0f, 0.98f, 431.2},
                          {1, 12, 1.0f, 1.0f, 220.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "footage " << c.footage << " coarse " << c.tuneIndex << " fine " << c.fine
                                        << " master " << c.masterTune);
        EngineRig rig(44100.0f);
        // Range and fine are sent to every voice one by one, while master tune is sent once for
        // the whole engine.
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            rig.command.voice = v;
            rig.command.footage = c.footage;
            rig.command.tuneIndex = c.tuneIndex;
            rig.command.enable = 0;
            rig.send(CMD_OSC1_RANGE);
            rig.command.tune = c.fine;
            rig.send(CMD_OSC1_FINE);
        }
        rig.command.tune = c.masterTune;
        rig.send(CMD_MASTER_TUNE);
        // Two blocks run before the note, so the note does not start on the rig's first block.
        rig.render(2);
        rig.noteOn(69);
        const std::vector<float> out = rig.render(static_cast<int>(0.4 * 44100.0 / kBlockLength));
        // Measuring starts a quarter of the way in, which skips the note's start. The tolerance is
        // relative: 440 × 3e-4 = ±0.132 Hz.
        EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, 44100.0, out.size() / 4), c.hz, c.hz * 3e-4);
    }
}

TEST(VoiceChainEndToEnd, NoteOnPlaysItsPitch)
{
    struct Case
    {
        float rate;
        int32_t note;
        double hz;
    };
    // The pitches follow equal temperament from note 69 = 440 Hz; for example, note 60 gives 440 ×
    // 2^(-9/12) ≈ 261.63. Note 12 is expected at 27.5 Hz, the same as note 21, rather than at
    // 16.35 Hz.
    const Case cases[] = {{44100.0f, 69, 440.0},
                          {44100.0f, 60, 261.62},
                          {48000.0f, 81, 880.0},
                          {96000.0f, 45, 110.0},
                          {44100.0f, 21, 27.5},
                          {44100.0f, 12, 27.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " note " << c.note);
        EngineRig rig(c.rate);
        rig.render(2);
        rig.noteOn(c.note);
        const std::vector<float> out = rig.render(static_cast<int>(0.4 * c.rate / kBlockLength));
        const double pitch = audiomeasure::crossingFrequency(out, 0.0f, c.rate, out.size() / 4);
        // The note's own block is silent; the contour starts with the next one.
        for (int i = 0; i < kBlockLength; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
        // kBlockLength + 2 is the third sample of the second block, which must already carry
        // sound.
        EXPECT_NE(out[kBlockLength + 2], 0.0f);
        // The 0.1 Hz floor takes over at low notes: at 27.5 Hz the relative bound is only 27.5 ×
        // 3e-4 ≈ 0.008 Hz.
        EXPECT_NEAR(pitch, c.hz, std::max(0.1, c.hz * 3e-4));
        EXPECT_TRUE(audiomeasure::allFinite(out.data(), out.size()));
    }
}
