/*
 * Implements a dropdown. The box draws the selected label of a ChoiceItemList, and a click pops up
 * a COptionMenu at the box's top-left corner; the menu is built only on first use. The menu
 * reports the pick back through valueChanged, which applies it. The selection is kept as a list
 * index in `selected`. Values from the bound parameter are truncated, mapped to an index by the
 * list, then clamped into range. The menu is attached to a frame only during the showOptionMenu
 * call, and menuFrame is set for that span so valueChanged and the destructor can detach it.
 */
#include "widgets/controls/AChoice.h"

#include <algorithm>
#include <cstring>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"
#include "widgets/components/IComponentOperationListener.h"
#include "widgets/controls/ControlValue.h"

using VSTGUI::CRect;

namespace {

// Labels starting with this are greyed section titles.
constexpr char kGreyedPrefix[] = "-G";
// Length of kGreyedPrefix without its terminator, so strncmp compares only these two characters.
constexpr size_t kGreyedPrefixLength = 2;

} // namespace

// bind returns at once here, because instrument stays null; `selected` starts at 0.
AChoice::AChoice(ChoiceItemList* items, AChoiceListener* listener) : choiceListener(listener), list(items) { bind(); }

AChoice::AChoice(ChoiceItemList* items, InstrumentInterface* bound, int boundParameter)
    : instrument(bound), parameter(boundParameter), list(items)
{
    // Registers as a receptor and takes the parameter's current value, so the box shows it before
    // any change arrives.
    bind();
}

AChoice::~AChoice()
{
    if (menu == nullptr)
        return;
    if (menuFrame != nullptr)
        menuFrame->forgetOptionMenu(menu);
    // forget drops the reference to the menu created in getMenu.
    menu->forget();
}

VSTGUI::COptionMenu* AChoice::getMenu()
{
    if (menu == nullptr)
    {
        // A zero-size rectangle is enough here, because mouseDown sets the real position before
        // each showing; `this` receives the pick through valueChanged.
        menu = new VSTGUI::COptionMenu(CRect(0, 0, 0, 0), this, 0);
        fillMenu();
        menu->setNbItemsPerColumn(kEntriesPerColumn);
    }
    return menu;
}

void AChoice::fillMenu()
{
    // One entry per list item, greyed ones included, so a menu index is always the list index that
    // valueChanged needs.
    for (int i = 0; i < itemCount(); ++i)
    {
        const char* label = list->getLabel(i);
        // Greyed entries show their label without the prefix and are disabled, so they cannot be
        // picked.
        if (std::strncmp(label, kGreyedPrefix, kGreyedPrefixLength) == 0)
            menu->addEntry(label + kGreyedPrefixLength, -1, VSTGUI::CMenuItem::kDisabled);
        else
            menu->addEntry(label);
    }
}

void AChoice::refillMenu()
{
    if (menu == nullptr)
        return;
    // Clears the old entries first; otherwise the new entries would follow them and menu indexes
    // would no longer match list indexes.
    menu->removeAllEntry();
    fillMenu();
}

void AChoice::bind()
{
    if (instrument == nullptr)
        return;
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(parameter, this);
    // The parameter stores the item value as a float; 3.0 truncates to 3, which the list maps to
    // an index.
    select(ControlValue::truncate(instrument->getParameter(parameter)));
}

int AChoice::itemCount() const { return list != nullptr ? list->getCount() : 0; }

bool AChoice::select(int value)
{
    // Uses -1 when there is no list; the clamp below then selects item 0, as for an empty list:
    // max(0, min(-1, -1)) = 0.
    const int index = list != nullptr ? list->indexOfValue(value) : -1;
    if (index == selected)
        return false;
    selected = std::max(0, std::min(index, itemCount() - 1));
    return true;
}

// Events -----------------------------------------------------------------------

