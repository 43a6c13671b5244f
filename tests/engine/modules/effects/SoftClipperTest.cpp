#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/modules/effects/SoftClipper.h"
#include "tests/support/audio/AudioMeasure.h"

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
