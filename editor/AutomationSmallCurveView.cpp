/*
 * Draws the track display as a scroll pane over -1 to 1 on both axes, veiled by its parent panel's
 * picture. It redraws on any change of the recorder or quantise parameter of every track, and
 * turns an enabled click into the curve editor request.
 */
#include "editor/AutomationSmallCurveView.h"

#include "platform/vstgui/CDrawContext.h"
#include "plugin/params/ParamId.h"
#include "widgets/APanel.h"
#include "widgets/GuiInterface.h"
#include "widgets/InstrumentInterface.h"

using VSTGUI::CColor;

namespace {

constexpr CColor kBarColour{75, 75, 75, 0};
constexpr CColor kThumbColour{175, 175, 175, 0};
constexpr CColor kReservedColour{125, 125, 125, 0};
constexpr CColor kZoomHandleColour{200, 200, 200, 0};
constexpr CColor kCornerColour{0, 0, 0, 255};
// The panel's picture laid over the curves.
constexpr int kVeilAlpha = 60;

constexpr int recorderParam(int track) { return tarn::param::curve(track, tarn::param::COURBE_RECORDER); }
constexpr int quantiseParam(int track) { return tarn::param::curve(track, tarn::param::COURBE_QUANT); }

} // namespace

AutomationSmallCurveView::AutomationSmallCurveView(InstrumentInterface* instrumentInterface, int width, int height)
    : TarnScrollablePane(instrumentInterface, width, height, -1.0f, 1.0f, -1.0f, 1.0f, 0, 0,
                         &VSTGUI::kTransparentCColor, &kBarColour, &kThumbColour, &kReservedColour, &kZoomHandleColour,
                         &kCornerColour),
      instrument(instrumentInterface)
{
    zoomX = 1.0f;
    zoomY = 1.0f;
    // Receptors are registered only when the instrument already has a GUI interface; otherwise the
    // view gets no parameter notices.
    if (GuiInterface* gui = instrument->getGuiInterface())
    {
        for (int k = 0; k < tarn::param::kCurveTracks; ++k)
            gui->registerReceptor(recorderParam(k), this);
        for (int k = 0; k < tarn::param::kCurveTracks; ++k)
            gui->registerReceptor(quantiseParam(k), this);
    }
}

void AutomationSmallCurveView::selectTrack(int track)
{
    selectedTrack = track & 3;
    instrument->setSelectedTrack(selectedTrack);
    // parameterChanged ignores its index and value and only marks the view dirty.
    parameterChanged(recorderParam(selectedTrack), 1.0f);
    markDirty();
}

void AutomationSmallCurveView::parameterChanged(int, float) { markDirty(); }

bool AutomationSmallCurveView::mouseDown(int, int, int)
{
    if (!isEnabled())
        return false;
    // Sent through the instrument interface like a real parameter value.
    instrument->setParameter(kShowCurveEditorParam, 1.0f);
    return true;
}

void AutomationSmallCurveView::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    TarnScrollablePane::draw(context, atX, atY);
    // The panel's picture is drawn over this view's area at alpha 60. It is offset by the view's
    // own position, so the matching part of the picture lines up with the view.
    if (APanel* panel = getParentPanel())
        panel->drawBackground(
            context, VSTGUI::CRect(atX, atY, atX + width, atY + height), VSTGUI::CPoint(x, y), kVeilAlpha);
}

// Empty: the pane draws no curves of its own.
void AutomationSmallCurveView::drawContent(float, float, float, float, int, int) {}
