/*
 * Builds a slider's appearance record, storing the geometry as given. The handle's edges arrive in
 * right, bottom, left, top order.
 */
#include "widgets/appearance/SliderImage.h"

#include "platform/vstgui/bitmaps/CBitmap.h"

SliderImage::SliderImage(VSTGUI::CBitmap* backgroundPicture, VSTGUI::CBitmap* handlePicture, int sliderWidth,
                         int sliderHeight, int right, int bottom, int left, int top, int handleTravel, int positions,
                         VSTGUI::CBitmap* ghostPicture)
    : background(backgroundPicture),
      handle(handlePicture),
      ghost(ghostPicture),
      steps(positions),
      width(sliderWidth),
      height(sliderHeight),
      handleRight(right),
      handleBottom(bottom),
      handleLeft(left),
      handleTop(top),
      travel(handleTravel)
{
    // Every bitmap given, the background included, gets the magenta key; a null one is skipped.
    for (VSTGUI::CBitmap* bitmap : {background, handle, ghost})
        if (bitmap != nullptr)
            bitmap->setTransparentColor(VSTGUI::kMagentaCColor);
}
