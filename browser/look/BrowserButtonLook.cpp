/*
 * Turns a picture id into button images: the id is looked up in the browser's picture rows for its
 * frame size and count, the bitmap is decoded (with alpha when the row says so) as a vertical
 * strip of frames, and one frame is cut out. apply and applyTool hand those frames to a JUCE
 * ImageButton that scales them with the button, keeping proportions.
 */
#include "browser/look/BrowserButtonLook.h"

#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "uidata/rows/BrowserPictureRows.h"

namespace tarn {

namespace {

const BrowserPictureRow* findRow(int pictureId)
{
    // The row table ends with a row whose id is 0, so id 0 itself is never found.
    for (const BrowserPictureRow* row = kBrowserPictureRows; row->id != 0; ++row)
        if (row->id == pictureId)
            return row;
    return nullptr;
}

} // namespace

juce::Image BrowserButtonLook::frame(int pictureId, int index)
{
    const BrowserPictureRow* row = findRow(pictureId);
    if (row == nullptr || index < 0 || index >= row->frameCount)
        return {};
    const juce::Image strip =
        row->alpha ? VSTGUI::BitmapResources::decodeWithAlpha(pictureId) : VSTGUI::BitmapResources::decode(pictureId);
    // Frames are stacked top to bottom: with a frame height of 20, frame 1 covers rows 20 to 39 of
    // the strip.
    const juce::Rectangle<int> area(0, index * row->frameHeight, row->width, row->frameHeight);
    // A failed decode, or a strip shorter than the row claims, gives an invalid image, which the
    // button shows as nothing.
    if (!strip.isValid() || !strip.getBounds().contains(area))
        return {};
    // createCopy gives the frame its own pixels instead of a view into the decoded strip.
    return strip.getClippedImage(area).createCopy();
}

void BrowserButtonLook::apply(juce::ImageButton& button, int pictureId, Hover hover)
{
    const juce::Image normal = frame(pictureId, 0);
    const juce::Image pressed = frame(pictureId, 1);
    // With Hover::unchanged the hovered state is drawn exactly as the normal one.
    const bool highlight = hover == Hover::highlight;
    button.setImages(false,
                     true,
                     true,
                     normal,
                     1.0f,
                     juce::Colours::transparentBlack,
                     normal,
                     highlight ? kHoverOpacity : 1.0f,
                     highlight ? hoverOverlay() : juce::Colours::transparentBlack,
                     pressed,
                     1.0f,
                     juce::Colours::transparentBlack);
}

void BrowserButtonLook::applyTool(juce::ImageButton& button, int pictureId)
{
    const juce::Image picture = frame(pictureId, 0);
    button.setImages(false,
                     true,
                     true,
                     picture,
                     1.0f,
                     juce::Colours::transparentBlack,
                     picture,
                     kHoverOpacity,
                     hoverOverlay(),
                     picture,
                     1.0f,
                     toolPressedOverlay());
}

} // namespace tarn
