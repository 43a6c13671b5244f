// The soft clipper against its plain form: double-precision sums over the
// doubled histories and the sampled arctangent curve with linear
// interpolation, one sample at a time. Both paths of the vector loops must
// stay below -100 dB of the signal and within 1e-5 of full scale on every
// sample, on signals like the ones the voice chain feeds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/modules/effects/SoftClipper.h"
#include "tests/support/engine/ScopedVectorPath.h"

namespace soft_clipper_equivalence_test {
constexpr double kRate = 44100.0;

class ReferenceClipper
{
public:
    ReferenceClipper() : curve(16384)
    {
        for (int32_t i = 0; i < 16384; ++i)
            curve[static_cast<size_t>(i)] = static_cast<float>(std::atan((i - 8192) / 819.2));
    }

    void reset(int32_t v) { voices[v] = Voice{}; }

    void process(float* samples, int32_t count, int32_t v)
    {
        const double* h = SoftClipper::filterTable();
        Voice& s = voices[v];
        for (int32_t n = 0; n < count; ++n)
        {
            float x = samples[n];
            if (!std::isfinite(x))
                x = std::isnan(x) ? 0.0f : std::copysign(1e6f, x);
            // in[32] is the newest input; the sums use the 32 before it.
            std::copy(s.in + 1, s.in + 33, s.in);
            s.in[32] = x;
            double y0 = 0.0, y1 = 0.0;
            for (int32_t j = 0; j < 32; ++j)
            {
                y0 += static_cast<double>(s.in[j]) * h[63 - 2 * j];
                y1 += static_cast<double>(s.in[j]) * h[64 - 2 * j];
            }
            std::copy(s.over + 2, s.over + 66, s.over);
            s.over[64] = shape(2.0f * static_cast<float>(y0));
            s.over[65] = shape(2.0f * static_cast<float>(y1));
            double sum = 0.0;
            for (int32_t j = 0; j < 66; ++j)
                sum += static_cast<double>(s.over[j]) * h[65 - j];
            samples[n] = static_cast<float>(sum);
        }
    }

private:
    struct Voice
    {
        float in[33] = {};
        float over[66] = {};
    };

    float shape(float y) const
    {
        if (y >= 10.0f)
            return curve[16383];
        if (y < -10.0f)
            return curve[0];
        const float p = y * 819.2f + 8192.0f;
        const int32_t i = static_cast<int32_t>(p);
        const float f = p - static_cast<float>(i);
        const float next = i + 1 < 16384 ? curve[static_cast<size_t>(i + 1)] : curve[static_cast<size_t>(i)];
        return (1.0f - f) * curve[static_cast<size_t>(i)] + f * next;
    }

