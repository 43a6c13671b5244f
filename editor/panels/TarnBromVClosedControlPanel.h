// The classic front of the instrument, shown on page 0: controllers,
// oscillator bank, mixer, filter and its contour, amplifier contour and
// output, built from the closed panel's layout rows. An overload lamp shows
// the mixer's external-channel overload, and an invisible band across the
// panel (the fold button) unfolds the open control panel.
//
// The double knobs edit the coarse tuning by a plain drag and the fine one
// with a modifier (the open panel has it the other way round).
// Threads: the UI thread only.
#pragma once

#include "editor/panels/PanelRowWidgets.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButtonListener.h"

class ALamp;
class TarnBromVGuiInterface;
class TarnBromVInterface;

class TarnBromVClosedControlPanel : public APanel, public AButtonListener
{
public:
    TarnBromVClosedControlPanel(TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface);
    // Takes the controls out of the panel and deletes them.
    ~TarnBromVClosedControlPanel() override;

    // The overload lamp follows the engine, then the controls idle.
    void idle() override;
    bool wantsTicks() override { return true; }

    // AButtonListener: the fold button shows page 1 and closes the learn window.
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton* button) override;

    ALamp* getLamp() const { return lamp; }
    AButton* getFoldButton() const { return foldButton; }
    const PanelRowWidgets& getWidgets() const { return widgets; }

private:
    TarnBromVInterface* tarnInterface;
    TarnBromVGuiInterface* tarnGui;
    PanelRowWidgets widgets;
    ALamp* lamp = nullptr;
    AButton* foldButton = nullptr;
};
