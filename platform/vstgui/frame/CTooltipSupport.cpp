#include "platform/vstgui/frame/CTooltipSupport.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/CTooltipView.h"

namespace VSTGUI {

namespace {

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr CCoord kBelowPointer = 20; // the box clears the pointer's arrow

} // namespace

CTooltipSupport::CTooltipSupport(CFrame* owner, int32_t delayMs, Clock source)
    : frame(owner), delay(delayMs), clock(source != nullptr ? source : &steadyMilliseconds), box(new CTooltipView)
{
    if (frame != nullptr)
        frame->setTooltipSupport(this);
}

CTooltipSupport::~CTooltipSupport()
{
    hide();
    if (frame != nullptr && frame->getTooltipSupport() == this)
        frame->setTooltipSupport(nullptr);
    box->forget();
}

void CTooltipSupport::onMouseMoved(const CPoint& where)
{
    if (resting && where == pointer)
        return;
    hide();
    pointer = where;
    restingSince = clock();
    resting = true;
}

void CTooltipSupport::onMouseDown()
{
    hide();
    resting = false;
}

void CTooltipSupport::onMouseLeft()
{
    hide();
    resting = false;
}

void CTooltipSupport::idle()
{
    if (frame == nullptr || !resting)
        return;
    const int64_t now = clock();
    if (isShown())
    {
        // The window is not always told that the pointer left (not while the
        // host held the pointer, say): a tooltip on show now and then asks
        // the display where the pointer is.
        if (now - lastPointerLook >= kPointerLookMs)
        {
            lastPointerLook = now;
            if (!frame->isPointerInWindow())
                frame->onMouseLeft();
        }
        return;
    }
    if (now - restingSince < delay)
        return;
    const std::string text = tooltipOf(frame->getViewAt(pointer, true));
    if (text.empty())
        return;
    // So does a tooltip about to show.
    lastPointerLook = now;
    if (!frame->isPointerInWindow())
    {
        frame->onMouseLeft();
        return;
    }
    box->show(text, CPoint(pointer.h, pointer.v + kBelowPointer), frame->getViewSize());
    box->remember(); // the frame takes this reference; the support keeps its own
    frame->addView(box);
}

bool CTooltipSupport::isShown() const { return box->isAttached(); }

std::string CTooltipSupport::getShownText() const { return isShown() ? box->getText() : std::string(); }

void CTooltipSupport::hide()
{
    if (frame != nullptr && isShown())
        frame->removeView(box, true);
}

std::string CTooltipSupport::tooltipOf(const CView* view)
{
    for (const CView* v = view; v != nullptr; v = v->getParentView())
    {
        int32_t size = 0;
        if (!v->getAttributeSize(kCViewTooltipAttribute, size) || size <= 0)
            continue;
        std::vector<char> data(static_cast<size_t>(size));
        if (v->getAttribute(kCViewTooltipAttribute, size, data.data(), size))
            return std::string(data.data(), strnlen(data.data(), data.size()));
    }
    return {};
}

} // namespace VSTGUI
