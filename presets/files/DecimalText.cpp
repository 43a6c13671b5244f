/*
 * Reads and writes the decimal integers of the library's files, with no locale and no allocation.
 */
#include "presets/files/DecimalText.h"

#include <cstdio>

namespace tarn {

bool DecimalText::parseInt(const char* text, std::size_t length, int32_t& value)
{
    if (text == nullptr)
        return false;
    std::size_t i = 0;
    while (i < length && text[i] != '\0'
           && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\v'
               || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    // The limit grows by one for a minus sign, so "-2147483648" fits and "2147483648" fails;
    // checking after each digit keeps magnitude far inside int64. Text after the digits, as in
    // "12ab", is ignored.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    bool digits = false;
    while (i < length && text[i] >= '0' && text[i] <= '9')
    {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            return false;
        digits = true;
        ++i;
    }
    if (!digits)
        return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

int DecimalText::formatCount(int32_t value, char* buffer)
{
    // Precision 2 pads with zeros: 5 gives "05", -5 gives "-05", 123 stays "123".
    return std::snprintf(buffer, 16, "%.2d", static_cast<int>(value));
}

} // namespace tarn
