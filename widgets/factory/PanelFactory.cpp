/*
 * Builds controls onto one panel. Each add method checks that the GUI interface has the requested
 * resource and builds the control from it, bound to the panel's instrument. It then places the
 * control at the given point and adds it to the panel. A missing GUI interface or table entry
 * makes the method return null and build nothing.
 */
#include "widgets/factory/PanelFactory.h"

#include "widgets/binding/GuiInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ADisplay.h"
#include "widgets/controls/AKickButton.h"
#include "widgets/controls/ALamp.h"
#include "widgets/controls/ASwitch.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"

namespace {

// Also false without a GUI interface, so every add method returns null before dereferencing gui().
bool inTable(GuiInterface* gui, GuiInterface::Table table, int index)
{
    return gui != nullptr && gui->hasEntry(table, index);
}

} // namespace

GuiInterface* PanelFactory::gui() const { return panel.getGuiInterface(); }

InstrumentInterface* PanelFactory::instrument() const { return panel.getInstrumentInterface(); }

// Templated so each add method returns its concrete control type.
template <typename Widget>
Widget* PanelFactory::adopt(Widget* widget, int atX, int atY)
{
    // The position is set after construction, because the constructors size the control at 0,0
    // from its resource.
    widget->setPosition(atX, atY);
    panel.add(widget);
    return widget;
}

AButton* PanelFactory::addButton(int buttonImage, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kButtonImages, buttonImage))
        return nullptr;
    // A button gets the instrument but no parameter.
    return adopt(new AButton(gui()->getButtonImage(buttonImage), instrument()), atX, atY);
}

AKnob* PanelFactory::addKnob(int knobImage, int parameter, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kKnobImages, knobImage))
        return nullptr;
    return adopt(new AKnob(gui()->getKnobImage(knobImage), instrument(), parameter, -1, true), atX, atY);
}

ASlider* PanelFactory::addSlider(int sliderImage, int parameter, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kSliderImages, sliderImage))
        return nullptr;
    return adopt(new ASlider(gui()->getSliderImage(sliderImage), instrument(), parameter, true), atX, atY);
}

ASwitch* PanelFactory::addSwitch(int switchImage, int parameter, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kSwitchImages, switchImage))
        return nullptr;
    return adopt(new ASwitch(gui()->getSwitchImage(switchImage), instrument(), parameter, true), atX, atY);
}

AKickButton* PanelFactory::addKickButton(int switchImage, int parameter, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kSwitchImages, switchImage))
        return nullptr;
    return adopt(new AKickButton(gui()->getSwitchImage(switchImage), instrument(), parameter), atX, atY);
}

ALamp* PanelFactory::addLamp(int switchImage, int lampIndex, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kSwitchImages, switchImage))
        return nullptr;
    // A lamp built here polls the instrument's lamp `lampIndex` at each idle and draws from a
    // switch image.
    return adopt(new ALamp(gui()->getSwitchImage(switchImage), instrument(), lampIndex), atX, atY);
}

ADisplay* PanelFactory::addDisplay(int displayStyle, const char* text, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kDisplayStyles, displayStyle))
        return nullptr;
    // Displays built here are not assignable.
    return adopt(new ADisplay(gui()->getDisplayStyle(displayStyle), text, false), atX, atY);
}

AChoice* PanelFactory::addChoice(int choiceList, int parameter, int atX, int atY, int choiceWidth, int choiceHeight)
{
    if (!inTable(gui(), GuiInterface::kChoiceLists, choiceList))
        return nullptr;
    auto* choice = new AChoice(gui()->getChoiceList(choiceList), instrument(), parameter);
    // Sets the bounds only when width + height is at least 1: 80 and 20 gives an 80 x 20 box,
    // while 0 and 0 leaves the bounds untouched; adopt then sets the position again.
    if (choiceWidth + choiceHeight >= 1)
        choice->setBounds(atX, atY, choiceWidth, choiceHeight);
    return adopt(choice, atX, atY);
}

AChoice* PanelFactory::addChoiceWithListener(int choiceList, AChoiceListener* listener, int atX, int atY)
{
    if (!inTable(gui(), GuiInterface::kChoiceLists, choiceList))
        return nullptr;
    // Unbound: picks go only to `listener`, and nothing is written to the instrument.
    return adopt(new AChoice(gui()->getChoiceList(choiceList), listener), atX, atY);
}
