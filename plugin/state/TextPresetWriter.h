// Writes a record as a text preset "Parametres": three header lines naming
// bank, sub-bank and preset, one "@ATTR key=value" line per attribute, the 48
// host parameters as plain lines, then keys 100-234 in ascending order
// (encoded rows as four integer lines, curves as a count and 384 points,
// FREQ_ECOUT as the PARAM_FREQ_ECOUT line; rows without an identifier are not
// written). TextPresetReader reads every line form back to the same values.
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

    TextPresetWriter(const tarn::ParamDescriptorTable& table, const tarn::PresetRecord& record);

    // Writes everything to `file`, open for writing; false when a write failed.
    // `attributes` may be null.
    bool write(tarn::CCPFileIO& file, const char* bankName, const char* subBankName, const char* presetName,
               const tarn::Preset* attributes, int32_t freqEcout);

private:
    bool line(tarn::CCPFileIO& file, const char* format, ...);

    const tarn::ParamDescriptorTable& table;
    const tarn::PresetRecord& record;
};
