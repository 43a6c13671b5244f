/*
 * Builds a button's appearance record. Each bitmap given gets the magenta key, a -1 size is taken
 * from the strip, and frameOffset turns a state and sub-state into a frame's source y.
 */
#include "widgets/appearance/ButtonImage.h"

#include "platform/vstgui/bitmaps/CBitmap.h"

namespace {

// -1 asks for a size taken from the strip.
constexpr int kFromStrip = -1;

} // namespace

ButtonImage::ButtonImage(VSTGUI::CBitmap* strip, int frameWidth, int height, VSTGUI::CBitmap* overlayPicture,
                         VSTGUI::CBitmap* disabledPicture)
    : frames(strip), overlay(overlayPicture), disabled(disabledPicture), width(frameWidth), frameHeight(height)
{
    for (VSTGUI::CBitmap* bitmap : {frames, overlay, disabled})
        if (bitmap != nullptr)
            bitmap->setTransparentColor(VSTGUI::kMagentaCColor);
    if (width == kFromStrip)
        width = frames != nullptr ? frames->getWidth() : 0;
    if (frameHeight == kFromStrip)
        frameHeight = frames != nullptr ? frames->getHeight() / 2 : 0;
}

int ButtonImage::frameOffset(int state, int subState) const
{
    // With frame height 20, state 1 and subState 1 give (2 + 1) * 20 = 60, while subState -1 gives
    // 20.
    return subState < 0 ? state * frameHeight : (2 * state + subState) * frameHeight;
}
