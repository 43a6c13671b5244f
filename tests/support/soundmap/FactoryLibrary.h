// The built instrument in the test's fresh data folder, which it fills with
// its factory library, started at 44.1 kHz: every preset the plug-in walks
// (the maker's test interface, as the render tool walks it) with its bank and
// sub-bank and the instrument type the installed sound map gives it, and a
// player that loads a preset and renders notes, in the instrument or in the
// effect edition (which may be given an input). Each load makes a fresh
// instance, so a sound is heard as it is, whatever sound was heard before it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/params/PresetRecord.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

struct FactoryPreset
{
    int32_t id = -1;  // PresetId
    int type = -1;    // instrument type 0-11 on the installed map; -1 when the map lacks it
    std::string name; // as the test interface reads it (at most 32 bytes)
    std::string bank;
    std::string subBank;
};

// A note of a score, times in seconds.
struct ScoreNote
{
    double start;
    double length;
    int key;
    int velocity = 100;
};

// A channel message of a score that is no note: a controller (status 0xB0),
// channel pressure (0xD0, `data1` the pressure) or pitch bend (0xE0, `data1`
// and `data2` the low and high seven bits). At the time of a note it comes
// before the note.
struct ScoreControl
{
    double at;
    uint8_t status;
    uint8_t data1;
    uint8_t data2 = 0;
};

struct StereoTake
{
    std::vector<float> left;
    std::vector<float> right;

    // (left + right) / 2.
    std::vector<float> mono() const;
    // Both channels, one after the other: for levels over the whole take.
    std::vector<float> both() const;
    // Seconds `from` to `to` of the take (at FactoryLibrary::kSampleRate),
    // cut at its end.
    StereoTake slice(double from, double to) const;
    // The louder channel's sample peak, in dB.
    double peakDb() const;
};

class FactoryLibrary
{
public:
    static constexpr double kSampleRate = 44100.0;
    // The ceiling of every factory sound's sample peak, in dBFS.
    static constexpr double kMaxPeakDb = -1.0;
    static constexpr int kTypeCount = 12;
    // The browser's instrument types, as the installed sound map numbers them.
    enum Type : int
    {
        kUnnamed = 0,
        kPads = 1,
        kBasses = 2,
        kLeads = 3,
        kEffects = 4,
        kSynth = 5,
        kBrass = 6,
        kPercussion = 7,
        kSequences = 8,
        kCorvax = 9,
        kGuitars = 10,
        kKeyboards = 11,
    };

    // Fails the calling test (and holds no plug-in) when the instrument does
    // not load.
    FactoryLibrary();
    ~FactoryLibrary();

    testhost::LoadedPlugin* plugin() const { return instrument.get(); }
    const std::vector<FactoryPreset>& presets() const { return all; }
    std::vector<FactoryPreset> presetsOfType(int type) const;
    std::vector<FactoryPreset> presetsOfSubBank(const std::string& subBank) const;

    // A fresh instance that loads the preset through the test interface (as
    // the sound map does); one that does not load fails the calling test and
    // plays nothing.
    void load(int32_t id);
    // The same in a fresh instance of the effect edition.
    void loadInEffect(int32_t id);
    // A fresh instance of the instrument, or of the effect edition, started
    // at `sampleRate` with blocks of up to `blockSize`, that has loaded the
    // preset, owned by the caller: several may play at once. Null (and the
    // calling test failed) when it does not load.
    std::unique_ptr<testhost::LoadedPlugin> instance(int32_t id, bool effect, double sampleRate,
                                                     int32_t blockSize) const;
    // A fresh instance of the instrument on the sound a new instance starts
    // on, as a host opens it.
    void startInstrument();
    // The loaded preset's record, as the host's state chunk gives it (zeros
    // when nothing is loaded).
    tarn::PresetRecord loadedRecord() const;
    // A fresh instance of the edition last loaded that restores `state` the
    // way a host reopening a session does: started (sample rate, block size,
    // resumed), then given the chunk. One that does not load fails the
    // calling test and plays nothing.
    void restore(const tarn::PresetRecord& state);
    // The amplifier envelope's release of the loaded preset, in seconds: the
    // decay time with the release switch on, else the short release.
    double releaseSeconds() const;
    // Renders `seconds` of output of the loaded preset, playing `notes` and
    // `controls`; `input`, when given, feeds both input channels from the
    // take's start.
    StereoTake play(const std::vector<ScoreNote>& notes, double seconds, const std::vector<float>* input = nullptr,
                    const std::vector<ScoreControl>& controls = {}) const;

private:
    // A fresh, started instance of the instrument or the effect edition as
    // the player.
    void startPlayer(bool effect);
    // A fresh instance of either, started; null when it does not load.
    static std::unique_ptr<testhost::LoadedPlugin> started(bool effect, double sampleRate, int32_t blockSize);

    std::unique_ptr<testhost::LoadedPlugin> instrument;
    std::unique_ptr<testhost::LoadedPlugin> player;
    bool playerIsEffect = false;
    std::vector<FactoryPreset> all;
};

} // namespace tarn::test
