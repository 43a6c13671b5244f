// The packed form in which the pictures are embedded in the libraries: a
// header, an index sorted by id, then the PNG files' bytes one after another.
// All numbers are 32-bit little-endian. Written by the build's packing tool,
// read in place (nothing is decoded when the library loads).
//
//   magic "TBMP", version, count
//   count x { id, offset from the blob's start, size }
//   data
#pragma once

#include <cstdint>

namespace VSTGUI {

struct BitmapBlobFormat
{
    static constexpr char kMagic[4] = {'T', 'B', 'M', 'P'};
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderBytes = 12;
    static constexpr uint32_t kEntryBytes = 12;
    static constexpr int kMinId = 1;
    static constexpr int kMaxId = 65535;
};

} // namespace VSTGUI
