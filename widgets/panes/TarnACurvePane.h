// An editable step curve on a scrollable pane: points at whole multiples of
// a fixed step along x, each holding its value until the next, drawn as a
// staircase. The user draws with one of seven tools picked from the pane's
// right-click menu; every stroke is previewed live and committed to an undo
// history at release (Ctrl+Z and Ctrl+Y undo and redo while the pane has the
// focus; a subclass may take the keys and keep the history of its own data).
//
// Strokes: a press remembers the curve as the stroke's base; the preview
// tools (line, parable, sine, square) rebuild the curve from that base at
// every drag event, the others (free drawing, noise, eraser) keep changing it.
// The parable takes two strokes: the first draws it, then moving the mouse
// without a button bends it, and the next release commits it.
//
// Until the first setRange the step is 0 and presses and drags change
// nothing; from then on the curve holds at least one point.
//
// Subclasses hear committed edits, undo and redo through curveChanged; the
// motion-curve editor also supplies the curve's index and its range markers.
//
// Threads: the UI thread only.
#pragma once

#include <cstdint>
#include <random>

#include "widgets/panes/CurvePointMap.h"
#include "widgets/panes/SnapshotHistory.h"
#include "widgets/panes/TarnScrollablePane.h"

class ACurveToolListener;

class TarnACurvePane : public TarnScrollablePane
{
public:
    // Tool codes (the menu's order differs, see kToolMenu).
    enum Tool : int
    {
        kFreeDrawing = 0,
        kLine = 1,
        kParable = 2,
        kParableBend = 3, // the parable's second step
        kSine = 4,
        kNoise = 5,
        kSquare = 6,
        kEraser = 7,
    };
    static constexpr int kToolCount = 7;
    struct ToolEntry
    {
        const char* title;
        int code;
    };
    // The tool menu, by menu index.
    static constexpr ToolEntry kToolMenu[kToolCount] = {
        {"Free Drawing", kFreeDrawing},
        {"Eraser", kEraser},
        {"Line", kLine},
        {"Parable", kParable},
        {"Noise", kNoise},
        {"Sine", kSine},
        {"Square", kSquare},
    };
    // Check mark on the current entry (1024) and on each entry's own mark (1).
    static constexpr int32_t kMenuStyle = 1025;
    // A press this close in x to a range marker, high in the pane, grabs it.
    static constexpr float kMarkerReach = 0.05f;
    static constexpr float kMarkerGrabY = 0.9f;
    // The parable's bend is limited so that its exponentials stay finite.
    static constexpr double kMaxCurvature = 200.0;
    // Steps of float rounding noise that still count as a whole step.
    static constexpr float kSnapTolerance = 1e-3f;
    // VST's control modifier bit, alone, for the undo and redo keys.
    static constexpr unsigned char kControlModifier = 8;

    static constexpr VSTGUI::CColor kDefaultCurveColour{70, 70, 255, 0};
    static constexpr VSTGUI::CColor kDefaultHighlightColour{255, 0, 255, 255};

    // The range starts as 0..1 on both axes with `width` points across it;
    // `ignoredColour` is not used. The noise generator is seeded from the
    // clock.
    TarnACurvePane(InstrumentInterface* owner, int width, int height, int vBarWidth, int hBarHeight,
                   const VSTGUI::CColor* ignoredColour, const VSTGUI::CColor* barColour,
                   const VSTGUI::CColor* thumbColour);
    ~TarnACurvePane() override;

