// Turns buttons into a radio group: a click selects one button alone; with
// multiSelect set, a shift-click adds a button to the selection or takes it
// out, but never the last selected one. Tells its listener of changes made
// by clicks (selectIndex only when asked to). The group listens to its
// buttons; it owns neither them nor its listener.
// Threads: the UI thread only.
#pragma once

#include <vector>

#include "widgets/controls/AButtonListener.h"

class AButtonGroupListener;

class AButtonGroup : public AButtonListener
{
public:
    // The modifier bit of a shift-click.
    static constexpr int kShift = 0x10;

    AButtonGroup() = default;
    AButtonGroup(const AButtonGroup&) = delete;
    AButtonGroup& operator=(const AButtonGroup&) = delete;

    // Appends `button` (giving it `id` unless that is -1) and listens to it.
    void addButton(AButton* button, int id);
    void setListener(AButtonGroupListener* newListener) { listener = newListener; }

    // AButtonListener: a press selects (or toggles with shift); a release
    // does nothing.
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton* button) override;

    // `button` alone selected; the listener hears buttonSelected.
    void selectExclusive(AButton* button);
    // Adds `button` to the selection, or takes it out unless it is the last
    // selected; the listener hears selectionToggled when something changed.
    void toggleSelection(AButton* button);
    // Button `index` alone selected (none for an index outside the group);
    // buttonSelected follows when `notify` is set and a button was selected.
    void selectIndex(int index, bool notify);
    // Selects the buttons whose id is `id`, unselects the others; tells nobody.
    void selectById(int id);

    const std::vector<AButton*>& getButtons() const { return buttons; }

    // Shift-clicks may select several buttons (owners write this directly).
    bool multiSelect = true;

private:
    int selectedCount() const;

    std::vector<AButton*> buttons;
    AButtonGroupListener* listener = nullptr;
};
