// A user's hand on the editor's panels, for headless tests: where a layout
// row's control lies, and the gesture that changes it, given through the
// toolkit frame's mouse events as VSTGUI delivers them (so misplaced,
// covered or hidden hit areas show).
#pragma once

#include "platform/vstgui/base/CRect.h"
#include "uidata/layout/PanelControlRow.h"

class AComponent;
class AFrame;

namespace tarn::test {

class PopupRecorder;

class PanelGestures
{
public:
    // Pixels a knob or slider is dragged.
    static constexpr int kDrag = 20;

    // The control's rectangle in its panel: the row's position with the size
    // its picture entry gives (or the row's own width and height).
    static VSTGUI::CRect rowRect(const PanelControlRow& row);

    // Operates `widget` at window point (x, y): knobs and sliders are dragged
    // by kDrag pixels (up from a value below one half, else down), choices
    // are clicked and an item other than the selected one is picked,
    // anything else is clicked.
    static void operate(AFrame& frame, int x, int y, AComponent* widget, PopupRecorder& popups);
    // A press and release of the left button at window point (x, y).
    static void click(AFrame& frame, int x, int y);
    // A left-button drag from (x, y) by (dx, dy) in `steps` moves.
    static void drag(AFrame& frame, int x, int y, int dx, int dy, int steps = 4);
};

} // namespace tarn::test
