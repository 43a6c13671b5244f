// Shows the selected item of a ChoiceItemList in a box and pops up a menu of
// all items when clicked. Bound to a parameter, the parameter holds the
// picked item's value itself as a float (3.0 for item value 3) and is read
// back by truncation; unbound, the choice only reports picks to its
// AChoiceListener. A pick sends no begin-edit or end-edit.
//
// The menu is made when first needed (most choices of an open editor are
// never clicked), then lives as long as the choice and is attached to
// VSTGUI's frame only while it is up. Labels starting with "-G" are shown
// greyed without those two characters and cannot be picked (section titles
// of long lists).
//
// Threads: the UI thread only, receptor calls included.
#pragma once

#include "platform/vstgui/views/CControlListener.h"
#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AComponent.h"
#include "widgets/controls/AChoiceListener.h"

namespace VSTGUI {
class COptionMenu;
}

class AFrame;
class ChoiceItemList;
class InstrumentInterface;

class AChoice : public AComponent, public VSTGUI::CControlListener, public AParameterReceptor
{
public:
    // Menu entries per column.
    static constexpr int kEntriesPerColumn = 24;

    // Unbound: picks go to `listener` (may be null) only.
    AChoice(ChoiceItemList* list, AChoiceListener* listener);
    // Bound to `parameter` of `instrument` (null: unbound, without listener).
    AChoice(ChoiceItemList* list, InstrumentInterface* instrument, int parameter);
    // Takes the menu, if made, off the frame if it is still there and
    // deletes it.
    ~AChoice() override;

    // AComponent
    bool mouseDown(int x, int y, int buttons) override;
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void drawClipped(VSTGUI::CDrawContext* context, int x, int y, const VSTGUI::CRect& clip) override;

    // CControlListener: the menu closed on a pick.
    void valueChanged(VSTGUI::CControl* control) override;

    // AParameterReceptor
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float state) override;

    // Selects the item of this value (item 0 when none has it); tells nobody.
    void selectValue(int value);
    // Selects from the bound parameter's value.
    void refreshFromPlugin();
    // Binds to another parameter (with an instrument) and selects from it.
    void rebind(int parameter);
    // Shows another list; the selection is kept where it still fits.
    void setChoiceList(ChoiceItemList* list);
    // Refills the menu, if made, from the list (after the list's labels
    // changed).
    void refillMenu();
    void setChoiceListener(AChoiceListener* listener) { choiceListener = listener; }

    // "" for an empty list.
    const char* getSelectedLabel() const;
    int getSelectedIndex() const { return selected; }
    int getParameter() const { return parameter; }
    ChoiceItemList* getChoiceList() const { return list; }
    // The menu of the list's items, made now if it was not yet.
    VSTGUI::COptionMenu* getMenu();

private:
    void fillMenu();
    void bind();
    int itemCount() const;
    // Selects the item of value `value` (clamped into the list); true when
    // the selection changed.
    bool select(int value);

    InstrumentInterface* instrument = nullptr;
    int parameter = 0;
    AChoiceListener* choiceListener = nullptr;
    ChoiceItemList* list;
    int selected = 0;
    // Null until first needed.
    VSTGUI::COptionMenu* menu = nullptr;
    // The frame showing the menu while it is up.
    AFrame* menuFrame = nullptr;
};
