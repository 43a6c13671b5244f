// The 48 host parameters as a host sees them: names, and values that come
// back as they were set.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tools/testhost/LoadedPlugin.h"

TEST(HostParameters, EveryHostParameterHasANameAndKeepsItsValue)
{
    auto plugin = tarn::test::loadInstrument();
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->dispatchString(vst::effGetParamName, 0), "Volume");
    for (int32_t index = 0; index < 48; ++index)
    {
        EXPECT_FALSE(plugin->dispatchString(vst::effGetParamName, index).empty()) << index;
        const float value = 0.25f + index / 200.0f;
        plugin->setParameter(index, value);
        EXPECT_FLOAT_EQ(plugin->getParameter(index), value) << index;
    }
    EXPECT_EQ(plugin->dispatchString(vst::effGetParamName, 48), "");
}

namespace {

// Started at 44.1 kHz on the default sound, with `index` at `before` and then
// sent `value` by the host.
std::unique_ptr<testhost::LoadedPlugin> withValueSent(int32_t index, float before, float value)
{
    auto plugin = tarn::test::loadInstrument();
    if (plugin == nullptr)
        return plugin;
    plugin->start(44100.0f, 512);
    tarn::test::playTheDefaultSound(*plugin);
    plugin->setParameter(index, before);
    plugin->setParameter(index, value);
    return plugin;
}

// The default sound's C major chord held for half a second, both channels.
std::vector<float> heldChord(testhost::LoadedPlugin& plugin)
{
    plugin.sendMidi({{0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}, {0, {0x90, 67, 100}}});
    std::vector<float> left, right, heard;
    for (int32_t block = 0; block < 44; ++block)
    {
        plugin.processReplacing(512, left, right);
        heard.insert(heard.end(), left.begin(), left.end());
        heard.insert(heard.end(), right.begin(), right.end());
    }
    return heard;
}

} // namespace

// A host's overshoot: a value past either end acts as that end and NaN leaves
// the value as it was; getParameter answers the value in effect, and a held
// chord sounds as it does with that value sent plainly (neither blasted nor
// silenced).
TEST(HostParameters, ValuesBeyondZeroToOneActAsTheNearestEndAndNanChangesNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kBefore = 0.4f;
    struct Case
    {
        int32_t index;
        float sent;
        float inEffect;
    };
    const Case cases[] = {{3, 1e30f, 1.0f},
                          {3, -1e30f, 0.0f},
                          {4, inf, 1.0f},
                          {4, -inf, 0.0f},
                          {0, 2.0f, 1.0f},
                          {0, -0.5f, 0.0f},
                          {26, 1.5f, 1.0f},
                          {3, nan, kBefore},
                          {4, nan, kBefore},
                          {0, nan, kBefore},
                          {26, -nan, kBefore},
                          {21, 1.0001f, 1.0f}};
    for (const Case& c : cases)
    {
        auto sent = withValueSent(c.index, kBefore, c.sent);
        auto plain = withValueSent(c.index, kBefore, c.inEffect);
        ASSERT_NE(sent, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(sent->getParameter(c.index), c.inEffect) << c.index << " sent " << c.sent;

        const std::vector<float> heard = heldChord(*sent);
        const std::vector<float> expected = heldChord(*plain);
        ASSERT_TRUE(audiomeasure::allFinite(heard.data(), heard.size())) << c.index << " sent " << c.sent;
        EXPECT_LT(audiomeasure::peakLevel(heard), 1.25f * audiomeasure::peakLevel(expected) + 0.01f)
            << c.index << " sent " << c.sent;
        EXPECT_NEAR(audiomeasure::rmsDb(heard), audiomeasure::rmsDb(expected), 3.0) << c.index << " sent " << c.sent;
    }
}
