/*
 * Writes and reads the fixed-size category path. build joins the names with '/' and truncates at
 * the buffer's end; split copies each part into its own buffer, truncated to capacity minus one
 * characters.
 */
#include "plugin/params/CategoryPath.h"

#include <cstring>

#include "plugin/params/PresetRecord.h"

namespace tarn {

namespace {

// Appends `text` at `length` within `size` bytes of `path`; returns the new length.
std::size_t append(char* path, std::size_t length, std::size_t size, const char* text)
{
    // A null name adds nothing, but the separators stay: bank "A", a null sub-bank and preset "P"
    // give "A//P".
    if (text == nullptr)
        return length;
    while (*text != '\0' && length + 1 < size)
        path[length++] = *text++;
    path[length] = '\0';
    return length;
}

} // namespace

void CategoryPath::build(PresetRecord& record, const char* bank, const char* subBank, const char* preset)
{
    char* path = record.categoryPath;
    constexpr std::size_t size = PresetRecord::kCategoryPathSize;
    // Zeroing first leaves every byte past the terminator zero.
    std::memset(path, 0, size);
    std::size_t length = append(path, 0, size, bank);
    length = append(path, length, size, "/");
    length = append(path, length, size, subBank);
    length = append(path, length, size, "/");
    append(path, length, size, preset);
    path[size - 1] = '\0';
}

void CategoryPath::split(const PresetRecord& record, char* bank, char* subBank, char* preset, std::size_t capacity)
{
    char* names[3] = {bank, subBank, preset};
    std::size_t lengths[3] = {0, 0, 0};
    // Buffers are emptied first, so a part the path never reaches reads as empty.
    for (char* name : names)
        if (name != nullptr && capacity > 0)
            name[0] = '\0';
    if (capacity == 0)
        return;

    int part = 0;
    for (std::size_t i = 0; i < kMaxLength && record.categoryPath[i] != '\0'; ++i)
    {
        const char c = record.categoryPath[i];
        // Slashes after the second '/' are copied: "a/b/c/d" splits into "a", "b" and "c/d".
        if (c == '/' && part < 2)
        {
            ++part;
            continue;
        }
        char* name = names[part];
        if (name != nullptr && lengths[part] + 1 < capacity)
        {
            name[lengths[part]++] = c;
            name[lengths[part]] = '\0';
        }
    }
}

} // namespace tarn
