/*
 * Turns layout rows into panel widgets that this object owns. create picks the widget class from
 * the row's kind. adopt stores the widget, sizes or places it, wires the operation listener and
 * adds it to the panel; build chains create and adopt. Widgets the panel makes itself enter
 * through adopt alone. The vector keeps creation order, which the destructor walks backwards.
 */
#include "editor/panels/PanelRowWidgets.h"

#include <cassert>

#include "editor/interface/GuiResourceTables.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ALamp.h"
#include "widgets/controls/ASwitch.h"
#include "widgets/knobs/ADoubleKnob.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"

using tarn::ControlKind;
using tarn::PanelControlRow;

namespace {
// Every control on the panels can be taken by MIDI learn.
constexpr bool kAssignable = true;
// The fold buttons' picture: no strip, 10 x 10 (the bounds widen it).
constexpr int kFoldImageSize = 10;
} // namespace

PanelRowWidgets::PanelRowWidgets(APanel& owner, InstrumentInterface* instrumentInterface, GuiInterface* guiInterface,
                                 IComponentOperationListener* listener)
    : panel(owner), instrument(instrumentInterface), gui(guiInterface), operations(listener)
{}

PanelRowWidgets::~PanelRowWidgets()
{
    for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget)
    {
        // Taken out of the panel before it is deleted, so the panel never holds a pointer to a
        // freed widget.
        panel.remove(widget->get());
        widget->reset();
    }
}

AComponent* PanelRowWidgets::build(const PanelControlRow& row)
{
    AComponent* widget = create(row);
    return widget != nullptr ? adopt(row, widget) : nullptr;
}

AComponent* PanelRowWidgets::adopt(const PanelControlRow& row, AComponent* widget)
{
    // Stored first, so at(count() - 1) is always the widget just adopted.
    widgets.emplace_back(widget);
    // A row with a zero or negative width or height only moves the widget and keeps its own size.
    if (row.width > 0 && row.height > 0)
        widget->setBounds(row.x, row.y, row.width, row.height);
    else
        widget->setPosition(row.x, row.y);
    // Operation id 0 means no operation: such widgets keep their id and get no listener.
    if (row.operation != 0)
    {
        // A widget reports its id as the operation.
        widget->setId(row.operation);
        widget->setOperationListener(operations);
    }
    panel.add(widget);
    return widget;
}

AComponent* PanelRowWidgets::create(const PanelControlRow& row)
{
    switch (row.kind)
    {
    case ControlKind::Knob:
        return new AKnob(getKnobImage(row.image), instrument, row.parameter, row.secondParameter, kAssignable);
    case ControlKind::DoubleKnob:
        return new ADoubleKnob(getKnobImage(row.image), instrument, row.parameter, row.secondParameter, kAssignable);
    case ControlKind::Switch: return new ASwitch(getSwitchImage(row.image), instrument, row.parameter, kAssignable);
    case ControlKind::Lamp:
    {
        // Lamps are bound to no parameter; they start off (state 0) and their panel drives them.
        auto* lamp = new ALamp(getSwitchImage(row.image));
        lamp->setState(0);
        return lamp;
    }
    case ControlKind::Slider: return new ASlider(getSliderImage(row.image), instrument, row.parameter, kAssignable);
    case ControlKind::Choice: return new AChoice(getChoiceItemList(row.image), instrument, row.parameter);
    case ControlKind::TrackButton:
        // Without a GUI interface the track button gets no picture.
        return new AButton(gui != nullptr ? gui->getButtonImage(row.image) : nullptr, instrument);
    case ControlKind::FoldButton:
        // One picture, made for the first fold button, is shared by every fold button this object
        // builds.
        if (foldImage == nullptr)
            foldImage = std::make_unique<ButtonImage>(nullptr, kFoldImageSize, kFoldImageSize, nullptr, nullptr);
        return new AButton(foldImage.get(), instrument);
    // These kinds need more than a row, so build returns null for them and adopts nothing.
    case ControlKind::FormantGrid:
    case ControlKind::CurveView:
    case ControlKind::Keyboard:
    case ControlKind::HitZone: break;
    }
    return nullptr;
}
