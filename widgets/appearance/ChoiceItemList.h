// The items of a choice widget's menu with the font, colours and background
// its text is drawn with. Two forms:
// - the list form: items added one by one, each with its own value;
// - the numbered form: `count` labels, item i having value i (the labels
//   given at construction, or empty ones the owner fills with setLabel).
// The list owns its items and labels and cannot be copied; it owns neither
// the font nor the background bitmap.
// Threads: built and read on the UI thread.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/base/CColor.h"
#include "platform/vstgui/fonts/CFontDesc.h"
#include "widgets/appearance/ChoiceItem.h"

namespace VSTGUI {
class CBitmap;
}

class ChoiceItemList
{
public:
    // Longest label of the numbered form's empty buffers, in bytes.
    static constexpr int kLabelCapacity = 63;

    // The list form, empty.
    ChoiceItemList(VSTGUI::CFontRef font, int fontSize, int fontStyle, const VSTGUI::CColor& enabledColour,
                   const VSTGUI::CColor& disabledColour, VSTGUI::CBitmap* background);
    // The numbered form with `count` empty labels.
    ChoiceItemList(int count, VSTGUI::CFontRef font, int fontSize, int fontStyle, const VSTGUI::CColor& enabledColour,
                   const VSTGUI::CColor& disabledColour, VSTGUI::CBitmap* background);
    // The numbered form over `labels`.
    ChoiceItemList(std::vector<std::string> labels, VSTGUI::CFontRef font, int fontSize, int fontStyle,
                   const VSTGUI::CColor& enabledColour, const VSTGUI::CColor& disabledColour,
                   VSTGUI::CBitmap* background);
    virtual ~ChoiceItemList() = default;
    ChoiceItemList(const ChoiceItemList&) = delete;
    ChoiceItemList& operator=(const ChoiceItemList&) = delete;

    // List form only (ignored in the numbered form): appends an item; a
    // negative value stands for the item's index.
    void addItem(const char* label, int value);
    // Numbered form only: label i becomes `text`, cut to kLabelCapacity bytes.
    void setLabel(int index, const char* text);

    bool isNumbered() const { return numbered; }
    int getCount() const;
    // "" outside the list.
    const char* getLabel(int index) const;
    // -1 outside the list.
    int getValue(int index) const;
    // The index of the first item of value v, -1 for none; the numbered form
    // answers v itself.
    int indexOfValue(int value) const;

    VSTGUI::CFontRef getFont() const { return font; }
    // 0 or less: the font's own size.
    int getFontSize() const { return fontSize; }
    // -1: the font's own style.
    int getFontStyle() const { return fontStyle; }
    const VSTGUI::CColor& getEnabledColour() const { return enabledColour; }
    const VSTGUI::CColor& getDisabledColour() const { return disabledColour; }
    // Drawn behind the text, or null.
    VSTGUI::CBitmap* getBackground() const { return background; }

private:
    bool numbered;
    std::vector<ChoiceItem> items;   // list form
    std::vector<std::string> labels; // numbered form
    VSTGUI::CFontRef font;
    int fontSize;
    int fontStyle;
    VSTGUI::CColor enabledColour;
    VSTGUI::CColor disabledColour;
    VSTGUI::CBitmap* background;
};
