/*
 * A view whose handlers only record. Each mouse and wheel event is appended to events with its
 * kind and point, and keys go to keys. Each draw is counted and paints the view's colour. The
 * destructor increments an optional counter.
 */
#include "tests/support/ui/vstgui/RecordingView.h"

#include "platform/vstgui/drawing/CDrawContext.h"

namespace tarn::test {

RecordingView::RecordingView(const VSTGUI::CRect& rect, uint32_t colour, VSTGUI::CMouseEventResult pressAnswer)
    : CView(rect), rgb(colour), answer(pressAnswer)
{}

RecordingView::~RecordingView()
{
    // The counter is incremented only when a test points deletions at its own int.
    if (deletions != nullptr)
        ++*deletions;
}

void RecordingView::draw(VSTGUI::CDrawContext* context)
{
    ++draws;
    // The colour is read as 0xRRGGBB: 0x3366cc splits into red 0x33, green 0x66 and blue 0xcc.
    context->setFillColor(VSTGUI::MakeCColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    // Fills the view's rectangle, size, with its right and bottom ends moved in by one.
    context->fillRect(VSTGUI::CRect(size.left, size.top, size.right - 1, size.bottom - 1));
}

VSTGUI::CMouseEventResult RecordingView::onMouseDown(const VSTGUI::CPoint& where, int32_t buttons)
{
    events.push_back({"down", where, buttons});
    // Only a press answers with the result given at construction; the other mouse handlers always
    // report handled.
    return answer;
}

VSTGUI::CMouseEventResult RecordingView::onMouseUp(const VSTGUI::CPoint& where, int32_t buttons)
{
    events.push_back({"up", where, buttons});
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult RecordingView::onMouseMoved(const VSTGUI::CPoint& where, int32_t buttons)
{
    events.push_back({"moved", where, buttons});
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult RecordingView::onMouseEntered(const VSTGUI::CPoint& where, int32_t buttons)
{
    events.push_back({"entered", where, buttons});
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult RecordingView::onMouseExited(const VSTGUI::CPoint& where, int32_t buttons)
{
    events.push_back({"exited", where, buttons});
    return VSTGUI::kMouseEventHandled;
}

bool RecordingView::onWheel(const VSTGUI::CPoint& where, float distance, int32_t buttons)
{
    events.push_back({"wheel", where, buttons, distance});
    // Wheel and key events also always report handled.
    return true;
}

int32_t RecordingView::onKeyDown(VSTGUI::VstKeyCode& key)
{
    keys.push_back(key);
    return 1;
}

} // namespace tarn::test
