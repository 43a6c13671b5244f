// Writes a record as a text preset "Parametres": three header lines naming
// bank, sub-bank and preset, one "@ATTR key=value" line per attribute, the 48
// host parameters as plain lines, then keys 100-234 in ascending order
// (encoded rows as four integer lines, curves as a count and 384 points,
// FREQ_ECOUT as the PARAM_FREQ_ECOUT line; rows without an identifier are not
// written). TextPresetReader reads every line form back to the same values.
// Given a reference record, the writer leaves out every row (and curve) whose
// value equals the reference's: since reading starts from the default
// record, a file of only the differences from it reads back the same.
// Threads: the thread that owns the record and the open file.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/params/ParamId.h"

namespace tarn {
class CCPFileIO;
class ParamDescriptorTable;
class Preset;
struct PresetRecord;
} // namespace tarn

class TextPresetWriter
{
public:
    static constexpr int kFirstInternalKey = tarn::param::kFirstInternal;
    static constexpr int kLastInternalKey = tarn::param::kLastInternal;
    static constexpr int kHostParameterCount = tarn::param::kHostCount;

    // `unchangedFrom`, when given, is the reference record whose values are
    // not written (not owned; it must outlive the writer).
    TextPresetWriter(const tarn::ParamDescriptorTable& table, const tarn::PresetRecord& record,
                     const tarn::PresetRecord* unchangedFrom = nullptr);

    // Writes everything to `file`, open for writing; false when a write failed.
    // `attributes` may be null.
    bool write(tarn::CCPFileIO& file, const char* bankName, const char* subBankName, const char* presetName,
               const tarn::Preset* attributes, int32_t freqEcout);

private:
    bool line(tarn::CCPFileIO& file, const char* format, ...);
    // Whether parameter `number` (as describeParameter takes it) holds the
    // reference's value.
    bool unchanged(int number, bool hostRange, int32_t freqEcout) const;

    const tarn::ParamDescriptorTable& table;
    const tarn::PresetRecord& record;
    const tarn::PresetRecord* reference;
};
