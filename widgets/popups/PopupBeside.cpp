/*
 * Places a control's popup beside it and hands it to the control's parent panel to show; hide
 * takes it off its root again. The side is chosen from the control's absolute window position.
 */
#include "widgets/popups/PopupBeside.h"

#include "widgets/components/APanel.h"
#include "widgets/components/AWindow.h"

bool PopupBeside::show(AComponent& control, AWindow& popup)
{
    APanel* panel = control.getParentPanel();
    if (panel == nullptr)
        return false;
    // Already shown: it stays where the root placed (and kept) it.
    if (popup.getParent() != nullptr && panel->getPopup() == &popup)
        return true;
    // Sides are chosen from window coordinates, but the popup is placed in parent-relative ones. A
    // control at window x 600 and parent x 120, with a 256-wide popup, gets x 120 - 256 = -136.
    const int popupX = control.getAbsoluteX(true) > kLeftBeyondWindowX ? control.getX() - popup.getWidth()
                                                                       : control.getX() + control.getWidth();
    const int popupY = control.getAbsoluteY(true) > kAboveBeyondWindowY ? control.getY() - popup.getHeight()
                                                                        : control.getY() + control.getHeight();
    popup.setPosition(popupX, popupY);
    return panel->showPopup(&popup);
}

void PopupBeside::hide(AWindow* popup)
{
    if (popup == nullptr)
        return;
    if (auto* root = dynamic_cast<APanel*>(popup->getParent()))
        root->hidePopup(popup);
    // Cleared even when the parent is not a panel, so after hide the popup never points at a
    // parent.
    popup->setParent(nullptr);
}
