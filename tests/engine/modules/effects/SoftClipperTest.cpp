#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/effects/SoftClipper.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/engine/ScopedVectorPath.h"

using namespace audiomeasure;

namespace {
std::vector<float> clipSine(SoftClipper& clipper, float amplitude, int voice = 0)
{
    std::vector<float> y(8192);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0));
    for (size_t i = 0; i < y.size(); i += 44)
        clipper.processBlock(y.data() + i, static_cast<int32_t>(std::min<size_t>(44, y.size() - i)), voice);
    y.erase(y.begin(), y.begin() + 200);
    return y;
}
} // namespace

TEST(SoftClipper, ConstantInputsSettleOnTheArctangentCurve)
{
    const float inputs[] = {0.0f, 0.01f, -0.3f, 2.0f, -5.0f, 50.0f};
    for (float c : inputs)
    {
        SCOPED_TRACE(c);
        SoftClipper clipper;
        ASSERT_EQ(clipper.init(44100.0f), 0);
        std::vector<float> x(200, c);
        clipper.processBlock(x.data(), 200, 3);
        const float arg = std::fmin(std::fmax(1.00713f * c, -10.0f), 10.0f);
        EXPECT_NEAR(x.back(), 1.00632f * std::atan(arg), 2e-3f);
    }
}

TEST(SoftClipper, DistortionRisesSmoothlyWithLevelAndOutputStaysBounded)
{
    SoftClipper clipper;
    ASSERT_EQ(clipper.init(44100.0f), 0);
    // The hard bound: the curve's end times the decimation filter's absolute sum.
    double absoluteSum = 0.0;
    for (int i = 0; i < SoftClipper::kTapCount; ++i)
        absoluteSum += std::fabs(SoftClipper::filterTable()[i]);
    const float bound = static_cast<float>(std::atan(10.0) * absoluteSum);
    double previous = -200.0;
    for (float amplitude : {0.05f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 20.0f})
    {
        SCOPED_TRACE(amplitude);
        clipper.resetVoice(0);
        const std::vector<float> y = clipSine(clipper, amplitude);
        const double fundamental = magnitudeAt(y, 44100.0, 1000.0);
        const double harmonics = std::hypot(magnitudeAt(y, 44100.0, 3000.0), magnitudeAt(y, 44100.0, 5000.0));
        const double thd = toDb(harmonics / fundamental);
        EXPECT_GT(thd, previous);
        previous = thd;
        for (float v : y)
            ASSERT_LE(std::fabs(v), bound);
    }
}

TEST(SoftClipper, VoicesKeepSeparateHistories)
{
    SoftClipper clipper;
    ASSERT_EQ(clipper.init(44100.0f), 0);
    std::vector<float> loud(44, 3.0f);
    clipper.processBlock(loud.data(), 44, 1);
    std::vector<float> quiet(44, 0.0f);
    clipper.processBlock(quiet.data(), 44, 2);
    for (float v : quiet)
        EXPECT_EQ(v, 0.0f);
}

TEST(SoftClipper, SilenceBeforeInit)
{
    SoftClipper clipper;
    std::vector<float> x(44, 0.7f);
    clipper.processBlock(x.data(), 44, 0);
    for (float v : x)
        EXPECT_EQ(v, 0.0f);
    // The curve holds the values of its last knots beyond +-10.
    EXPECT_FLOAT_EQ(SoftClipper::curveHigh(), static_cast<float>(std::atan((16383 - 8192) / 819.2)));
    EXPECT_FLOAT_EQ(SoftClipper::curveLow(), static_cast<float>(std::atan(-10.0)));
}

namespace {
// Processes the batches of voices together through one clipper and one by one
// through another, on every path of the vector loops, with odd counts, a
// block longer than a segment and non-finite inputs, and expects each voice
// to get exactly the same samples.
void expectTogetherMatchesAlone(const std::vector<std::vector<int32_t>>& batches)
{
    for (VectorPath::Kind kind : ScopedVectorPath::available())
    {
        SCOPED_TRACE(static_cast<int>(kind));
        const ScopedVectorPath path(kind);
        SoftClipper together;
        SoftClipper alone;
        ASSERT_EQ(together.init(44100.0f), 0);
        ASSERT_EQ(alone.init(44100.0f), 0);
        for (int32_t count : {44, 7, 100, 44})
            for (size_t b = 0; b < batches.size(); ++b)
            {
                const std::vector<int32_t>& voices = batches[b];
                std::vector<std::vector<float>> a(voices.size()), s(voices.size());
                std::vector<float*> blocks;
                for (size_t k = 0; k < voices.size(); ++k)
                {
                    a[k].resize(static_cast<size_t>(count));
                    for (int32_t i = 0; i < count; ++i)
                        a[k][static_cast<size_t>(i)] =
                            (2.0f + static_cast<float>(k)) * static_cast<float>(std::sin(0.03 * (i + 17 * k + count)));
                    if (k == 1 && count == 7)
                        a[k][3] = std::numeric_limits<float>::quiet_NaN();
                    if (k == 0 && count == 100)
                        a[k][50] = -std::numeric_limits<float>::infinity();
                    s[k] = a[k];
                    blocks.push_back(a[k].data());
                }
                together.processBlocks(blocks.data(), voices.data(), static_cast<int32_t>(voices.size()), count);
                for (size_t k = 0; k < voices.size(); ++k)
                {
                    alone.processBlock(s[k].data(), count, voices[k]);
                    for (int32_t i = 0; i < count; ++i)
                        ASSERT_EQ(a[k][static_cast<size_t>(i)], s[k][static_cast<size_t>(i)])
                            << "batch " << b << " voice " << voices[k] << " sample " << i;
                }
            }
    }
}
} // namespace

