// Tooltips of a frame's views: once the pointer has rested `delay`
// milliseconds over a view that carries the tooltip attribute (or inside a
// container that does), the frame's next idle shows that text in a box
// below the pointer, drawn into the frame's image like any view. A move, a
// press or the pointer leaving the window hides it (the idle also looks
// where the pointer is while a tooltip is due or shown); a press keeps it
// hidden until the pointer moves again.
//
// The support registers with its frame at construction and leaves it at
// destruction; the owner deletes it before the frame goes. Times come from
// the given clock (milliseconds), so tests can hold time still.
// Threads: the UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/base/CPoint.h"

namespace VSTGUI {

class CFrame;
class CTooltipView;
class CView;

class CTooltipSupport
{
public:
    using Clock = int64_t (*)();
    // How often the idle asks the display where the pointer is while a
    // tooltip shows.
    static constexpr int64_t kPointerLookMs = 200;

    // A null clock reads the monotonic system clock.
    CTooltipSupport(CFrame* frame, int32_t delay = 1000, Clock clock = nullptr);
    ~CTooltipSupport();
    CTooltipSupport(const CTooltipSupport&) = delete;
    CTooltipSupport& operator=(const CTooltipSupport&) = delete;

    // From the frame: the pointer moved to `where` (frame coordinates), a
    // button went down, the pointer left the window, the frame's idle.
    void onMouseMoved(const CPoint& where);
    void onMouseDown();
    void onMouseLeft();
    void idle();

    int32_t getDelay() const { return delay; }
    bool isShown() const;
    // The text shown, empty while hidden.
    std::string getShownText() const;

    // The tooltip of `view` or of the nearest container around it that has
    // one; empty when none does.
    static std::string tooltipOf(const CView* view);

private:
    void hide();

    CFrame* frame;
    int32_t delay;
    Clock clock;
    CTooltipView* box;
    CPoint pointer;
    int64_t restingSince = 0;
    // When the idle last asked the display where the pointer is.
    int64_t lastPointerLook = 0;
    bool resting = false; // the pointer is in the window and has not been pressed since it stopped
};

} // namespace VSTGUI
