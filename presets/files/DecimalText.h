#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// Decimal integers in the library's text files and chunk payloads.
// Any thread; no allocation.
class DecimalText
{
public:
    // Parses a leading integer like "%d": optional blanks, an optional sign,
    // then digits, at most `length` bytes and never past a zero byte. False
    // when there is no digit or the number does not fit in 32 bits; `value`
    // is then unchanged.
    static bool parseInt(const char* text, std::size_t length, int32_t& value);

    // Prints with at least two digits ("%.2d"); returns the text length.
    // `buffer` must hold 16 bytes.
    static int formatCount(int32_t value, char* buffer);
};

} // namespace tarn
