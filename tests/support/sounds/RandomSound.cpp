/*
 * Builds a random preset record from a seed by walking the descriptor table's rows, drawing each
 * value from one seeded engine. Draw wraps that engine, so the record depends only on the seed,
 * the table's row order and the order of the draws. rowRanges supplies ranges for the rows whose
 * stored value the step count does not give. make then adds an optional pitch route, normalises
 * the record, forces at least one audible source, and checks that the sanitizer leaves it
 * unchanged. describe writes a record through the text preset writer to a temporary file and reads
 * the text back.
 */
#include "tests/support/sounds/RandomSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <unistd.h>

#include "plugin/params/MatrixRouteMap.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecordSanitizer.h"
#include "plugin/state/TextPresetWriter.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"

namespace tarn::test {

namespace random_sound {

namespace param = tarn::param;

// The share of draws that land on one end of their range.
constexpr double kEndShare = 1.0 / 3.0;
// The share of sounds that get a pitch route in the matrix.
constexpr double kPitchRouteShare = 0.5;
// A motion curve's points hold a parameter's value less a half.
constexpr float kCurveSwing = 0.5f;

// Rows whose stored value the descriptor's step count does not tell, and rows
// held at one value: the MIDI channel stays "every channel" (a sound on
// another channel would hear none of the test's notes), the reference tone
// stays off (a tuning aid laid over the sound, not a part of it), and no
// motion track is armed (an armed track records the test's controller moves
// into its curve, so the sound would change under the test).
struct RowRange
{
    // The parameter key the range applies to.
    int32_t key;
    float lo;
    float hi;
    // When true, the value is a whole number drawn evenly from lo..hi; when false, a real number
    // with ends favoured.
    bool whole;
};

std::vector<RowRange> rowRanges()
{
    std::vector<RowRange> ranges = {
        {param::CANAL_MIDI, 0.0f, 0.0f, true},
        {param::ON_A440, 0.0f, 0.0f, true},
    };
    for (int32_t track = 0; track < param::kCurveTracks; ++track)
    {
        // Destinations count from 0, so count - 1 is the last one.
        const float lastDestination = static_cast<float>(MatrixRouteMap::kDestinationCount - 1);
        ranges.push_back({param::curve(track, param::COURBE_DEST), 0.0f, lastDestination, true});
        ranges.push_back({param::curve(track, param::COURBE_START), -1.0f, 1.0f, false});
        ranges.push_back({param::curve(track, param::COURBE_STOP), -1.0f, 1.0f, false});
        ranges.push_back({param::curve(track, param::COURBE_QUANT), 0.0f, 7.0f, true});
        // A range of 0..0 keeps the record state at 0.
        ranges.push_back({param::curve(track, param::COURBE_RECORD_STATE), 0.0f, 0.0f, true});
    }
    return ranges;
}

// The matrix destinations that move an oscillator's pitch.
constexpr int32_t kPitchDestinations[] = {0, 3, 6, 27, 28};

bool isPosition(int32_t key)
{
    // These rows are skipped and keep their default values.
    return key == param::BANK_SELECT || key == param::SUB_BANK_SELECT || key == param::PRESET_SELECT;
}

const ParamDescriptorTable& descriptors()
{
    // Built on first use; initialising a static local is thread-safe, so concurrent first calls
    // build one table.
    static const std::unique_ptr<ParamDescriptorTable> table = [] {
        auto built = std::make_unique<ParamDescriptorTable>();
        built->build();
        return built;
    }();
    return *table;
}

class Draw
{
public:
    explicit Draw(uint32_t seed) : random(seed) {}

    // Every call advances the engine, so reordering any calls in make changes the record that a
    // seed gives.
    bool chance(double share) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < share; }

    // Both ends are inclusive.
    int32_t whole(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); }

    // lo..hi, one of the two ends a third of the time.
    float value(float lo, float hi)
    {
        // This takes two draws, one for whether to pick an end and one for which: value(0, 1)
        // gives exactly 0 a sixth of the time and exactly 1 a sixth.
        if (chance(kEndShare))
            return chance(0.5) ? lo : hi;
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    // Picks one of four shapes evenly: flat at 0, flat at one extreme, random points, or a rising
    // ramp.
    void curve(float (&points)[PresetRecord::kMotionCurvePoints])
    {
        switch (whole(0, 3))
        {
        case 0: std::fill(std::begin(points), std::end(points), 0.0f); break;
        case 1: std::fill(std::begin(points), std::end(points), chance(0.5) ? -kCurveSwing : kCurveSwing); break;
        case 2:
            for (float& p : points)
                p = value(-kCurveSwing, kCurveSwing);
            break;
        default:
            // Point i is -0.5 + i / (n - 1), so the first point is -0.5, the last is +0.5, and the
            // middle of 5 points is 0.
            for (size_t i = 0; i < std::size(points); ++i)
                points[i] = -kCurveSwing + 2.0f * kCurveSwing * static_cast<float>(i) / (std::size(points) - 1.0f);
            break;
        }
    }

    std::mt19937& engine() { return random; }

private:
    std::mt19937 random;
};

// A sound that plays nothing shows nothing: at least one source sounds, and
// the volume is above its bottom.
void soundAtAll(PresetRecord& record, Draw& draw)
{
    // Member pointers pair each source's switch with its level, so one draw picks both.
    float PresetRecord::*const sources[][2] = {{&PresetRecord::ON_OSC1, &PresetRecord::LEVEL_OSC1},
                                               {&PresetRecord::ON_OSC2, &PresetRecord::LEVEL_OSC2},
                                               {&PresetRecord::ON_OSC3, &PresetRecord::LEVEL_OSC3},
                                               {&PresetRecord::ON_NOISE, &PresetRecord::LEVEL_NOISE}};
    // A source counts as on above 0.5.
    if (std::none_of(std::begin(sources), std::end(sources), [&](const auto& s) { return record.*s[0] > 0.5f; }))
    {
        const auto& s = sources[draw.whole(0, std::size(sources) - 1)];
        record.*s[0] = 1.0f;
        // The level is 1 a third of the time, otherwise 0.1..1, so the forced source is never near
        // silence.
        record.*s[1] = draw.chance(kEndShare) ? 1.0f : std::uniform_real_distribution<float>(0.1f, 1.0f)(draw.engine());
    }
    if (record.VOLUME <= 0.0f)
        record.VOLUME = 1.0f;
}

} // namespace random_sound

