/*
 * Builds the page-0 panel from the closed layout rows and keeps typed handles to the overload lamp
 * and the fold button. Each idle tick copies the engine's overload flag to the lamp, and pressing
 * the fold button switches to page 1. The row widgets get a null operation listener, so no control
 * here reports section operations.
 */
#include "editor/panels/TarnBromVClosedControlPanel.h"

#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/ALamp.h"

namespace {
constexpr int kOpenPage = 1;
} // namespace

TarnBromVClosedControlPanel::TarnBromVClosedControlPanel(TarnBromVInterface* instrumentInterface,
                                                         TarnBromVGuiInterface* guiInterface)
    : APanel(instrumentInterface, guiInterface),
      tarnInterface(instrumentInterface),
      tarnGui(guiInterface),
      widgets(*this, instrumentInterface, guiInterface, nullptr)
{
    for (const tarn::PanelControlRow& row : tarn::kClosedPanelRows)
    {
        AComponent* widget = widgets.build(row);
        // If the layout held several lamps or fold buttons, the last of each would be the one
        // kept.
        if (row.kind == tarn::ControlKind::Lamp)
            lamp = static_cast<ALamp*>(widget);
        if (row.kind == tarn::ControlKind::FoldButton)
        {
            foldButton = static_cast<AButton*>(widget);
            foldButton->setListener(this);
        }
    }
}

TarnBromVClosedControlPanel::~TarnBromVClosedControlPanel() = default;

void TarnBromVClosedControlPanel::idle()
{
    // Without a lamp or an instrument interface the lamp step is skipped, but the controls still
    // idle.
    if (lamp != nullptr && tarnInterface != nullptr)
        lamp->setState(tarnInterface->takeOverload() ? 1 : 0);
    APanel::idle();
}

void TarnBromVClosedControlPanel::buttonPressed(AButton*, int)
{
    // Each press switches the page first, then closes the learn window; release does nothing.
    if (tarnGui != nullptr)
        tarnGui->setPage(kOpenPage);
    if (tarnInterface != nullptr)
        tarnInterface->closeLearnWindow();
}

void TarnBromVClosedControlPanel::buttonReleased(AButton*) {}
