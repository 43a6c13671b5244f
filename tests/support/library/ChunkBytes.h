#pragma once

#include <string>

namespace tarn::test {

// One chunk of a bank file or name index as bytes: the four-character tag,
// the payload length in two bytes (high first), then the payload.
inline std::string chunk(const std::string& tag, const std::string& payload)
{
    std::string c = tag;
    c += static_cast<char>(payload.size() >> 8);
    c += static_cast<char>(payload.size() & 0xFF);
    return c + payload;
}

} // namespace tarn::test
