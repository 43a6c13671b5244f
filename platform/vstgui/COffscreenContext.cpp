/*
 * Renders into an in-memory ARGB canvas filled with an opaque background colour. copyFrom copies a
 * clipped rectangle of that canvas into another context one row at a time with memcpy, with no
 * blending.
 */
#include "platform/vstgui/COffscreenContext.h"

#include <cstring>

#include "platform/vstgui/BlitArea.h"

namespace VSTGUI {

namespace {

juce::Image filledImage(CCoord width, CCoord height, const CColor& background)
{
    // A zero or negative size gives an invalid image instead of one being created.
    if (width <= 0 || height <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colour(background.red, background.green, background.blue));
    return image;
}

} // namespace

COffscreenContext::COffscreenContext(CFrame* owner, CCoord width, CCoord height, const CColor& background)
    : CDrawContext(filledImage(width, height, background)), frame(owner)
{}

void COffscreenContext::copyFrom(CDrawContext* destination, const CRect& destRect, const CPoint& srcOffset)
{
    if (destination == nullptr)
        return;
    // Clips both to the destination and to this canvas's size. An empty overlap copies nothing.
    const BlitArea area = BlitArea::compute(*destination, destRect, srcOffset, getWidth(), getHeight());
    if (area.isEmpty())
        return;
    PixelCanvas& to = destination->pixels();
    const size_t bytes = static_cast<size_t>(area.target.width()) * sizeof(uint32_t);
    for (int y = 0; y < area.target.height(); ++y)
        std::memcpy(
            to.row(area.target.top + y) + area.target.left, pixels().row(area.source.v + y) + area.source.h, bytes);
}

} // namespace VSTGUI
