/*
 * Draws the four motion-recorder curves as a read-only pane and keeps, per track, a display copy
 * holding each quantise cell's first stored value. A change of a track's recorder or quantise
 * parameter arrives through parameterChanged, which refreshes that track's copy. Drawing asks
 * window for the span [a, b] of the curves to stretch across the view. drawTrack then samples one
 * value per pixel column, and drawPlayheads traces each voice's recent positions. The stored
 * curves, loop points and playheads are read from the instrument interface on every draw; only the
 * display copies are kept here.
 */
#include "editor/curves/AutomationSmallCurveView.h"

#include <algorithm>
#include <cmath>

#include "editor/curves/AutomationBigCurveEdit.h"
#include "editor/interface/TarnBromVInterface.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/APanel.h"

using VSTGUI::CColor;

namespace {

constexpr CColor kSmallViewBarColour{75, 75, 75, 0};
constexpr CColor kSmallViewThumbColour{175, 175, 175, 0};
constexpr CColor kReservedColour{125, 125, 125, 0};
constexpr CColor kZoomHandleColour{200, 200, 200, 0};
constexpr CColor kCornerColour{0, 0, 0, 255};
constexpr int kHalfCurve = AutomationBigCurveEdit::kHalfCurve;

int recorderParam(int track) { return tarn::param::curve(track, tarn::param::COURBE_RECORDER); }
int quantiseParam(int track) { return tarn::param::curve(track, tarn::param::COURBE_QUANT); }

} // namespace

// Both axes of the pane span -1..1; curveLength is clamped to 1..kCurvePoints, so a reported
// length of 0 still gives one point.
AutomationSmallCurveView::AutomationSmallCurveView(TarnBromVInterface* instrumentInterface, int width, int height)
    : TarnScrollablePane(instrumentInterface, width, height, -1.0f, 1.0f, -1.0f, 1.0f, 0, 0,
                         &VSTGUI::kTransparentCColor, &kSmallViewBarColour, &kSmallViewThumbColour, &kReservedColour,
                         &kZoomHandleColour, &kCornerColour),
      instrument(instrumentInterface),
      curveLength(std::clamp(instrumentInterface->getCurveLength(), 1, AutomationBigCurveEdit::kCurvePoints))
{
    zoomX = 1.0f;
    zoomY = 1.0f;
    // Receptors are registered only when the instrument has a GUI interface, but the display
    // copies below are built either way.
    if (GuiInterface* gui = instrument->getGuiInterface())
    {
        for (int k = 0; k < kTracks; ++k)
            gui->registerReceptor(recorderParam(k), this);
        for (int k = 0; k < kTracks; ++k)
            gui->registerReceptor(quantiseParam(k), this);
    }
    // With quantiseSteps still 0, the cell is 1, so each copy starts as the stored curve itself.
    for (int k = 0; k < kTracks; ++k)
        parameterChanged(recorderParam(k), instrument->getParameter(recorderParam(k)));
}

void AutomationSmallCurveView::selectTrack(int track)
{
    // Masking keeps the index within the four tracks, so 5 selects track 1.
    selectedTrack = track & 3;
    instrument->setSelectedTrack(selectedTrack);
    // The recorder case ignores the value, so this only refreshes the newly selected track's copy.
    parameterChanged(recorderParam(selectedTrack), 1.0f);
    markDirty();
}

void AutomationSmallCurveView::parameterChanged(int index, float value)
{
    int k = 0;
    int offset = 0;
    // Indices that are not a track's curve parameter are ignored.
    if (!AutomationBigCurveEdit::splitTrackParameter(index, k, offset))
        return;
    switch (offset)
    {
    case tarn::param::COURBE_QUANT:
        // The parameter's value is a choice index turned into a step count; 0 steps means no
        // quantise (see cellOf).
        quantiseSteps[k] = static_cast<float>(AutomationBigCurveEdit::stepsForChoice(static_cast<int>(value)));
        refresh(k);
        break;
    case tarn::param::COURBE_RECORDER: refresh(k); break;
    default: break;
    }
}

void AutomationSmallCurveView::refresh(int track)
{
    std::vector<float>& copy = displayCopies[track];
    copy.resize(static_cast<size_t>(curveLength));
    const float* stored = instrument->getStoredCurve(track);
    const auto cell = static_cast<int>(cellOf(track));
    for (int j = 0; j < curveLength; ++j)
        copy[static_cast<size_t>(j)] = stored[(j / cell) * cell];
    markDirty();
}

float AutomationSmallCurveView::cellOf(int track) const
{
    const float steps = quantiseSteps[track];
    // At the 120 tempo, 4 steps give 120/120*48/4, a cell of 12 curve points.
    return steps != 0.0f ? 120.0f / tempo * 48.0f / steps : 1.0f;
}

float AutomationSmallCurveView::shownValue(const float* stored, int index, float cell) const
{
    const int l = std::max(1, static_cast<int>(cell));
    // Index 30 with a cell of 12 falls in cell 2 and shows stored[24]; the clamp keeps the result
    // within the curve.
    const auto shown = static_cast<int>(static_cast<float>(index / l) * cell);
    return stored[std::clamp(shown, 0, curveLength - 1)];
}

