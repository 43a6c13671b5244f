// The vectorised voice-chain loops against their plain per-voice, per-sample
// form: the same inputs through both must agree to better than -100 dB of the
// output level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/modules/dsp/FastAtan.h"
#include "engine/modules/dsp/LogisticMap.h"
#include "engine/modules/filters/CLadderFilter.h"
#include "engine/modules/mixing/CAmplifier.h"
#include "engine/tables/LadderTables.h"
#include "tests/support/engine/ModuleRig.h"
#include "tests/support/engine/ScopedVectorPath.h"

namespace voice_chain_equivalence_test {

namespace {
// Two groups of the ladder's lanes, the second not full.
constexpr int32_t kVoices = 14;
// With seven settings, voices 0 to 6 use round 0 and voices 7 to 13 use round 1. Voice 9 (9 % 7 =
// 2) is idle, like voice 2.
constexpr int32_t kSettingCount = 7;
constexpr double kRate = 44100.0;

struct VoiceSetting
{
    // Idle voices are set to VOICE_IDLE in the filter. They are skipped by the reference and left
    // out of the comparison.
    bool active;
    float cutoff;   // Hz
    float emphasis; // 0..4
    float contour;  // contour amount
    double hz;      // input saw pitch
};

// Emphasis 0, in between, and at full self-oscillation; contours up and down;
// one idle voice so the active ones do not line up with the groups.
const VoiceSetting kSettings[kSettingCount] = {
    {true, 300.0f, 0.0f, 0.4f, 110.0},
    {true, 1200.0f, 2.5f, -0.3f, 220.0},
    {false, 800.0f, 1.0f, 0.2f, 330.0},
    {true, 80.0f, 4.0f, 0.6f, 55.0},
    {true, 5000.0f, 3.9f, 0.1f, 440.0},
    {true, 15000.0f, 0.7f, -0.5f, 1760.0},
    {true, 600.0f, 3.2f, 0.25f, 82.5},
};

// The settings again for the later voices, at other pitches and cutoffs.
VoiceSetting settingOf(int32_t v)
{
    // Example for v = 10: the base is setting 3 (80 Hz cutoff, 55 Hz input) at round 1, giving a
    // pitch of 55 × 1.3 = 71.5 Hz and a cutoff of 80 × 1.2 = 96 Hz.
    VoiceSetting setting = kSettings[v % kSettingCount];
    const int32_t round = v / kSettingCount;
    setting.hz *= 1.0 + 0.3 * round;
    setting.cutoff *= 1.0f + 0.2f * static_cast<float>(round);
    return setting;
}

// Input saw and envelope for voice v at sample n.
float inputSample(int32_t v, int64_t n)
{
    // t counts cycles in double, so the phase stays exact over long runs. Its fractional part
    // gives a saw that runs from -0.3 to +0.3.
    const double t = static_cast<double>(n) * settingOf(v).hz / kRate;
    return static_cast<float>(0.3 * (2.0 * (t - std::floor(t)) - 1.0));
}
float envelopeSample(int32_t v, int64_t n)
{
    // Fast attack, then a slow decay with a wobble: the cutoff moves every sample.
    const double t = static_cast<double>(n) / kRate;
    // The attack reaches 1 at t = 5 ms. The decay rate is 1.5 + v per second, so later voices fall
    // faster. The wobble scales the level between 0.8 and 1.0.
    const double a = std::min(1.0, t * 200.0) * std::exp(-t * (1.5 + v)) * (0.8 + 0.2 * std::sin(6.0 * t));
    return static_cast<float>(a);
}

// The ladder in its straightforward form: one voice at a time, one sample at a
// time, coefficients looked up for every sample.
class ReferenceLadder
{
public:
    // ratio reads from semitone[-120] to semitone[120], so the table handed in must hold at least
    // 241 entries.
    explicit ReferenceLadder(const float* semitones) : semitone(semitones + 120) {}