// Several voices at once give each voice exactly what it gets alone, with a
// voice out of range and a voice named twice.
TEST(SoftClipper, VoicesTogetherMatchVoicesAlone)
{
    expectTogetherMatchesAlone({{0, 1, 2, 3, 4}, {5, 40, 6}, {7}, {8, 8, 9}, {1, 3}});
}

// The same for calls of eight voices and more, as the mixer makes them: full
// groups of eight, a group with voices left over, and groups holding a voice
// out of range or a voice named twice.
TEST(SoftClipper, ManyVoicesTogetherMatchVoicesAlone)
{
    expectTogetherMatchesAlone({{0, 1, 2, 3, 4, 5, 6, 7},
                                {31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15},
                                {8, 9, 10, 40, 11, 12, 13, 14, 0, 1},
                                {2, 3, 4, 5, 6, 7, 3, 8, 9},
                                {16, 17, 18, 19, 20, 21, 22, 23}});
}

// Eight voices given as rows get exactly what each voice gets alone, while
// their histories stay in the clipper's group between calls: also when a
// voice of the group is reset, is clipped on its own in between, or joins
// another group, and for counts beyond a segment and odd ones.
TEST(SoftClipper, RowsMatchVoicesAlone)
{
    const int32_t eight[8] = {4, 9, 0, 31, 12, 13, 2, 7};
    const int32_t shifted[8] = {9, 0, 31, 12, 13, 2, 7, 20};
    for (VectorPath::Kind kind : ScopedVectorPath::available())
    {
        SCOPED_TRACE(static_cast<int>(kind));
        const ScopedVectorPath path(kind);
        SoftClipper rowsClipper;
        SoftClipper alone;
        ASSERT_EQ(rowsClipper.init(44100.0f), 0);
        ASSERT_EQ(alone.init(44100.0f), 0);
        if (!rowsClipper.takesRows(eight))
        {
            EXPECT_EQ(kind, VectorPath::kPortable);
            continue;
        }
        int32_t step = 0;
        auto input = [&](int32_t k, int32_t i) {
            if (k == 5 && i == 3 && step == 2)
                return std::numeric_limits<float>::quiet_NaN();
            return (1.0f + static_cast<float>(k)) * static_cast<float>(std::sin(0.02 * (i + 31 * k + 97 * step)));
        };
        // Input k's samples through the clipper of single voices, as `voice`.
        auto clippedAlone = [&](int32_t k, int32_t voice, int32_t count) {
            std::vector<float> s(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                s[static_cast<size_t>(i)] = input(k, i);
            alone.processBlock(s.data(), count, voice);
            return s;
        };
        for (int32_t count : {44, 7, 100, 43, 44, 44, 44})
        {
            SCOPED_TRACE(step);
            // Between calls: a voice reset, a voice clipped alone, and a group of
            // blocks holding seven of the voices and one more.
            if (step == 3)
            {
                rowsClipper.resetVoice(eight[1]);
                alone.resetVoice(eight[1]);
            }
            if (step == 4)
            {
                std::vector<float> a(static_cast<size_t>(count), 0.25f), s = a;
                rowsClipper.processBlock(a.data(), count, eight[6]);
                alone.processBlock(s.data(), count, eight[6]);
                ASSERT_EQ(a, s);
            }
            if (step == 5)
            {
                std::vector<std::vector<float>> a(8, std::vector<float>(static_cast<size_t>(count)));
                std::vector<float*> blocks;
                for (int32_t k = 0; k < 8; ++k)
                {
                    for (int32_t i = 0; i < count; ++i)
                        a[static_cast<size_t>(k)][static_cast<size_t>(i)] = input(k, i);
                    blocks.push_back(a[static_cast<size_t>(k)].data());
                }
                rowsClipper.processBlocks(blocks.data(), shifted, 8, count);
                for (int32_t k = 0; k < 8; ++k)
                    ASSERT_EQ(a[static_cast<size_t>(k)], clippedAlone(k, shifted[k], count)) << "voice " << shifted[k];
            }
            std::vector<float> rows(static_cast<size_t>(8 * (count + SoftClipper::kRowsSpare)));
            for (int32_t i = 0; i < count; ++i)
                for (int32_t k = 0; k < 8; ++k)
                    rows[static_cast<size_t>(8 * i + k)] = input(k, i);
            rowsClipper.processRows(rows.data(), eight, count);
            for (int32_t k = 0; k < 8; ++k)
            {
                const std::vector<float> s = clippedAlone(k, eight[k], count);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(rows[static_cast<size_t>(8 * i + k)], s[static_cast<size_t>(i)])
                        << "voice " << eight[k] << " sample " << i;
            }
            ++step;
        }
    }
}

// Rows are taken only for eight distinct voices in range, after init, where
// the wide loops run.
TEST(SoftClipper, RowsOnlyForEightDistinctVoices)
{
    SoftClipper before;
    const int32_t good[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(before.takesRows(good));
    for (VectorPath::Kind kind : ScopedVectorPath::available())
    {
        SCOPED_TRACE(static_cast<int>(kind));
        const ScopedVectorPath path(kind);
        SoftClipper clipper;
        ASSERT_EQ(clipper.init(44100.0f), 0);
        const bool wide = kind != VectorPath::kPortable;
        EXPECT_EQ(clipper.takesRows(good), wide);
        const int32_t twice[8] = {0, 1, 2, 3, 4, 5, 6, 1};
        const int32_t outside[8] = {0, 1, 2, 3, 4, 5, 6, 32};
        const int32_t negative[8] = {-1, 1, 2, 3, 4, 5, 6, 7};
        for (const int32_t* voices : {twice, outside, negative})
            EXPECT_FALSE(clipper.takesRows(voices));
    }
}
