/*
 * Parses a token stream from a CCPFileIO into a PresetRecord through the descriptor table. read
 * loops over the tokens, treating header, comment and attribute lines specially until the first
 * parameter. It then dispatches each table identifier by the kind findIndexById returns: plain
 * values, curves, or four-part encoded values. The token helpers use the file pointer that read
 * sets for one call and clears at the end, so they work only inside read. freqEcout and
 * parametersRead are never reset by read, so they accumulate across calls.
 */
#include "plugin/state/TextPresetReader.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Preset.h"
#include "presets/storage/ParamValueCodec.h"

namespace {

constexpr int kEncodedParts = 4;

float parseFloat(const char* token) { return juce::String(juce::CharPointer_ASCII(token)).getFloatValue(); }

} // namespace

TextPresetReader::TextPresetReader(const tarn::ParamDescriptorTable& t, tarn::PresetRecord& r) : table(t), record(r) {}

bool TextPresetReader::readToken(char* token)
{
    // Cleared first so that a read which writes nothing leaves an empty token, and an empty token
    // also counts as a failure.
    token[0] = '\0';
    return file->readToken(token, kTokenSize) == tarn::CCPFileIO::kOk && token[0] != '\0';
}

bool TextPresetReader::readFloat(float& value)
{
    char token[kTokenSize];
    if (!readToken(token))
        return false;
    value = parseFloat(token);
    return true;
}

bool TextPresetReader::readInt(int32_t& value)
{
    char token[kTokenSize];
    if (!readToken(token))
        return false;
    value = juce::String(juce::CharPointer_ASCII(token)).getIntValue();
    return true;
}

void TextPresetReader::read(tarn::CCPFileIO& f, tarn::Preset* attributes)
{
    file = &f;
    bool inHeader = true;
    char token[kTokenSize];

    while (readToken(token))
    {
        if (inHeader)
        {
            if (std::strcmp(token, kHeaderToken) == 0 || token[0] == '#')
            {
                // The one-byte readLine serves only to move past the rest of the line; nothing
                // read into unused is kept.
                char unused[1];
                file->readLine(1, unused);
                continue;
            }
            if (std::strcmp(token, kAttributeToken) == 0)
            {
                char line[kTokenSize];
                if (!readToken(line))
                    break;
                // When attributes is null or rejects the line, the header part ends, so later
                // "Nom" or "#" tokens are no longer skipped as lines.
                if (attributes == nullptr || attributes->addAttributeLine(line) != 0)
                    inHeader = false;
                continue;
            }
        }

        if (std::strcmp(token, kFreqEcoutToken) == 0)
        {
            inHeader = false;
            float value = 0.0f;
            if (!readFloat(value))
                break;
            // The integer part; anything that is no such number counts as 0.
            if (std::isfinite(value) && std::fabs(value) < static_cast<float>(std::numeric_limits<int32_t>::max()))
                freqEcout = static_cast<int32_t>(value);
            else
                freqEcout = 0;
            continue;
        }

        int key = -1;
        const int kind = table.findIndexById(token, key);
        if (kind == 0)
            continue; // not an identifier of the table: look at the next token
        inHeader = false;
        // Curve kinds map to curve numbers by -1 - kind: -2 gives curve 1 and -5 gives curve 4.
        if (kind <= -2 && kind >= -5)
        {
            readCurve(-1 - kind);
            continue;
        }
        if (kind == -100)
        {
            readEncoded(key);
            continue;
        }
        float value = 0.0f;
        if (!readFloat(value))
            break;
        // Each plain value counts once and is stored as read, leaving sanitising to the caller.
        table.setValue(key, value, record);
        ++parametersRead;
    }
    file = nullptr;
}

void TextPresetReader::readEncoded(int key)
{
    char token[kTokenSize];
    if (!readToken(token))
        return;
    // A token holding "." is taken as a plain value; otherwise it is the first of four integers.
    if (std::strchr(token, '.') != nullptr)
    {
        table.setValue(key, parseFloat(token), record);
        ++parametersRead;
        return;
    }
    int32_t parts[kEncodedParts] = {};
    parts[0] = juce::String(juce::CharPointer_ASCII(token)).getIntValue();
    // Each further part follows an identifier token that is read and discarded. Any failed read
    // drops the whole value without counting it.
    for (int i = 1; i < kEncodedParts; ++i)
    {
        char id[kTokenSize];
        if (!readToken(id) || !readInt(parts[i]))
            return;
    }
    table.setValue(
        key, tarn::ParamValueCodec::instance().decodeParamValue(parts[0], parts[1], parts[2], parts[3]), record);
    ++parametersRead;
}

void TextPresetReader::readCurve(int curveNumber)
{
    float count = 0.0f;
    if (!readFloat(count))
        return;
    // The count token is consumed even for an out-of-range curve number; the points that follow
    // are then left to the main loop.
    if (curveNumber < 1 || curveNumber > tarn::PresetRecord::kMotionCurveCount)
        return;
    float* points = record.curves[curveNumber - 1].points;
    // A count that is no number, or below 1, reads no point.
    int n = 0;
    if (std::isfinite(count) && count >= 1.0f)
        n = count >= static_cast<float>(tarn::PresetRecord::kMotionCurvePoints) ? tarn::PresetRecord::kMotionCurvePoints
                                                                                : static_cast<int>(count);
    for (int i = 0; i < n; ++i)
    {
        if (!readFloat(points[i]))
            return;
    }
    // A curve counts as one parameter however many points it has, and only when all n points were
    // read.
    ++parametersRead;
}