    // One block of every active voice, in voice order (the noise map is shared).
    void block(const std::vector<std::vector<float>>& in, const std::vector<std::vector<float>>& env,
               std::vector<std::vector<float>>& out)
    {
        // Idle voices are skipped entirely, so they never advance the shared noise or drift state.
        for (int32_t v = 0; v < kVoices; ++v)
            if (settingOf(v).active)
                voiceBlock(v, in[v].data(), env[v].data(), out[v].data());
    }

private:
    // in and y hold each of the four stages' previous input and output. p1 and p2 hold the last
    // two input samples for the sub-sample cubic. smoothCutoff starts at 1000 Hz. lastMod keeps
    // the previous block's final modulation value.
    struct Voice
    {
        double in[4] = {};
        double y[4] = {};
        double p1 = 0.0;
        double p2 = 0.0;
        float smoothCutoff = 1000.0f;
        float lastMod = 0.0f;
    };

    // Outside ±120 semitones the table's end entries are returned. Inside, the result interpolates
    // linearly between neighbours: m = 7.25 gives 0.75 × semitone[7] + 0.25 × semitone[8]. At m =
    // 120 exactly, i is clamped to 119 and f becomes 1, which lands on semitone[120].
    float ratio(float m) const
    {
        if (m > 120.0f)
            return semitone[120];
        if (m < -120.0f)
            return semitone[-120];
        const int32_t i = std::clamp(static_cast<int32_t>(m), -120, 119);
        const float f = m - static_cast<float>(i);
        return (1.0f - f) * semitone[i] + f * semitone[i + 1];
    }