void AutomationSmallCurveView::window(float& a, float& b) const
{
    a = 1.0f;
    b = -1.0f;
    // The loop points hold all the tracks' starts first, then all their ends; without them a and b
    // stay reversed and fall back below.
    if (const float* loops = instrument->getCurveLoopPoints())
        for (int k = 0; k < kTracks; ++k)
        {
            a = std::min(a, loops[k]);
            b = std::max(b, loops[kTracks + k]);
        }
    // An empty or reversed window would divide by zero or mirror the curves.
    if (!(a < b))
    {
        a = -1.0f;
        b = 1.0f;
    }
}

bool AutomationSmallCurveView::mouseDown(int, int, int)
{
    if (!isEnabled())
        return false;
    instrument->setParameter(tarn::param::SHOW_CURVE_EDITOR, 1.0f);
    return true;
}

void AutomationSmallCurveView::draw(VSTGUI::CDrawContext* drawContext, int atX, int atY)
{
    const VSTGUI::CRect whole(atX, atY, atX + width, atY + height);
    if (backgroundColour != VSTGUI::kTransparentCColor)
    {
        drawContext->setFillColor(backgroundColour);
        drawContext->fillRect(VSTGUI::CRect(whole.left, whole.top, whole.right - 1, whole.bottom - 1));
    }
    TarnScrollablePane::draw(drawContext, atX, atY);
    if (APanel* panel = getParentPanel())
        panel->drawBackground(drawContext, whole, VSTGUI::CPoint(x, y), kVeilAlpha);
}

void AutomationSmallCurveView::drawContent(float xLeft, float, float, float, int widthPx, int)
{
    float a = 0.0f;
    float b = 0.0f;
    window(a, b);
    setLineWidth(2);
    // Runs kTracks + 1 passes; the last one draws the selected track again so that it lies on top.
    for (int n = 0; n <= kTracks; ++n)
        drawTrack(n < kTracks ? n : selectedTrack, xLeft, widthPx, a, b);
    setLineWidth(1);
}

void AutomationSmallCurveView::drawTrack(int track, float xLeft, int widthPx, float a, float b)
{
    const float* stored = instrument->getStoredCurve(track);
    const std::vector<float>& copy = displayCopies[track];
    const float cell = cellOf(track);
    const int l = std::max(1, static_cast<int>(cell));

    // The value at a: between two points the stored curve interpolated,
    // else the display copy's point.
    const float u =
        std::clamp((a - xMin) / xSpan * static_cast<float>(curveLength - 1), 0.0f, static_cast<float>(curveLength - 1));
    const auto whole = static_cast<int>(u);
    float first = copy.empty() ? stored[0] : copy[static_cast<size_t>(whole)];
    // Interpolates only when u falls between two points and a next point exists; otherwise the
    // copy's value stands.
    if (u != static_cast<float>(whole) && whole + 1 != curveLength)
        first = stored[whole] + (u - static_cast<float>(whole)) * (stored[whole + 1] - stored[whole]);
    moveTo(xLeft, first);

    setFrameColor(track == selectedTrack ? kSelectedColours[track] : kOtherColours[track]);
    const float widthF = static_cast<float>(std::max(widthPx, 1));
    for (int j = 0; j < widthPx; ++j)
    {
        // Column j samples the window linearly: with a = -0.5, b = 0.5 and 100 columns, column 50
        // samples at 0.0.
        const float at = a + static_cast<float>(j) * (b - a) / widthF;
        const int index = AutomationBigCurveEdit::indexOf(at);
        const float value =
            stored[std::clamp(static_cast<int>(static_cast<float>(index / l) * cell), 0, curveLength - 1)];
        lineTo(xLeft + static_cast<float>(j) * xSpan / widthF, value);
    }
    drawPlayheads(track, stored, cell, a, b);
}

void AutomationSmallCurveView::drawPlayheads(int track, const float* stored, float cell, float a, float b)
{
    const float* heads = instrument->getMotionPlayheads(track);
    if (heads == nullptr)
        return;
    const int last = curveLength - 1;
    // A negative head means no position; any other is clamped to the last curve point.
    const auto position = [last](float head) { return head >= 0.0f ? std::min(static_cast<int>(head), last) : -1; };
    const auto pointX = [a, b](int p) {
        // Turns the index into a -1..1 curve coordinate, then maps the window onto -1..1; with a =
        // 0 and b = 1, the curve's centre lands at -1, the left edge.
        return (static_cast<float>(p - kHalfCurve) / kHalfCurve - a) * 2.0f / (b - a) - 1.0f;
    };
    constexpr int kPlayheads = AutomationBigCurveEdit::kPlayheads;
    for (int v = 0; v < AutomationBigCurveEdit::kVoices; ++v)
    {
        const float* trail = heads + v * kPlayheads;
        int p = position(trail[0]);
        // Voices without a current position, or with a cleared trail, draw nothing.
        if (p < 0 || AutomationBigCurveEdit::isClearedTrail(trail))
            continue;
        moveTo(pointX(p), shownValue(stored, p, cell));
        CColor colour = kPlayheadColours[track];
        for (int n = 1; n < kPlayheads; ++n)
        {
            const int t = position(trail[n]);
            if (t < 0)
                break;
            setFrameColor(colour);
            // A head ahead of the previous one is only moved to; otherwise the line runs back
            // point by point from p down to t, and each later segment is drawn darker.
            if (t > p)
                moveTo(pointX(t), shownValue(stored, t, cell));
            else
                for (int i = p - 1; i >= t; --i)
                    lineTo(pointX(i), shownValue(stored, i, cell));
            colour = AutomationBigCurveEdit::darker(colour);
            p = t;
        }
    }
}
