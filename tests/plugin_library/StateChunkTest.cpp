/*
 * Tests the plug-in's state chunk: saving it with getChunk or effGetChunk and restoring it with
 * setChunk or effSetChunk must give back the same 7188 bytes, the same parameters, the learn map's
 * id and, through the test host, the same level and pitch. Restores of short, long, random and
 * NaN-filled chunks must leave a record whose strings end, whose MIDI channel lies in 0..16 and
 * whose first 48 parameters lie in 0..1, and an instrument that renders finite samples. Every test
 * first makes its own TempDataFolder, then its instances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "plugin/state/StateChunk.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/library/TempDataFolder.h"
#include "tools/testhost/LoadedPlugin.h"

namespace param = tarn::param;

using tarn::PresetRecord;
using tarn::test::TempDataFolder;

namespace {

// Copies the bytes getChunk points to into a vector the test owns, checking on the way that a
// chunk is 7188 bytes. The check does not stop the copy, which takes whatever size was returned.
std::vector<unsigned char> chunkOf(TarnBromV& plugin)
{
    void* data = nullptr;
    const int32_t size = plugin.getChunk(&data);
    EXPECT_EQ(size, 7188);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// Renders `frames` samples; true when every sample is finite.
bool renderFinite(TarnBromV& plugin, int32_t frames, float* peak = nullptr)
{
    // The inputs are zeros, and both input channels share one buffer.
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    std::vector<float> silence(static_cast<size_t>(frames), 0.0f);
    float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    plugin.processReplacing(inputs, outputs, frames);
    float top = 0.0f;
    // Returns false at the first non-finite sample on either channel, leaving peak unset;
    // otherwise peak is the largest absolute value over both channels.
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            return false;
        top = std::max(top, std::max(std::fabs(left[i]), std::fabs(right[i])));
    }
    if (peak != nullptr)
        *peak = top;
    return true;
}

void playNote(TarnBromV& plugin, uint8_t note, uint8_t velocity, uint8_t channel = 0)
{
    tarn::test::MidiEventList midi;
    // Note-on 0x90 for a velocity above 0, else note-off 0x80, ORed with the channel 0..15:
    // channel 5 at velocity 100 gives 0x95. The event sits at frame 0.
    midi.add(0, static_cast<uint8_t>((velocity > 0 ? 0x90 : 0x80) | channel), note, velocity);
    plugin.processEvents(midi.events());
}

} // namespace

TEST(StateChunk, RoundTripBetweenTwoInstancesKeepsTheSoundAndTheLearnMap)
{
    TempDataFolder data;
    tarn::test::DirectHost host;
    auto first = host.create();
    auto second = host.create();
    // The new map becomes the first instance's current map; the second must start on another id,
    // or the check after setChunk would prove nothing.
    first->getControlManager().createMap("Mine");
    const int mapId = first->getControlManager().getCurrentMapId();
    ASSERT_GE(mapId, 0);
    ASSERT_NE(second->getControlManager().getCurrentMapId(), mapId);

    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Random values with a fixed seed (11), so every run sets the same sound.
    for (int32_t id = 0; id < 48; ++id)
        first->setParameter(id, unit(random));
    for (int32_t id : {105, 113, 115, 126, 127, 150, 153, 154, 163})
        first->setParameter(id, unit(random));
    std::vector<float> curve(384);
    for (float& point : curve)
        point = unit(random) * 2.0f - 1.0f;
    // A 384-point curve with values in [-1, 1) goes into slot 0, so the chunk carries more than
    // parameters.
    first->setStoredCurve(0, curve.data());

    const std::vector<unsigned char> saved = chunkOf(*first);
    int32_t storedId = 0;
    // The chunk holds the current map id as a 4-byte int at offset 7180; memcpy reads it without
    // casting the byte pointer.
    std::memcpy(&storedId, saved.data() + 7180, sizeof storedId);
    EXPECT_EQ(storedId, mapId);

    EXPECT_EQ(second->setChunk(const_cast<unsigned char*>(saved.data()), static_cast<int32_t>(saved.size())), 0);
    EXPECT_EQ(second->getControlManager().getCurrentMapId(), mapId);
    const std::vector<unsigned char> restored = chunkOf(*second);
    // Byte equality shows that everything, curve and map id included, went across unchanged.
    EXPECT_EQ(restored, saved);
    for (int32_t id = 0; id < 48; ++id)
        EXPECT_EQ(second->getParameter(id), first->getParameter(id)) << id;
}

TEST(StateChunk, RoundTripThroughTheTestHost)
{
    TempDataFolder folder;
    auto one = tarn::test::loadInstrument();
    ASSERT_NE(one, nullptr);
    auto two = tarn::test::loadInstrument();
    ASSERT_NE(two, nullptr);
    one->start();
    two->start();
    // From the default sound, whose pulse waves take any width (applying a
    // saw, as a chunk does, fixes its width at 0.5), not the factory's start
    // sound.
    tarn::test::playTheDefaultSound(*one);
    tarn::test::playTheDefaultSound(*two);
    for (int32_t id = 0; id < 48; ++id)
        one->setParameter(id, static_cast<float>(id) / 47.0f);

    void* data = nullptr;
    // The dispatcher returns the chunk's size and sets data to point at it.
    const intptr_t size = one->dispatch(vst::effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 7188);
    const std::vector<unsigned char> saved(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    // The size goes in the value argument and the bytes in the pointer argument.
    two->dispatch(vst::effSetChunk, 0, size, const_cast<unsigned char*>(saved.data()));
    void* back = nullptr;
    ASSERT_EQ(two->dispatch(vst::effGetChunk, 0, 0, &back), 7188);
    EXPECT_EQ(std::memcmp(back, saved.data(), saved.size()), 0);
    for (int32_t id = 0; id < 48; ++id)
        EXPECT_EQ(two->getParameter(id), one->getParameter(id)) << id;
}

TEST(StateChunk, ShortAndLongChunks)
{
    TempDataFolder data;
    tarn::test::DirectHost host;
    auto plugin = host.create();
    plugin->getControlManager().createMap("Current");
    const int mapId = plugin->getControlManager().getCurrentMapId();

    // A 100-byte chunk changes only its 100 bytes of a default record; the map
    // id stays that of the repository's current map.
    std::vector<unsigned char> shortChunk(100);
    for (size_t i = 0; i < shortChunk.size(); i += 4)
    {
        const float v = 0.25f;
        std::memcpy(shortChunk.data() + i, &v, sizeof v);
    }
    ASSERT_EQ(plugin->setChunk(shortChunk.data(), 100), 0);
    const PresetRecord& r = plugin->getRecord();
    EXPECT_FLOAT_EQ(r.RANGE_OSC1, 0.25f);
    EXPECT_FLOAT_EQ(r.CANAL_MIDI, 0.0f); // 0.25 is no channel: the whole part, all channels
    EXPECT_FLOAT_EQ(r.CUT_OFF, 0.5f);    // past the chunk: the default
    EXPECT_STREQ(r.name, "defaut");
    EXPECT_EQ(r.controlMapId, mapId);

    // Bytes past 7188 are ignored.
    std::vector<unsigned char> longChunk = chunkOf(*plugin);
    // Fills 0xff past the 7188 bytes the plug-in uses; rendering must stay finite after the
    // restore.
    longChunk.resize(9000, 0xff);
    ASSERT_EQ(plugin->setChunk(longChunk.data(), static_cast<int32_t>(longChunk.size())), 0);
    EXPECT_TRUE(renderFinite(*plugin, 512));
}

TEST(StateChunk, GarbageAndNanLeaveAPlayableFiniteInstrument)
{
    TempDataFolder data;
    tarn::test::DirectHost host;
    auto plugin = host.create();
    std::mt19937 random(3);
    for (int round = 0; round < 4; ++round)
    {
        std::vector<unsigned char> garbage(7188);
        for (unsigned char& b : garbage)
            b = static_cast<unsigned char>(random());
        // Odd rounds (1 and 3) write NaN then infinity into each 8-byte pair; even rounds keep the
        // random bytes. The last pair starts at 7176 (7184 would pass 7188), so bytes 7184..7187
        // stay random.
        if (round % 2 == 1)
        {
            const float nan = std::nanf("");
            const float inf = INFINITY;
            for (size_t i = 0; i + 8 <= garbage.size(); i += 8)
            {
                std::memcpy(garbage.data() + i, &nan, 4);
                std::memcpy(garbage.data() + i + 4, &inf, 4);
            }
        }
        ASSERT_EQ(plugin->setChunk(garbage.data(), static_cast<int32_t>(garbage.size())), 0);
        const PresetRecord& r = plugin->getRecord();
        // The last byte of each string field must be a terminator, whatever bytes the chunk held
        // there.
        EXPECT_EQ(r.name[49], '\0');
        EXPECT_EQ(r.categoryPath[97], '\0');
        EXPECT_GE(r.CANAL_MIDI, 0.0f);
        EXPECT_LE(r.CANAL_MIDI, 16.0f);
        for (int32_t id = 0; id < 48; ++id)
        {
            const float v = plugin->getParameter(id);
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << id << " " << v;
        }
        // Both the sounding note and its release must render finite samples.
        playNote(*plugin, 60, 100);
        EXPECT_TRUE(renderFinite(*plugin, 4410)) << round;
        playNote(*plugin, 60, 0);
        EXPECT_TRUE(renderFinite(*plugin, 4410)) << round;
    }
    // A default chunk afterwards restores the default sound exactly.
    PresetRecord clean;
    // The record is zeroed first, so every byte the two calls leave unset is known.
    std::memset(&clean, 0, sizeof clean);
    tarn::initDefaultPreset(clean);
    tarn::fixLegacyLfoWave(clean);
    // The record itself serves as the chunk, sizeof clean bytes long.
    ASSERT_EQ(plugin->setChunk(&clean, sizeof clean), 0);
    EXPECT_EQ(plugin->getParameter(param::VOLUME), clean.VOLUME);
    EXPECT_EQ(plugin->getRecord().NBR_VOIES, clean.NBR_VOIES);
    playNote(*plugin, 60, 100);
    float peak = 0.0f;
    EXPECT_TRUE(renderFinite(*plugin, 4410));
    // The first render lets the note start; the peak is measured over the second.
    EXPECT_TRUE(renderFinite(*plugin, 4410, &peak));
    EXPECT_GT(peak, 0.001f); // playable again
}

TEST(StateChunk, AFreshInstallPlaysTheDefaultSoundOnEveryChannel)
{
    TempDataFolder data; // no library at all
    tarn::test::DirectHost host;
    for (uint8_t channel : {0, 5, 14})
    {
        // A new instance for each channel, so no note from an earlier round is still sounding.
        auto plugin = host.create();
        EXPECT_STREQ(plugin->getRecord().name, "defaut");
        playNote(*plugin, 60, 100, channel);
        float peak = 0.0f;
        // Only the second block's result is checked.
        renderFinite(*plugin, 4410);
        EXPECT_TRUE(renderFinite(*plugin, 4410, &peak));
        EXPECT_GT(peak, 0.001f) << "channel " << int(channel);
    }
}

TEST(StateChunk, ProgramNamesAndCopies)
{
    TempDataFolder data;
    tarn::test::DirectHost host;
    auto plugin = host.create();
    char name[64] = {};
    plugin->getProgramName(name);
    EXPECT_STREQ(name, "defaut");
    char longName[] = "A program name that is much longer than the host's field";
    plugin->setProgramName(longName);
    // Filling with 'x' first shows that the name comes back terminated after its 23 characters.
    std::memset(name, 'x', sizeof name);
    plugin->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(longName).substr(0, 23));
    // Only program 0 exists: both calls refuse index 1.
    EXPECT_TRUE(plugin->getProgramNameIndexed(0, 0, name));
    EXPECT_FALSE(plugin->getProgramNameIndexed(0, 1, name));
    EXPECT_TRUE(plugin->copyProgram(0));
    EXPECT_FALSE(plugin->copyProgram(1));
}

TEST(StateChunk, TwoInstancesThroughTheTestHostSoundTheSameAfterTheRoundTrip)
{
    TempDataFolder folder;
    auto one = tarn::test::loadInstrument();
    ASSERT_NE(one, nullptr);
    auto two = tarn::test::loadInstrument();
    ASSERT_NE(two, nullptr);
    one->start(44100.0f, 256);
    two->start(44100.0f, 256);
    std::mt19937 random(5);
    // Values between 0.2 and 0.8 keep every parameter away from the ends of its range.
    std::uniform_real_distribution<float> unit(0.2f, 0.8f);
    for (int32_t id = 0; id < 48; ++id)
        one->setParameter(id, unit(random));
    one->setParameter(param::VOLUME, 0.8f);
    one->setParameter(param::CUT_OFF, 0.9f);

    void* data = nullptr;
    const intptr_t size = one->dispatch(vst::effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 7188);
    std::vector<unsigned char> saved(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    two->dispatch(vst::effSetChunk, 0, size, saved.data());
    // The first restores its own chunk too, so both start from a reset engine.
    one->dispatch(vst::effSetChunk, 0, size, saved.data());

    std::vector<float> heard[2], left, right;
    testhost::LoadedPlugin* plugins[2] = {one.get(), two.get()};
    for (int i = 0; i < 2; ++i)
    {
        // Note 57 at velocity 100, then 60 blocks of 256 frames, 15360 frames in all; only the
        // left channel is kept.
        plugins[i]->sendMidi({{0, {0x90, 57, 100}}});
        for (int32_t block = 0; block < 60; ++block)
        {
            plugins[i]->processReplacing(256, left, right);
            heard[i].insert(heard[i].end(), left.begin(), left.end());
        }
    }
    // The oscillators' analogue drift runs on its own in each instance, so the
    // two are compared by level and pitch, not sample by sample.
    const size_t settled = 4410;
    ASSERT_GT(audiomeasure::rmsDb(heard[0], settled), -60.0);
    // The levels must agree within 0.5 dB.
    EXPECT_NEAR(audiomeasure::rmsDb(heard[1], settled), audiomeasure::rmsDb(heard[0], settled), 0.5);
    const auto spectrum = [&](const std::vector<float>& x) {
        return audiomeasure::averagedSpectrum(std::vector<float>(x.begin() + settled, x.end()), 4096);
    };
    // The spectrum peak between 50 and 2000 Hz, averaged over 4096-point windows, must agree
    // within 1 percent.
    const double pitch = audiomeasure::peakFrequency(spectrum(heard[0]), 44100.0, 50.0, 2000.0);
    EXPECT_NEAR(audiomeasure::peakFrequency(spectrum(heard[1]), 44100.0, 50.0, 2000.0), pitch, pitch * 0.01);
}
