// The extended control panel, shown on page 1: the classic front in smaller
// pictures, and above it the vocal filter with its pad, the LFO, the
// arpeggiator, the eight-slot modulation matrix, chorus and delay, and the
// motion recorder (the curve overview, track buttons, destinations, the
// selected track's quantize, loop, amount and speed, and the large curve
// editor window). An invisible band across the panel folds back to page 0.
//
// Besides hosting its widgets the panel
// - asks the top bar to switch a section on when one of its controls is
//   touched (the section operations become the switch-on requests,
//   param::sectionRequest);
// - enables the matrix controls only while the matrix switch (119) is on;
// - polls the engine at every idle: overload, the motion playheads and the
//   tracks' record states. The record states are shown to the editor only:
//   parameters 197 + 12k are the engine's arm inputs and stored in presets,
//   so writing the state through the plug-in would re-arm a recording track.
//
// Threads: the UI thread only.
#pragma once

#include <array>
#include <memory>

#include "editor/panels/PanelRowWidgets.h"
#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/APanel.h"
#include "widgets/components/IComponentOperationListener.h"
#include "widgets/controls/AButtonGroupListener.h"
#include "widgets/controls/AButtonListener.h"

class AButtonGroup;
class AChoice;
class AKnob;
class ALamp;
class ASwitch;
class AutomationCurveEditWindow;
class AutomationSmallCurveView;
class TarnBromVGuiInterface;
class TarnBromVInterface;

class TarnBromVOpenControlPanel : public APanel,
                                  public AButtonListener,
                                  public AButtonGroupListener,
                                  public AParameterReceptor,
                                  public IComponentOperationListener
{
public:
    static constexpr int kTracks = 4;
    static constexpr int kMatrixSlots = 8;
    // Where the curve editor window opens, in panel coordinates.
    static constexpr int kCurveEditorX = 164;
    static constexpr int kCurveEditorY = 146;

    TarnBromVOpenControlPanel(TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface);
    // Hides the curve editor window, then deletes it and the controls.
    ~TarnBromVOpenControlPanel() override;

    // Shows the controls of motion track `track` & 3 and the track in the
    // overview; tells nobody.
    void selectTrack(int track);
    // Enables or disables the matrix's amount knobs and choices.
    void setMatrixEnabled(bool on);
    // Shows the curve editor window, on `track` when it is 0-3 (else on the
    // track it shows).
    void showCurveEditor(int track);
    // Hides the curve editor window when it is shown.
    void closeCurveEditor();

    // Engine polls, then the controls idle.
    void idle() override;
    bool wantsTicks() override { return true; }

    // AButtonListener: the fold button shows page 0 and closes the learn window.
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton* button) override;
    // AButtonGroupListener: a track button selects its track and switches the
    // motion recorder on.
    void buttonSelected(AButtonGroup* group, AButton* button) override;
    void selectionToggled(AButtonGroup* group, AButton* button) override;
    // AParameterReceptor: TRAPPE_MODUL enables the matrix, SHOW_CURVE_EDITOR
    // and the track indices after it show the curve editor.
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float state) override;
    // IComponentOperationListener: a section's control was operated.
    void componentOperation(int operation, int parameter) override;

    int getSelectedTrack() const { return selectedTrack; }
    ALamp* getLamp() const { return lamp; }
    AButton* getFoldButton() const { return foldButton; }
    AutomationSmallCurveView* getCurveView() const { return curveView; }
    // Null until the window is first shown.
    AutomationCurveEditWindow* getCurveEditorWindow() const { return curveEditorWindow.get(); }
    AButtonGroup* getTrackGroup() const { return trackGroup.get(); }
    const PanelRowWidgets& getWidgets() const { return widgets; }

private:
    // Keeps the typed handles of a row's widget the panel works with later.
    void remember(const tarn::PanelControlRow& row, AComponent* widget);
    void createCurveEditor();
    // The record states the editor shows, for tracks whose state changed.
    void pollRecordStates();

    TarnBromVInterface* tarnInterface;
    TarnBromVGuiInterface* tarnGui;
    PanelRowWidgets widgets;
    ALamp* lamp = nullptr;
    AButton* foldButton = nullptr;
    AutomationSmallCurveView* curveView = nullptr;
    std::unique_ptr<AButtonGroup> trackGroup;
    std::array<AButton*, kTracks> trackButtons{};
    std::array<AKnob*, kMatrixSlots> matrixAmounts{};
    std::array<AChoice*, kMatrixSlots> matrixSources{};
    std::array<AChoice*, kMatrixSlots> matrixDestinations{};
    // Per track: the quantize choice, loop switch, amount and speed knobs.
    std::array<AChoice*, kTracks> trackQuantize{};
    std::array<ASwitch*, kTracks> trackLoop{};
    std::array<AKnob*, kTracks> trackAmount{};
    std::array<AKnob*, kTracks> trackSpeed{};
    int selectedTrack = 0;
    // Made at its first showing (most editors never show it), in the skin the
    // panel was made with.
    std::unique_ptr<AutomationCurveEditWindow> curveEditorWindow;
    int curveEditorSkin;
    std::array<int, kTracks> lastRecordState{-1, -1, -1, -1};
};