bool AChoice::mouseDown(int, int, int)
{
    // A disabled choice still swallows the press, so nothing under it gets it.
    if (!enabled)
        return true;
    AFrame* frame = getFrame();
    if (frame == nullptr)
        return true;
    const int left = getAbsoluteX(true);
    const int top = getAbsoluteY(true);
    // A zero-size rectangle at the box's absolute top-left corner anchors the popup there.
    const CRect at(left, top, left, top);
    VSTGUI::COptionMenu* popup = getMenu();
    popup->setViewSize(at, true);
    popup->setMouseableArea(at);
    // The menu runs modally; whatever happened, it leaves the frame after.
    menuFrame = frame;
    // Blocks while the menu is up; valueChanged can use menuFrame during this call.
    frame->showOptionMenu(popup);
    frame->forgetOptionMenu(popup);
    menuFrame = nullptr;
    return true;
}

void AChoice::valueChanged(VSTGUI::CControl* control)
{
    // A callback from any control other than the menu closes an open menu without applying
    // anything.
    if (control != menu)
    {
        if (menuFrame != nullptr)
            menuFrame->removeOptionMenu(false);
        return;
    }
    // An index outside 0..itemCount-1 changes nothing, but the menu is still detached and cleaned
    // up below.
    const int index = ControlValue::truncate(menu->getValue());
    if (menuFrame != nullptr)
        menuFrame->forgetOptionMenu(menu);
    if (index >= 0 && index < itemCount())
    {
        selected = index;
        if (choiceListener != nullptr)
            choiceListener->choiceChanged(this, index);
        // Sends the item's value, not its index: item 2 with value 7 writes 7.0.
        if (instrument != nullptr)
            instrument->setParameter(parameter, static_cast<float>(list->getValue(index)));
        markDirty();
        // Operation listeners hear the component id and the bound parameter after the new state is
        // in place.
        if (operationListener != nullptr)
            operationListener->componentOperation(id, parameter);
    }
    menu->doIdleStuff();
    menu->setDirty(false);
}

// Values -----------------------------------------------------------------------

void AChoice::parameterChanged(int, float value)
{
    // Repaints only when the value maps to another item.
    if (select(ControlValue::truncate(value)))
        markDirty();
}

void AChoice::learnStateChanged(float) {}

void AChoice::selectValue(int value)
{
    if (select(value))
        markDirty();
}

void AChoice::refreshFromPlugin()
{
    if (instrument != nullptr)
        selectValue(ControlValue::truncate(instrument->getParameter(parameter)));
}

void AChoice::rebind(int newParameter)
{
    if (instrument != nullptr)
        if (GuiInterface* gui = instrument->getGuiInterface())
            gui->unregisterReceptor(parameter, this);
    // The old receptor entry is dropped before the index changes, because unregistering needs the
    // old index.
    parameter = newParameter;
    bind();
    markDirty();
}

void AChoice::setChoiceList(ChoiceItemList* items)
{
    list = items;
    refillMenu();
    // Keeps the index where it still fits: index 5 in a new list of 3 items becomes 2, and an
    // empty list gives 0.
    selected = std::max(0, std::min(selected, itemCount() - 1));
    markDirty();
}

const char* AChoice::getSelectedLabel() const { return list != nullptr ? list->getLabel(selected) : ""; }

// Drawing ------------------------------------------------------------------------

void AChoice::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    drawClipped(context, atX, atY, CRect(atX, atY, atX + width, atY + height));
}

void AChoice::drawClipped(VSTGUI::CDrawContext* context, int atX, int atY, const CRect& clip)
{
    if (!visible || list == nullptr)
        return;
    const CRect box(atX, atY, atX + width, atY + height);
    CRect area = clip;
    // Limits drawing to the part of the box inside the clip rectangle.
    area.bound(box);
    if (VSTGUI::CBitmap* background = list->getBackground())
        background->draw(context, area, VSTGUI::CPoint(area.left - atX, area.top - atY));
    else if (APanel* panel = getParentPanel())
        panel->drawBackground(context, area, VSTGUI::CPoint(area.left - atX + x, area.top - atY + y), 255);
    // An empty list shows only the background.
    if (itemCount() == 0)
        return;
    context->setFont(
        list->getFont() != nullptr ? list->getFont() : VSTGUI::kNormalFont, list->getFontSize(), list->getFontStyle());
    context->setFontColor(enabled ? list->getEnabledColour() : list->getDisabledColour());
    context->setFrameColor(VSTGUI::kBlackCColor);
    context->drawString(getSelectedLabel(), box, false, VSTGUI::kCenterText);
}