    // TarnScrollablePane
    // Besides the range: step = span / pointCount, the curve reset to one
    // point (xMin, 0), the histories to that one snapshot, zoom y to 1.
    void setRange(float xMin, float xMax, float yMin, float yMax) override;
    void drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx) override;
    bool contentMouseDown(float x, float y, int buttons) override;
    bool contentMouseUp(float x, float y, int buttons) override;
    // During the parable's bend step, bends it as a drag would.
    bool contentMouseMoved(float x, float y, int buttons) override;
    bool contentMouseDragged(float x, float y, int buttons) override;
    void menuItemSelected(int index) override;

    // Checks menu entry `index` and picks its tool; an index outside the menu
    // leaves the tool as it was.
    virtual void setTool(int index);
    // Drops a pending bend step (the parable tool stays chosen).
    virtual void cancelPendingTool();
    // The staircase, running on to xRight.
    virtual void drawCurve(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx);
    // Erases the points between the stroke's last point and x.
    virtual void eraseRange(float x, float y);
    // The value of the point at or before x (the first point's before it; 0
    // on an empty map or for a non-finite x).
    virtual float valueAt(const CurvePointMap& map, float x);
    virtual float curveValueAt(float x);
    virtual float previewValueAt(float x);
    // Sets the point whose key is x truncated (toward zero) to a multiple of
    // the step; ignored for a non-finite x or before the first setRange.
    virtual void setPointIn(CurvePointMap& map, float x, float value);
    virtual void setPoint(float x, float value);
    // A stroke was committed, or undo or redo changed the curve.
    virtual void curveChanged() = 0;

    // AComponent: the undo and redo keys, while the pane has the focus.
    bool keyDown(const VSTGUI::VstKeyCode& key) override;

    void setToolListener(ACurveToolListener* listener);
    // Back to the curve before the last committed stroke, and forward again.
    virtual void undo();
    virtual void redo();
    // Makes the noise repeatable.
    void seedNoise(uint32_t seed) { noise.seed(seed); }

    const CurvePointMap& getCurve() const { return curve; }
    const CurvePointMap& getStrokeBase() const { return strokeBase; }
    float getStep() const { return step; }
    int getTool() const { return tool; }
    float getCurvature() const { return curvature; }
    bool isHighlighting() const { return highlight; }
    bool isMarkerGrabbed() const { return markerGrabbed; }
    size_t getUndoCount() const { return history.undoCount(); }
    size_t getRedoCount() const { return history.redoCount(); }
    void setCurveColour(const VSTGUI::CColor& colour) { curveColour = colour; }
    void setHighlightColour(const VSTGUI::CColor& colour) { highlightColour = colour; }
    void setPointCount(int count) { pointCount = count; }
    void setCurveIndex(int index) { curveIndex = index; }
    void setMarker(int row, int index, float x) { markers[row][index] = x; }

protected:
    // Snaps x to its point's key.
    float keyFor(float x) const;
    // Removes the points with keys in [from, to).
    static void eraseSpan(CurvePointMap& map, float from, float to);
    // Straight segment between two points: the span between them erased,
    // filled by interpolation, the right end set.
    void drawSegment(float xa, float ya, float xb, float yb);
    void drawParable(float x, float y);
    void bendParable(float x, float y);
    void drawSine(float x, float y);
    void drawSquare(float x, float y);
    void drawNoise(float x, float y);
    // A snapshot of the curve onto the undo history, when it changed.
    void commitStroke();
    void tellHistory();
    // Tells the tool listener what undo and redo can do now.
    void tellHistory(bool undoable, bool redoable);
    // Ctrl+Z runs undo, Ctrl+Y redo (true); any other key is not handled.
    bool handleHistoryKey(const VSTGUI::VstKeyCode& key);

    CurvePointMap curve;
    CurvePointMap strokeBase;
    float step = 0.0f;
    VSTGUI::CColor curveColour = kDefaultCurveColour;
    VSTGUI::CColor highlightColour = kDefaultHighlightColour;
    bool highlight = false;
    float curvature = 1.0f;
    float strokeStartX = 0.0f;
    float dragX = 0.0f;
    float lastX = 0.0f;
    float lastY = 0.0f;
    float parableStartX = 0.0f;
    float parableStartY = 0.0f;
    float parableEndX = 0.0f;
    float parableEndY = 0.0f;
    int tool = kFreeDrawing;
    SnapshotHistory<CurvePointMap> history;
    bool markerGrabbed = false;
    ACurveToolListener* toolListener = nullptr;
    int pointCount = 0;
    int curveIndex = 0;
    float markers[2][4] = {};
    // Noise strokes' deviations; the pane's own, so no one else's random
    // sequence is disturbed.
    std::mt19937 noise;

private:
    // Calls f(t) for t = from, from + step, ... up to `to`.
    template <typename F>
    void forEachStep(float from, float to, F&& f) const;
    // One period from the press x to x around the press's base value: the
    // span erased, shape(t) (-1..1) times the amplitude y - base, the base at
    // the larger end.
    template <typename Shape>
    void drawPeriod(float x, float y, Shape&& shape);
};
