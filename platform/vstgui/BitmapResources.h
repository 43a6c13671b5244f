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

class BitmapResources {
 public:
  static constexpr int kMaxSide = 8192;

  // The picture of `id` as an opaque ARGB image (a PNG's alpha is dropped),
  // or an invalid image.
  static juce::Image decode(int id);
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

}  // namespace VSTGUI