    // env points at the block with two history samples before it.
    void voiceBlock(int32_t v, const float* x, const float* env, float* out)
    {
        Voice& s = voice[v];
        const VoiceSetting set = settingOf(v);
        // The drift state advances once per active voice block, but its value never reaches this
        // output. This matches the filter under test, which runs with drift depth 0.
        driftValue = logisticStep(driftValue, 1.0);
        // The cutoff moves 90% of the way to its target each block. From 1000 Hz toward 300 Hz it
        // goes to 370, then 307, then 300.7.
        s.smoothCutoff -= (s.smoothCutoff - set.cutoff) * 0.9f;

        // 108 semitones per unit of contour: contour 0.4 at envelope level 1 gives 43.2 semitones.
        const float depth = 108.0f * set.contour;
        // m[0] and m[1] come from the two history samples; the block's own values start at m[2].
        float m[kBlockLength + 2];
        bool constant = true;
        for (int32_t i = 0; i < kBlockLength + 2; ++i)
            m[i] = std::clamp(env[i] * depth, -240.0f, 240.0f);
        if (std::fabs(s.lastMod - m[2]) > 0.5f)
            constant = false;
        for (int32_t i = 3; i < kBlockLength + 2; ++i)
            if (std::fabs(m[i] - m[i - 1]) > 0.5f)
                constant = false;
        if (constant && std::fabs(s.lastMod - m[2]) > 0.5f)
        {
            const float step = (m[2] - s.lastMod) * (1.0f / static_cast<float>(kBlockLength));
            for (int32_t i = 0; i < kBlockLength; ++i)
                m[i + 2] = s.lastMod + static_cast<float>(i + 1) * step;
        }
        // The block's last modulation value is kept so the next block can compare against it.
        s.lastMod = m[kBlockLength + 1];

        const float r = set.emphasis;
        // Noise grows with the fourth power of emphasis: r = 4 gives 5e-5 × 256 = 0.0128. The leak
        // adds 0.00125 × r per semitone of modulation.
        const double noiseAmount = 5e-5 * static_cast<double>(r) * r * r * r;
        const double leak = 0.00125 * r;
        const LadderTables& t = LadderTables::standard();
        for (int32_t i = 0; i < kBlockLength; ++i)
        {
            double u = x[i];
            const float mi = m[i + 2];
            // With emphasis 0 the noise map does not step at all. Voice 0 therefore leaves the
            // shared sequence untouched, and both sides must skip it the same way.
            if (r != 0.0f)
            {
                noiseValue = logisticStep(noiseValue, 0.999);
                u += (2.0 * noiseValue - 1.0) * noiseAmount + mi * leak;
            }
            float cutoffHz, feedbackFactor, gainFactor;
            t.lookup(ratio(mi) * s.smoothCutoff, r, cutoffHz, feedbackFactor, gainFactor);
            const double e = gainFactor;
            // k is the feedback factor times r, divided by the gain. When r is 0, k is 0 and the
            // feedback term drops out.
            const double k = r != 0.0f ? feedbackFactor * r / e : 0.0;
            // 8 × kRate is twice the rate of the four sub-samples per sample. At 1000 Hz, g ≈ 1 −
            // 352800 / 6283.2 ≈ −55.15 and h ≈ 1 / 57.15.
            const double g = 1.0 - 8.0 * kRate / (2.0 * M_PI * cutoffHz);
            const double h = 1.0 / (2.0 - g);
            // Four sub-samples from a cubic through the last three inputs.
            const double sub[4] = {(0.875 * s.p1 + 0.28125 * s.p2 - 0.03125 * u) * e,
                                   (1.5 * s.p1 + 0.125 * s.p2 - 0.125 * u) * e,
                                   (2.375 * s.p1 + 0.03125 * s.p2 - 0.25125 * u) * e,
                                   u * e};
            // The input history shifts after the sub-samples are built, so the next sample's cubic
            // sees this one.
            s.p2 = s.p1;
            s.p1 = u;
            double sum = 0.0;
            for (double input : sub)
            {
                // Feedback comes from the last stage's previous output through fastAtan. It is
                // subtracted before the first stage.
                double stage = input - fastAtan(s.y[3]) * k;
                for (int32_t j = 0; j < 4; ++j)
                {
                    const double y = (stage + s.in[j] - g * s.y[j]) * h;
                    s.in[j] = stage;
                    s.y[j] = y;
                    stage = y;
                }
                sum += s.y[3];
            }
            // Half the sum of the four sub-sample outputs. Values below 1e-37 are flushed to
            // exactly 0.
            float o = static_cast<float>(0.5 * sum);
            out[i] = std::fabs(o) < 1e-37f ? 0.0f : o;
        }
        // Stage outputs below 1e-38 are zeroed at the end of each block, so tiny values do not
        // linger in the state.
        for (double& y : s.y)
            y = std::fabs(y) < 1e-38 ? 0.0 : y;
    }

