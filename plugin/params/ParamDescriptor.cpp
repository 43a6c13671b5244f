/*
 * Reads and writes one parameter's float inside a PresetRecord by byte offset, and copies its
 * names into caller buffers. valueOffset picks the location, and getValue and setValue check it
 * against the record size before moving four bytes with memcpy. The name copies go through
 * snprintf, which truncates and terminates.
 */
#include "plugin/params/ParamDescriptor.h"

#include "plugin/params/PresetRecord.h"

#include <cstdio>
#include <cstring>

namespace tarn {

namespace {

void copyText(const char* source, char* text, std::size_t size)
{
    if (text == nullptr || size == 0)
        return;
    std::snprintf(text, size, "%s", source == nullptr ? "" : source);
}

} // namespace

int ParamDescriptor::valueOffset() const
{
    if (isCurve != 0)
        return -1;
    if (slot < 0)
        return recordOffset;
    // A matrix cell lies at the slot's base plus the cell, e.g. slot 7's amount (cell 8) is 192 +
    // 12 * 7 + 8 = 284.
    return kMatrixOffset + kMatrixSlotSize * slot + cellOffset;
}

float ParamDescriptor::getValue(const PresetRecord& record) const
{
    const int offset = valueOffset();
    // A curve row (offset -1) or an offset whose four bytes would pass the record's end reads as
    // 0.0.
    if (offset < 0 || offset + static_cast<int>(sizeof(float)) > static_cast<int>(sizeof(PresetRecord)))
        return 0.0f;
    float value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(value));
    return value;
}

void ParamDescriptor::setValue(float value, PresetRecord& record) const
{
    const int offset = valueOffset();
    if (offset < 0 || offset + static_cast<int>(sizeof(float)) > static_cast<int>(sizeof(PresetRecord)))
        return;
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof(value));
}

void ParamDescriptor::copyIdString(char* text, std::size_t size) const { copyText(idString, text, size); }

void ParamDescriptor::copyDisplayName(char* text, std::size_t size) const { copyText(displayName, text, size); }

void ParamDescriptor::copyName(char* text, std::size_t size) const
{
    if (hostName != nullptr)
        copyText(hostName, text, size);
    else if (text != nullptr && size > 0)
        std::snprintf(text, size, "param %d", static_cast<int>(index));
}

} // namespace tarn
