// A film strip that shows the frame nearest value x (frames - 1): frame k of
// height h drawn from (offset.h, offset.v + k * h). It takes no mouse input;
// a strip of one frame is a plain picture. Threads: the UI thread only.
#pragma once

#include "platform/vstgui/views/CControl.h"

namespace VSTGUI {

class CMovieBitmap : public CControl
{
public:
    // A height of 0 takes the rectangle's height; fewer than one frame count
    // as one.
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;

    int32_t getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame the current value shows.
    int32_t getShownFrame() const;

private:
    int32_t subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};

} // namespace VSTGUI
