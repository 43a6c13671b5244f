/*
 * Tests a formant filter steered by a cursor point in a unit square of vowel positions. After it
 * settles on the first vowel entry, the band centres must land on blended formant frequencies, and
 * white noise through the filter must show spectral peaks there. Mix 0 and switching the filter
 * off must both pass the input. The LFO must turn the cursor about (0.5, 0.5) at a fixed radius.
 * Voice modulation of the cursor must be averaged over the sounding voices and clamped to [0, 1],
 * and output must stay finite under non-finite input and parameters. runBlocks advances the filter
 * on silence, filterSignal pushes a signal through whole blocks, and HeldPort feeds a SignalPort
 * one value the test can change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/filters/CFormantFilter.h"
#include "engine/tables/VowelTable.h"
#include "tests/support/audio/AudioMeasure.h"

namespace formant_filter_test {
// Used both as the filter's sample rate and to map spectrum bins and crossings back to Hz, so the
// two must agree.
constexpr double kRate = 44100.0;
// Point index that these tests move and read back as the cursor; index 2 in the clamping test is a
// separate point.
constexpr int32_t kCursor = 5;

// Feeds zeroed buffers so gliding parameters, the LFO and the band centres advance with no signal;
// the output is thrown away.
void runBlocks(CFormantFilter& filter, int32_t blocks)
{
    float left[kBlockLength] = {};
    float right[kBlockLength] = {};
    for (int32_t b = 0; b < blocks; ++b)
        filter.process(left, right, kBlockLength);
}

// Runs signal through the filter block by block; returns the left output.
std::vector<float> filterSignal(CFormantFilter& filter, const std::vector<float>& in)
{
    // Both channels get a copy of the input because process works in place on the buffers.
    std::vector<float> left(in);
    std::vector<float> right(in);
    // Only whole blocks are processed; samples after the last full block stay as copied from the
    // input.
    for (size_t at = 0; at + kBlockLength <= in.size(); at += kBlockLength)
        filter.process(left.data() + at, right.data() + at, kBlockLength);
    return left;
}

// The port points at this object's own value, so a later change to value is read by the filter on
// its next block; a copied HeldPort would still point at the original's value.
struct HeldPort
{
    explicit HeldPort(float v)
    {
        value = v;
        port.data = &value;
    }
    float value = 0.0f;
    SignalPort port;
};

TEST(FormantFilter, NoiseThroughVowelAPeaksAtTheBlendedFormants)
{
    CFormantFilter filter;
    filter.setSampleRate(static_cast<float>(kRate));
    filter.setOn(1);
    filter.setMix(1.0f);
    // Puts the cursor on the first vowel table entry; the comment below shows that position still
    // gives two other vowels some weight.
    filter.setPoint(kCursor, kVowelTable[0].x, kVowelTable[0].y);
    // 1500 silent blocks let the band centres finish gliding before getCentre is read.
    runBlocks(filter, 1500);

    // Weights A 0.878, E and U 0.061 each: the bands settle on these.
    const double expected[5] = {737.6, 1174.4, 2802.5, 3814.7, 4892.1};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_NEAR(filter.getCentre(k), expected[k], 0.5) << "band " << k;

    // 262144 noise samples at level 0.5 with seed 11; the averaged spectrum smooths the noise so
    // single peaks can be located.
    const std::vector<float> out = filterSignal(filter, audiomeasure::whiteNoise(1 << 18, 0.5f, 11));
    const std::vector<double> spectrum = audiomeasure::averagedSpectrum(out, 8192);
    // The valley for band 0 lies midway between 300 Hz and 737.6 Hz, at 518.8 Hz; later valleys
    // sit midway between neighbouring formants.
    double previous = 300.0;
    for (int32_t k = 0; k < 5; ++k)
    {
        // The peak is searched within ±15% of the expected centre, e.g. 627 to 848 Hz for band 0,
        // and must fall within 1% (about 7.4 Hz there).
        const double peak = audiomeasure::peakFrequency(spectrum, kRate, expected[k] * 0.85, expected[k] * 1.15);
        EXPECT_NEAR(peak, expected[k], expected[k] * 0.01) << "band " << k;
        // Each peak stands well above the valley below it.
        const double valley = (previous + expected[k]) * 0.5;
        // Compares a 6 Hz band around the peak with a 20 Hz band around the valley; the peak must
        // be more than 12 dB higher.
        const double ratio = audiomeasure::bandMagnitude(spectrum, kRate, peak - 3.0, peak + 3.0)
                             / audiomeasure::bandMagnitude(spectrum, kRate, valley - 10.0, valley + 10.0);
        EXPECT_GT(audiomeasure::toDb(ratio), 12.0) << "band " << k;
        previous = expected[k];
    }
}

TEST(FormantFilter, DryWetZeroPassesTheInput)
{
    CFormantFilter filter;
    filter.setOn(1);
    filter.setMix(0.0f);
    // A long settle so any glide of the mix reaches 0; after that only rounding may separate
    // output from input.
    runBlocks(filter, 3000);
    const std::vector<float> in = audiomeasure::whiteNoise(kBlockLength * 50, 0.8f, 3);
    const std::vector<float> out = filterSignal(filter, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i], in[i], 1e-6f) << i;
}

TEST(FormantFilter, SwitchedOffPassesTheInputAndKeepsTheCursor)
{
    CFormantFilter filter;
    filter.setPoint(kCursor, 0.2f, 0.4f);
    filter.setOn(1);
    runBlocks(filter, 1);
    filter.setOn(0);
    const std::vector<float> in = audiomeasure::whiteNoise(kBlockLength * 4, 1.0f, 5);
    // Exact equality: when off, the filter must not touch a single sample.
    EXPECT_EQ(filterSignal(filter, in), in);

    // Moving the cursor while off does not last.
    filter.setPoint(kCursor, 0.9f, 0.9f);
    // One block with the filter off is enough for the earlier position (0.2, 0.4) to come back.
    runBlocks(filter, 1);
    float x = 0.0f;
    float y = 0.0f;
    filter.getPoint(kCursor, x, y);
    EXPECT_FLOAT_EQ(x, 0.2f);
    EXPECT_FLOAT_EQ(y, 0.4f);
}

TEST(FormantFilter, RotationKeepsTheRadiusAndTurnsByTheRate)
{
    CFormantFilter filter;
    filter.setOn(1);
    // Starts 0.3 to the right of the centre (0.5, 0.5), at angle 0, matching the initial value of
    // last.
    filter.setPoint(kCursor, 0.8f, 0.5f);
    filter.setLfoRate(2.0f); // 0.04 radian per block
    filter.setLfoOn(1.0f);
    const int32_t blocks = 50;
    double unwrapped = 0.0;
    double last = 0.0;
    for (int32_t b = 0; b < blocks; ++b)
    {
        runBlocks(filter, 1);
        float x = 0.0f;
        float y = 0.0f;
        // getPoint reports a move on every block, because rotation shifts the cursor each block.
        EXPECT_TRUE(filter.getPoint(kCursor, x, y));
        EXPECT_NEAR(std::hypot(x - 0.5, y - 0.5), 0.3, 1e-4);
        float radius = 0.0f;
        radius = filter.getRadius();
        EXPECT_NEAR(radius, 0.3f, 1e-4f);
        const double angle = std::atan2(y - 0.5, x - 0.5);
        double d = angle - last;
        // Folds the step into [-π, π] so crossing the ±π line counts as a small turn: 3.12 to
        // -3.12 gives -6.24 + 2π ≈ +0.04.
        d -= 2.0 * M_PI * std::round(d / (2.0 * M_PI));
        unwrapped += d;
        last = angle;
    }
    // 50 blocks at 0.04 rad is 2.0 rad in all, allowed ±5% (0.1 rad).
    EXPECT_NEAR(unwrapped, 0.04 * blocks, 0.04 * blocks * 0.05);
}

TEST(FormantFilter, CursorModulationIsAveragedAndClamped)
{
    CFormantFilter filter;
    filter.setOn(1);
    filter.setPoint(kCursor, 0.3f, 0.6f);
    HeldPort a(0.5f);
    HeldPort b(0.5f);
    HeldPort down(-2.0f);
    // A return of 0 means the connection was accepted; the two X sources share slot 4 under
    // different voice indices.
    ASSERT_EQ(filter.connectModulation(CFormantFilter::kModX, &a.port, 0, 4), 0);
    ASSERT_EQ(filter.connectModulation(CFormantFilter::kModX, &b.port, 1, 4), 0);
    ASSERT_EQ(filter.connectModulation(CFormantFilter::kModY, &down.port, 0, 9), 0);
    filter.setVoiceCount(8);
    // With 2 sounding voices, X = 0.3 + (0.5 + 0.5) / 2 = 0.8; Y = 0.6 - 2 falls below 0 and
    // clamps to 0.
    filter.setActiveVoices(2);
    runBlocks(filter, 1);
    EXPECT_FLOAT_EQ(filter.getModX(), 0.8f);
    EXPECT_FLOAT_EQ(filter.getModY(), 0.0f);

    // The average rises to 3.0, so X = 3.3, which clamps to 1.0.
    a.value = b.value = 3.0f;
    runBlocks(filter, 1);
    EXPECT_FLOAT_EQ(filter.getModX(), 1.0f);

    // No sounding voice: no modulation.
    filter.setActiveVoices(0);
    runBlocks(filter, 1);
    // With no sounding voice, X falls back to the unmodulated 0.3.
    EXPECT_FLOAT_EQ(filter.getModX(), 0.3f);

    // After both X sources are removed, X stays at 0.3 even with voices sounding; the Y source is
    // still connected.
    filter.disconnectModulation(CFormantFilter::kModX, 0, 4);
    filter.disconnectModulation(CFormantFilter::kModX, 1, 4);
    filter.setActiveVoices(2);
    runBlocks(filter, 1);
    EXPECT_FLOAT_EQ(filter.getModX(), 0.3f);
}

TEST(FormantFilter, PointsClampAndReportMovesOnce)
{
    CFormantFilter filter;
    float x = 0.0f;
    float y = 0.0f;
    // Before any setPoint, point 2 reads (0.6, 0.7) and getPoint returns false, since no move is
    // pending.
    EXPECT_FALSE(filter.getPoint(2, x, y));
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(y, 0.7f);
    // 1.5 clamps to 1 and -0.5 to 0; the first read reports the move and the second does not.
    filter.setPoint(2, 1.5f, -0.5f);
    EXPECT_TRUE(filter.getPoint(2, x, y));
    EXPECT_FALSE(filter.getPoint(2, x, y));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    // A NaN x leaves the cursor reading 0.5.
    filter.setPointX(kCursor, std::nanf(""));
    filter.getPoint(kCursor, x, y);
    EXPECT_EQ(x, 0.5f);
}

TEST(FormantFilter, ContractFiniteOutputForExtremeAndNotANumberInput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    CFormantFilter filter;
    filter.setOn(1);
    filter.setMix(1.0f);
    // Full resonance, a NaN LFO rate and a NaN Y modulation are all in force while the bad samples
    // arrive.
    filter.setResonance(1.0f);
    filter.setLfoRate(nan);
    filter.setLfoOn(1.0f);
    filter.setPoint(kCursor, 0.1f, 0.9f);
    HeldPort wild(nan);
    ASSERT_EQ(filter.connectModulation(CFormantFilter::kModY, &wild.port, 0, 1), 0);
    filter.setVoiceCount(32);
    filter.setActiveVoices(1);
    // The same filter runs every case in turn, so state left by one bad value carries into the
    // next.
    for (const float bad : {nan, inf, -inf, 1e20f, -1e20f})
    {
        SCOPED_TRACE(bad);
        std::vector<float> in = audiomeasure::whiteNoise(kBlockLength * 20, 1.0f, 9);
        in[50] = bad;
        in[51] = bad;
        const std::vector<float> out = filterSignal(filter, in);
        EXPECT_TRUE(audiomeasure::allFinite(out.data(), out.size()));
        // A non-finite sample counts as silence: nothing rings on.
        if (!std::isfinite(bad))
        {
            // Only the non-finite cases must end quiet in the last block; the huge finite values
            // need only stay finite.
            EXPECT_LT(audiomeasure::rmsDb(out.data() + out.size() - kBlockLength, kBlockLength), 40.0);
        }
    }
}

} // namespace formant_filter_test
