/*
 * Holds a choice menu in one of two forms, chosen by the constructor and fixed afterwards. The
 * list form stores items with their own values; the numbered form stores labels whose index is
 * their value. Each accessor branches on `numbered`.
 */
#include "widgets/appearance/ChoiceItemList.h"

#include <algorithm>

#include "platform/vstgui/bitmaps/CBitmap.h"

ChoiceItemList::ChoiceItemList(VSTGUI::CFontRef textFont, int size, int style, const VSTGUI::CColor& enabled,
                               const VSTGUI::CColor& disabled, VSTGUI::CBitmap* picture)
    : numbered(false),
      font(textFont),
      fontSize(size),
      fontStyle(style),
      enabledColour(enabled),
      disabledColour(disabled),
      background(picture)
{
    if (background != nullptr)
        background->setTransparentColor(VSTGUI::kMagentaCColor);
}

ChoiceItemList::ChoiceItemList(int count, VSTGUI::CFontRef textFont, int size, int style, const VSTGUI::CColor& enabled,
                               const VSTGUI::CColor& disabled, VSTGUI::CBitmap* picture)
    : ChoiceItemList(std::vector<std::string>(static_cast<size_t>(std::max(0, count))), textFont, size, style, enabled,
                     disabled, picture)
{}

ChoiceItemList::ChoiceItemList(std::vector<std::string> texts, VSTGUI::CFontRef textFont, int size, int style,
                               const VSTGUI::CColor& enabled, const VSTGUI::CColor& disabled, VSTGUI::CBitmap* picture)
    : ChoiceItemList(textFont, size, style, enabled, disabled, picture)
{
    // The base constructor keys the background first; then the list switches to the numbered form.
    numbered = true;
    labels = std::move(texts);
}

void ChoiceItemList::addItem(const char* label, int value)
{
    if (numbered)
        return;
    const int index = static_cast<int>(items.size());
    // A null label becomes empty. A negative value takes the item's index, so a third item added
    // with -1 gets value 2.
    items.push_back(ChoiceItem{label != nullptr ? label : "", value < 0 ? index : value});
}

void ChoiceItemList::setLabel(int index, const char* text)
{
    // This is ignored in the list form and for indexes outside the list.
    if (!numbered || index < 0 || index >= getCount())
        return;
    std::string& label = labels[static_cast<size_t>(index)];
    label = text != nullptr ? text : "";
    // Only setLabel cuts labels; labels given at construction keep their length.
    if (label.size() > static_cast<size_t>(kLabelCapacity))
        label.resize(kLabelCapacity);
}

int ChoiceItemList::getCount() const { return static_cast<int>(numbered ? labels.size() : items.size()); }

const char* ChoiceItemList::getLabel(int index) const
{
    if (index < 0 || index >= getCount())
        return "";
    const size_t i = static_cast<size_t>(index);
    return numbered ? labels[i].c_str() : items[i].label.c_str();
}

int ChoiceItemList::getValue(int index) const
{
    if (index < 0 || index >= getCount())
        return -1;
    // In the numbered form item i has value i.
    return numbered ? index : items[static_cast<size_t>(index)].value;
}

int ChoiceItemList::indexOfValue(int value) const
{
    // The value is returned unchecked, since index and value coincide in this form.
    if (numbered)
        return value;
    // A linear scan: with duplicate values, the first item added wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].value == value)
            return static_cast<int>(i);
    return -1;
}
