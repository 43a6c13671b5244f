/*
 * Sanitizes a record in two passes over its raw bytes. First, every 4-byte word outside the text
 * and id fields that is not a finite float takes the word at the same offset of a
 * zeroed-then-defaulted record. Then each run in kRanges is clamped to its domain, and
 * whole-number runs are rounded. The finite pass must come first: a NaN fails both comparisons of
 * the clamp and would pass through it unchanged. Last, the final byte of the category path and of
 * the name is forced to NUL.
 */
#include "plugin/params/PresetRecordSanitizer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "plugin/params/PresetRecord.h"

namespace tarn {

namespace {

// A run of `count` floats from byte `offset`, `stride` bytes apart, each
// clamped to lo..hi (and rounded when `whole`).
struct FieldRange
{
    // Entry i of the run lives at offset + i * stride. Stride 12 walks one field of each matrix
    // slot, and kCurveStride walks one setting of each curve.
    int offset;
    int count;
    int stride;
    float lo;
    float hi;
    bool whole;
};

constexpr int kCurveStride = static_cast<int>(sizeof(PresetRecord::MotionCurve));
// Curve 0's points start at byte 820, so curve 2's points start at 820 + 2 * 1580 = 3980.
constexpr int kCurvePoints = static_cast<int>(offsetof(PresetRecord, curves[0].points));
constexpr int kCurveSettings = static_cast<int>(offsetof(PresetRecord, curves[0].settings));

// Byte ranges of the record and their domains; fields not listed are only
// made finite.
constexpr FieldRange kRanges[] = {
    {offsetof(PresetRecord, RANGE_OSC1), 23, 4, 0.0f, 1.0f, false}, // RANGE_OSC1 .. KEYB_FOLLOW2_ON
    {offsetof(PresetRecord, MODE_ZONE), 1, 4, 0.0f, 2.0f, false},   // MODE_ZONE
    {offsetof(PresetRecord, CANAL_MIDI),
     1,
     4,
     0.0f,
     PresetRecordSanitizer::kHighestMidiChannel,
     true},                                                                      // CANAL_MIDI, 0 = all
    {offsetof(PresetRecord, MODE_LEGATO), 3, 4, 0.0f, 1.0f, false},              // MODE_LEGATO, POLY_ON, UNISSON_ON
    {offsetof(PresetRecord, NBR_VOIES), 1, 4, 0.0f, 9.0f, false},                // NBR_VOIES
    {offsetof(PresetRecord, SOFT_DIST), 1, 4, 0.0f, 1.0f, false},                // SOFT_DIST
    {offsetof(PresetRecord, MIXE_MODULATION), 17, 4, 0.0f, 1.0f, false},         // MIXE_MODULATION .. LEVEL_SUSTAIN_VCA
    {offsetof(PresetRecord, matrix[0].destination), 20, 12, 0.0f, 35.0f, false}, // matrix destinations
    {offsetof(PresetRecord, matrix[0].source), 20, 12, 0.0f, 15.0f, false},      // matrix sources
    {offsetof(PresetRecord, matrix[0].amount), 20, 12, 0.0f, 1.0f, false},       // matrix amounts
    {offsetof(PresetRecord, LFO_RATE), 40, 4, 0.0f, 1.0f, false},  // LFO_RATE .. ON_A440, positions included
    {offsetof(PresetRecord, KEYB_OSC2), 20, 4, 0.0f, 1.0f, false}, // KEYB_OSC2 .. ON_MOTION_RECORDER
    {kCurvePoints, PresetRecord::kMotionCurvePoints, 4, -1.0f, 1.0f, false},
    {kCurvePoints + kCurveStride, PresetRecord::kMotionCurvePoints, 4, -1.0f, 1.0f, false},
    {kCurvePoints + 2 * kCurveStride, PresetRecord::kMotionCurvePoints, 4, -1.0f, 1.0f, false},
    {kCurvePoints + 3 * kCurveStride, PresetRecord::kMotionCurvePoints, 4, -1.0f, 1.0f, false},
    {kCurveSettings, 4, kCurveStride, 0.0f, 35.0f, false},            // curve destinations
    {kCurveSettings + 4, 4, kCurveStride, -1.0f, 1.0f, false},        // loop starts
    {kCurveSettings + 8, 4, kCurveStride, -1.0f, 1.0f, false},        // loop ends
    {offsetof(PresetRecord, LFO_WAVE_EXT), 1, 4, -1.0f, 1.0f, false}, // LFO_WAVE_EXT (negative: derive from LFO_WAVE)
};

// Bytes that hold no floats.
struct ByteField
{
    int offset;
    int size;
};
// These bytes are neither tested for finiteness nor clamped, since reading them as floats would
// misjudge text and the integer id.
constexpr ByteField kTextFields[] = {
    {static_cast<int>(offsetof(PresetRecord, categoryPath)), PresetRecord::kCategoryPathSize},
    {static_cast<int>(offsetof(PresetRecord, name)), PresetRecord::kNameSize},
    {static_cast<int>(offsetof(PresetRecord, controlMapId)), 4},
};

bool isFloatOffset(int offset)
{
    // A word is skipped when its span offset..offset+4 overlaps a field's span. Offset 688, for
    // example, overlaps the category path (592..690).
    for (const ByteField& f : kTextFields)
        if (offset + 4 > f.offset && offset < f.offset + f.size)
            return false;
    return true;
}

float readFloat(const unsigned char* bytes, int offset)
{
    float v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

void writeFloat(unsigned char* bytes, int offset, float v) { std::memcpy(bytes + offset, &v, sizeof v); }

const PresetRecord& defaultRecord()
{
    // Built once on first use. It is zeroed first, so fields initDefaultPreset leaves alone read
    // 0: a non-finite CANAL_MIDI becomes 0 (all channels), and a non-finite sound attribute
    // becomes 0.
    static const PresetRecord record = [] {
        PresetRecord r;
        std::memset(&r, 0, sizeof r);
        initDefaultPreset(r);
        return r;
    }();
    return record;
}

} // namespace

void PresetRecordSanitizer::sanitize(PresetRecord& record)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    const auto* defaults = reinterpret_cast<const unsigned char*>(&defaultRecord());

    // Visits all 1797 words of the 7188-byte record.
    for (int offset = 0; offset + 4 <= static_cast<int>(sizeof(PresetRecord)); offset += 4)
    {
        if (!isFloatOffset(offset))
            continue;
        if (!std::isfinite(readFloat(bytes, offset)))
            writeFloat(bytes, offset, readFloat(defaults, offset));
    }
    for (const FieldRange& range : kRanges)
    {
        for (int i = 0; i < range.count; ++i)
        {
            const int offset = range.offset + i * range.stride;
            float v = readFloat(bytes, offset);
            if (v < range.lo)
                v = range.lo;
            if (v > range.hi)
                v = range.hi;
            // Rounds half up after the clamp, so the result stays in range: a channel of 3.5
            // becomes 4, and 2.4 becomes 2.
            if (range.whole)
                v = std::floor(v + 0.5f);
            writeFloat(bytes, offset, v);
        }
    }
    // Only the last byte is forced, and the text before it is kept, so an unterminated
    // 50-character name keeps its first 49.
    record.categoryPath[PresetRecord::kCategoryPathSize - 1] = '\0';
    record.name[PresetRecord::kNameSize - 1] = '\0';
}

} // namespace tarn
