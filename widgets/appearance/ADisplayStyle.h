// How a text display looks: an optional background picture, its size, and
// the text's size, alignment, face and colour. A copyable record; it owns no
// bitmap.
// Threads: built and read on the UI thread.
#pragma once

#include "platform/vstgui/base/CColor.h"

namespace VSTGUI {
class CBitmap;
}

class ADisplayStyle
{
public:
    ADisplayStyle(VSTGUI::CBitmap* background, int width, int height, int fontSize, const VSTGUI::CColor& textColour,
                  int alignment, int fontStyle);
    virtual ~ADisplayStyle() = default;
    ADisplayStyle(const ADisplayStyle&) = default;
    ADisplayStyle& operator=(const ADisplayStyle&) = default;

    VSTGUI::CBitmap* background; // drawn whole, not keyed; null: the panel shows through
    int width;
    int height;
    int fontSize;
    int alignment; // VSTGUI::CHoriTxtAlign: 0 left, 1 centre, 2 right
    int fontStyle; // VSTGUI::CTxtFace bits: 0 plain, 1 bold
    VSTGUI::CColor textColour;
};
