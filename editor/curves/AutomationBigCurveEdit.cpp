/*
 * Turns mouse input into edits of the shown motion track. A press grabs a loop marker or anchors a
 * stroke. Drags move that marker or run the current tool, writing into the stored curve or into
 * editBuffer. The release copies the buffer's span into the stored curve, records it in
 * storedHistory and notifies the plug-in. Most entry points first resolve the track from the
 * instrument's selection. Each draw rereads the quantise parameter, snaps the markers, then paints
 * the curve, the playhead trails, the shade outside the loop and both markers.
 */
#include "editor/curves/AutomationBigCurveEdit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "editor/interface/TarnBromVInterface.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "plugin/params/ParamId.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/services/BitmapCache.h"

using VSTGUI::CColor;

namespace {

constexpr CColor kBarColour{75, 75, 75, 0};
constexpr CColor kThumbColour{175, 175, 175, 0};
constexpr int kShadePicture = 9001;
// A press this far from a marker cannot be nearer to it than to the other.
constexpr float kFarAway = 10000.0f;
// Curve indices of far-away positions are limited to this (nothing lies
// there; it only keeps the arithmetic in range).
constexpr double kFarIndex = 1.0e6;
// The marker's triangle: its width along x and its height below the top.
constexpr float kMarkerTipWidth = 0.05f;
constexpr float kMarkerTipBottom = 0.9f;
constexpr double kTwoPi = 6.283185307179586;
// The noise generator: a 32-bit linear congruential step; its state read as
// a signed number times this gives at most about 0.2147 of the amplitude.
constexpr uint32_t kNoiseMultiplier = 196314165u;
constexpr uint32_t kNoiseIncrement = 907633515u;
constexpr double kNoiseScale = 1e-10;
// The parable's bend from the mouse's y in its second step.
constexpr float kBendPerUnit = 12.5f;
// bendParable falls back to this when y gives a bend of zero, below zero or NaN; fillParable
// divides by expm1(-bend), which is zero at a bend of zero.
constexpr float kSmallestBend = 0.001f;

// Parameter `offset` of motion track k.
int trackParam(int track, tarn::param::CurveOffset offset) { return tarn::param::curve(track, offset); }

} // namespace

// Registers for the recorder and quantise parameters of all four tracks, so parameterChanged hears
// edits of any track; without a GuiInterface those calls never arrive.
AutomationBigCurveEdit::AutomationBigCurveEdit(TarnBromVInterface* instrumentInterface, int width, int height)
    : TarnACurvePane(instrumentInterface, width, height, 0, 0, nullptr, &kBarColour, &kThumbColour),
      instrument(instrumentInterface),
      shade(getCachedBitmap(kShadePicture))
{
    zoomX = 1.0f;
    zoomY = 1.0f;
    pointCount = kCurvePoints;
    curveIndex = -1;
    if (GuiInterface* gui = instrument->getGuiInterface())
    {
        for (int k = 0; k < kTracks; ++k)
            gui->registerReceptor(trackParam(k, tarn::param::COURBE_RECORDER), this);
        for (int k = 0; k < kTracks; ++k)
            gui->registerReceptor(trackParam(k, tarn::param::COURBE_QUANT), this);
    }
}

AutomationBigCurveEdit::~AutomationBigCurveEdit() = default;

CColor AutomationBigCurveEdit::darker(CColor colour)
{
    // Lowers each channel by kTrailDarkening unless that would go below zero, leaving alpha alone:
    // 255 becomes 240, while 10 stays 10.
    for (uint8_t* channel : {&colour.red, &colour.green, &colour.blue})
        if (*channel >= kTrailDarkening)
            *channel = static_cast<uint8_t>(*channel - kTrailDarkening);
    return colour;
}

bool AutomationBigCurveEdit::isClearedTrail(const float* trail)
{
    return std::all_of(trail, trail + kPlayheads, [](float head) { return head == 0.0f; });
}

// --- data ---------------------------------------------------------------------

