#pragma once

// A root panel of the editor's toolkit frame (1016 x 712 below the 31-row
// bar) whose background is a picture spanning the whole 1016 x 743 window.

#include <cstdint>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/components/APanel.h"

namespace bench {

constexpr int kWindowWidth = 1016;
constexpr int kWindowHeight = 743;
constexpr int kBar = 31;

class PictureRoot : public APanel
{
public:
    PictureRoot(VSTGUI::CBitmap* picture, InstrumentInterface* instrument = nullptr, GuiInterface* gui = nullptr)
        : APanel(instrument, gui), picture(picture)
    {
        setBounds(0, 0, kWindowWidth, kWindowHeight - kBar);
    }
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override
    {
        // The picture spans the whole window; the root starts below the bar.
        picture->drawAlphaBlend(context, rect, VSTGUI::CPoint(offset.h, offset.v + kBar), static_cast<uint8_t>(alpha));
    }

private:
    VSTGUI::CBitmap* picture;
};

} // namespace bench
