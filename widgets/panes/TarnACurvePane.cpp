/*
 * Implements the curve pane. Points are snapped to keys by keyFor and kept in a map. Presses,
 * drags and releases pick a tool routine by the `tool` code. Preview tools rebuild `curve` from
 * `strokeBase` on each drag, and the release commits the result to the history, whose listener is
 * then told. setRange must run first: until it does, `step` is 0 and every stroke handler returns
 * at once. lastX and lastY are set by the press and read by the drag routines; the parable fields
 * carry its ends from the draw step into the bend step.
 */
#include "widgets/panes/TarnACurvePane.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/vstgui/controls/COptionMenu.h"
#include "widgets/components/AFrame.h"
#include "widgets/panes/ACurveToolListener.h"

using VSTGUI::CColor;

namespace {

// Handed to the scrollable pane's constructor with the bar and thumb colours.
constexpr CColor kReservedColour{125, 125, 125, 0};
constexpr CColor kZoomHandleColour{200, 200, 200, 0};
constexpr CColor kCornerColour{0, 0, 0, 255};
constexpr float kPi = 3.1415927f;

// Whole seconds since the epoch, cut to 32 bits, so panes built within the same second get the
// same noise sequence.
uint32_t clockSeed()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Inclusive, with the ends in either order: between(0.3f, 0.5f, 0.2f) is true.
bool between(float value, float a, float b) { return value >= std::min(a, b) && value <= std::max(a, b); }

} // namespace

// pointCount starts as the pixel width, so setRange later gives one point per pixel until
// setPointCount changes it.
TarnACurvePane::TarnACurvePane(InstrumentInterface* owner, int width, int height, int vBar, int hBar, const CColor*,
                               const CColor* bar, const CColor* thumb)
    : TarnScrollablePane(owner, width, height, 0.0f, 1.0f, 0.0f, 1.0f, hBar, vBar, &VSTGUI::kTransparentCColor, bar,
                         thumb, &kReservedColour, &kZoomHandleColour, &kCornerColour),
      pointCount(width),
      noise(clockSeed())
{
    vZoomShare = 0.0f;
    zoomY = 1.0f;
    // Entries are tagged with their menu index, not the tool code, so menuItemSelected and setTool
    // receive menu indices; entry 0 is Free Drawing, matching the default `tool`.
    menu = new VSTGUI::COptionMenu(VSTGUI::CRect(), this, 0, nullptr, nullptr, kMenuStyle);
    for (int i = 0; i < kToolCount; ++i)
        menu->addEntry(kToolMenu[i].title, i);
    menu->checkEntry(0, true);
}

TarnACurvePane::~TarnACurvePane()
{
    // The frame drops the menu first, then the pane releases its own reference.
    if (AFrame* frame = getFrame())
        frame->forgetOptionMenu(menu);
    menu->forget();
}

// --- points ------------------------------------------------------------------

float TarnACurvePane::keyFor(float x) const
{
    // Truncated toward zero, except that a quotient within rounding noise of
    // a whole number is that number: xMin / step is 191.99999 for a span of 2
    // in 384 steps, and the range's first point would land one step in.
    const float quotient = x / step;
    // For example, with step 0.25 and x 0.6 the quotient is 2.4, too far from 2, so it truncates
    // to 2 and the key is 0.5; x -0.6 gives -0.5.
    const float nearest = std::round(quotient);
    return (std::abs(quotient - nearest) < kSnapTolerance ? nearest : std::trunc(quotient)) * step;
}

// The range is half-open, so a point at `to` survives; from >= to erases nothing.
void TarnACurvePane::eraseSpan(CurvePointMap& map, float from, float to)
{
    if (from < to)
        map.erase(map.lower_bound(from), map.lower_bound(to));
}

template <typename F>
void TarnACurvePane::forEachStep(float from, float to, F&& f) const
{
    // t is computed from i rather than summed, so rounding does not build up; `to` is included
    // when reached. Callers only get here with step > 0, otherwise the loop would not end.
    for (int i = 0;; ++i)
    {
        const float t = from + static_cast<float>(i) * step;
        if (!(t <= to))
            break;
        f(t);
    }
}

void TarnACurvePane::setPointIn(CurvePointMap& map, float x, float value)
{
    if (step <= 0.0f || !std::isfinite(x))
        return;
    // operator[] overwrites any point already at that key.
    map[keyFor(x)] = value;
}

void TarnACurvePane::setPoint(float x, float value) { setPointIn(curve, x, value); }

float TarnACurvePane::valueAt(const CurvePointMap& map, float x)
{
    if (map.empty() || !std::isfinite(x))
        return 0.0f;
    const float key = step > 0.0f ? keyFor(x) : x;
    // The first key above x; the point before it is at or before x, and when there is none the
    // first point's value applies.
    auto after = map.upper_bound(key);
    if (after == map.begin())
        return after->second;
    return std::prev(after)->second;
}

