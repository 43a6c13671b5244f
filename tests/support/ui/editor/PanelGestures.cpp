/*
 * Turns a layout row into its control's rectangle and drives the toolkit frame with left-button
 * mouse events: a click, a stepped drag, or the gesture that changes a given widget. operate
 * chooses the gesture from the widget's class and current value. For a choice, it queues a pick on
 * the popup recorder before the click that opens the menu.
 */
#include "tests/support/ui/editor/PanelGestures.h"

#include "platform/vstgui/base/CPoint.h"
#include "platform/vstgui/base/VstguiTypes.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"
#include "uidata/rows/ButtonImageRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/components/AFrame.h"
#include "widgets/controls/AChoice.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"

namespace tarn::test {

VSTGUI::CRect PanelGestures::rowRect(const PanelControlRow& row)
{
    // Starts from the row's own size; kinds with a picture entry take their size from that table
    // instead, indexed by row.image.
    int width = row.width;
    int height = row.height;
    switch (row.kind)
    {
    case ControlKind::Knob:
    case ControlKind::DoubleKnob:
        width = kKnobImageRows[row.image].width;
        height = kKnobImageRows[row.image].frameHeight;
        break;
    case ControlKind::Switch:
    case ControlKind::Lamp:
    case ControlKind::FormantGrid:
        width = kSwitchImageRows[row.image].width;
        height = kSwitchImageRows[row.image].frameHeight;
        break;
    case ControlKind::Slider:
        width = kSliderImageRows[row.image].width;
        // Slider entries give a full height rather than a frame height.
        height = kSliderImageRows[row.image].height;
        break;
    case ControlKind::TrackButton:
        width = kButtonImageRows[row.image].width;
        height = kButtonImageRows[row.image].frameHeight;
        break;
    // Other kinds, such as choices, keyboards and hit zones, keep the row's own width and height.
    default: break;
    }
    return VSTGUI::CRect(row.x, row.y, row.x + width, row.y + height);
}

void PanelGestures::click(AFrame& frame, int x, int y)
{
    frame.onMouseDown(VSTGUI::CPoint(x, y), VSTGUI::kLButton);
    frame.onMouseUp(VSTGUI::CPoint(x, y), VSTGUI::kLButton);
}

void PanelGestures::drag(AFrame& frame, int x, int y, int dx, int dy, int steps)
{
    frame.onMouseDown(VSTGUI::CPoint(x, y), VSTGUI::kLButton);
    for (int step = 1; step <= steps; ++step)
        frame.onMouseMoved(VSTGUI::CPoint(x + dx * step / steps, y + dy * step / steps), VSTGUI::kLButton);
    frame.onMouseUp(VSTGUI::CPoint(x + dx, y + dy), VSTGUI::kLButton);
}

void PanelGestures::operate(AFrame& frame, int x, int y, AComponent* widget, PopupRecorder& popups)
{
    // -1 means that no knob or slider matched. A matched widget with a negative value also falls
    // through to the choice and click path.
    float value = -1.0f;
    if (auto* knob = dynamic_cast<AKnob*>(widget))
        value = knob->getValue();
    else if (auto* slider = dynamic_cast<ASlider*>(widget))
        value = slider->getValue();
    if (value >= 0.0f)
    {
        // Dragging is vertical only: a value of 0.3 gives dy -20 (upward) in four moves, and 0.5
        // or more gives dy +20.
        drag(frame, x, y, 0, value < 0.5f ? -kDrag : kDrag);
        return;
    }
    if (auto* choice = dynamic_cast<AChoice*>(widget))
    {
        const ChoiceItemList* list = choice->getChoiceList();
        const int count = list->getCount();
        // Tries the other items, starting after the selected one and wrapping around. With 5 items
        // and index 3 it tries 4, 0, 1, 2, and never the selected one.
        for (int step = 1; step < count; ++step)
        {
            const int item = (choice->getSelectedIndex() + step) % count;
            const std::string label = list->getLabel(item);
            // Skips empty labels and labels starting with "-G". If no item qualifies, nothing is
            // queued and the recorder keeps whatever path it had.
            if (!label.empty() && label.rfind("-G", 0) != 0)
            {
                popups.pick({label});
                break;
            }
        }
    }
    // This click opens the choice's popup, and the queued pick answers it; other widget kinds are
    // simply clicked.
    click(frame, x, y);
}

} // namespace tarn::test
