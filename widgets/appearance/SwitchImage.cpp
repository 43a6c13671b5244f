/*
 * Builds a switch's appearance record; both bitmaps are keyed with magenta whatever `transparent`
 * says.
 */
#include "widgets/appearance/SwitchImage.h"

#include <algorithm>

#include "platform/vstgui/bitmaps/CBitmap.h"

SwitchImage::SwitchImage(VSTGUI::CBitmap* switchStrip, int frameWidth, int height, int frames, bool keyed,
                         VSTGUI::CBitmap* overlayStrip)
    : strip(switchStrip),
      overlay(overlayStrip),
      width(frameWidth),
      frameHeight(height),
      frameCount(std::max(1, frames)),
      transparent(keyed),
      hasDisabledFrame(switchStrip != nullptr && switchStrip->getHeight() > frameCount * height)
{
    if (strip != nullptr)
        strip->setTransparentColor(VSTGUI::kMagentaCColor);
    if (overlay != nullptr)
        overlay->setTransparentColor(VSTGUI::kMagentaCColor);
}