float TarnACurvePane::curveValueAt(float x) { return valueAt(curve, x); }
float TarnACurvePane::previewValueAt(float x) { return valueAt(strokeBase, x); }

// --- range and tools -------------------------------------------------------------

void TarnACurvePane::setRange(float xMinimum, float xMaximum, float yMinimum, float yMaximum)
{
    if (!isUsableRange(xMinimum, xMaximum, yMinimum, yMaximum))
        return;
    // A count below 1 counts as 1; a span of 1 with 400 points gives step 0.0025. setPoint below
    // needs this new step.
    step = (xMaximum - xMinimum) / static_cast<float>(std::max(1, pointCount));
    curve.clear();
    setPoint(xMinimum, 0.0f);
    strokeBase.clear();
    TarnScrollablePane::setRange(xMinimum, xMaximum, yMinimum, yMaximum);
    history.reset(curve);
    tellHistory();
    zoomY = 1.0f;
}

void TarnACurvePane::menuItemSelected(int index) { setTool(index); }

void TarnACurvePane::setTool(int index)
{
    // Every entry is unchecked, then `index` is checked and passed to the listener even when out
    // of range; only an in-range index changes the tool, via its code (menu index 1 gives
    // kEraser).
    for (int i = 0; i < kToolCount; ++i)
        menu->checkEntry(i, false);
    menu->checkEntry(index, true);
    if (toolListener != nullptr)
        toolListener->toolSelected(index);
    if (index >= 0 && index < kToolCount)
    {
        // The current entry carries the menu's own check mark too.
        menu->setCurrent(index);
        tool = kToolMenu[index].code;
    }
}

void TarnACurvePane::cancelPendingTool()
{
    // The parable drawn by the first stroke stays in the curve, uncommitted.
    if (tool != kParableBend)
        return;
    highlight = false;
    tool = kParable;
}

void TarnACurvePane::setToolListener(ACurveToolListener* listener)
{
    toolListener = listener;
    // A new listener hears the current undo and redo state at once.
    tellHistory();
}

void TarnACurvePane::tellHistory() { tellHistory(history.canUndo(), history.canRedo()); }

void TarnACurvePane::tellHistory(bool undoable, bool redoable)
{
    if (toolListener == nullptr)
        return;
    toolListener->undoAvailable(undoable);
    toolListener->redoAvailable(redoable);
}

// --- strokes ---------------------------------------------------------------------

bool TarnACurvePane::contentMouseDown(float x, float y, int)
{
    if (step <= 0.0f)
        return true;
    strokeStartX = x;
    // Markers exist only for curve indices 0 to 3; a grab needs x strictly within kMarkerReach of
    // either row's marker and y above kMarkerGrabY, and it skips the tool until release.
    if (curveIndex >= 0 && curveIndex < 4)
    {
        const float m0 = markers[0][curveIndex];
        const float m1 = markers[1][curveIndex];
        const bool nearMarker =
            (m0 - kMarkerReach < x && x < m0 + kMarkerReach) || (m1 - kMarkerReach < x && x < m1 + kMarkerReach);
        if (nearMarker && y > kMarkerGrabY)
        {
            markerGrabbed = true;
            return true;
        }
    }
    switch (tool)
    {
    // Free drawing and the eraser do not save strokeBase here; the release copies the changed
    // curve into it.
    case kFreeDrawing:
        lastX = x;
        lastY = y;
        setPoint(x, y);
        break;
    case kLine:
    case kParable:
    case kNoise:
        lastX = x;
        lastY = y;
        strokeBase = curve;
        break;
    case kSine:
    case kSquare:
        // These swing around 0.
        lastX = x;
        lastY = 0.0f;
        strokeBase = curve;
        break;
    case kEraser:
        lastX = x;
        lastY = y;
        break;
    default: break;
    }
    return true;
}

bool TarnACurvePane::contentMouseDragged(float x, float y, int)
{
    if (step <= 0.0f)
        return true;
    dragX = x;
    if (markerGrabbed)
        return true;
    switch (tool)
    {
    case kFreeDrawing:
        // An equal x sets one point, avoiding drawSegment's division by a zero width.
        if (x == lastX)
        {
            setPoint(x, y);
            break;
        }
        drawSegment(lastX, lastY, x, y);
        lastX = x;
        lastY = y;
        break;
    case kLine:
        highlight = true;
        // lastX and lastY stay at the press, so the line always runs from the press point to the
        // mouse.
        curve = strokeBase;
        if (x == lastX)
            setPoint(x, y);
        else
            drawSegment(lastX, lastY, x, y);
        break;
    case kParable:
        highlight = true;
        drawParable(x, y);
        break;
    case kParableBend: bendParable(x, y); break;
    case kSine:
        highlight = true;
        drawSine(x, y);
        break;
    case kNoise: drawNoise(x, y); break;
    case kSquare:
        highlight = true;
        drawSquare(x, y);
        break;
    case kEraser: eraseRange(x, y); break;
    default: break;
    }
    return true;
}

