// The small drawn close box of toolkit windows: a white 12 x 12 square
// framed in black with both diagonals. Its owner sets its id and listener.
// Threads: the UI thread only.
#pragma once

#include "widgets/controls/AButton.h"

class ACloseButton : public AButton
{
public:
    static constexpr int kSize = 12;

    ACloseButton();

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    // Whether the box is drawn (true at construction).
    void setDrawn(bool state) { drawn = state; }

private:
    bool drawn = true;
};
