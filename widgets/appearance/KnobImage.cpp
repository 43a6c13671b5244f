/*
 * Builds a knob's appearance record. The frame count is at least 1, and the drag pivot is the
 * frame's integer centre, so width 41 gives 20. The strip is keyed only when `transparent` is set,
 * the overlay always.
 */
#include "widgets/appearance/KnobImage.h"

#include <algorithm>

#include "platform/vstgui/bitmaps/CBitmap.h"

KnobImage::KnobImage(VSTGUI::CBitmap* knobStrip, int frameWidth, int height, int frames, bool keyed,
                     VSTGUI::CBitmap* overlayStrip)
    : strip(knobStrip),
      overlay(overlayStrip),
      width(frameWidth),
      frameHeight(height),
      frameCount(std::max(1, frames)),
      transparent(keyed),
      centreX(frameWidth / 2),
      centreY(height / 2)
{
    if (strip != nullptr && transparent)
        strip->setTransparentColor(VSTGUI::kMagentaCColor);
    if (overlay != nullptr)
        overlay->setTransparentColor(VSTGUI::kMagentaCColor);
}
