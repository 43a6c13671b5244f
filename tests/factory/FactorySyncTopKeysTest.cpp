// The factory's sync sounds at the top of the keyboard, at the rates a host
// may set: the top key held with the bend up and the wheel full stays within
// the sound's own level and holds no DC, and the keys struck after it start
// as a fresh instance's do, on every voice the top key may have left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/soundmap/FactoryLibrary.h"

namespace factory_sync_top_keys_test {

using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;
using testhost::MidiMessage;

constexpr const char* kSyncSounds[] = {
    "Init_Sync", "Sync_Growl", "Cutting_Sync", "Sync_Poly", "Sul_Ponticello", "Sync_Ladder"};
constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f};
constexpr int32_t kBlock = 512;
constexpr int kTopKey = 127;
constexpr int kMiddleC = 60;
// More strikes than any of the sounds has voices, so one lands on the voice
// the top key played.
constexpr int kStrikes = 6;
constexpr double kStrikeHeld = 0.4;
constexpr double kStrikeGap = 0.2;
// A strike's held level against the fresh instance's strikes, and the peak.
constexpr double kMaxLevelDifferenceDb = 1.0;
constexpr double kMaxPeakOverFreshDb = 3.0;
// The top key: no 20 ms holds more DC than this, and its peak stays near
// the middle C's (the filter's key follow brightens it).
constexpr double kMaxMeanDb = -12.0;
constexpr double kMaxTopKeyOverMiddleCDb = 6.0;

// An instance of the instrument playing a score, block by block.
class Player
{
public:
    Player(const tarn::PresetRecord& sound, float rate) : rate(rate)
    {
        plugin = tarn::test::loadInstrumentPlaying(sound, rate, kBlock);
    }

    bool loaded() const { return plugin != nullptr; }

    void send(std::vector<MidiMessage> messages) { plugin->sendMidi(messages); }

    // Renders `seconds` more, as (left + right) / 2.
    std::vector<float> render(double seconds)
    {
        std::vector<float> out;
        std::vector<float> left;
        std::vector<float> right;
        const auto frames = static_cast<int32_t>(seconds * rate);
        for (int32_t done = 0; done < frames; done += kBlock)
        {
            plugin->processReplacing(kBlock, left, right);
            for (size_t i = 0; i < left.size(); ++i)
                out.push_back(0.5f * (left[i] + right[i]));
        }
        return out;
    }

    // A key struck, held and let go, then the gap: its held part after the attack.
    std::vector<float> strike(int key)
    {
        send({{0, {0x90, static_cast<uint8_t>(key), 100}}});
        const std::vector<float> held = render(kStrikeHeld);
        send({{0, {0x80, static_cast<uint8_t>(key), 0}}});
        render(kStrikeGap);
        return held;
    }

private:
    float rate;
    std::unique_ptr<testhost::LoadedPlugin> plugin;
};

// A strike past its attack and a lead's glide from the key before (which it
// carries over by design): its last three quarters.
std::vector<float> held(const std::vector<float>& strike)
{
    return std::vector<float>(strike.begin() + static_cast<std::ptrdiff_t>(strike.size() / 4), strike.end());
}

double peakDb(const std::vector<float>& x) { return audiomeasure::toDb(audiomeasure::peakLevel(x)); }

TEST(FactorySyncSounds, TopKeyStaysBoundedAndLeavesNoHarmBehind)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    for (const char* name : kSyncSounds)
    {
        const auto found = std::find_if(library.presets().begin(),
                                        library.presets().end(),
                                        [name](const FactoryPreset& p) { return p.name == name; });
        ASSERT_NE(found, library.presets().end()) << name;
        library.load(found->id);
        const tarn::PresetRecord sound = library.loadedRecord();
        for (const float rate : kRates)
        {
            SCOPED_TRACE(testing::Message() << name << " at " << rate << " Hz");
            Player fresh(sound, rate);
            Player played(sound, rate);
            ASSERT_TRUE(fresh.loaded() && played.loaded());

            // The top key, bent up with the wheel full, in one instance only.
            played.send({{0, {0xE0, 0x7F, 0x7F}}, {0, {0xB0, 1, 127}}, {0, {0x90, kTopKey, 127}}});
            const std::vector<float> top = played.render(1.0);
            played.send({{0, {0x80, kTopKey, 0}}});
            for (Player* p : {&played, &fresh})
            {
                p->send({{0, {0xE0, 0x00, 0x40}}, {0, {0xB0, 1, 0}}});
                p->render(0.3);
            }

            // Each strike against what the fresh instance plays: a strike's level
            // moves with the phases its oscillators start at, so within the
            // spread of the fresh instance's strikes.
            std::vector<double> freshLevels;
            std::vector<double> playedLevels;
            double freshPeakDb = -200.0;
            double freshStrikePeakDb = -200.0; // attack included
            double playedPeakDb = -200.0;
            for (int k = 0; k < kStrikes; ++k)
            {
                const std::vector<float> freshStrike = fresh.strike(kMiddleC);
                const std::vector<float> reference = held(freshStrike);
                const std::vector<float> after = held(played.strike(kMiddleC));
                freshStrikePeakDb = std::max(freshStrikePeakDb, peakDb(freshStrike));
                freshLevels.push_back(audiomeasure::rmsDb(reference));
                playedLevels.push_back(audiomeasure::rmsDb(after));
                freshPeakDb = std::max(freshPeakDb, peakDb(reference));
                playedPeakDb = std::max(playedPeakDb, peakDb(after));
            }
            const auto [quietest, loudest] = std::minmax_element(freshLevels.begin(), freshLevels.end());
            for (size_t k = 0; k < playedLevels.size(); ++k)
            {
                EXPECT_GE(playedLevels[k], *quietest - kMaxLevelDifferenceDb) << "strike " << k;
                EXPECT_LE(playedLevels[k], *loudest + kMaxLevelDifferenceDb) << "strike " << k;
            }
            EXPECT_LE(playedPeakDb, freshPeakDb + kMaxPeakOverFreshDb);
            const auto stretch = static_cast<size_t>(0.02 * rate);
            EXPECT_TRUE(audiomeasure::allFinite(top.data(), top.size()));
            EXPECT_LE(audiomeasure::toDb(audiomeasure::worstStretchMean(top, stretch)), kMaxMeanDb);
            EXPECT_LE(peakDb(top), freshStrikePeakDb + kMaxTopKeyOverMiddleCDb);
            if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
                std::cout << name << " at " << rate << " Hz: top key peak " << peakDb(top) << " dBFS, DC "
                          << audiomeasure::toDb(audiomeasure::worstStretchMean(top, stretch)) << " dBFS; C4 after it "
                          << *std::min_element(playedLevels.begin(), playedLevels.end()) << " to "
                          << *std::max_element(playedLevels.begin(), playedLevels.end()) << " dB (fresh " << *quietest
                          << " to " << *loudest << "), peak " << playedPeakDb << " dBFS (fresh " << freshPeakDb
                          << ")\n";
        }
    }
}

} // namespace factory_sync_top_keys_test
