// The instrument's processing runs through the real engine: its 440 Hz
// reference tone, switched by the plug-in's parameter, reaches both outputs.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/DirectHost.h"

namespace {

// The same parameter switches the tone on with 1.0 and off with 0.0; the first render expects
// silence, so the tone is off after create.
constexpr int32_t kReferenceToneParameter = tarn::param::ON_A440;

// Renders whole 512-frame blocks until at least `frames` are done, so 4410 gives 9 blocks (4608
// samples) and 44100 gives 87 (44544); `right` is cleared and refilled, and the left output is
// returned.
std::vector<float> render(TarnBromV& plugin, int32_t frames, std::vector<float>& right)
{
    const int32_t block = 512;
    std::vector<float> l(block), r(block), left;
    float* outputs[2] = {l.data(), r.data()};
    right.clear();
    for (int32_t done = 0; done < frames; done += block)
    {
        // No input buffers are passed; both 512-sample output buffers are rewritten on each call
        // and then copied out.
        plugin.processReplacing(nullptr, outputs, block);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
    return left;
}

} // namespace

TEST(HostReferenceTone, SwitchedOnItIsA440SineOnBothChannels)
{
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
    std::vector<float> right;
    std::vector<float> left = render(*plugin, 4410, right);
    EXPECT_LT(audiomeasure::peakLevel(left), 1e-6f);

    plugin->setParameter(kReferenceToneParameter, 1.0f);
    left = render(*plugin, 44100, right);
    // Pitch and peaks skip the first 4410 samples (0.1 s) of the render.
    EXPECT_NEAR(audiomeasure::crossingFrequency(left, 0.0f, 44100.0, 4410), 440.0, 0.05);
    EXPECT_NEAR(audiomeasure::crossingFrequency(right, 0.0f, 44100.0, 4410), 440.0, 0.05);
    EXPECT_GT(audiomeasure::peakLevel(left, 4410), 0.05f);
    EXPECT_NEAR(audiomeasure::peakLevel(right, 4410), audiomeasure::peakLevel(left, 4410), 1e-3f);

    plugin->setParameter(kReferenceToneParameter, 0.0f);
    // This render is discarded, so only the 4410 frames after it must be silent.
    render(*plugin, 4410, right);
    left = render(*plugin, 4410, right);
    EXPECT_LT(audiomeasure::peakLevel(left), 1e-6f);
}