int AutomationBigCurveEdit::indexOf(float x)
{
    // Maps -1..1 onto 0..384 and truncates toward zero: x = -1 gives 0, x = 0 gives 192, x = 0.999
    // gives 383, x = 1 gives 384, one past the last point; NaN and far values become about ±1e6.
    const double position = (static_cast<double>(x) + 1.0) * kHalfCurve;
    if (std::isnan(position))
        return static_cast<int>(-kFarIndex);
    return static_cast<int>(std::clamp(position, -kFarIndex, kFarIndex));
}

int AutomationBigCurveEdit::stepsForChoice(int choice)
{
    // Choice 3 gives 8 steps per bar; choice 0 and any choice outside 0-7 give 0, which means no
    // quantising.
    static constexpr int kSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
    return choice >= 0 && choice < 8 ? kSteps[choice] : 0;
}

int AutomationBigCurveEdit::cellForSteps(float steps)
{
    // A bar of 48 points at the fixed tempo of 120.
    if (steps == 0.0f)
        return 1;
    // 16 steps give cells of 3 points, 3 steps cells of 16; 0 steps, or more than 48, give cells
    // of 1, so each point shows its own value.
    return std::max(1, static_cast<int>(120.0f / 120.0f * 48.0f / steps));
}

int AutomationBigCurveEdit::shownTrack()
{
    // Keeps the low two bits of the selection, so a selection of 5 shows track 1; curveIndex is
    // updated as well.
    curveIndex = instrument->getSelectedTrack() & (kTracks - 1);
    return curveIndex;
}

float* AutomationBigCurveEdit::storedCurve(int track) { return instrument->getStoredCurve(track); }

AutomationBigCurveEdit::CurvePoints AutomationBigCurveEdit::storedPoints(int track)
{
    // A by-value snapshot, so the history keeps the curve as it was, whatever later edits do to
    // the live array.
    CurvePoints points;
    const float* stored = storedCurve(track);
    std::copy(stored, stored + kCurvePoints, points.begin());
    return points;
}

void AutomationBigCurveEdit::followStoredCurve(int track)
{
    CurvePoints points = storedPoints(track);
    // Same track and same contents as the newest snapshot: the history is still valid and keeps
    // its undo and redo steps.
    if (track == historyTrack && points == storedHistory.newest())
        return;
    historyTrack = track;
    storedHistory.reset(points);
    tellHistory(false, false);
}

void AutomationBigCurveEdit::restoreStoredCurve(int track)
{
    const CurvePoints& points = storedHistory.newest();
    std::copy(points.begin(), points.end(), storedCurve(track));
    // A parable waiting for its bend would bend the curve just left.
    cancelPendingTool();
    markDirty();
    tellHistory(storedHistory.canUndo(), storedHistory.canRedo());
    instrument->setParameter(trackParam(track, tarn::param::COURBE_RECORDER), 1.0f);
}

void AutomationBigCurveEdit::undo()
{
    const int k = shownTrack();
    followStoredCurve(k);
    if (storedHistory.undo())
        restoreStoredCurve(k);
}

void AutomationBigCurveEdit::redo()
{
    const int k = shownTrack();
    followStoredCurve(k);
    if (storedHistory.redo())
        restoreStoredCurve(k);
}

bool AutomationBigCurveEdit::keyDown(const VSTGUI::VstKeyCode& key) { return handleHistoryKey(key); }

float* AutomationBigCurveEdit::loopPoints()
{
    float* points = instrument->getCurveLoopPoints();
    assert(points != nullptr);
    return points;
}

void AutomationBigCurveEdit::put(float* values, int index, float value)
{
    if (index >= 0 && index < kCurvePoints)
        values[index] = value;
}

float AutomationBigCurveEdit::shownValue(const float* values, int index, int cell) const
{
    // Shows the value at the start of the index's quantise cell: index 7 with cell 3 shows point
    // 6; index 384 is clamped to 383.
    return values[std::clamp((index / cell) * cell, 0, kCurvePoints - 1)];
}