bool TarnACurvePane::contentMouseMoved(float x, float y, int buttons)
{
    if (tool == kParableBend)
    {
        contentMouseDragged(x, y, buttons);
        // The pane does not repaint for moves; the bend is seen at once.
        markDirty();
    }
    return true;
}

bool TarnACurvePane::contentMouseUp(float, float, int)
{
    markerGrabbed = false;
    highlight = false;
    // The next stroke, and the bend, start from the curve as released.
    if (curve != strokeBase)
        strokeBase = curve;
    // A parable release switches to the bend step without committing; the release ending the bend
    // switches back and commits. curveChanged then runs twice on a commit: once in commitStroke,
    // once below.
    if (tool == kParable)
        tool = kParableBend;
    else if (tool == kParableBend)
        tool = kParable;
    if (tool != kParableBend)
        commitStroke();
    curveChanged();
    return true;
}

void TarnACurvePane::commitStroke()
{
    // An unchanged stroke neither notifies subclasses nor touches the history.
    if (curve == history.newest())
        return;
    curveChanged();
    history.commit(curve);
    tellHistory();
}

void TarnACurvePane::drawSegment(float xa, float ya, float xb, float yb)
{
    // The ends are ordered left to right. From (0, 0) to (1, 1) with step 0.25, the points at 0,
    // 0.25, 0.5 and 0.75 get 0, 0.25, 0.5 and 0.75, and the right end gets exactly 1.
    const bool forward = xa < xb;
    const float x0 = forward ? xa : xb;
    const float y0 = forward ? ya : yb;
    const float x1 = forward ? xb : xa;
    const float y1 = forward ? yb : ya;
    eraseSpan(curve, x0, x1);
    forEachStep(x0, x1, [&](float t) { setPoint(t, y0 + (t - x0) * (y1 - y0) / (x1 - x0)); });
    setPoint(x1, y1);
}

template <typename Shape>
void TarnACurvePane::drawPeriod(float x, float y, Shape&& shape)
{
    // Rebuilt from the press's base at every drag; base is 0 for sine and square, set by the
    // press.
    curve = strokeBase;
    if (x == lastX)
        return;
    const float base = lastY;
    const float low = std::min(lastX, x);
    const float high = std::max(lastX, x);
    eraseSpan(curve, low, high);
    forEachStep(low, high, [&](float t) { setPoint(t, base + (y - base) * shape(t)); });
    setPoint(high, base);
}

void TarnACurvePane::drawSine(float x, float y)
{
    // Phase 0 at the press, one whole period at the mouse, either way.
    const float c = lastX;
    // A negative period when dragging left mirrors the wave. Pressing at 0 with the mouse at 1
    // gives t 0.25 the value y.
    drawPeriod(x, y, [&](float t) { return std::sin(2.0f * kPi * (t - c) / (x - c)); });
}

void TarnACurvePane::drawSquare(float x, float y)
{
    // High up to the midpoint (inclusive), low after it, either way.
    const float middle = (lastX + x) * 0.5f;
    // Pressing at 0 with the mouse at 1: keys up to 0.5 get +y, later ones -y, and the right end
    // is then reset to base.
    drawPeriod(x, y, [&](float t) { return t > middle ? -1.0f : 1.0f; });
}

void TarnACurvePane::drawNoise(float x, float y)
{
    // lastX advances on each drag, so each drag fills only the new span, reading values from
    // strokeBase. With y 0.8 the deviation is at most 0.2.
    if (x == lastX)
        return;
    const float low = std::min(lastX, x);
    const float high = std::max(lastX, x);
    eraseSpan(curve, low, high);
    // r uniform in [-1, 1]; the deviation is up to a quarter of the mouse's
    // y either way, from the curve as it was at the press.
    constexpr double kScale = 2.0 / static_cast<double>(std::mt19937::max());
    forEachStep(low, high, [&](float t) {
        const auto r = static_cast<float>(static_cast<double>(noise()) * kScale - 1.0);
        setPoint(t, previewValueAt(t) - r * y * 0.25f);
    });
    lastX = x;
    lastY = y;
}

void TarnACurvePane::eraseRange(float x, float y)
{
    if (x == lastX)
        return;
    eraseSpan(curve, std::min(lastX, x), std::max(lastX, x));
    lastX = x;
    lastY = y;
    // Keeps at least one point, placed at key 0 rather than at the range's start.
    if (curve.empty())
        setPoint(0.0f, 0.0f);
}

