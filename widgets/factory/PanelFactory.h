// The widget factory of a panel: each call takes entry `index` of a table of
// the panel's GUI interface, creates the widget bound to the panel's
// instrument interface, places it at (x, y), adds it as the panel's topmost
// child and returns it. The panel does not own it: the panel's owner deletes
// it (usually with deleteAll). An index outside its table (or a panel without
// a GUI interface) creates nothing and answers null.
// Threads: the UI thread only.
#pragma once

class AButton;
class AChoice;
class AChoiceListener;
class ADisplay;
class AKickButton;
class AKnob;
class ALamp;
class APanel;
class ASlider;
class ASwitch;
class GuiInterface;
class InstrumentInterface;

class PanelFactory
{
public:
    explicit PanelFactory(APanel& panel) : panel(panel) {}

    AButton* addButton(int buttonImage, int x, int y);
    // Assignable, without a second parameter.
    AKnob* addKnob(int knobImage, int parameter, int x, int y);
    // Assignable.
    ASlider* addSlider(int sliderImage, int parameter, int x, int y);
    // Assignable.
    ASwitch* addSwitch(int switchImage, int parameter, int x, int y);
    AKickButton* addKickButton(int switchImage, int parameter, int x, int y);
    // Lit by the instrument's lamp `lampIndex`.
    ALamp* addLamp(int switchImage, int lampIndex, int x, int y);
    // Not assignable.
    ADisplay* addDisplay(int displayStyle, const char* text, int x, int y);
    // Bound to `parameter`. With width + height below 1 only the position is
    // set (the choice keeps its size), else the bounds.
    AChoice* addChoice(int choiceList, int parameter, int x, int y, int width, int height);
    // Unbound: picks go to `listener` only.
    AChoice* addChoiceWithListener(int choiceList, AChoiceListener* listener, int x, int y);

private:
    GuiInterface* gui() const;
    InstrumentInterface* instrument() const;
    // Places a widget the factory made and adds it on top.
    template <typename Widget>
    Widget* adopt(Widget* widget, int x, int y);

    APanel& panel;
};