PresetRecord RandomSound::make(uint32_t seed)
{
    using namespace random_sound;
    PresetRecord record;
    // Zeroing first means every byte, padding included, starts defined before the defaults go in,
    // which the memcmp below relies on.
    std::memset(&record, 0, sizeof record);
    initDefaultPreset(record);
    // The name carries the seed, so a printed record leads back to the seed that made it.
    std::snprintf(record.name, sizeof record.name, "Explored %u", seed);

    Draw draw(seed);
    const std::vector<RowRange> ranges = rowRanges();
    for (const auto& [key, row] : descriptors().getRows())
    {
        if (isPosition(key))
            continue;
        // Curve rows use slot as a 1-based index into curves.
        if (row.isCurve != 0)
        {
            draw.curve(record.curves[row.slot - 1].points);
            continue;
        }
        const auto special =
            std::find_if(ranges.begin(), ranges.end(), [key = key](const RowRange& r) { return r.key == key; });
        float v = 0.0f;
        // Special rows come first; stepped rows then take a whole step from 0 to stepCount
        // inclusive, so stepCount 3 gives 0, 1, 2 or 3; any other row takes 0..1 with ends
        // favoured.
        if (special != ranges.end())
            v = special->whole ? static_cast<float>(
                    draw.whole(static_cast<int32_t>(special->lo), static_cast<int32_t>(special->hi)))
                               : draw.value(special->lo, special->hi);
        else if (row.stepCount > 1.0f)
            v = static_cast<float>(draw.whole(0, static_cast<int32_t>(row.stepCount)));
        else
            v = draw.value(0.0f, 1.0f);
        descriptors().setValue(key, v, record);
    }
    // Picks a random matrix slot, gives it a pitch destination and an amount of 0 or 1, and sets
    // TRAPPE_MODUL to 1.
    if (draw.chance(kPitchRouteShare))
    {
        PresetRecord::MatrixSlot& slot = record.matrix[draw.whole(0, param::kMatrixSlots - 1)];
        slot.destination = static_cast<float>(kPitchDestinations[draw.whole(0, std::size(kPitchDestinations) - 1)]);
        slot.amount = draw.chance(0.5) ? 0.0f : 1.0f;
        // A source is drawn only when the slot had none; the draw covers 0..kSourceOff - 1, so it
        // can never land on off.
        if (static_cast<int32_t>(slot.source) == MatrixRouteMap::kSourceOff)
            slot.source = static_cast<float>(draw.whole(0, MatrixRouteMap::kSourceOff - 1));
        record.TRAPPE_MODUL = 1.0f;
    }
    normalizePresetRecord(record);
    // This runs after normalising, so the source and volume it forces are what the record returns
    // with.
    soundAtAll(record, draw);

    PresetRecord sanitized = record;
    PresetRecordSanitizer::sanitize(sanitized);
    // EXPECT rather than ASSERT records the failure under its seed and still returns the record.
    EXPECT_EQ(std::memcmp(&sanitized, &record, sizeof record), 0) << "seed " << seed << " made a record out of range";
    return record;
}

std::string RandomSound::describe(const PresetRecord& record)
{
    using namespace random_sound;
    PresetRecord defaults;
    std::memset(&defaults, 0, sizeof defaults);
    initDefaultPreset(defaults);
    // The defaults take the record's name, so the name alone is not a difference from them.
    std::memcpy(defaults.name, record.name, sizeof defaults.name);

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tarn-sound-" + std::to_string(getpid()) + ".txt");
    StoragePaths paths("Tarn V2", "TARN");
    const auto io = CCPFileIO::createFileIO(&paths);
    // On failure, this message is returned in place of the text.
    if (io->openAbsolute(file.string(), "w") != CCPFileIO::kOk)
        return "(the record could not be written)";
    TextPresetWriter(descriptors(), record, &defaults).write(*io, "Explored", "Explored", record.name, nullptr, 0);
    io->close();
    std::ostringstream text;
    // Copies the whole file through its stream buffer.
    text << std::ifstream(file).rdbuf();
    std::filesystem::remove(file);
    return text.str();
}

} // namespace tarn::test