void AutomationBigCurveEdit::setStrokeRange(float xa, float ya, float xb, float yb)
{
    // Orders the two ends by x so rangeX1 <= rangeX2, each end keeping its own y.
    const bool forward = xa <= xb;
    rangeX1 = forward ? xa : xb;
    rangeY1 = forward ? ya : yb;
    rangeX2 = forward ? xb : xa;
    rangeY2 = forward ? yb : ya;
}

// --- fills ----------------------------------------------------------------------

void AutomationBigCurveEdit::fillLine(float* values, float xa, float ya, float xb, float yb)
{
    if (xa == xb)
        return;
    const bool forward = xa < xb;
    const float yLow = forward ? ya : yb;
    const float yHigh = forward ? yb : ya;
    const int iLow = indexOf(forward ? xa : xb);
    const int iHigh = indexOf(forward ? xb : xa);
    // Both ends on one index: the lower end's value.
    const float slope = iHigh == iLow ? 0.0f : (yHigh - yLow) / static_cast<float>(iHigh - iLow);
    // The index after the upper end continues the line.
    const int first = std::max(iLow, 0);
    const int last = std::min(iHigh + 1, kCurvePoints - 1);
    // A low end left of the curve starts at index 0 with the value the line has there. Example: x
    // from -1 to 0, y from 0 to 1 gives slope 1/192 and writes indexes 0-193, the last about
    // 1.005; an upper end at x = 1 stops at 383.
    float value = yLow + slope * static_cast<float>(first - iLow);
    for (int i = first; i <= last; ++i)
    {
        values[i] = value;
        value += slope;
    }
}

void AutomationBigCurveEdit::reportRange(int i1, int i2) const { std::printf("x1: %i, x2: %i\n", i1, i2); }

void AutomationBigCurveEdit::fillParable(float amplitude)
{
    const int i1 = indexOf(rangeX1);
    const int i2 = indexOf(rangeX2);
    reportRange(i1, i2);
    if (i1 > i2)
        return;
    // A span of one index cannot hold the shape, so that point is written as 0.
    if (i1 == i2)
    {
        put(editBuffer, i1, 0.0f);
        return;
    }
    // a (1 - e^(-k u)) / (1 - e^(-k)) for u from 0 to 1.
    const double k = bend;
    // expm1(-k u) / expm1(-k) runs from 0 at i1 to 1 at i2; with bend 1, halfway along it is about
    // 0.622 of the amplitude.
    const double denominator = std::expm1(-k);
    for (int i = std::max(i1, 0); i <= std::min(i2, kCurvePoints - 1); ++i)
    {
        const double u = static_cast<double>(i - i1) / static_cast<double>(i2 - i1);
        editBuffer[i] = static_cast<float>(amplitude * (std::expm1(-k * u) / denominator));
    }
}

void AutomationBigCurveEdit::bendParable(float y)
{
    // Restores the span saved at the last release, so the bend reshapes the parable just written
    // and not the span of the current drag.
    rangeX1 = savedX1;
    rangeX2 = savedX2;
    // y = -1 gives 0, replaced by kSmallestBend; y = 0 gives 12.5; y = 1 gives 25. The amplitude
    // stays the y of the release.
    bend = (y + 1.0f) * kBendPerUnit;
    if (!(bend > 0.0f))
        bend = kSmallestBend;
    fillParable(releaseY);
}

void AutomationBigCurveEdit::fillSine(float amplitude)
{
    const int i1 = indexOf(rangeX1);
    const int i2 = indexOf(rangeX2);
    if (i1 > i2)
        return;
    if (i1 == i2)
    {
        put(editBuffer, i1, 0.0f);
        return;
    }
    // One full period across the span: for i1 = 0 and i2 = 192 the step is 2π/192, and i2 comes
    // back to about 0.
    const auto increment = static_cast<float>(kTwoPi / static_cast<double>(i2 - i1));
    for (int i = std::max(i1, 0); i <= std::min(i2, kCurvePoints - 1); ++i)
        editBuffer[i] = amplitude * std::sin(increment * static_cast<float>(i - i1));
}

