// The big editor of one motion-recorder track: shows the track's 384 points
// (index i at x = (i - 192) / 192 over -1..1) in its quantise cells, the
// loop region with its two markers, the recent playback positions of every
// voice, and lets the user draw into the curve with the curve pane's tools
// and drag the markers. Edits go straight into the current preset record
// (the plug-in's stored curve); the plug-in hears of them through the
// track's recorder parameter (187 + 12k, 1.0) and the loop parameters.
//
// Free drawing and the eraser write into the curve as the mouse moves; the
// other tools fill an edit buffer that is drawn highlighted and copied into
// the curve at the release. The parable takes a second step, as in the pane:
// moving the mouse bends it, the next release writes it again.
//
// The loop markers are the plug-in's own loop-point array (starts of tracks
// 0-3, then ends), which the engine reads and writes too; the editor never
// owns one. Every write into a curve or the buffer stays within 0-383.
//
// Undo and redo (Ctrl+Z, Ctrl+Y, which reach the editor whenever its window
// is shown) step through the stored curve as each release left it, and
// write it back into the preset. A curve changed from elsewhere meanwhile (a
// preset load, a recording, another track shown) starts the history again
// from what it holds, so no older curve is ever written over it.
//
// Threads: the UI thread only (the engine reads the curve and the loop
// points as single floats, unlocked, by design).
#pragma once

#include <array>
#include <cstdint>

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/panes/SnapshotHistory.h"
#include "widgets/panes/TarnACurvePane.h"

class TarnBromVInterface;

namespace VSTGUI {
class CBitmap;
}

class AutomationBigCurveEdit : public TarnACurvePane, public AParameterReceptor
{
public:
    static constexpr int kCurvePoints = 384;
    static constexpr int kHalfCurve = 192;
    static constexpr int kTracks = 4;
    static constexpr int kVoices = 32;
    static constexpr int kPlayheads = 10;
    // The loop markers are kept this far apart.
    static constexpr float kMarkerGap = 0.01f;
    // Each older playhead of a trail is drawn this much darker per channel.
    static constexpr int kTrailDarkening = 15;
    // The marker's colour, the shade's alpha outside the loop.
    static constexpr VSTGUI::CColor kMarkerColour{200, 200, 200, 200};
    static constexpr int kShadeAlpha = 128;
    static constexpr VSTGUI::CColor kCurveColours[kTracks] = {
        {100, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 100, 255}, {100, 100, 100, 255}};
    static constexpr VSTGUI::CColor kPlayheadColours[kTracks] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

    // `instrument` is not owned and must outlive the editor.
    AutomationBigCurveEdit(TarnBromVInterface* instrument, int width, int height);
    ~AutomationBigCurveEdit() override;

    // Hook for subclasses that keep a copy of the curve; nothing here.
    virtual void reloadCurve() {}
    // Shows `track` over the given range; a pending parable bend is dropped.
    virtual void showTrack(float xMin, float xMax, float yMin, float yMax, int track);

    // Raises the shown track's markers to the next multiple of its quantise
    // grid, keeping the start below the end.
    void snapLoopPoints();

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    // The undo and redo keys, focused or not.
    bool keyDown(const VSTGUI::VstKeyCode& key) override;

    // TarnACurvePane
    void drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx) override;
    bool contentMouseDown(float x, float y, int buttons) override;
    bool contentMouseUp(float x, float y, int buttons) override;
    bool contentMouseDragged(float x, float y, int buttons) override;
    void drawCurve(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx) override;
    void eraseRange(float x, float y) override;
    void curveChanged() override {}
    // Through the stored curve's history, each step written into the preset.
    void undo() override;
    void redo() override;

    // AParameterReceptor: quantise changes snap the markers.
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float) override {}

    // The curve index of a data x (truncated toward zero; may lie outside
    // the curve, far values are limited).
    static int indexOf(float x);
    // Quantise choice (0-7) to steps per bar, and steps to a display cell.
    static int stepsForChoice(int choice);
    static int cellForSteps(float steps);

    // The track and the offset in its block of twelve of a motion-track
    // parameter; false for any other index.
    static bool splitTrackParameter(int index, int& track, int& offset);
    // A playhead colour one step further down its trail.
    static VSTGUI::CColor darker(VSTGUI::CColor colour);
    // A voice that plays nothing has a trail of ten zeros.
    static bool isClearedTrail(const float* trail);

    int getGrabbedMarker() const { return grabbedMarker; }
    const float* getEditBuffer() const { return editBuffer; }
    float getBend() const { return bend; }

private:
    using CurvePoints = std::array<float, kCurvePoints>;

    int shownTrack();
    float* storedCurve(int track);
    CurvePoints storedPoints(int track);
    // The history starts again from the track's stored curve unless it is
    // the track of the history and holds what the history last recorded.
    void followStoredCurve(int track);
    // The history's newest curve into the track's stored curve; the plug-in
    // hears of it.
    void restoreStoredCurve(int track);
    float* loopPoints();
    // Writes `value` at `index` of a 384-point curve, only inside it.
    static void put(float* values, int index, float value);
    float shownValue(const float* curve, int index, int cell) const;
    void setStrokeRange(float xa, float ya, float xb, float yb);

    // Fills (the buffer ones from the stroke range).
    void fillLine(float* values, float xa, float ya, float xb, float yb);
    void fillParable(float amplitude);
    void bendParable(float y);
    void fillSine(float amplitude);
    void fillSquare(float amplitude);
    void fillNoise(float amplitude);
    void reportRange(int i1, int i2) const;

    void drawPlayheads(int track, const float* curve, int cell);
    void drawShade(float start, float end);
    void drawMarker(float x, float tipDirection);
    float pointX(int index) const { return static_cast<float>(index - kHalfCurve) / kHalfCurve; }

    TarnBromVInterface* instrument;
    float quantiseSteps[kTracks] = {};
    float tempo = 120.0f;
    float editBuffer[kCurvePoints] = {};
    float strokeX = 0.0f, strokeY = 0.0f;
    float lastPointX = 0.0f, lastPointY = 0.0f;
    float rangeX1 = 0.0f, rangeX2 = 0.0f, rangeY1 = 0.0f, rangeY2 = 0.0f;
    float savedX1 = 0.0f, savedX2 = 0.0f, releaseX = 0.0f, releaseY = 0.0f;
    float bend = 1.0f;
    uint32_t noiseState = 0;
    int grabbedMarker = -1;
    VSTGUI::CDrawContext* drawingContext = nullptr;
    int lastDrawnTrack = 0;
    VSTGUI::CBitmap* shade;
    // The stored curve of `historyTrack` after each release that changed it.
    SnapshotHistory<CurvePoints> storedHistory;
    int historyTrack = -1;
};
