// A view for layer tests: fills its rectangle with its colour when drawn,
// counts its draws and remembers the mouse events it got and how to answer
// a press.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/views/CView.h"

namespace tarn::test {

class RecordingView : public VSTGUI::CView
{
public:
    struct Event
    {
        std::string kind; // "down", "up", "moved", "entered", "exited", "wheel", "key"
        VSTGUI::CPoint where;
        int32_t buttons = 0;
        float distance = 0.0f;
    };

    RecordingView(const VSTGUI::CRect& size, uint32_t rgb,
                  VSTGUI::CMouseEventResult answer = VSTGUI::kMouseEventHandled);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(const VSTGUI::CPoint& where, int32_t buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(const VSTGUI::CPoint& where, int32_t buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(const VSTGUI::CPoint& where, int32_t buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(const VSTGUI::CPoint& where, int32_t buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(const VSTGUI::CPoint& where, int32_t buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, float distance, int32_t buttons) override;
    int32_t onKeyDown(VSTGUI::VstKeyCode& key) override;

    void setColour(uint32_t newRgb) { rgb = newRgb; }
    int draws = 0;
    std::vector<Event> events;
    std::vector<VSTGUI::VstKeyCode> keys;
    // Counted in the destructor, so tests see when the view is deleted.
    int* deletions = nullptr;
    ~RecordingView() override;

private:
    uint32_t rgb;
    VSTGUI::CMouseEventResult answer;
};

} // namespace tarn::test
