// The parameter road and MIDI intake as a host sees them through the built
// library: MIDI controllers and pitch bend land in their host parameters,
// automation from the plug-in is reported for host parameters, and random,
// huge and NaN values into every parameter keep the output finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tools/testhost/LoadedPlugin.h"

namespace param = tarn::param;

using testhost::MidiMessage;

namespace {

bool allFinite(const std::vector<float>& samples) { return audiomeasure::allFinite(samples.data(), samples.size()); }

TEST(HostMidi, ControllersAndBendReachTheirHostParameters)
{
    auto plugin = tarn::test::loadStartedInstrument();
    ASSERT_NE(plugin, nullptr);
    // With an empty library the start-up sound listens on every channel; a
    // sound on channel 15 (restored from a state chunk) filters the others.
    void* data = nullptr;
    const intptr_t size = plugin->dispatch(vst::effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 7188);
    std::vector<unsigned char> chunk(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    const float channel = 15.0f;
    std::memcpy(chunk.data() + 96, &channel, sizeof channel); // CANAL_MIDI
    plugin->dispatch(vst::effSetChunk, 0, size, chunk.data());
    plugin->sendMidi({{0, {0xBE, 1, 127}}, {0, {0xBE, 4, 0}}, {0, {0xEE, 0x00, 0x40}}});
    std::vector<float> left, right;
    plugin->processReplacing(256, left, right);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::MODULATION_WHEEL_CONTROL), 1.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::FOOT_WHEEL_CONTROL), 0.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::PITCH_WHEEL_CONTROL), 0.5f);

    // Another channel is filtered out.
    plugin->sendMidi({{0, {0xB0, 1, 0}}});
    plugin->processReplacing(256, left, right);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::MODULATION_WHEEL_CONTROL), 1.0f);
}

TEST(HostMidi, RandomHugeAndNanParametersKeepTheOutputFinite)
{
    // Chorus and delay on, so their mixes hear the odd values too.
    tarn::PresetRecord sound;
    std::memset(&sound, 0, sizeof sound);
    tarn::initDefaultPreset(sound);
    sound.ON_CHORUS = 1.0f;
    sound.ON_DELAI = 1.0f;
    auto plugin = tarn::test::loadInstrumentPlaying(sound, 44100.0f, 256);
    ASSERT_NE(plugin, nullptr);
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float odd[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 1e30f, -0.5f, 1.5f};
    std::vector<float> left, right;
    plugin->sendMidi({{0, {0x9E, 60, 100}}, {10, {0x9E, 67, 90}}});
    for (int32_t round = 0; round < 8; ++round)
    {
        for (int32_t index = 0; index < 48; ++index)
        {
            const float value = round % 2 == 0 ? unit(random) : odd[(index + round) % 6];
            plugin->setParameter(index, value);
        }
        plugin->processReplacing(256, left, right);
        EXPECT_TRUE(allFinite(left) && allFinite(right)) << round;
    }
    plugin->sendMidi({{0, {0xBE, 123, 0}}});
    plugin->processReplacing(256, left, right);
    EXPECT_TRUE(allFinite(left) && allFinite(right));
}

} // namespace
