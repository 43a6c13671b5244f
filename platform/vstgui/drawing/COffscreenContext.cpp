/*
 * Gives a drawing context either a fresh image or a shared window onto part of another image.
 * copyFrom then copies rows of its pixels into another context, placing them where
 * BlitArea::compute says.
 */
#include "platform/vstgui/drawing/COffscreenContext.h"

#include <cstring>

#include "platform/vstgui/drawing/BlitArea.h"

namespace VSTGUI {

namespace {

juce::Image newImage(CCoord width, CCoord height)
{
    // A size of 0 or less gives an invalid image, so the context has an empty canvas and draws
    // nothing.
    if (width <= 0 || height <= 0)
        return {};
    return juce::Image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
}

} // namespace

COffscreenContext::COffscreenContext(CFrame* owner, CCoord width, CCoord height, const CColor& background)
    : CDrawContext(newImage(width, height)), frame(owner)
{
    clearImage(background);
}

COffscreenContext::COffscreenContext(CFrame* owner, const juce::Image& image, const CRect& area,
                                     const CColor& background)
    : CDrawContext(image.getClippedImage({area.left, area.top, area.width(), area.height()})), frame(owner)
{
    clearImage(background);
}

void COffscreenContext::copyFrom(CDrawContext* destination, const CRect& destRect, const CPoint& srcOffset)
{
    if (destination == nullptr)
        return;
    const BlitArea area = BlitArea::compute(*destination, destRect, srcOffset, getWidth(), getHeight());
    if (area.isEmpty())
        return;
    PixelCanvas& to = destination->pixels();
    const size_t bytes = static_cast<size_t>(area.target.width()) * sizeof(uint32_t);
    // Rows are copied as raw words with memcpy, so the copy ignores the destination's draw mode.
    // The target never reaches outside the source, because compute limits it to the source size.
    for (int y = 0; y < area.target.height(); ++y)
        std::memcpy(
            to.row(area.target.top + y) + area.target.left, pixels().row(area.source.v + y) + area.source.h, bytes);
}

} // namespace VSTGUI
