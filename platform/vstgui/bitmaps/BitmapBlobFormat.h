// The packed form in which the pictures are embedded in the libraries: a
// header, an index sorted by id, a table of bands, then the bands' bytes one
// after another. Each picture is cut into bands of whole rows, about
// kBandPixels pixels and at most kMaxBandRows rows each (the last band may be
// shorter), each band a PNG file of its own, so that drawing part of a
// picture (a film strip's frame, the rows of a background a view covers)
// decodes only the bands under it.
// All numbers are 32-bit little-endian.
// Written by the build's packing tool, read in place (nothing is decoded when
// the library loads).
//
//   magic "TBMP", version, count, band count
//   count x { id, width, height, flags, band rows, first band }
//   band count x { offset from the blob's start, size }
//   data
//
// A picture's bands are consecutive in the table, from its first band on.
//
// Threads: a layout and pure reads of it; any thread.
#pragma once

#include <algorithm>
#include <cstdint>

namespace VSTGUI {

struct BitmapBlobFormat
{
    static constexpr char kMagic[4] = {'T', 'B', 'M', 'P'};
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kHeaderBytes = 16;
    static constexpr uint32_t kEntryBytes = 24;
    static constexpr uint32_t kBandEntryBytes = 8;
    static constexpr int kMinId = 1;
    static constexpr int kMaxId = 65535;
    // Pixels per band: a band of a narrow film strip holds several frames
    // (their likeness is what compresses them), one of a full-width
    // background a few rows.
    static constexpr uint32_t kBandPixels = 16384;
    // Rows of a band at most: a knob moved to a frame it has not shown yet
    // decodes that frame's band within one editor idle, so a narrow strip's
    // band holds about three frames rather than ten.
    static constexpr uint32_t kMaxBandRows = 128;
    // Largest width and height of a picture, either side.
    static constexpr uint32_t kMaxSide = 8192;
    // Entry flags: the bands keep an alpha channel (else they are RGB).
    static constexpr uint32_t kHasAlpha = 1;

    // The rows of each band of a picture `width` pixels wide.
    static constexpr uint32_t bandRowsFor(uint32_t width)
    {
        return width == 0 || width >= kBandPixels ? 1 : std::min(kBandPixels / width, kMaxBandRows);
    }
    static constexpr uint32_t bandsFor(uint32_t height, uint32_t bandRows)
    {
        return (height + bandRows - 1) / bandRows;
    }
};

} // namespace VSTGUI