void AutomationBigCurveEdit::fillSquare(float amplitude)
{
    const int i1 = indexOf(rangeX1);
    const int i2 = indexOf(rangeX2);
    reportRange(i1, i2);
    // For i1 = 0 and i2 = 10 the middle is 5, so points 0-4 get -amplitude and 5-10 get
    // +amplitude; a reversed span writes nothing.
    const float middle = static_cast<float>(i1) + static_cast<float>(i2 - i1) * 0.5f;
    for (int i = std::max(i1, 0); i <= std::min(i2, kCurvePoints - 1); ++i)
        editBuffer[i] = static_cast<float>(i) < middle ? -amplitude : amplitude;
}

void AutomationBigCurveEdit::fillNoise(float amplitude)
{
    const int i1 = indexOf(rangeX1);
    const int i2 = indexOf(rangeX2);
    reportRange(i1, i2);
    const float* stored = storedCurve(curveIndex);
    for (int i = std::max(i1, 0); i <= std::min(i2, kCurvePoints - 1); ++i)
    {
        // The state, read as a signed 32-bit value and scaled, is added to the stored curve's
        // point, so the noise roughens the existing shape; the state carries over to the next
        // fill.
        const auto r = static_cast<int32_t>(noiseState);
        editBuffer[i] = static_cast<float>(static_cast<double>(stored[i]) + r * kNoiseScale * amplitude);
        noiseState = noiseState * kNoiseMultiplier + kNoiseIncrement;
    }
}

void AutomationBigCurveEdit::eraseRange(float x, float y)
{
    fillLine(storedCurve(curveIndex), lastPointX, 0.0f, x, 0.0f);
    lastPointX = x;
    lastPointY = y;
}

// --- mouse ------------------------------------------------------------------------

bool AutomationBigCurveEdit::contentMouseDown(float x, float y, int buttons)
{
    const int k = shownTrack();
    followStoredCurve(k);
    float* loops = loopPoints();
    // The pane's markers are set from the loop array before the base press handling runs, and
    // markerGrabbed is read only after it.
    setMarker(0, k, loops[k]);
    setMarker(1, k, loops[kTracks + k]);
    TarnACurvePane::contentMouseDown(x, y, buttons);
    grabbedMarker = -1;
    if (markerGrabbed)
    {
        float& start = loops[k];
        float& end = loops[kTracks + k];
        // The nearer marker; a tie grabs the start.
        const float toStart = std::min(std::abs(x - start), kFarAway);
        const float toEnd = std::abs(x - end);
        // Example: start -0.5, end 0.5, press at 0: both distances are 0.5, so the start is
        // grabbed and moved to min(0, 0.49) = 0.
        if (toStart > toEnd)
        {
            grabbedMarker = 1;
            end = std::max(x, start + kMarkerGap);
        }
        else
        {
            grabbedMarker = 0;
            start = std::min(x, end - kMarkerGap);
        }
    }
    // The press anchors the shape tools' range and starts the first free-drawing or eraser
    // segment.
    strokeX = lastPointX = x;
    strokeY = lastPointY = y;
    return true;
}

