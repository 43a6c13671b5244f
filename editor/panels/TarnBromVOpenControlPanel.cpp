/*
 * Builds the page-1 panel and keeps it in step with the engine. The constructor turns each
 * open-layout row into a widget, makes the formant pad and the curve overview itself, and records
 * typed handles through remember. It then wires the matrix labels, the matrix enable state, the
 * parameter receptors and the track button group, and selects track 0. Clicks, parameter
 * notifications and component operations drive track selection, matrix enabling and the curve
 * editor, while idle polls the engine. The curve editor window is created lazily with the skin
 * read at construction.
 */
#include "editor/panels/TarnBromVOpenControlPanel.h"

#include "editor/curves/AutomationCurveEditWindow.h"
#include "editor/curves/AutomationSmallCurveView.h"
#include "editor/interface/GuiResourceTables.h"
#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "editor/panels/EditorSkin.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroup.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ALamp.h"
#include "widgets/controls/ASwitch.h"
#include "widgets/keyboard/ADragableFormantGrid.h"
#include "widgets/knobs/AKnob.h"

namespace {

using namespace tarn::param;

constexpr int kClosedPage = 0;
// The section operations ask the top bar to switch their section on, each
// through its switch-on request (sectionRequest), in the same order.
constexpr int kFirstSectionOperation = tarn::kVocalFilterOperation;
constexpr int kLastSectionOperation = tarn::kDelayOperation;
// Checks that the operations from the vocal filter through the delay map one to one onto the
// switch-on requests, so operation - kFirstSectionOperation is always a valid request index.
static_assert(kLastSectionOperation - kFirstSectionOperation + 1 == kSectionRequests, "one request per operation");
constexpr float kRequest = 1.0f;
// The curve-editor indices the panel hears: the current track, then track 0-3.
constexpr int kLastCurveEditorIndex = showCurveEditorOn(kCurveTracks - 1);
// The formant pad: its background strip and the five point pictures (plus a
// spare).
constexpr int kPadPicture = 51;
constexpr int kFirstPointPicture = 52;

// Switch parameters count as on only above the midpoint, so exactly 0.5 is off.
constexpr float kOnThreshold = 0.5f;

} // namespace

// The skin is read once here, so a later preference change reaches the curve editor only in a
// newly made panel.
TarnBromVOpenControlPanel::TarnBromVOpenControlPanel(TarnBromVInterface* instrumentInterface,
                                                     TarnBromVGuiInterface* guiInterface)
    : APanel(instrumentInterface, guiInterface),
      tarnInterface(instrumentInterface),
      tarnGui(guiInterface),
      widgets(*this, instrumentInterface, guiInterface, this),
      curveEditorSkin(EditorSkin::read())
{
    for (const tarn::PanelControlRow& row : tarn::kOpenPanelRows)
    {
        AComponent* widget = nullptr;
        switch (row.kind)
        {
        case tarn::ControlKind::FormantGrid:
        {
            // Slot 0 holds the pad's background, and slot i holds picture 51 + i: slot 1 gets 52,
            // slot 5 gets 56.
            ADragableFormantGrid::Images images{};
            images[0] = getSwitchImage(kPadPicture);
            for (int i = 1; i < ADragableFormantGrid::kImageCount; ++i)
                images[static_cast<size_t>(i)] = getSwitchImage(kFirstPointPicture + i - 1);
            widget = widgets.adopt(
                row,
                new ADragableFormantGrid(images, instrumentInterface, FORMANT_PAD_BACKGROUND, instrumentInterface));
            break;
        }
        case tarn::ControlKind::CurveView:
            // The overview takes the row's size when it is made; adopt then gives it the same
            // bounds.
            curveView = new AutomationSmallCurveView(instrumentInterface, row.width, row.height);
            widget = widgets.adopt(row, curveView);
            break;
        default: widget = widgets.build(row); break;
        }
        // Runs after the widget is placed and owned, so every handle kept points at a widget the
        // row widgets will delete.
        remember(row, widget);
    }

    // Each amount knob's popup label names its slot's source and destination choices; a slot
    // without a knob is skipped.
    for (int k = 0; k < kMatrixSlots; ++k)
        if (matrixAmounts[k] != nullptr)
            matrixAmounts[k]->setPopupLabelSources(matrixSources[k], matrixDestinations[k]);
    // The matrix starts enabled or disabled from the plug-in's current switch value, before any
    // notification arrives.
    setMatrixEnabled(instrumentInterface->getParameter(TRAPPE_MODUL) > kOnThreshold);
    if (guiInterface != nullptr)
        for (int index = SHOW_CURVE_EDITOR; index <= kLastCurveEditorIndex; ++index)
            guiInterface->registerReceptor(index, this);

    trackGroup = std::make_unique<AButtonGroup>();
    // Single selection: choosing one track button deselects the others.
    trackGroup->multiSelect = false;
    trackGroup->setListener(this);
    for (int k = 0; k < kTracks; ++k)
    {
        if (trackButtons[k] == nullptr)
            continue;
        trackGroup->addButton(trackButtons[k], -1);
        // The button's id is its track number, which buttonSelected reads back.
        trackButtons[k]->setId(k);
    }

    // Called after the group exists, so track 0's button shows selected and only track 0's
    // controls are visible.
    selectTrack(0);
    if (guiInterface != nullptr)
        guiInterface->registerReceptor(TRAPPE_MODUL, this);
}

