// A button's tooltip: one line of text in the popup face, 100 x 20. The
// button that owns it places, shows, hides and deletes it.
// Threads: the UI thread only.
#pragma once

#include <string>

#include "widgets/components/AWindow.h"

class ANamePopup : public AWindow
{
public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 20;

    // Copies the text (null reads as "").
    explicit ANamePopup(const char* text);

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;

    const std::string& getText() const { return text; }

private:
    std::string text;
};
