#include "resources/BrowserArt.h"

#include "resources/Shapes.h"

#include <cstring>
#include <functional>

namespace tarn::art {

namespace {
// One frame of a browser picture: (row, frame index) → the frame, opaque or
// drawn over transparency for keyed rows.
using FrameDrawing = std::function<juce::Image(const BrowserPictureRow&, int)>;

struct NamedDrawing {
  const char* name;
  FrameDrawing frame;
};

const std::vector<NamedDrawing>& drawings() {
  static const std::vector<NamedDrawing> table = {};
  return table;
}
}  // namespace

juce::Image BrowserArt::draw(const BrowserPictureRow& row) {
  for (const auto& d : drawings()) {
    if (row.art == nullptr || std::strcmp(d.name, row.art) != 0) continue;
    return strip(row.width, row.frameHeight, row.frameCount, [&](int k) {
      juce::Image frame = d.frame(row, k);
      return row.keyed ? keyOver(frame, juce::Colours::black) : toRgb(frame);
    });
  }
  return {};
}

}  // namespace tarn::art
