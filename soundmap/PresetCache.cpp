/*
 * Reads and writes the sound-map cache. Writing copies the new coordinates into the records and
 * formats each one with to_chars, which ignores the locale. Reading takes tokens from the file
 * layer and gives each to parsePresetCacheToken. That function walks a Cursor through the
 * comma-separated fields and builds the record in a local, so a rejected token leaves the caller's
 * record unchanged.
 */
#include "soundmap/PresetCache.h"

#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "presets/files/CCPFileIO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace tarn {

namespace {

// The reader's token buffer: 255 bytes and the NUL; a longer token is cut.
constexpr std::size_t kTokenSize = 256;
// Digits after the point of "%e".
constexpr int kExponentPrecision = 6;

// A read position inside one NUL-terminated token.
struct Cursor
{
    // Points into the caller's token; each parse step moves it only when it succeeds.
    const char* at;

    bool take(char c)
    {
        if (*at != c)
            return false;
        ++at;
        return true;
    }
};

// "%d" without its undefined overflow: an optional sign and at least one
// digit; false when the value does not fit in 32 bits.
bool parseInt(Cursor& cursor, int32_t& value)
{
    const char* p = cursor.at;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    // A negative number may reach 2147483648, one more than a positive one, so -2147483648 is
    // accepted while 2147483648 is not.
    const int64_t limit =
        negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (*p - '0');
        // Checked after every digit, so the 64-bit magnitude stays below ten times the limit plus
        // ten and cannot overflow.
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    cursor.at = p;
    return true;
}

// "%e" as scanf reads it (decimal and hexadecimal forms, inf and nan), with
// the C locale's decimal point whatever the process's locale is.
bool parseFloat(Cursor& cursor, float& value)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const float parsed = strtof_l(cursor.at, &end, cLocale);
    // When nothing was consumed there is no number, and the cursor stays where it was.
    if (end == cursor.at)
        return false;
    value = parsed;
    cursor.at = end;
    return true;
}

void appendNumber(std::string& line, int32_t value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, result.ptr);
}

void appendNumber(std::string& line, float value)
{
    char digits[48];
    // Six digits after the point, as "%e" prints, so 511.5 becomes 5.115000e+02.
    const auto result = std::to_chars(
        digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::scientific, kExponentPrecision);
    line.append(digits, result.ptr);
}

float clampToMap(float v) { return std::clamp(v, 0.0f, PresetMapRecord::kMapExtent); }

} // namespace

std::string formatPresetCacheLine(const PresetMapRecord& record)
{
    std::string line;
    appendNumber(line, record.presetId);
    line += ',';
    appendNumber(line, record.instrumentType);
    line += ',';
    appendNumber(line, record.x);
    line += ',';
    appendNumber(line, record.y);
    line += record.flagA ? ",1," : ",0,";
    line += record.flagB ? "1," : "0,";
    line += record.name;
    line += ',';
    line += record.bankName;
    line += '\n';
    return line;
}

bool parsePresetCacheToken(const char* token, PresetMapRecord& record)
{
    Cursor c{token};
    PresetMapRecord r;
    int32_t flagA = 0, flagB = 0;
    // The text after the sixth comma must not be empty, so a line without a name is rejected.
    if (!(parseInt(c, r.presetId) && c.take(',') && parseInt(c, r.instrumentType) && c.take(',') && parseFloat(c, r.x)
          && c.take(',') && parseFloat(c, r.y) && c.take(',') && parseInt(c, flagA) && c.take(',') && parseInt(c, flagB)
          && c.take(',') && *c.at != '\0'))
        return false;
    // A NaN or infinite position rejects the record instead of being clamped.
    if (!std::isfinite(r.x) || !std::isfinite(r.y))
        return false;
    r.x = clampToMap(r.x);
    r.y = clampToMap(r.y);
    r.instrumentType = PresetMapRecord::knownType(r.instrumentType);
    r.flagA = flagA != 0;
    r.flagB = flagB != 0;
    // The text field is the name, then after its first ',' the bank name.
    const char* text = c.at;
    const char* comma = std::strchr(text, ',');
    // Without a comma the whole text is the name, and bankName keeps the value of a fresh
    // PresetMapRecord.
    if (comma == nullptr)
        PresetMapRecord::storeName(r.name, text, std::strlen(text));
    else
    {
        PresetMapRecord::storeName(r.name, text, static_cast<std::size_t>(comma - text));
        PresetMapRecord::storeName(r.bankName, comma + 1, std::strlen(comma + 1));
    }
    record = r;
    return true;
}

bool writePresetCache(std::vector<PresetMapRecord>& records, ISoundMapSupport& support,
                      const CBasicScalerEngine::Coordinates& coordinates)
{
    // Only the first min(records, coordinates) records get new positions; the rest keep theirs and
    // are still written.
    const std::size_t placed = std::min(records.size(), coordinates.size());
    for (std::size_t i = 0; i < placed; ++i)
    {
        records[i].x = coordinates[i].x;
        records[i].y = coordinates[i].y;
    }
    std::unique_ptr<CCPFileIO> file = CCPFileIO::createFileIO(support.getStoragePaths());
    if (file->open(support.getPresetCachePath(), "w") != CCPFileIO::kOk)
        return false;
    for (const PresetMapRecord& record : records)
    {
        const std::string line = formatPresetCacheLine(record);
        // The result of each write is not checked; the return value rests on close().
        file->write(line.data(), 1, line.size());
    }
    return file->close() == CCPFileIO::kOk;
}

bool readPresetCache(std::vector<PresetMapRecord>& records, const std::string& path, const StoragePaths* storagePaths)
{
    std::unique_ptr<CCPFileIO> file = CCPFileIO::createFileIO(storagePaths);
    if (file->open(path, "r") != CCPFileIO::kOk)
        return false;
    std::vector<PresetMapRecord> read;
    char token[kTokenSize];
    // Stops at the end of the file or at the first token the file layer fails to read. A token
    // that is not a record is only skipped.
    while (!file->isAtEnd() && file->readToken(token, sizeof token) == CCPFileIO::kOk)
    {
        PresetMapRecord record;
        if (parsePresetCacheToken(token, record))
            read.push_back(record);
    }
    file->close();
    // `records` is replaced only here, after the whole file was read, so a failed open leaves it
    // untouched.
    records = std::move(read);
    return true;
}

} // namespace tarn
