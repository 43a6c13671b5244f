// The small display of the four motion-recorder tracks on the open control
// panel: every track over the union of the tracks' loop regions (the window
// [a, b] stretched across the view), the selected track brighter and on top,
// with the recent playback positions of every voice; the panel's picture
// shows through over the curves. It owns the choice of the selected track,
// which the curve editor window follows, and asks for that window when it is
// clicked (pseudo-parameter SHOW_CURVE_EDITOR, which the panel's receptor
// turns into the window).
//
// Threads: the UI thread only.
#pragma once

#include <vector>

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/panes/TarnScrollablePane.h"

class TarnBromVInterface;

class AutomationSmallCurveView : public TarnScrollablePane, public AParameterReceptor
{
public:
    static constexpr int kTracks = 4;
    // The panel's picture laid over the curves.
    static constexpr int kVeilAlpha = 60;
    static constexpr VSTGUI::CColor kPlayheadColours[kTracks] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    static constexpr VSTGUI::CColor kSelectedColours[kTracks] = {
        {150, 0, 0, 255}, {0, 150, 0, 255}, {0, 0, 150, 255}, {150, 150, 150, 255}};
    static constexpr VSTGUI::CColor kOtherColours[kTracks] = {
        {75, 0, 0, 255}, {0, 75, 0, 255}, {0, 0, 75, 255}, {75, 75, 75, 255}};

    // `instrument` is not owned; it must outlive the view.
    AutomationSmallCurveView(TarnBromVInterface* instrument, int width, int height);
    ~AutomationSmallCurveView() override = default;

    // Selects track & 3, here and as the instrument interface's selected track.
    void selectTrack(int track);
    int getSelectedTrack() const { return selectedTrack; }
    // The part of the curves shown: the union of the loop regions, or -1..1
    // when that is empty.
    void window(float& a, float& b) const;
    const std::vector<float>& getDisplayCopy(int track) const { return displayCopies[track & 3]; }
    float getQuantiseSteps(int track) const { return quantiseSteps[track & 3]; }

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    // Enabled: asks for the curve editor window (handled); disabled: not handled.
    bool mouseDown(int x, int y, int buttons) override;
    void idle() override {}

    // TarnScrollablePane: the view takes no edits.
    void drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx) override;
    bool contentMouseDown(float, float, int) override { return false; }
    bool contentMouseUp(float, float, int) override { return false; }
    bool contentMouseMoved(float, float, int) override { return false; }
    bool contentMouseDragged(float, float, int) override { return false; }
    void menuItemSelected(int) override {}

    // AParameterReceptor: the tracks' recorder and quantise parameters
    // refresh that track's display copy.
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float) override {}

private:
    void refresh(int track);
    // The track's display cell in curve points (1 without quantise).
    float cellOf(int track) const;
    // Stored value shown for a curve index (within the curve).
    float shownValue(const float* stored, int index, float cell) const;
    void drawTrack(int track, float xLeft, int widthPx, float a, float b);
    void drawPlayheads(int track, const float* stored, float cell, float a, float b);

    TarnBromVInterface* instrument;
    int selectedTrack = 0;
    int curveLength;
    float tempo = 120.0f;
    float quantiseSteps[kTracks] = {};
    std::vector<float> displayCopies[kTracks];
};