bool AutomationBigCurveEdit::contentMouseDragged(float x, float y, int)
{
    if (curveIndex < 0)
        shownTrack();
    const int k = curveIndex;
    // A marker drag moves only the grabbed marker, kept kMarkerGap from the other, and skips the
    // tools; the loop parameters are sent at release.
    if (markerGrabbed && grabbedMarker >= 0)
    {
        float* loops = loopPoints();
        if (grabbedMarker == 0)
            loops[k] = std::min(x, loops[kTracks + k] - kMarkerGap);
        else
            loops[kTracks + k] = std::max(x, loops[k] + kMarkerGap);
        return true;
    }
    dragX = x;
    setStrokeRange(strokeX, strokeY, x, y);
    switch (tool)
    {
    case kFreeDrawing:
        // A zero range gives index 192 at both ends, so the release copies nothing from the
        // buffer.
        rangeX1 = rangeX2 = 0.0f;
        fillLine(storedCurve(k), lastPointX, lastPointY, x, y);
        lastPointX = x;
        lastPointY = y;
        break;
    case kEraser:
        rangeX1 = rangeX2 = 0.0f;
        eraseRange(x, y);
        break;
    case kLine:
        highlight = true;
        fillLine(editBuffer, rangeX1, rangeY1, rangeX2, rangeY2);
        break;
    case kParable:
        highlight = true;
        fillParable(y);
        break;
    case kParableBend: bendParable(y); break;
    case kSine:
        highlight = true;
        fillSine(y);
        break;
    case kNoise:
        highlight = true;
        fillNoise(y);
        break;
    case kSquare:
        highlight = true;
        fillSquare(y);
        break;
    default: break;
    }
    return true;
}

bool AutomationBigCurveEdit::contentMouseUp(float x, float y, int)
{
    const int k = shownTrack();
    savedX1 = rangeX1;
    savedX2 = rangeX2;
    releaseX = x;
    releaseY = y;
    const int i1 = indexOf(rangeX1);
    const int i2 = indexOf(rangeX2);
    // A range of one index or none (free drawing, eraser, a click) copies nothing; otherwise the
    // buffer's span, clamped to 0-383, replaces the stored points.
    if (i1 != i2)
    {
        float* stored = storedCurve(k);
        for (int i = std::max(std::min(i1, i2), 0); i <= std::min(std::max(i1, i2), kCurvePoints - 1); ++i)
            stored[i] = editBuffer[i];
    }
    // The parable's release hands over to its bend step, and the bend's release returns to the
    // parable.
    if (tool == kParable)
        tool = kParableBend;
    else if (tool == kParableBend)
        tool = kParable;
    // Only the history's own track is recorded; when commit reports true, undo is reported
    // available and redo unavailable.
    if (k == historyTrack && storedHistory.commit(storedPoints(k)))
        tellHistory(true, false);
    // The marker dragged in this gesture is sent as the track's start or stop parameter.
    if (grabbedMarker >= 0 && markerGrabbed)
    {
        const float* loops = loopPoints();
        if (grabbedMarker == 0)
            instrument->setParameter(trackParam(k, tarn::param::COURBE_START), loops[k]);
        else
            instrument->setParameter(trackParam(k, tarn::param::COURBE_STOP), loops[kTracks + k]);
    }
    rangeX1 = rangeX2 = 0.0f;
    strokeX = strokeY = 0.0f;
    markerGrabbed = false;
    highlight = false;
    instrument->setParameter(trackParam(k, tarn::param::COURBE_RECORDER), 1.0f);
    return true;
}

void AutomationBigCurveEdit::showTrack(float xMinimum, float xMaximum, float yMinimum, float yMaximum, int track)
{
    curveIndex = track;
    if (tool == kParableBend)
    {
        tool = kParable;
        highlight = false;
    }
    setRange(xMinimum, xMaximum, yMinimum, yMaximum);
    reloadCurve();
    curveChanged();
    // Both the pane's history of its own curve and the stored-curve history restart here;
    // historyTrack keeps only the low two bits of track.
    history.reset(curve);
    historyTrack = track & (kTracks - 1);
    storedHistory.reset(storedPoints(historyTrack));
}

void AutomationBigCurveEdit::snapLoopPoints()
{
    const int k = shownTrack();
    // Uses the quantise steps as drawCurve last read them; with no quantising the markers stay
    // where they are.
    const float steps = quantiseSteps[k];
    if (steps == 0.0f)
        return;
    // Both markers rise to the next of four lines per step. Example: 16 steps give a grid of 64;
    // an end of 0.3 and a start of 0.31 both become 0.3125, so the start drops a cell to 0.296875.
    const float grid = 4.0f * steps;
    float* loops = loopPoints();
    const float end = std::ceil(grid * loops[kTracks + k]) / grid;
    float start = std::ceil(grid * loops[k]) / grid;
    // Both raised onto one grid line: the start stays a cell before the end.
    if (start > end - kMarkerGap)
        start = end - 1.0f / grid;
    loops[k] = start;
    loops[kTracks + k] = end;
}

