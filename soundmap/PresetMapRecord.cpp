/*
 * Fills a fixed name field from text that may lack a terminating NUL.
 */
#include "soundmap/PresetMapRecord.h"

#include <cstring>

namespace tarn {

void PresetMapRecord::storeName(char (&target)[kNameSize], const char* text, std::size_t length)
{
    std::size_t n = 0;
    const std::size_t limit = length < kNameSize - 1 ? length : kNameSize - 1;
    while (n < limit && text[n] != '\0')
        ++n;
    std::memcpy(target, text, n);
    // Zeroes every byte past the copied ones, so the field always ends in NUL.
    std::memset(target + n, 0, kNameSize - n);
}

} // namespace tarn
