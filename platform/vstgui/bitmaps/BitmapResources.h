// The pictures the libraries carry, found by resource id (1-65535): the
// embedded ones, and pictures a test registers in their place. Nothing is
// decoded until asked for, and a picture can be decoded band by band (rows
// of it that decode on their own: see BitmapBlobFormat), so that whoever
// draws part of a picture decodes only that part. A missing id, bytes that
// are no decodable PNG and a picture over kMaxSide pixels a side all give an
// invalid (empty) layout and image. Threads: any (registrations are locked).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace VSTGUI {

class BitmapResources
{
public:
    static constexpr int kMaxSide = 8192;

    // A picture's size and how it is cut: bands of bandRows rows from the
    // top (the last may be shorter). All 0 for a missing or unusable picture.
    struct Layout
    {
        int width = 0;
        int height = 0;
        int bandRows = 0;

        bool isValid() const { return width > 0 && height > 0 && bandRows > 0; }
        int bandCount() const { return isValid() ? (height + bandRows - 1) / bandRows : 0; }
        // The rows of `band` (the last band's may be fewer than bandRows).
        int rowsOf(int band) const;
    };

    // What the index says of `id`; nothing is decoded. Embedded pictures were
    // checked when the libraries were built; a registered one when it was
    // registered.
    static Layout layout(int id);
    // Decodes band `band` of `id` as opaque ARGB pixels (a PNG's alpha is
    // dropped), the layer's own form, into `rows`: the band's first row, the
    // next `stride` pixels further on. False when it cannot (rows then hold
    // what was written, if anything).
    static bool decodeBand(int id, int band, uint32_t* rows, int stride);

    // The whole picture of `id` as an opaque ARGB image, or an invalid image.
    static juce::Image decode(int id);
    // The picture of `id` with its alpha channel (premultiplied, as JUCE's
    // ARGB images are), for pictures drawn over transparency such as a mouse
    // cursor; an invalid image as for decode.
    static juce::Image decodeWithAlpha(int id);
    // PNG bytes from elsewhere, such as a file the user may have damaged or
    // replaced: an opaque RGB image, or an invalid one when the bytes do not
    // decode or the picture is over kMaxSide pixels a side.
    static juce::Image decodeOpaqueRgb(const void* data, size_t size);
    // True when `id` has bytes (embedded or registered), decodable or not.
    static bool contains(int id);
    // The embedded ids in ascending order.
    static std::vector<int> embeddedIds();

    // Test-only: `id` answers these bytes (or this picture, stored as PNG)
    // instead of the embedded ones until the registrations are cleared. The
    // bytes are one band, decoded once here to check them.
    static void registerForTest(int id, std::vector<uint8_t> bytes);
    static void registerForTest(int id, const juce::Image& picture);
    static void clearTestRegistrations();
};

} // namespace VSTGUI