bool AutomationBigCurveEdit::splitTrackParameter(int index, int& track, int& offset)
{
    // index = kCurveBase + kCurveStride * track + offset; with a stride of 12, index 25 past the
    // base is track 2, offset 1.
    const int fromBase = index - tarn::param::kCurveBase;
    if (fromBase < 0 || fromBase >= tarn::param::kCurveStride * kTracks)
        return false;
    track = fromBase / tarn::param::kCurveStride;
    offset = fromBase % tarn::param::kCurveStride;
    return true;
}

void AutomationBigCurveEdit::parameterChanged(int index, float)
{
    int k = 0;
    int offset = 0;
    if (!splitTrackParameter(index, k, offset))
        return;
    switch (offset)
    {
    // Any track's quantise change snaps the shown track's markers, since snapLoopPoints works on
    // the shown track.
    case tarn::param::COURBE_QUANT:
        snapLoopPoints();
        markDirty();
        break;
    case tarn::param::COURBE_RECORDER:
        if (k == curveIndex)
            reloadCurve();
        markDirty();
        break;
    default: break;
    }
}

// --- drawing --------------------------------------------------------------------------

void AutomationBigCurveEdit::draw(VSTGUI::CDrawContext* drawContext, int atX, int atY)
{
    // The parent panel's background is painted under the pane first, and the context is kept for
    // the drawing helpers.
    drawingContext = drawContext;
    if (APanel* panel = getParentPanel())
        panel->drawBackground(
            drawContext, VSTGUI::CRect(atX, atY, atX + width, atY + height), VSTGUI::CPoint(x, y), 255);
    TarnScrollablePane::draw(drawContext, atX, atY);
}

void AutomationBigCurveEdit::drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx,
                                         int heightPx)
{
    const int k = shownTrack();
    if (k != lastDrawnTrack)
    {
        lastDrawnTrack = k;
        reloadCurve();
        curveChanged();
    }
    setFillColor(backgroundColour);
    drawCurve(xLeft, xRight, yBottom, yTop, widthPx, heightPx);
}

void AutomationBigCurveEdit::drawCurve(float, float, float, float, int, int)
{
    const int k = curveIndex < 0 ? shownTrack() : curveIndex;
    setCurveColour(kCurveColours[k]);
    // Read and converted on every draw, so the snap and the cell size follow the parameter's
    // current value.
    quantiseSteps[k] = static_cast<float>(
        stepsForChoice(static_cast<int>(instrument->getParameter(trackParam(k, tarn::param::COURBE_QUANT)))));
    snapLoopPoints();
    const int cell = cellForSteps(quantiseSteps[k]);
    const float* stored = storedCurve(k);

    const int i1 = std::clamp(indexOf(rangeX1), 0, kCurvePoints);
    const int i2 = std::clamp(indexOf(rangeX2), 0, kCurvePoints);
    const bool lit = highlight || tool == kParableBend;
    setLineWidth(1);
    setFrameColor(curveColour);
    // The polyline follows the stored curve up to i1, editBuffer from i1 to i2 in the highlight
    // colour when lit, then the stored curve to the right edge.
    moveTo(-1.0f, stored[0]);
    for (int j = 0; j <= i1; ++j)
        lineTo(pointX(j), shownValue(stored, j, cell));
    if (lit)
    {
        setFrameColor(highlightColour);
        for (int j = i1; j <= i2; ++j)
            lineTo(pointX(j), editBuffer[std::min(j, kCurvePoints - 1)]);
        setFrameColor(curveColour);
    }
    // The last vertex (x = 1) shows the last point again.
    for (int j = lit ? i2 : i1; j <= kCurvePoints; ++j)
        lineTo(pointX(j), shownValue(stored, j, cell));

    drawPlayheads(k, stored, cell);
    const float* loops = loopPoints();
    drawShade(loops[k], loops[kTracks + k]);
    drawMarker(loops[k], 1.0f);
    drawMarker(loops[kTracks + k], -1.0f);
}

