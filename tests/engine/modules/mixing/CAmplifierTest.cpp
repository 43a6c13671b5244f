/*
 * Tests a per-voice amplifier with two outputs. Port A drops a constant input to zero over time,
 * and port B, measured against A, falls like a one-pole low-pass with its -3 dB point near 127 Hz.
 * Gain follows the envelope, the volume and an optional AM input, and a non-finite input silences
 * its whole block before the voice recovers. Soft clipping keeps the output within a computed
 * bound, and rendering voices in groups on every vector path must match each voice rendered alone,
 * bit for bit. AmpRig sets up voice 0 with an envelope held at 1 and volume 1, and run pushes a
 * sample-indexed source through whole blocks, collecting ports A and B.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/modules/mixing/CAmplifier.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/engine/ModuleRig.h"
#include "tests/support/engine/ScopedVectorPath.h"

using namespace audiomeasure;

namespace amplifier_test {
constexpr double kRate = 44100.0;

struct AmpRig
{
    CAmplifier amp;
    // sizedMessage supplies the sizes that init reads under kSizesFromMessage.
    ModuleMessage message = modulerig::sizedMessage();
    modulerig::TestPort input;
    modulerig::TestPort envelope{1};
    SignalPort* a = nullptr;
    SignalPort* b = nullptr;

    AmpRig()
    {
        amp.init(message, CAmplifier::kSizesFromMessage, 44100.0f);
        a = amp.sourcePort(CAmplifier::kPortA, 0);
        b = amp.sourcePort(CAmplifier::kPortB, 0);
        amp.attachInput(CAmplifier::kInputAudio, &input.port, 0, 1);
        envelope.fill(1.0f);
        amp.attachInput(CAmplifier::kInputEnvelope, &envelope.port, 0, 2);
        message.voice = 0;
        message.state = VOICE_ACTIVE;
        amp.params(message, CAmplifier::kVoiceState);
        message.value = 1.0f;
        amp.params(message, CAmplifier::kVolume);
    }
    template <typename Source>
    void run(int blocks, Source source, std::vector<float>* outA, std::vector<float>* outB = nullptr)
    {
        int n = 0;
        for (int i = 0; i < blocks; ++i)
        {
            input.next([&](int32_t) { return source(n++); });
            amp.process();
            if (outA != nullptr)
                outA->insert(outA->end(), a->data, a->data + kBlockLength);
            if (outB != nullptr)
                outB->insert(outB->end(), b->data, b->data + kBlockLength);
        }
    }
};

// Returns a function of the sample index, turned into time through kRate.
auto sine(double hz, float amplitude)
{
    return [hz, amplitude](int n) { return amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * n / kRate)); };
}

TEST(CAmplifier, DcBlockerRemovesAConstantInput)
{
    AmpRig rig;
    std::vector<float> y;
    rig.run(
        1000, [](int) { return 0.5f; }, &y);
    // The constant still passes early on (above 0.3 at sample 100) but is below 1e-4 after 1000
    // blocks.
    EXPECT_GT(y[100], 0.3f);
    EXPECT_LT(std::fabs(y.back()), 1e-4f);
}

TEST(CAmplifier, GainFollowsEnvelopeVolumeAndAm)
{
    struct Case
    {
        bool attachAm;
        float am;
        float envelope;
        double gain;
    };
    // Volume 1 is sent as target 0.5; without AM the gain settles at twice the envelope.
    // An attached AM source reading exactly 0 sits at the bottom of the AM curve.
    const Case cases[] = {{false, 0.0f, 1.0f, 1.0},
                          {false, 0.0f, 0.5f, 0.5},
                          {true, 0.0f, 1.0f, 0.5 * (1.0 + 0.000125)},
                          {true, 1.0f, 1.0f, 0.5 * (1.0 + std::sqrt(20.0))},
                          {true, -1.0f, 1.0f, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attachAm << " " << c.am << " " << c.envelope);
        AmpRig rig;
        rig.envelope.fill(c.envelope);
        modulerig::TestPort am(1);
        am.fill(c.am);
        if (c.attachAm)
        {
            // Only cases with attachAm connect the AM port; in the others its value plays no part.
            ASSERT_EQ(rig.amp.attachInput(CAmplifier::kInputAm, &am.port, 0, 9), 0);
        }
        std::vector<float> y;
        rig.run(400, sine(1000.0, 0.1f), &y);
        // Drops the first 200 blocks so the gain glide and the DC blocker settle; the 1e-6 term
        // keeps a tolerance when the expected gain is 0.
        y.erase(y.begin(), y.begin() + 200 * kBlockLength);
        EXPECT_NEAR(magnitudeAt(y, kRate, 1000.0), 0.1 * c.gain, 0.1 * c.gain * 0.01 + 1e-6);
    }
}

TEST(CAmplifier, OutputBIsAOnePoleLowPassNear127Hz)
{
    struct Case
    {
        double hz;
        double db;
    };
    // -3 dB at 127 Hz, and -20 dB a decade higher at 1270 Hz, the slope of a single pole.
    const Case cases[] = {{40.0, -0.4}, {127.0, -3.0}, {1270.0, -20.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hz);
        AmpRig rig;
        std::vector<float> a, b;
        rig.run(600, sine(c.hz, 0.1f), &a, &b);
        a.erase(a.begin(), a.begin() + 300 * kBlockLength);
        b.erase(b.begin(), b.begin() + 300 * kBlockLength);
        // B's response is taken relative to A at the same frequency, over the last 300 blocks.
        EXPECT_NEAR(toDb(magnitudeAt(b, kRate, c.hz) / magnitudeAt(a, kRate, c.hz)), c.db, 0.5);
    }
}

TEST(CAmplifier, NonFiniteInputSilencesItsBlockAndTheVoiceRecovers)
{
    struct Case
    {
        int softClip;
        float poison;
    };
    const Case cases[] = {{0, std::nanf("")}, {0, INFINITY}, {1, std::nanf("")}, {1, -INFINITY}};
    constexpr int kPoisonedBlock = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "soft clip " << c.softClip << ", " << c.poison);
        AmpRig rig;
        rig.message.flag = c.softClip;
        rig.amp.params(rig.message, CAmplifier::kSoftClip);
        const auto tone = sine(440.0, 0.1f);
        std::vector<float> a, b;
        rig.run(
            40, [&](int n) { return n == kPoisonedBlock * kBlockLength + 7 ? c.poison : tone(n); }, &a, &b);
        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(a[i]) && std::isfinite(b[i])) << "sample " << i;
        }
        // The whole of block 20 must be exactly zero on both ports, not only the poisoned sample.
        for (int i = 0; i < kBlockLength; ++i)
        {
            EXPECT_EQ(a[kPoisonedBlock * kBlockLength + i], 0.0f);
            EXPECT_EQ(b[kPoisonedBlock * kBlockLength + i], 0.0f);
        }
        // The blocks before and after sound at the same level (within 1 dB).
        const double before = rmsDb(a, 10 * kBlockLength, kPoisonedBlock * kBlockLength);
        EXPECT_GT(before, -30.0);
        EXPECT_NEAR(rmsDb(a, a.size() - 10 * kBlockLength), before, 1.0);
    }
}

TEST(CAmplifier, SoftClipBoundsTheOutput)
{
    AmpRig rig;
    rig.message.flag = 1;
    rig.amp.params(rig.message, CAmplifier::kSoftClip);
    std::vector<float> y;
    // A sine of amplitude 100 drives deep into the clipper. The peak must exceed 5, yet stay
    // within 4·atan(10) ≈ 5.88 times the sum of absolute filter taps, the most those taps can give
    // from inputs no larger than 5.88.
    rig.run(300, sine(200.0, 100.0f), &y);
    const float peak = peakLevel(y);
    double absoluteSum = 0.0;
    for (int i = 0; i < SoftClipper::kTapCount; ++i)
        absoluteSum += std::fabs(SoftClipper::filterTable()[i]);
    EXPECT_GT(peak, 5.0f);
    EXPECT_LE(peak, 4.0 * std::atan(10.0) * absoluteSum);
}

// Voices rendered side by side, eight to a group and the rest in a smaller
// one, each give what the voice gives rendered alone, with and without soft
// clipping, for a block a whole number of vectors long and one that is not,
// on every build of the vector loops; also when a voice's input turns
// non-finite (it is silenced and recovers) and while a voice sits idle for a
// while, so the groups are made of other voices.
TEST(CAmplifier, VoicesTogetherMatchEachVoiceAlone)
{
    // 11 voices make one group of eight and one of three.
    constexpr int32_t kVoices = 11;
    constexpr int32_t kBlocks = 40;
    // Voice 2 goes idle for blocks 10 to 14 in both renderings, so the groups are formed from
    // other voices meanwhile.
    constexpr int32_t kIdleVoice = 2;
    struct Case
    {
        int32_t softClip;
        int32_t blockLength;
    };
    for (VectorPath::Kind kind : ScopedVectorPath::available())
        for (const Case c : {Case{0, 44}, Case{1, 44}, Case{0, 43}, Case{1, 43}})
        {
            SCOPED_TRACE(testing::Message()
                         << "loops " << kind << ", soft clip " << c.softClip << ", block " << c.blockLength);
            const ScopedVectorPath path(kind);
            const int32_t n = c.blockLength;
            // A loud sine per voice, each at its own pitch and level, far into the clipper's curve for some;
            // a NaN in one voice and an infinity in another.
            auto source = [n](int32_t voice, int32_t t) {
                // The NaN is sample 5 of block 20 for voice 3, and the -infinity is the last
                // sample of block 25 for voice 9.
                if (voice == 3 && t == 20 * n + 5)
                    return std::nanf("");
                if (voice == 9 && t == 25 * n + n - 1)
                    return -INFINITY;
                // Levels run from 0.5 (voice 0) to 15.5 (voice 10), and pitches from 110 Hz upward
                // in 37 Hz steps.
                return (0.5f + 1.5f * static_cast<float>(voice))
                       * static_cast<float>(std::sin(2.0 * M_PI * (110.0 + 37.0 * voice) * t / kRate));
            };
            // Each buffer keeps kHistory samples ahead of the block that port.data points at.
            std::vector<std::vector<float>> inputs(kVoices,
                                                   std::vector<float>(static_cast<size_t>(modulerig::kHistory + n)));
            std::vector<SignalPort> ports(kVoices);
            auto setState = [](CAmplifier& amp, int32_t v, int32_t state) {
                ModuleMessage m = modulerig::sizedMessage();
                m.voice = v;
                m.state = state;
                amp.params(m, CAmplifier::kVoiceState);
            };
            // The grouped amplifier and each single-voice one get identical setup, so only the
            // grouping differs between them.
            auto setUp = [&](CAmplifier& amp, int32_t first, int32_t last) {
                ModuleMessage m = modulerig::sizedMessage();
                m.blockLength = n;
                amp.init(m, CAmplifier::kSizesFromMessage, static_cast<float>(kRate));
                m.flag = c.softClip;
                amp.params(m, CAmplifier::kSoftClip);
                m.value = 1.0f;
                amp.params(m, CAmplifier::kVolume);
                for (int32_t v = first; v < last; ++v)
                {
                    amp.sourcePort(CAmplifier::kPortA, v);
                    amp.attachInput(CAmplifier::kInputAudio, &ports[static_cast<size_t>(v)], v, 1);
                    setState(amp, v, VOICE_ACTIVE);
                }
            };
            for (int32_t v = 0; v < kVoices; ++v)
            {
                SignalPort& port = ports[static_cast<size_t>(v)];
                port.data = inputs[static_cast<size_t>(v)].data() + modulerig::kHistory;
                port.historyLength = modulerig::kHistory;
                port.blockLength = n;
            }
            CAmplifier together;
            setUp(together, 0, kVoices);
            // Each single-voice amplifier reads the same shared ports as the grouped one, so both
            // see identical input.
            std::vector<CAmplifier> alone(kVoices);
            for (int32_t v = 0; v < kVoices; ++v)
                setUp(alone[static_cast<size_t>(v)], v, v + 1);
            for (int32_t block = 0; block < kBlocks; ++block)
            {
                if (block == 10 || block == 15)
                {
                    const int32_t state = block == 10 ? VOICE_IDLE : VOICE_ACTIVE;
                    setState(together, kIdleVoice, state);
                    setState(alone[kIdleVoice], kIdleVoice, state);
                }
                // The input is written once per block, before either side renders it.
                for (int32_t v = 0; v < kVoices; ++v)
                    for (int32_t i = 0; i < n; ++i)
                        ports[static_cast<size_t>(v)].data[i] = source(v, block * n + i);
                together.process();
                for (int32_t v = 0; v < kVoices; ++v)
                {
                    CAmplifier& single = alone[static_cast<size_t>(v)];
                    single.process();
                    for (const int32_t type : {CAmplifier::kPortA, CAmplifier::kPortB})
                    {
                        const float* mixed = together.sourcePort(type, v)->data;
                        const float* own = single.sourcePort(type, v)->data;
                        for (int32_t i = 0; i < n; ++i)
                            ASSERT_EQ(mixed[i], own[i])
                                << "voice " << v << ", port " << type << ", block " << block << ", sample " << i;
                    }
                }
            }
        }
}

} // namespace amplifier_test
