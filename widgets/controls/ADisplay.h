// A line of text on the panels (a value or a name) in the look of an
// ADisplayStyle: over the style's picture, or over the panel when it has
// none. Texts longer than 255 characters are cut.
// Threads: the UI thread only.
#pragma once

#include <string>

#include "widgets/components/AAssignableComponent.h"

class ADisplayStyle;

class ADisplay : public AAssignableComponent
{
public:
    static constexpr size_t kMaxTextLength = 255;

    // Sized by the style; the text is copied (null reads as "").
    ADisplay(ADisplayStyle* style, const char* text, bool assignable);

    // Both ask for a repaint.
    void setStyle(ADisplayStyle* style);
    void setText(const char* text);
    const std::string& getText() const { return text; }
    ADisplayStyle* getStyle() const { return style; }

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;

private:
    ADisplayStyle* style;
    std::string text;
};
