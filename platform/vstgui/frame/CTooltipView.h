// The box a tooltip shows in: one line of text in a pale box with a dark
// border, sized to its text. It takes no mouse input.
// Threads: the UI thread only.
#pragma once

#include <string>

#include "platform/vstgui/views/CView.h"

namespace VSTGUI {

class CTooltipView : public CView
{
public:
    CTooltipView();

    // Shows `text` with the box's top-left corner at `where`, moved left and
    // up as needed to stay inside `bounds`.
    void show(const std::string& text, const CPoint& where, const CRect& bounds);
    const std::string& getText() const { return text; }

    void draw(CDrawContext* context) override;

private:
    std::string text;
};

} // namespace VSTGUI