    const float* semitone;
    Voice voice[kVoices];
    double noiseValue = 0.1;
    double driftValue = 0.1;
};
} // namespace

namespace {
// Runs the filter and the reference side by side on the active vector path.
void compareLadderWithPlainForm()
{
    CLadderFilter filter;
    ModuleMessage message = modulerig::sizedMessage();
    modulerig::SemitoneRatios semitones;
    semitones.handTo(message);
    ASSERT_EQ(filter.init(message, CLadderFilter::kSizesFromMessage, static_cast<float>(kRate)), 0);
    // Drift depth 0 keeps drift out of the filter's output, since the reference never applies
    // drift.
    message.driftDepth = 0.0f;
    message.driftRate = 2e-6f;
    filter.params(message, CLadderFilter::kDrift);

    std::vector<modulerig::TestPort> audio(kVoices);
    std::vector<modulerig::TestPort> envelope(kVoices);
    std::vector<SignalPort*> outs(kVoices);
    for (int32_t v = 0; v < kVoices; ++v)
    {
        message.voice = v;
        // Each voice gets its state, cutoff, emphasis and contour before the filter runs. Idle
        // voices are configured too, so the active voices do not line up with the lane groups.
        message.state = settingOf(v).active ? VOICE_ACTIVE : VOICE_IDLE;
        filter.params(message, CLadderFilter::kVoiceState);
        message.cutoff = settingOf(v).cutoff;
        message.emphasis = settingOf(v).emphasis;
        filter.params(message, CLadderFilter::kCutoffEmphasis);
        message.value = settingOf(v).contour;
        filter.params(message, CLadderFilter::kContour);
        filter.attachAudioInput(&audio[v].port, v);
        filter.attachInput(CLadderFilter::kInputEnvelope, &envelope[v].port, v, 0);
        outs[v] = filter.sourcePort(v);
    }

    // The reference uses the same semitone table that was handed to the filter.
    ReferenceLadder reference(semitones.ratios);
    std::vector<std::vector<float>> in(kVoices, std::vector<float>(kBlockLength));
    // Envelope rows hold two extra samples at the front for the history that voiceBlock reads.
    std::vector<std::vector<float>> env(kVoices, std::vector<float>(kBlockLength + 2));
    std::vector<std::vector<float>> expected(kVoices, std::vector<float>(kBlockLength));
    double signal[kVoices] = {};
    double error[kVoices] = {};
    int64_t n = 0;
    for (int32_t b = 0; b < 400; ++b, n += kBlockLength)
    {
        for (int32_t v = 0; v < kVoices; ++v)
        {
            // The lambdas capture n by reference, and n advances by kBlockLength per block, so
            // each block continues the same waveform.
            audio[v].next([&](int32_t i) { return inputSample(v, n + i); });
            envelope[v].next([&](int32_t i) { return envelopeSample(v, n + i); });
            for (int32_t i = 0; i < kBlockLength; ++i)
                in[v][i] = audio[v].port.data[i];
            // Indexes -2 and -1 read the port's history in front of data.
            for (int32_t i = -2; i < kBlockLength; ++i)
                env[v][i + 2] = envelope[v].port.data[i];
        }
        // The filter and the reference each process one block from identical inputs before their
        // outputs are compared.
        filter.process();
        reference.block(in, env, expected);
        for (int32_t v = 0; v < kVoices; ++v)
            if (settingOf(v).active)
                for (int32_t i = 0; i < kBlockLength; ++i)
                {
                    const double d = static_cast<double>(outs[v]->data[i]) - expected[v][i];
                    // Signal energy is taken from the reference and error energy from the
                    // difference, summed over all 400 blocks per voice.
                    signal[v] += static_cast<double>(expected[v][i]) * expected[v][i];
                    error[v] += d * d;
                }
    }
    for (int32_t v = 0; v < kVoices; ++v)
    {
        if (!settingOf(v).active)
            continue;
        SCOPED_TRACE(v);
        ASSERT_GT(signal[v], 0.0);
        // The 1e-300 floor keeps log10 finite when the two outputs match exactly. For example,
        // error 1e-12 against signal 1 gives −120 dB.
        const double db = 10.0 * std::log10(std::max(error[v], 1e-300) / signal[v]);
        EXPECT_LT(db, -100.0);
        // Setting TARN_PRINT_EQUIVALENCE prints each voice's figure for every path.
        if (std::getenv("TARN_PRINT_EQUIVALENCE") != nullptr)
            std::printf("path %d, voice %d: %.1f dB\n", VectorPath::active(), v, db);
    }
}
} // namespace

TEST(VoiceChainEquivalence, LadderMatchesItsPlainFormBeyondMinus100Db)
{
    // The comparison runs once for each available vector path. The path chosen is held for the
    // duration of that comparison.
    for (VectorPath::Kind kind : ScopedVectorPath::available())
    {
        SCOPED_TRACE(kind);
        const ScopedVectorPath path(kind);
        compareLadderWithPlainForm();
    }
}

TEST(VoiceChainEquivalence, AmplifierOutputBIsThePlainLowPassOfOutputA)
{
    // Output B's one-pole low-pass shares the DC blocker's loop; its plain form
    // run over output A must give the same samples.
    constexpr float kAmpRate = 44100.0f;
    CAmplifier amp;
    ModuleMessage message = modulerig::sizedMessage();
    ASSERT_EQ(amp.init(message, CAmplifier::kSizesFromMessage, kAmpRate), 0);
    modulerig::TestPort input;
    modulerig::TestPort envelope(0);
    SignalPort* a = amp.sourcePort(CAmplifier::kPortA, 0);
    SignalPort* b = amp.sourcePort(CAmplifier::kPortB, 0);
    amp.attachInput(CAmplifier::kInputAudio, &input.port, 0, 1);
    amp.attachInput(CAmplifier::kInputEnvelope, &envelope.port, 0, 2);
    message.voice = 0;
    message.state = VOICE_ACTIVE;
    amp.params(message, CAmplifier::kVoiceState);
    message.value = 1.0f;
    amp.params(message, CAmplifier::kVolume);

    // k1 = 1 − 44100 × 2 × 0.00125 = −109.25, and k2 = 1 / 111.25 ≈ 0.008989.
    const float k1 = 1.0f - kAmpRate * 2.0f * 0.00125f;
    const float k2 = 1.0f / (2.0f - k1);
    float prevA = 0.0f;
    float prevB = 0.0f;
    double signal = 0.0;
    double error = 0.0;
    int64_t n = 0;
    for (int32_t block = 0; block < 300; ++block, n += kBlockLength)
    {
        // The input is voice 1's saw shifted up by 0.2; the envelope is voice 2's.
        input.next([&](int32_t i) { return inputSample(1, n + i) + 0.2f; });
        envelope.next([&](int32_t i) { return envelopeSample(2, n + i); });
        amp.process();
        for (int32_t i = 0; i < kBlockLength; ++i)
        {
            // The plain low-pass is applied to output A's samples, with its state carried across
            // blocks in prevA and prevB.
            prevB = (a->data[i] + prevA - k1 * prevB) * k2;
            prevA = a->data[i];
            const double d = static_cast<double>(b->data[i]) - prevB;
            signal += static_cast<double>(prevB) * prevB;
            error += d * d;
        }
    }
    // A zero signal would make the dB ratio meaningless, so it stops the test.
    ASSERT_GT(signal, 0.0);
    const double db = 10.0 * std::log10(std::max(error, 1e-300) / signal);
    EXPECT_LT(db, -100.0);
    if (std::getenv("TARN_PRINT_EQUIVALENCE") != nullptr)
        std::printf("amplifier output B: %.1f dB\n", db);
}

TEST(VoiceChainEquivalence, LogisticMapStepsAsItsPlainFormula)
{
    // Every value of long runs at the rates the engine draws with, bit for bit,
    // and the moves off both fixed points.
    const auto plain = [](double x, double r) {
        // 4rx(1 − x) maps both 0 and 1 to 0. Exact 0 and 1 are therefore replaced by 1e-6 and
        // 0.999999, moving the value off those fixed points.
        x = 4.0 * r * x * (1.0 - x);
        if (x == 0.0)
            return 1e-6;
        if (x == 1.0)
            return 0.999999;
        return x;
    };
    // 0.999 and 1.0 are the rates the reference ladder uses for its noise and drift maps.
    for (double rate : {0.98, 0.999, 1.0})
    {
        SCOPED_TRACE(rate);
        double x = 0.1;
        double expected = 0.1;
        for (int32_t i = 0; i < 100000; ++i)
        {
            x = logisticStep(x, rate);
            expected = plain(expected, rate);
            ASSERT_EQ(x, expected) << "step " << i;
        }
    }
    EXPECT_EQ(logisticStep(0.0, 0.999), 1e-6);
    // 4 × 0.999 × 1 × 0 = 0, which is replaced by 1e-6.
    EXPECT_EQ(logisticStep(1.0, 0.999), 1e-6);
    // 4 × 1 × 0.5 × 0.5 = 1, which is replaced by 0.999999.
    EXPECT_EQ(logisticStep(0.5, 1.0), 0.999999);
}

} // namespace voice_chain_equivalence_test
