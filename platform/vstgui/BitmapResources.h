// The pictures the libraries carry, found by resource id (1-65535): the
// embedded PNG files, and pictures a test registers in their place. A picture
// is decoded only when asked for. A missing id, bytes that are no decodable
// PNG and a picture over kMaxSide pixels a side all give an invalid (empty)
// image. Threads: any (registrations are locked).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace VSTGUI {

class BitmapResources
{
public:
    static constexpr int kMaxSide = 8192;

    // The picture of `id` as an opaque ARGB image (a PNG's alpha is dropped),
    // or an invalid image.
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
    // instead of the embedded ones until the registrations are cleared.
    static void registerForTest(int id, std::vector<uint8_t> bytes);
    static void registerForTest(int id, const juce::Image& picture);
    static void clearTestRegistrations();
};

} // namespace VSTGUI
