// The small display of the four motion-recorder tracks on the open control
// panel. It owns the choice of the selected track (which the curve editor
// window follows) and asks for the curve editor window when it is clicked
// (pseudo-parameter 237, which the panel's receptor turns into the window).
//
// Threads: the UI thread only.
#pragma once

#include "widgets/AParameterReceptor.h"
#include "widgets/TarnScrollablePane.h"

class InstrumentInterface;

class AutomationSmallCurveView : public TarnScrollablePane, public AParameterReceptor
{
public:
    // Pseudo-parameter that shows the curve editor window on its current track.
    static constexpr int kShowCurveEditorParam = 237;

    // `instrument` is not owned; it must outlive the view.
    AutomationSmallCurveView(InstrumentInterface* instrument, int width, int height);
    ~AutomationSmallCurveView() override = default;

    // Selects track & 3, here and as the instrument interface's selected track.
    void selectTrack(int track);
    int getSelectedTrack() const { return selectedTrack; }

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

    // AParameterReceptor
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float) override {}

private:
    InstrumentInterface* instrument;
    int selectedTrack = 0;
};
