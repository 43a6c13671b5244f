/*
 * Builds the preset list from the loaded instrument, giving each catalogued preset the instrument
 * type the installed preset cache records for its id, or -1. Players are fresh instances made by
 * started(): load, loadInEffect and restore replace the held player, while instance() hands an
 * independent one to the caller. play turns a score into timed MIDI events and renders them
 * through the player in blocks of kBlock frames, and loadedRecord reads the player's state chunk
 * back as a record.
 */
#include "tests/support/soundmap/FactoryLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "plugin/library/VstInstInterface.h"
#include "plugin/library/VstInstInterfaceWithSoundMap.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/vendor/VendorSpecificCalls.h"
#include "soundmap/PresetCache.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/MidiRender.h"
#include "tests/support/sounds/SoundRelease.h"
#include "tools/render/PresetCatalogue.h"

using tarn::VstInstInterface;

namespace tarn::test {

namespace {

constexpr int kLoadPresetCode = 13;
// Block size of the instrument and of every held player; only instance() takes another.
constexpr int32_t kBlock = 256;

// The maker's vendor call (selector "VqzX") with sub-operation `code`.
intptr_t vendorCall(testhost::LoadedPlugin& plugin, int code, intptr_t value, void* text = nullptr)
{
    // The preset id goes in the value argument and the sub-operation in the float argument.
    return plugin.dispatch(
        vst::effVendorSpecific, tarn::VendorSpecificCalls::kMakerSelector, value, text, static_cast<float>(code));
}

} // namespace

std::vector<float> StereoTake::mono() const
{
    std::vector<float> sum(left.size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = 0.5f * (left[i] + right[i]);
    return sum;
}

std::vector<float> StereoTake::both() const
{
    std::vector<float> all = left;
    all.insert(all.end(), right.begin(), right.end());
    return all;
}

StereoTake StereoTake::slice(double from, double to) const
{
    const auto cut = [from, to](const std::vector<float>& x) {
        // Seconds become frames by truncation and both ends are clamped to the channel: from 0.5
        // to 2.0 on a one-second take gives frames 22050 to 44100, and an end before the start
        // gives an empty channel.
        const size_t begin = std::min(x.size(), static_cast<size_t>(from * FactoryLibrary::kSampleRate));
        const size_t end = std::min(x.size(), static_cast<size_t>(to * FactoryLibrary::kSampleRate));
        return std::vector<float>(x.begin() + static_cast<long>(begin),
                                  x.begin() + static_cast<long>(std::max(begin, end)));
    };
    return {cut(left), cut(right)};
}

double StereoTake::peakDb() const
{
    return audiomeasure::toDb(std::max(audiomeasure::peakLevel(left), audiomeasure::peakLevel(right)));
}

FactoryLibrary::FactoryLibrary()
{
    instrument = loadInstrument();
    // Without the instrument the library returns early with no presets, so every filter returns an
    // empty list.
    if (instrument == nullptr)
        return;
    instrument->start(static_cast<float>(kSampleRate), kBlock);

    std::vector<tarn::PresetMapRecord> map;
    const tarn::StoragePaths paths = VstInstInterface::makeStoragePaths();
    // In the map a later cache record for the same id overwrites an earlier one.
    tarn::readPresetCache(map, tarn::VstInstInterfaceWithSoundMap::presetCachePathFor(paths), &paths);
    std::map<int32_t, int> types;
    for (const tarn::PresetMapRecord& record : map)
        types[record.presetId] = record.instrumentType;

    for (const CataloguedPreset& preset : PresetCatalogue::read(*instrument))
    {
        const auto type = types.find(preset.id);
        // A preset absent from the cache gets type -1, which presetsOfType(-1) would find.
        all.push_back(FactoryPreset{
            preset.id, type != types.end() ? type->second : -1, preset.name, preset.bank, preset.subBank});
    }
}

FactoryLibrary::~FactoryLibrary() = default;

std::vector<FactoryPreset> FactoryLibrary::presetsOfType(int type) const
{
    std::vector<FactoryPreset> found;
    std::copy_if(
        all.begin(), all.end(), std::back_inserter(found), [type](const FactoryPreset& p) { return p.type == type; });
    return found;
}

std::vector<FactoryPreset> FactoryLibrary::presetsOfSubBank(const std::string& subBank) const
{
    std::vector<FactoryPreset> found;
    std::copy_if(all.begin(), all.end(), std::back_inserter(found), [&subBank](const FactoryPreset& p) {
        return p.subBank == subBank;
    });
    return found;
}

void FactoryLibrary::loadInEffect(int32_t id)
{
    // The new player replaces the previous one, so the preset loads into an instance no earlier
    // sound has touched.
    startPlayer(true);
    if (player != nullptr)
        vendorCall(*player, kLoadPresetCode, id);
}

void FactoryLibrary::load(int32_t id)
{
    startPlayer(false);
    if (player != nullptr)
        vendorCall(*player, kLoadPresetCode, id);
}

std::unique_ptr<testhost::LoadedPlugin> FactoryLibrary::instance(int32_t id, bool effect, double sampleRate,
                                                                 int32_t blockSize) const
{
    // Uses the static started(), so the held player stays as it is and any number of caller-owned
    // instances can exist together.
    auto made = started(effect, sampleRate, blockSize);
    if (made != nullptr)
        vendorCall(*made, kLoadPresetCode, id);
    return made;
}

void FactoryLibrary::startInstrument() { startPlayer(false); }

void FactoryLibrary::restore(const tarn::PresetRecord& state)
{
    // Reuses the edition of the last load, instrument or effect.
    startPlayer(playerIsEffect);
    if (player == nullptr)
        return;
    // Passed through a local copy because dispatch takes a non-const pointer; the size given is
    // that of one PresetRecord.
    tarn::PresetRecord chunk = state;
    player->dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(sizeof chunk), &chunk);
}

void FactoryLibrary::startPlayer(bool effect)
{
    playerIsEffect = effect;
    // started() runs before the assignment, so the new instance exists before the old player is
    // destroyed.
    player = started(effect, kSampleRate, kBlock);
}

std::unique_ptr<testhost::LoadedPlugin> FactoryLibrary::started(bool effect, double sampleRate, int32_t blockSize)
{
    std::unique_ptr<testhost::LoadedPlugin> made;
    if (effect)
    {
        std::string error;
        made = testhost::LoadedPlugin::load(TARN_EFFECT_PATH, testhost::HostConfig(), &error);
        // EXPECT_NE marks the test failed but lets it run on, so the callers see null and skip the
        // load.
        EXPECT_NE(made, nullptr) << error;
    }
    else
    {
        made = loadInstrument();
    }
    if (made != nullptr)
        made->start(static_cast<float>(sampleRate), blockSize);
    return made;
}

tarn::PresetRecord FactoryLibrary::loadedRecord() const
{
    // The host reaches only the first 48 parameters: the rest come from the state.
    tarn::PresetRecord record{};
    void* state = nullptr;
    // The chunk is taken only when its size is exactly one PresetRecord and its pointer is set;
    // otherwise the zeroed record is returned.
    if (player != nullptr && player->dispatch(vst::effGetChunk, 0, 0, &state) == static_cast<intptr_t>(sizeof record)
        && state != nullptr)
        std::memcpy(&record, state, sizeof record);
    return record;
}

double FactoryLibrary::releaseSeconds() const
{
    // 0.0 when no player has been started.
    return player != nullptr ? tarn::test::releaseSeconds(loadedRecord()) : 0.0;
}

StereoTake FactoryLibrary::play(const std::vector<ScoreNote>& notes, double seconds, const std::vector<float>* input,
                                const std::vector<ScoreControl>& controls) const
{
    if (player == nullptr)
        return {};
    // Controls are pushed before notes and stable_sort keeps push order among equal frames, so at
    // one frame come controls, then the notes in the given order, each note-on before its own
    // note-off.
    std::vector<MidiRender::Event> events;
    for (const ScoreControl& control : controls)
        events.push_back(
            {static_cast<int64_t>(control.at * kSampleRate), {control.status, control.data1, control.data2}});
    for (const ScoreNote& note : notes)
    {
        // Times truncate to frames: a note at 0.5 s lasting 0.25 s gives note-on (0x90) at frame
        // 22050 and note-off (0x80) at 33075, both on the first MIDI channel.
        events.push_back({static_cast<int64_t>(note.start * kSampleRate),
                          {0x90, static_cast<uint8_t>(note.key), static_cast<uint8_t>(note.velocity)}});
        events.push_back({static_cast<int64_t>((note.start + note.length) * kSampleRate),
                          {0x80, static_cast<uint8_t>(note.key), 0}});
    }
    std::stable_sort(events.begin(), events.end(), [](const MidiRender::Event& a, const MidiRender::Event& b) {
        return a.frame < b.frame;
    });

    StereoTake take;
    // Length in frames by truncation: 2.0 seconds renders 88200 frames.
    MidiRender::render(
        *player, static_cast<int64_t>(seconds * kSampleRate), kBlock, events, take.left, take.right, input);
    return take;
}

} // namespace tarn::test