TarnBromVOpenControlPanel::~TarnBromVOpenControlPanel()
{
    // The root must not keep the window as its popup once it is gone.
    closeCurveEditor();
}

void TarnBromVOpenControlPanel::remember(const tarn::PanelControlRow& row, AComponent* widget)
{
    switch (row.kind)
    {
    case tarn::ControlKind::Lamp: lamp = static_cast<ALamp*>(widget); return;
    case tarn::ControlKind::FoldButton:
        foldButton = static_cast<AButton*>(widget);
        foldButton->setListener(this);
        return;
    case tarn::ControlKind::TrackButton:
        // Track buttons fill the slots in row order; any beyond the fourth is not kept.
        for (AButton*& button : trackButtons)
            if (button == nullptr)
            {
                button = static_cast<AButton*>(widget);
                return;
            }
        return;
    default: break;
    }
    // Rows of other kinds are matched by their parameter, so each fills only the slot whose
    // parameter it carries.
    for (int k = 0; k < kMatrixSlots; ++k)
    {
        if (row.parameter == matrixAmount(k))
            matrixAmounts[k] = static_cast<AKnob*>(widget);
        if (row.parameter == matrixInput(k))
            matrixSources[k] = static_cast<AChoice*>(widget);
        if (row.parameter == matrixOutput(k))
            matrixDestinations[k] = static_cast<AChoice*>(widget);
    }
    for (int k = 0; k < kTracks; ++k)
    {
        if (row.parameter == curve(k, COURBE_QUANT))
            trackQuantize[k] = static_cast<AChoice*>(widget);
        if (row.parameter == curve(k, COURBE_LOOP))
            trackLoop[k] = static_cast<ASwitch*>(widget);
        if (row.parameter == curve(k, COURBE_AMOUNT))
            trackAmount[k] = static_cast<AKnob*>(widget);
        if (row.parameter == curve(k, COURBE_SPEED))
            trackSpeed[k] = static_cast<AKnob*>(widget);
    }
}

void TarnBromVOpenControlPanel::createCurveEditor()
{
    // Opens on track 0 in the construction-time skin; showCurveEditor moves it to the asked track
    // and positions it.
    curveEditorWindow = std::make_unique<AutomationCurveEditWindow>(tarnInterface, tarnGui, 0, curveEditorSkin);
}

void TarnBromVOpenControlPanel::selectTrack(int track)
{
    // Wraps the track into 0-3 with a mask, since kTracks is a power of two: 5 gives 1, and -1
    // gives 3.
    selectedTrack = track & (kTracks - 1);
    if (trackGroup != nullptr)
        trackGroup->selectIndex(selectedTrack, false);
    if (curveView != nullptr)
        curveView->selectTrack(selectedTrack);
    // Only the selected track's quantize, loop, amount and speed controls stay visible; missing
    // ones are skipped.
    for (int k = 0; k < kTracks; ++k)
    {
        const bool shown = k == selectedTrack;
        for (AComponent* control : {static_cast<AComponent*>(trackLoop[k]),
                                    static_cast<AComponent*>(trackAmount[k]),
                                    static_cast<AComponent*>(trackQuantize[k]),
                                    static_cast<AComponent*>(trackSpeed[k])})
            if (control != nullptr)
                control->setVisible(shown);
    }
}

void TarnBromVOpenControlPanel::setMatrixEnabled(bool on)
{
    for (int k = 0; k < kMatrixSlots; ++k)
        for (AComponent* control : {static_cast<AComponent*>(matrixAmounts[k]),
                                    static_cast<AComponent*>(matrixSources[k]),
                                    static_cast<AComponent*>(matrixDestinations[k])})
            if (control != nullptr)
                control->setEnabled(on);
    // Marks the panel for redraw so the change in enabled state shows.
    markDirty();
}

