#pragma once

// Shared set-up of the toolkit benchmarks: textured pictures (so no copy
// can take a short cut) and a root panel of the editor's toolkit frame whose
// background is a picture spanning the whole 1016 x 743 window.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

#include "platform/vstgui/CBitmap.h"
#include "widgets/APanel.h"

namespace bench {

constexpr int kWindowWidth = 1016;
constexpr int kWindowHeight = 743;
constexpr int kBar = 31;

// A picture with some texture; with `keyed` some pixels are magenta.
inline juce::Image texture(int width, int height, bool keyed) {
  juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool key = keyed && ((x * 7 + y * 3) % 11 < 3);
      image.setPixelAt(x, y, key ? juce::Colour(0xffff00ffu)
                                 : juce::Colour::fromRGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                         static_cast<uint8_t>(x ^ y)));
    }
  return image;
}

class PictureRoot : public APanel {
 public:
  PictureRoot(VSTGUI::CBitmap* picture, InstrumentInterface* instrument = nullptr, GuiInterface* gui = nullptr)
      : APanel(instrument, gui), picture(picture) {
    setBounds(0, 0, kWindowWidth, kWindowHeight - kBar);
  }
  void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                      int alpha) override {
    // The picture spans the whole window; the root starts below the bar.
    picture->drawAlphaBlend(context, rect, VSTGUI::CPoint(offset.h, offset.v + kBar), static_cast<uint8_t>(alpha));
  }

 private:
  VSTGUI::CBitmap* picture;
};

}  // namespace bench