void TarnACurvePane::drawParable(float x, float y)
{
    curve = strokeBase;
    if (x == lastX)
        return;
    // Stored for bendParable; lastX and lastY keep the press through the bend step, so redraws use
    // the same ends.
    parableStartX = lastX;
    parableStartY = lastY;
    parableEndX = x;
    parableEndY = y;
    const bool forward = lastX < x;
    const float x0 = forward ? lastX : x;
    const double y0 = forward ? lastY : y;
    const float x1 = forward ? x : lastX;
    const double y1 = forward ? y : lastY;
    // The sign follows the y direction so that one curvature bows both rising and falling parables
    // alike; it is capped at ±kMaxCurvature.
    const double bend =
        std::clamp(static_cast<double>(y1 >= y0 ? curvature : -curvature), -kMaxCurvature, kMaxCurvature);
    const double low = std::min(y0, y1);
    const double high = std::max(y0, y1);
    eraseSpan(curve, x0, x1);
    forEachStep(x0, x1, [&](float t) {
        const double u = (static_cast<double>(t) - x0) / (static_cast<double>(x1) - x0);
        // (1 - e^(-k u)) / (1 - e^(-k)), straight as k goes to 0.
        const double shape = std::abs(bend) < 1e-9 ? u : std::expm1(-bend * u) / std::expm1(-bend);
        setPoint(t, static_cast<float>(std::clamp(y0 + (y1 - y0) * shape, low, high)));
    });
    setPoint(x1, static_cast<float>(y1));
    // Back to the default bend, so a new parable starts with k 1; bendParable sets it again before
    // each redraw.
    curvature = 1.0f;
}

void TarnACurvePane::bendParable(float mx, float my)
{
    // Equal ends give a zero length to divide by below.
    if (parableEndX == parableStartX && parableEndY == parableStartY)
        return;
    const double dx = static_cast<double>(parableStartX) - parableEndX;
    const double dy = static_cast<double>(parableStartY) - parableEndY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The mouse's signed distance from the line through the ends, flipped when the parable was
    // drawn leftward so a given side always bends the same way, then scaled by the y span.
    double distance =
        ((mx - static_cast<double>(parableEndX)) * dy - (my - static_cast<double>(parableEndY)) * dx) / length;
    if (parableStartX > parableEndX)
        distance = -distance;
    curvature = static_cast<float>(distance * 100.0 / ySpan);
    // An exact 0 becomes a nearly straight 0.001.
    if (curvature == 0.0f)
        curvature = 0.001f;
    drawParable(parableEndX, parableEndY);
}

// --- history -----------------------------------------------------------------------

void TarnACurvePane::undo()
{
    // Nothing changes when there is no step to undo.
    if (!history.undo())
        return;
    curve = history.newest();
    markDirty();
    tellHistory();
    curveChanged();
}

void TarnACurvePane::redo()
{
    if (!history.redo())
        return;
    curve = history.newest();
    markDirty();
    tellHistory();
    curveChanged();
}

bool TarnACurvePane::keyDown(const VSTGUI::VstKeyCode& key) { return isFocused() && handleHistoryKey(key); }

bool TarnACurvePane::handleHistoryKey(const VSTGUI::VstKeyCode& key)
{
    // The modifier must be exactly the control bit, so Ctrl+Shift+Z is not handled; a handled key
    // counts even when undo or redo has nothing to do.
    if (key.modifier != kControlModifier)
        return false;
    if (key.character == 'z')
    {
        undo();
        return true;
    }
    if (key.character == 'y')
    {
        redo();
        return true;
    }
    return false;
}

// --- drawing -------------------------------------------------------------------------

void TarnACurvePane::drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx)
{
    drawCurve(xLeft, xRight, yBottom, yTop, widthPx, heightPx);
}

void TarnACurvePane::drawCurve(float, float xRight, float, float, int, int)
{
    if (curve.empty())
        return;
    // Points (0, 0.2) and (0.5, 0.7) with xRight 1 trace 0→0.5 at 0.2, a rise to 0.7, then on to
    // 1.
    moveTo(curve.begin()->first, curve.begin()->second);
    const float strokeLow = std::min(strokeStartX, dragX);
    const float strokeHigh = std::max(strokeStartX, dragX);
    bool first = true;
    float previous = 0.0f;
    for (const auto& [key, value] : curve)
    {
        // A step is lit inside the stroke's x span while highlighting, or between the parable's
        // ends during the bend step.
        const bool lit = (highlight && key >= strokeLow && key <= strokeHigh)
                         || (tool == kParableBend && between(key, parableStartX, parableEndX));
        setFrameColor(lit ? highlightColour : curveColour);
        if (!first)
            lineTo(key, previous);
        lineTo(key, value);
        previous = value;
        first = false;
    }
    lineTo(xRight, previous);
}
