// Shows a control's value popup beside the control and hides it again. The
// popup goes to the left of the control when the control lies right of
// window x 500, else to its right; above it below window y 400, else under
// it; the root panel then keeps it inside the frame.
//
// The popup stays owned by the control. While shown its parent is the root
// panel that shows it; hide takes it off that root and clears the parent, so
// a control can always hide its popup before deleting it.
// Threads: the UI thread only.
#pragma once

class AComponent;
class AWindow;

class PopupBeside
{
public:
    static constexpr int kLeftBeyondWindowX = 500;
    static constexpr int kAboveBeyondWindowY = 400;

    // Places `popup` beside `control` (in the coordinates of the control's
    // parent panel) and shows it through that panel. False when the control
    // has no parent panel or the root refused the popup.
    static bool show(AComponent& control, AWindow& popup);
    // Takes `popup` (may be null) off the root showing it, if any.
    static void hide(AWindow* popup);
};
