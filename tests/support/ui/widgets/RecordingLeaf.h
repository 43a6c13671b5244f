// A leaf component for toolkit tests: fills its rectangle with its colour
// when drawn, records every draw (where, and the clip the context had) and
// every event, answers events as told, and runs optional hooks (a child that
// removes a sibling while idling, a widget that marks itself during draw).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/components/AComponent.h"

namespace tarn::test {

class RecordingLeaf : public AComponent
{
public:
    struct Draw
    {
        bool clipped = false; // drawClipped rather than draw
        int x = 0;
        int y = 0;
        VSTGUI::CRect clip;    // the context's clip while drawing (absolute)
        VSTGUI::CRect clipArg; // drawClipped's clip argument
    };
    struct Event
    {
        std::string
            kind; // "down", "up", "dragged", "moved", "exited", "wheel", "key", "keyUp", "focusGained", "focusLost",
                  // "framePosition" (x, y: the window position)
        int x = 0;
        int y = 0;
        int buttons = 0;
        float distance = 0.0f;
    };

    RecordingLeaf(int x, int y, int width, int height, uint32_t rgb = 0x808080);
    ~RecordingLeaf() override;

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void drawClipped(VSTGUI::CDrawContext* context, int x, int y, const VSTGUI::CRect& clip) override;
    void idle() override;
    // `ticks` (a test changes it, then calls noteTickDemand).
    bool wantsTicks() override { return ticks; }
    void focusGained() override;
    void focusLost() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    bool mouseExited() override;
    bool mouseWheel(int x, int y, float distance) override;
    bool keyDown(const VSTGUI::VstKeyCode& key) override;
    bool keyUp(const VSTGUI::VstKeyCode& key) override;
    void framePositionChanged(int windowX, int windowY, AFrame* frame) override;

    // Events of one kind, and how many.
    std::vector<Event> eventsOf(const std::string& kind) const;
    int countOf(const std::string& kind) const;
    void clearRecords();

    uint32_t rgb;
    std::vector<Draw> draws;
    std::vector<Event> events;
    int idles = 0;
    bool ticks = true;
    bool answerDown = true;
    bool answerUp = true;
    bool answerDrag = true;
    bool answerMove = true;
    bool answerWheel = true;
    bool answerKey = false;
    std::function<void()> onIdle;
    std::function<void()> onDraw;
    std::function<void()> onMouseDown;
    int* deletions = nullptr; // counted in the destructor
};

} // namespace tarn::test
