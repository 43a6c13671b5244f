// The widgets a control panel builds from its layout rows. Each row's widget
// is created bound to the instrument (assignable, so MIDI learn can take
// it), placed, and added to the panel in row order, which is also the
// mouse's stacking order (the last row is topmost). Rows that carry an
// operation id tell the panel's operation listener when the user is done
// with them. Kinds that need more than a row (the keyboard, the about zone,
// the formant grid, the curve view) are made by the panel and handed over
// with adopt.
//
// Ownership: the widgets belong to this object; its destructor takes each
// out of the panel and deletes it, the last built first.
// Threads: the UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "uidata/layout/PanelControlRow.h"

class AButton;
class AComponent;
class APanel;
class GuiInterface;
class IComponentOperationListener;
class InstrumentInterface;
struct ButtonImage;

class PanelRowWidgets
{
public:
    // `operations` hears the rows with an operation id (null: nobody).
    PanelRowWidgets(APanel& panel, InstrumentInterface* instrument, GuiInterface* gui,
                    IComponentOperationListener* operations);
    ~PanelRowWidgets();
    PanelRowWidgets(const PanelRowWidgets&) = delete;
    PanelRowWidgets& operator=(const PanelRowWidgets&) = delete;

    // Creates, places and adds the widget of a row of the kinds made from the
    // resource tables (knobs, double knobs, switches, lamps, sliders, choices,
    // track and fold buttons); null, with nothing made, for the others.
    AComponent* build(const tarn::PanelControlRow& row);
    // Places a widget the panel made for `row` (its size given by the row
    // when the row has one), adds it and takes it over.
    AComponent* adopt(const tarn::PanelControlRow& row, AComponent* widget);

    int count() const { return static_cast<int>(widgets.size()); }
    AComponent* at(int index) const { return widgets[static_cast<size_t>(index)].get(); }

private:
    AComponent* create(const tarn::PanelControlRow& row);

    APanel& panel;
    InstrumentInterface* instrument;
    GuiInterface* gui;
    IComponentOperationListener* operations;
    std::vector<std::unique_ptr<AComponent>> widgets;
    // The fold button's picture: none, a 10 x 10 button made invisible by
    // having nothing to draw.
    std::unique_ptr<ButtonImage> foldImage;
};
