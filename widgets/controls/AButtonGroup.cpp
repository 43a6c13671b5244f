/*
 * Keeps an ordered list of buttons and sets their states, as a radio group or, with shift, as a
 * multi-selection, and reports changes to one listener.
 */
#include "widgets/controls/AButtonGroup.h"

#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroupListener.h"

namespace {

// AButton's selected and unselected states.
constexpr int kSelected = 1;
constexpr int kUnselected = 0;

} // namespace

void AButtonGroup::addButton(AButton* button, int id)
{
    // -1 keeps the button's current id.
    if (id != -1)
        button->setId(id);
    buttons.push_back(button);
    // Replaces any listener the button had.
    button->setListener(this);
}

void AButtonGroup::buttonPressed(AButton* button, int modifiers)
{
    // Modifiers 0x11 have the shift bit 0x10 set and toggle; 0x01 selects exclusively.
    if (multiSelect && (modifiers & kShift) != 0)
        toggleSelection(button);
    else
        selectExclusive(button);
}

void AButtonGroup::buttonReleased(AButton*) {}

void AButtonGroup::selectExclusive(AButton* button)
{
    for (AButton* each : buttons)
        each->setState(kUnselected);
    button->setState(kSelected);
    if (listener != nullptr)
        listener->buttonSelected(this, button);
}

void AButtonGroup::toggleSelection(AButton* button)
{
    if (button->getState() == kUnselected)
    {
        button->setState(kSelected);
    }
    else if (selectedCount() >= 2)
    {
        button->setState(kUnselected);
    }
    else
    {
        return; // the last selected button stays
    }
    if (listener != nullptr)
        listener->selectionToggled(this, button);
}

void AButtonGroup::selectIndex(int index, bool notify)
{
    for (AButton* each : buttons)
        each->setState(kUnselected);
    // All buttons are unselected first, so an out-of-range index leaves none selected.
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return;
    AButton* chosen = buttons[static_cast<size_t>(index)];
    chosen->setState(kSelected);
    if (notify && listener != nullptr)
        listener->buttonSelected(this, chosen);
}

void AButtonGroup::selectById(int id)
{
    // Buttons that share the id are all selected; an unknown id unselects every button.
    for (AButton* each : buttons)
        each->setState(each->getId() == id ? kSelected : kUnselected);
}

int AButtonGroup::selectedCount() const
{
    int count = 0;
    for (const AButton* each : buttons)
        if (each->getState() != kUnselected)
            ++count;
    return count;
}
