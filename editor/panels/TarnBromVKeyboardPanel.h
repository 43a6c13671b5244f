// The panel under the control panels: the on-screen keyboard, the pitch and
// modulation wheels with the bend range, the six performance switches, and
// an invisible zone over the logo that shows the about box.
//
// The pitch wheel is a knob that glides back to its middle within 200 ms
// when released.
// Threads: the UI thread only. Keys the plug-in plays on the audio thread
// reach showKeyDown/showKeyUp through the editor's idle.
#pragma once

#include <string>

#include "editor/panels/PanelRowWidgets.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AHitZoneListener.h"

class ATarnBromKeyboard;

class TarnBromVKeyboardPanel : public APanel, public AHitZoneListener
{
public:
    // The pitch wheel's rest value and how long it takes to get back there.
    static constexpr float kWheelRest = 0.5f;
    static constexpr int kWheelReturnMs = 200;

    TarnBromVKeyboardPanel(InstrumentInterface* instrumentInterface, GuiInterface* guiInterface);
    // Takes the controls out of the panel and deletes them.
    ~TarnBromVKeyboardPanel() override;

    // A note the plug-in plays starts or ends: its key shows down or up
    // (notes 41-84; others change nothing).
    void showKeyDown(int note);
    void showKeyUp(int note);

    // The about box's button (JUCE's default for a message box).
    static constexpr const char* kAboutButton = "OK";
    // The about box's title and text for the instrument or the effect build.
    static std::string aboutTitle(bool effectBuild);
    static std::string aboutText();

    // AHitZoneListener: the about zone.
    void hitZoneClicked(int zoneId) override;

    ATarnBromKeyboard* getKeyboard() const { return keyboard; }
    const PanelRowWidgets& getWidgets() const { return widgets; }

private:
    PanelRowWidgets widgets;
    ATarnBromKeyboard* keyboard = nullptr;
};