void AutomationBigCurveEdit::drawPlayheads(int track, const float* stored, int cell)
{
    const float* heads = instrument->getMotionPlayheads(track);
    if (heads == nullptr)
        return;
    // A position of the curve, or -1 for none; positions past the end show
    // the last point.
    const auto position = [](float head) {
        // 5.7 gives point 5, 400 gives 383, and a negative entry gives -1, which ends the trail.
        return head >= 0.0f ? std::min(static_cast<int>(head), kCurvePoints - 1) : -1;
    };
    for (int v = 0; v < kVoices; ++v)
    {
        const float* trail = heads + v * kPlayheads;
        int p = position(trail[0]);
        if (p < 0 || isClearedTrail(trail))
            continue;
        CColor colour = kPlayheadColours[track];
        setFillColor(colour);
        setFrameColor(colour);
        // The first entry gets a dot; each later one extends the stroke from the previous position
        // down to its own, one shade darker per step.
        drawDot(pointX(p), shownValue(stored, p, cell), 3.0f, true);
        moveTo(pointX(p), shownValue(stored, p, cell));
        for (int n = 1; n < kPlayheads; ++n)
        {
            const int t = position(trail[n]);
            if (t < 0)
                break;
            // An entry right of the previous one is not joined; the stroke jumps there.
            if (t > p)
                moveTo(pointX(t), shownValue(stored, t, cell));
            else
                for (int i = p - 1; i >= t; --i)
                    lineTo(pointX(i), shownValue(stored, i, cell));
            colour = darker(colour);
            setFrameColor(colour);
            p = t;
        }
    }
}

void AutomationBigCurveEdit::drawShade(float start, float end)
{
    if (!shade->isLoaded() || context == nullptr)
        return;
    // The window's darkened picture, lined up with the window's own.
    const int left = getAbsoluteX(false);
    const int top = getAbsoluteY(false);
    const int right = left + static_cast<int>(contentWidth);
    const int bottom = top + static_cast<int>(contentHeight);
    // Maps -1..1 onto columns 0..width-1, clamped to -1..width: on a 385-pixel pane, 0 lands on
    // column 192.
    const float scale = (contentWidth - 1.0f) * 0.5f;
    const auto column = [&](float at) {
        return left + static_cast<int>(std::clamp((at + 1.0f) * scale, -1.0f, contentWidth));
    };
    const int startColumn = column(start);
    const int endColumn = column(end);
    if (startColumn > left)
        shade->drawAlphaBlend(
            context, VSTGUI::CRect(left, top, startColumn, bottom), VSTGUI::CPoint(x, y), kShadeAlpha);
    // The source is shifted by the band's distance from the left edge, so the shade's pixels line
    // up with the window's columns.
    if (endColumn < right)
        shade->drawAlphaBlend(context,
                              VSTGUI::CRect(endColumn, top, right, bottom),
                              VSTGUI::CPoint(x + endColumn - left, y),
                              kShadeAlpha);
}

void AutomationBigCurveEdit::drawMarker(float at, float tipDirection)
{
    setFrameColor(kMarkerColour);
    setFillColor(kMarkerColour);
    drawLine(at, -1.0f, at, 1.0f);
    // A vertical line with a small triangle at its top, between y 0.9 and 1, pointing right (1)
    // for the start and left (-1) for the end.
    const DataPoint tip[3] = {{at, 1.0f}, {at, kMarkerTipBottom}, {at + tipDirection * kMarkerTipWidth, 1.0f}};
    drawPolygon(tip, 3, true);
}
