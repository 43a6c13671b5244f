/*
 * Builds a strip record keyed with green. The four-argument form delegates with extra set to 0.
 */
#include "widgets/appearance/StripImage.h"

#include "platform/vstgui/bitmaps/CBitmap.h"

StripImage::StripImage(VSTGUI::CBitmap* picture, int frameWidth, int frameHeight, bool option)
    : StripImage(picture, frameWidth, frameHeight, option, 0)
{}

StripImage::StripImage(VSTGUI::CBitmap* picture, int frameWidth, int frameHeight, bool option, int extraValue)
    : strip(picture), width(frameWidth), height(frameHeight), flag(option), extra(extraValue)
{
    // The key here is green, unlike the magenta of the other appearance records.
    if (strip != nullptr)
        strip->setTransparentColor(VSTGUI::kGreenCColor);
}
