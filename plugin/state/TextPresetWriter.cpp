/*
 * Writes a record to an open preset file one formatted line at a time: header names, attributes,
 * the host parameters, then the internal keys. When a reference record is given, unchanged()
 * compares each parameter's described value, or its curve's points, with the reference's byte for
 * byte, and write() skips the equal ones. Every line is attempted even after one fails, and
 * write() returns false when any line failed.
 */
#include "plugin/state/TextPresetWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Preset.h"
#include "presets/library/PresetAttribute.h"
#include "presets/storage/ParamValueCodec.h"

namespace {

// Buffer size for one formatted line; longer text is cut to 1199 characters.
constexpr int kLineSize = 1200;

} // namespace

TextPresetWriter::TextPresetWriter(const tarn::ParamDescriptorTable& t, const tarn::PresetRecord& r,
                                   const tarn::PresetRecord* unchangedFrom)
    : table(t), record(r), reference(unchangedFrom)
{}

bool TextPresetWriter::unchanged(int number, bool hostRange, int32_t freqEcout) const
{
    // Without a reference, every row counts as changed and is written.
    if (reference == nullptr)
        return false;
    const char* id = nullptr;
    const char* label = nullptr;
    float value = 0.0f;
    float referenceValue = 0.0f;
    const int kind = table.describeParameter(number, hostRange, record, freqEcout, id, value, label);
    // The second call overwrites id and label, but only the two values are compared.
    table.describeParameter(number, hostRange, *reference, freqEcout, id, referenceValue, label);
    // For a curve row the value is the curve's number, so the curve's points are compared. A
    // number outside 1..kMotionCurveCount counts as unchanged.
    if (kind == tarn::ParamDescriptorTable::kCurveLength)
    {
        const int curve = static_cast<int>(value);
        return curve < 1 || curve > tarn::PresetRecord::kMotionCurveCount
               || std::memcmp(record.curves[curve - 1].points,
                              reference->curves[curve - 1].points,
                              sizeof record.curves[curve - 1].points)
                      == 0;
    }
    // The comparison is bitwise, so -0.0 differs from 0.0.
    return std::memcmp(&value, &referenceValue, sizeof value) == 0;
}

bool TextPresetWriter::line(tarn::CCPFileIO& file, const char* format, ...)
{
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return false;
    // vsnprintf returns the length it needed, not what it stored. For example, n = 1500 writes
    // only the 1199 characters held in the buffer.
    const std::size_t length =
        static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1;
    return file.write(text, 1, length) == tarn::CCPFileIO::kOk;
}

bool TextPresetWriter::write(tarn::CCPFileIO& file, const char* bankName, const char* subBankName,
                             const char* presetName, const tarn::Preset* attributes, int32_t freqEcout)
{
    // Each call comes before "&& ok", so a failed line does not stop the lines after it.
    bool ok = line(file, "Nom du fichier      : %s\n", bankName != nullptr ? bankName : "");
    ok = line(file, "Nom de la banque    : %s\n", subBankName != nullptr ? subBankName : "") && ok;
    ok = line(file, "Nom de l'instrument : %s\n", presetName != nullptr ? presetName : "") && ok;

    if (attributes != nullptr)
    {
        for (int i = 0; i < attributes->getAttributeCount(); ++i)
        {
            const tarn::PresetAttribute* a = attributes->getAttribute(i);
            if (a != nullptr)
                ok = line(file, "%s %s=%s\n", "@ATTR", a->getKey().c_str(), a->getValue().c_str()) && ok;
        }
    }

    const char* id = nullptr;
    const char* label = nullptr;
    float value = 0.0f;
    for (int key = 0; key < kHostParameterCount; ++key)
    {
        table.describeParameter(key, true, record, freqEcout, id, value, label);
        if (id[0] != '\0' && !unchanged(key, true, freqEcout))
            ok = line(file, "%s %e\n", id, static_cast<double>(value)) && ok;
    }
    for (int key = kFirstInternalKey; key <= kLastInternalKey; ++key)
    {
        // The table numbers internal rows from zero, so kFirstInternalKey is described as row 0.
        const int kind = table.describeParameter(key - kFirstInternalKey, false, record, freqEcout, id, value, label);
        if (id == nullptr || id[0] == '\0' || unchanged(key - kFirstInternalKey, false, freqEcout))
            continue;
        if (kind == tarn::ParamDescriptorTable::kEncodedResult)
        {
            // The value is written as several integer lines under the same id, one per encoded
            // part.
            const auto parts = tarn::ParamValueCodec::instance().encodeParamValue(value);
            for (int32_t part : parts)
                ok = line(file, "%s %d\n", id, part) && ok;
        }
        else if (kind == tarn::ParamDescriptorTable::kCurveLength)
        {
            const int curve = static_cast<int>(value);
            // The point count line comes first, then the points only when the number names an
            // existing curve.
            ok = line(file, "%s %e \n", id, static_cast<double>(tarn::PresetRecord::kMotionCurvePoints)) && ok;
            if (curve < 1 || curve > tarn::PresetRecord::kMotionCurveCount)
                continue;
            for (float point : record.curves[curve - 1].points)
                ok = line(file, "%e\n", static_cast<double>(point)) && ok;
        }
        else
        {
            ok = line(file, "%s %e\n", id, static_cast<double>(value)) && ok;
        }
    }
    return ok;
}
