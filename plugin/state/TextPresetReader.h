// Reads a text preset "Parametres" into a record. The file is 8-bit text of
// tokens (runs of the bytes "!".."z"):
//   - before the first parameter: header lines whose first token is "Nom",
//     comment lines whose first token begins with "#" (both skipped to the
//     line end) and "@ATTR key=value" lines, handed to the library preset;
//   - parameters: an identifier and a value; encoded parameters an
//     identifier and either a plain value holding "." or the first of four
//     integers, each further one after the identifier again; curves an
//     identifier, a point count and that many points (at most 384 are kept);
//     "PARAM_FREQ_ECOUT" and a number whose integer part is kept.
// Unknown identifiers are skipped one token at a time; reading ends quietly
// at the first failed read. Values are stored as read: the caller sanitises.
// Threads: the thread that owns the record and the open file.
#pragma once

#include <cstdint>

namespace tarn {
class CCPFileIO;
class ParamDescriptorTable;
class Preset;
struct PresetRecord;
} // namespace tarn

class TextPresetReader
{
public:
    static constexpr const char* kHeaderToken = "Nom";
    static constexpr const char* kAttributeToken = "@ATTR";
    static constexpr const char* kFreqEcoutToken = "PARAM_FREQ_ECOUT";
    static constexpr int kTokenSize = 256;

    TextPresetReader(const tarn::ParamDescriptorTable& table, tarn::PresetRecord& record);

    // Reads to the end of `file`. `attributes` receives the "@ATTR" lines; with
    // none, such a line ends the header part.
    void read(tarn::CCPFileIO& file, tarn::Preset* attributes);

    int32_t getFreqEcout() const { return freqEcout; }
    int getParametersRead() const { return parametersRead; }

private:
    bool readToken(char* token);
    bool readFloat(float& value);
    bool readInt(int32_t& value);
    void readCurve(int curveNumber);
    void readEncoded(int key);

    const tarn::ParamDescriptorTable& table;
    tarn::PresetRecord& record;
    tarn::CCPFileIO* file = nullptr;
    int32_t freqEcout = 0;
    int parametersRead = 0;
};
