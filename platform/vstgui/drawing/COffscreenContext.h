// A drawing context on an image of its own, or on a part of another image
// whose pixels it shares: the double buffer of the toolkit frame and of
// pre-rendered pictures. Threads: as CDrawContext.
#pragma once

#include "platform/vstgui/drawing/CDrawContext.h"

namespace VSTGUI {

class CFrame;

class COffscreenContext : public CDrawContext
{
public:
    // A width x height image filled with `background` (opaque). The frame is
    // only remembered (null for a buffer made without one).
    COffscreenContext(CFrame* frame, CCoord width, CCoord height, const CColor& background = kBlackCColor);
    // The pixels of `area` of `image` (inside it), shared: what is drawn here
    // is drawn there. Filled with `background`.
    COffscreenContext(CFrame* frame, const juce::Image& image, const CRect& area,
                      const CColor& background = kBlackCColor);

    CFrame* getFrame() const { return frame; }

    // Copies this buffer into `destination`: the buffer's pixels from
    // `srcOffset` on go to `destRect` (half-open, in the destination's offset
    // coordinates), within the destination's clip. Source pixels outside the
    // buffer are not drawn.
    void copyFrom(CDrawContext* destination, const CRect& destRect, const CPoint& srcOffset = CPoint(0, 0));

private:
    CFrame* frame;
};

} // namespace VSTGUI
