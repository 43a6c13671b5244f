/*
 * Keeps a display's text and style, and draws the text in the style's font, colour and alignment
 * over the style's picture or, failing that, the parent panel's background.
 */
#include "widgets/controls/ADisplay.h"

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/ADisplayStyle.h"
#include "widgets/components/APanel.h"

ADisplay::ADisplay(ADisplayStyle* look, const char* shown, bool canLearn) : AAssignableComponent(canLearn), style(look)
{
    if (style != nullptr)
        setBounds(0, 0, style->width, style->height);
    setText(shown);
}

void ADisplay::setStyle(ADisplayStyle* look)
{
    style = look;
    markDirty();
}

void ADisplay::setText(const char* shown)
{
    text = shown != nullptr ? shown : "";
    // Cuts the text to kMaxTextLength characters: a 300-character text keeps its first 255.
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    markDirty();
}

void ADisplay::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible || style == nullptr)
        return;
    const VSTGUI::CRect rect(atX, atY, atX + width, atY + height);
    if (style->background != nullptr)
    {
        style->background->draw(context, rect, VSTGUI::CPoint(0, 0));
    }
    else if (APanel* panel = getParentPanel())
    {
        // Offset by the display's own position, so the panel's background lines up under it.
        panel->drawBackground(context, rect, VSTGUI::CPoint(x, y), 255);
    }
    context->setFont(VSTGUI::kNormalFontSmall, style->fontSize, style->fontStyle);
    context->setFontColor(style->textColour);
    context->drawString(text.c_str(), rect, false, static_cast<VSTGUI::CHoriTxtAlign>(style->alignment));
}