    std::vector<float> curve;
    Voice voices[kMaxVoices];
};

// Naive saw of the given pitch, -1..1.
double saw(double hz, int64_t n)
{
    const double t = static_cast<double>(n) * hz / kRate;
    return 2.0 * (t - std::floor(t)) - 1.0;
}

struct Case
{
    const char* name;
    // Sample n of voice v.
    std::function<float(int32_t v, int64_t n)> signal;
    // Whether voice v's note has just ended before sample n (the owner resets it).
    std::function<bool(int32_t v, int64_t n)> noteEnds;
};

const Case kCases[] = {
    {"sustained chord",
     [](int32_t v, int64_t n) {
         const double root = 110.0 * std::pow(2.0, v / 7.0);
         return static_cast<float>(0.6 * (saw(root, n) + saw(root * 1.5, n) + 0.5 * saw(root * 2.01, n)));
     },
     [](int32_t, int64_t) { return false; }},
    {"drive sweep",
     [](int32_t v, int64_t n) {
         // From 0.01 to 30 over two seconds, then back down; a DC offset on odd voices.
         const double t = static_cast<double>(n % 88200) / 88200.0;
         const double drive = 0.01 * std::pow(3000.0, t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t);
         return static_cast<float>(drive * (saw(220.0 + 30.0 * v, n) + (v % 2) * 0.3));
     },
     [](int32_t, int64_t) { return false; }},
    {"notes starting and ending",
     [](int32_t v, int64_t n) {
         // 0.2 s notes with 0.1 s gaps, each voice offset, decaying from a sharp start.
         const int64_t period = 13230;
         const int64_t at = (n + 1000 * v) % period;
         if (at >= 8820)
             return 0.0f;
         const double env = std::exp(-static_cast<double>(at) / 4000.0);
         return static_cast<float>(4.0 * env * saw(330.0 + 50.0 * v, n));
     },
     [](int32_t v, int64_t n) { return (n + 1000 * v) % 13230 == 8820 + 2000; }},
};

struct Errors
{
    double signal = 0.0;
    double error = 0.0;
    double worst = 0.0;
};

// Runs a case through both clippers for a few seconds, in blocks of the given sizes, voice after voice.
Errors runCase(const Case& c, const std::vector<int32_t>& blocks)
{
    constexpr int32_t kVoices = 5;
    constexpr int64_t kSamples = 3 * 44100;
    SoftClipper clipper;
    EXPECT_EQ(clipper.init(static_cast<float>(kRate)), 0);
    ReferenceClipper reference;
    Errors e;
    std::vector<float> fast(256), plain(256);
    size_t which = 0;
    for (int64_t n = 0; n < kSamples;)
    {
        const int32_t count = blocks[which++ % blocks.size()];
        for (int32_t v = 0; v < kVoices; ++v)
        {
            for (int64_t i = n; i < n + count; ++i)
                if (c.noteEnds(v, i))
                {
                    clipper.resetVoice(v);
                    reference.reset(v);
                }
            for (int32_t i = 0; i < count; ++i)
                fast[static_cast<size_t>(i)] = plain[static_cast<size_t>(i)] = c.signal(v, n + i);
            clipper.processBlock(fast.data(), count, v);
            reference.process(plain.data(), count, v);
            for (int32_t i = 0; i < count; ++i)
            {
                const double d = static_cast<double>(fast[static_cast<size_t>(i)]) - plain[static_cast<size_t>(i)];
                e.signal += static_cast<double>(plain[static_cast<size_t>(i)]) * plain[static_cast<size_t>(i)];
                e.error += d * d;
                e.worst = std::max(e.worst, std::fabs(d));
            }
        }
        n += count;
    }
    return e;
}

TEST(SoftClipperEquivalence, EveryPathMatchesThePlainFormBeyondMinus100Db)
{
    // The engine's blocks, and odd sizes that split and straddle the segments.
    const std::vector<std::vector<int32_t>> blockings = {{44}, {1, 7, 100, 48, 49, 13}};
    for (VectorPath::Kind kind : ScopedVectorPath::available())
    {
        const ScopedVectorPath path(kind);
        for (const Case& c : kCases)
            for (const std::vector<int32_t>& blocks : blockings)
            {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", path " << kind << ", " << blocks.size() << " block sizes");
                const Errors e = runCase(c, blocks);
                ASSERT_GT(e.signal, 0.0);
                const double db = 10.0 * std::log10(std::max(e.error, 1e-300) / e.signal);
                EXPECT_LT(db, -100.0);
                EXPECT_LT(e.worst, 1e-5);
                if (std::getenv("TARN_PRINT_EQUIVALENCE") != nullptr)
                    std::printf(
                        "%s, path %d, %zu sizes: %.1f dB, worst %.2e\n", c.name, kind, blocks.size(), db, e.worst);
            }
    }
}

TEST(SoftClipperEquivalence, NonFiniteInputsReadAsTheirStandIns)
{
    for (VectorPath::Kind kind : ScopedVectorPath::available())
    {
        const ScopedVectorPath path(kind);
        SoftClipper clipper;
        ASSERT_EQ(clipper.init(static_cast<float>(kRate)), 0);
        ReferenceClipper reference;
        std::vector<float> fast(44, 0.0f);
        fast[3] = NAN;
        fast[10] = INFINITY;
        fast[20] = -INFINITY;
        std::vector<float> plain = fast;
        for (int32_t b = 0; b < 3; ++b)
        {
            clipper.processBlock(fast.data(), 44, 0);
            reference.process(plain.data(), 44, 0);
            for (int32_t i = 0; i < 44; ++i)
            {
                ASSERT_TRUE(std::isfinite(fast[static_cast<size_t>(i)]));
                EXPECT_NEAR(fast[static_cast<size_t>(i)], plain[static_cast<size_t>(i)], 1e-5f) << "path " << kind;
            }
        }
    }
}

} // namespace soft_clipper_equivalence_test