void TarnBromVOpenControlPanel::showCurveEditor(int track)
{
    // Created even while the panel is detached, so a track chosen then is already shown once the
    // panel is attached.
    if (curveEditorWindow == nullptr)
        createCurveEditor();
    // The editor draws the selected track: the panel's track controls and the
    // overview follow the track asked for.
    if (track >= 0)
    {
        selectTrack(track);
        curveEditorWindow->showTrack(track);
    }
    // Detached (page 0, or folding), the panel would keep the window as a
    // popup of its own that nothing draws.
    if (getParent() == nullptr)
        return;
    // Placed again on every showing, in panel coordinates.
    curveEditorWindow->setPosition(kCurveEditorX, kCurveEditorY);
    showPopup(curveEditorWindow.get());
}

void TarnBromVOpenControlPanel::closeCurveEditor()
{
    // Before the first showing there is no window and nothing to close.
    if (curveEditorWindow != nullptr)
        curveEditorWindow->close();
}

void TarnBromVOpenControlPanel::idle()
{
    if (tarnInterface != nullptr)
    {
        if (lamp != nullptr)
            lamp->setState(tarnInterface->takeOverload() ? 1 : 0);
        // When the plug-in reports a change in the motion display, track 0's COURBE_RECORDER
        // parameter is written with 0.
        if (TarnBromV* plugin = tarnInterface->getPluginObject();
            plugin != nullptr && plugin->motionDisplayChanged() != 0)
            tarnInterface->setParameter(curve(0, COURBE_RECORDER), 0.0f);
        // Written on every tick, whatever the pad shows.
        tarnInterface->setParameter(FORMANT_PAD_REFRESH, 0.0f);
        // Without an instrument interface all three polls are skipped, but the controls still
        // idle.
        pollRecordStates();
    }
    APanel::idle();
}

void TarnBromVOpenControlPanel::pollRecordStates()
{
    for (int k = 0; k < kTracks; ++k)
    {
        const int state = tarnInterface->getMotionRecordState(k);
        // lastRecordState starts at -1, so the first poll sends every track's state; after that
        // only changes are sent.
        if (state == lastRecordState[k])
            continue;
        lastRecordState[k] = state;
        // Shown to the widgets only: through the plug-in the state would land in
        // the track's arm input and the preset record.
        if (tarnGui != nullptr)
            tarnGui->parameterChanged(curve(k, COURBE_RECORD_STATE), static_cast<float>(state));
    }
}

void TarnBromVOpenControlPanel::buttonPressed(AButton*, int)
{
    if (tarnGui != nullptr)
        tarnGui->setPage(kClosedPage);
    if (tarnInterface != nullptr)
        tarnInterface->closeLearnWindow();
}

void TarnBromVOpenControlPanel::buttonReleased(AButton*) {}

void TarnBromVOpenControlPanel::buttonSelected(AButtonGroup*, AButton* button)
{
    // The id is the track number set in the constructor. Selecting a track also sends the motion
    // recorder's switch-on request, as if one of its controls had been touched.
    selectTrack(button->getId());
    tarnInterface->setParameter(sectionRequest(tarn::kMotionRecorderOperation - kFirstSectionOperation), kRequest);
}

void TarnBromVOpenControlPanel::selectionToggled(AButtonGroup*, AButton*) {}

void TarnBromVOpenControlPanel::parameterChanged(int index, float value)
{
    // A value above 0.5 enables the matrix; any index outside the matrix switch and the
    // curve-editor range is ignored.
    if (index == TRAPPE_MODUL)
        setMatrixEnabled(value > kOnThreshold);
    else if (index >= SHOW_CURVE_EDITOR && index <= kLastCurveEditorIndex)
        showCurveEditor(index - showCurveEditorOn(0)); // -1: the track shown now
}

void TarnBromVOpenControlPanel::learnStateChanged(float) {}

void TarnBromVOpenControlPanel::componentOperation(int operation, int parameter)
{
    // Operations outside vocal filter through delay are ignored; the delay's operation maps to the
    // last request, kSectionRequests - 1.
    if (operation < kFirstSectionOperation || operation > kLastSectionOperation)
        return;
    tarnInterface->setParameter(sectionRequest(operation - kFirstSectionOperation), kRequest);
    if (operation != tarn::kMotionRecorderOperation)
        return;
    // Touching a track's destination control selects that track; the motion recorder's other
    // controls only send the request.
    for (int k = 0; k < kTracks; ++k)
        if (parameter == curve(k, COURBE_DEST))
            selectTrack(k);
}
