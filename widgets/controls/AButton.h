// The toolkit's picture button: draws the frame of a film strip its state
// (and optional sub-state) selects, tells a listener of presses and
// releases, and shows a tooltip after the pointer has rested on it for more
// than a second, or at once when another button's tooltip was hidden less
// than 50 ms before (moving along a row of buttons).
//
// The tooltip popup is the button's: it hides the popup from the panels
// before deleting it, so no panel keeps a deleted popup.
// Threads: the UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/components/AComponent.h"
#include "widgets/components/TickDemandFlag.h"

class AButtonListener;
class APanel;
class ANamePopup;
class InstrumentInterface;
struct ButtonImage;

class AButton : public AComponent
{
public:
    // How long the pointer rests before the tooltip shows (more than this).
    static constexpr int64_t kHoverDelayMs = 1000;
    // A tooltip hidden less than this ago lets the next one show at once.
    static constexpr int64_t kQuickFollowMs = 50;
    // Window coordinates from which a tooltip opens to the left and above.
    static constexpr int kTooltipFlipX = 701;
    static constexpr int kTooltipFlipY = 401;

    // Sized by the image when there is one. `instrument` (may be null: no
    // tooltips) says whether hovering may start the tooltip timer.
    AButton(ButtonImage* image, InstrumentInterface* instrument);
    // Hides and deletes the tooltip.
    ~AButton() override;

    virtual void showTooltip();
    virtual void hideTooltip();

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void idle() override;
    // The wait before the tooltip.
    bool wantsTicks() override { return hovering; }
    bool mouseMoved(int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    bool mouseExited() override;

    void setListener(AButtonListener* newListener) { listener = newListener; }
    // Repaints when the state changes.
    void setState(int newState);
    int getState() const { return state; }
    // A momentary button shows state 1 only while pressed.
    void setMomentary(bool state) { momentary = state; }
    // -1 for none; always repaints.
    void setSubState(int newSubState);
    int getSubState() const { return subState; }
    void setTooltip(const char* text);
    const std::string& getTooltip() const { return tooltip; }
    // The tooltip popup while the button has one.
    ANamePopup* getTooltipPopup() const { return tooltipPopup; }
    bool isHoverTimerRunning() const { return hovering; }

protected:
    ButtonImage* image;

private:
    void deleteTooltip();

    int state = 0;
    AButtonListener* listener = nullptr;
    std::string tooltip;
    ANamePopup* tooltipPopup = nullptr;
    // The panel the tooltip was shown in (it hides it again).
    APanel* tooltipPanel = nullptr;
    InstrumentInterface* instrument;
    TickDemandFlag hovering; // the hover timer runs
    int64_t hoverStart = 0;
    bool momentary = false;
    int subState = -1;
};
