#include "platform/vstgui/frame/FrameComponent.h"

#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/KeyCodes.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "platform/vstgui/x11/CheckedRequests.h"
#include "platform/vstgui/x11/FrameOrder.h"
#include "platform/vstgui/x11/KeyText.h"
#include "platform/vstgui/x11/KeyboardFocus.h"
#include "platform/vstgui/x11/MissingAtoms.h"
#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

CPoint pointOf(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getPosition();
    return {p.x, p.y};
}

} // namespace

// Stands in for the component's painting while the image's pixels go to the
// window as they are: a repaint JUCE asks for becomes a part to show at the
// next present, and a paint JUCE does anyway (an expose during one of its
// modal loops) draws the image.
class ShownImage : public juce::CachedComponentImage
{
public:
    explicit ShownImage(FrameComponent& owner) : component(owner) {}

    void paint(juce::Graphics& g) override { g.drawImageAt(component.frame.getImage(), 0, 0); }
    bool invalidateAll() override { return invalidate(component.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        component.toShow.push_back(CRect(area.getX(), area.getY(), area.getRight(), area.getBottom()));
        return false; // nothing for JUCE to paint
    }
    void releaseResources() override {}

private:
    FrameComponent& component;
};

FrameComponent::FrameComponent(CFrame& owner) : frame(owner)
{
    setOpaque(true);
    // Keys come while a view edits text (the window then has the keyboard);
    // a click takes nothing, and JUCE raises nothing of a host's.
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(false);
    setBroughtToFrontOnMouseClick(false);
    setSize(frame.getImage().getWidth(), frame.getImage().getHeight());
}

FrameComponent::~FrameComponent()
{
    watch.reset();
    KeyboardFocus::frameWindowGoing(windowId());
    FrameOrder::frameGone(*this);
    if (isOnDesktop())
        removeFromDesktop();
    if (windowMade)
        RepaintPump::frameClosed();
    X11Bridge::flush();
}

bool FrameComponent::attachTo(void* hostWindow)
{
    setTopLeftPosition(0, 0);
    // Before the window exists: its repaint timer takes the rate it is made with.
    if (!windowMade)
        RepaintPump::frameOpening();
    windowMade = true;
    MissingAtoms::guard();
    CheckedRequests::guardTreeQueries();
    KeyText::install();
    addToDesktop(0, hostWindow);
    if (getPeer() == nullptr)
        return false;
    directDepth = X11Bridge::argbPixelDepth(windowId());
    KeyboardFocus::frameWindowMade(windowId());
    FrameOrder::frameMade(*this, windowId());
    watch = std::make_unique<HostWindowWatch>(windowId());
    if (directDepth != 0)
        setCachedComponentImage(new ShownImage(*this));
    setVisible(true);
    X11Bridge::flush();
    return true;
}

void FrameComponent::takeExposures()
{
    // Something waits for JUCE: a window of its own may have shown since the
    // last look, and needs repainting at the display's rate.
    RepaintPump::keepUp();
    // JUCE's dispatch follows, and may handle an exposure before this look
    // does: the next present lets JUCE paint what it queued.
    dispatchFollows = true;
    if (directDepth != 0)
        X11Bridge::takeExposures(windowId(), toShow);
}

unsigned long FrameComponent::windowId() const
{
    juce::ComponentPeer* peer = getPeer();
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}

void FrameComponent::present(const std::vector<CRect>& drawn)
{
    toShow.insert(toShow.end(), drawn.begin(), drawn.end());
    // Nothing drawn, nothing asked for, and no dispatch of JUCE's since the
    // last present that could have queued a paint of its own (one in JUCE's
    // own loop is the pump's to paint): nothing to show. Requests made since
    // the last present still go out.
    if (directDepth != 0 && toShow.empty() && !dispatchFollows)
    {
        X11Bridge::flush();
        return;
    }
    dispatchFollows = false;
    if (directDepth != 0 && !toShow.empty())
    {
        // JUCE would paint the image into a picture of its own, blend it and
        // convert it for the server: the whole window at every full repaint.
        const juce::Image& image = frame.getImage();
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        for (const CRect& r : toShow)
            X11Bridge::putArgbPixels(windowId(),
                                     directDepth,
                                     pixels.data,
                                     pixels.lineStride,
                                     image.getWidth(),
                                     image.getHeight(),
                                     r.left,
                                     r.top,
                                     r.width(),
                                     r.height());
    }
    else
    {
        for (const CRect& r : toShow)
            repaint(r.left, r.top, r.width(), r.height());
    }
    toShow.clear();
    if (juce::ComponentPeer* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
    X11Bridge::wakeForQueuedEvents(windowId());
    X11Bridge::flush();
}

void FrameComponent::paint(juce::Graphics& g) { g.drawImageAt(frame.getImage(), 0, 0); }

float FrameComponent::getDesktopScaleFactor() const
{
    if (juce::ComponentPeer* peer = getPeer())
    {
        const double platformScale = peer->getPlatformScaleFactor();
        if (platformScale > 0.0)
            return static_cast<float>(1.0 / platformScale);
    }
    return 1.0f;
}

int32_t FrameComponent::buttonsOf(const juce::ModifierKeys& mods)
{
    int32_t buttons = 0;
    if (mods.isLeftButtonDown())
        buttons |= kLButton;
    if (mods.isMiddleButtonDown())
        buttons |= kMButton;
    if (mods.isRightButtonDown())
        buttons |= kRButton;
    if (mods.isShiftDown())
        buttons |= kShift;
    if (mods.isCtrlDown())
        buttons |= kControl;
    if (mods.isAltDown())
        buttons |= kAlt;
    return buttons;
}

void FrameComponent::takeKeyboard() { KeyboardFocus::take(windowId()); }

void FrameComponent::giveKeyboardBack() { KeyboardFocus::giveBack(windowId()); }

void FrameComponent::focusLost(FocusChangeType)
{
    // Something else has the keyboard now (the user clicked the host, say);
    // a popup menu of the process's own that took it leaves it with us.
    if (KeyboardFocus::holds(windowId()) && KeyboardFocus::takenElsewhere(windowId()))
        frame.onKeyboardLost();
}

void FrameComponent::mouseDown(const juce::MouseEvent& event)
{
    frame.onMouseDown(pointOf(event), buttonsOf(event.mods));
}

void FrameComponent::mouseUp(const juce::MouseEvent& event) { frame.onMouseUp(pointOf(event), buttonsOf(event.mods)); }

void FrameComponent::mouseDrag(const juce::MouseEvent& event)
{
    frame.onMouseMoved(pointOf(event), buttonsOf(event.mods));
}

void FrameComponent::mouseMove(const juce::MouseEvent& event)
{
    frame.onMouseMoved(pointOf(event), buttonsOf(event.mods));
}

void FrameComponent::mouseExit(const juce::MouseEvent&) { frame.onMouseLeft(); }

void FrameComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const float notches = wheel.deltaY / kJuceWheelNotch;
    if (notches != 0.0f)
        frame.onWheel(pointOf(event), notches, buttonsOf(event.mods));
}

bool FrameComponent::keyPressed(const juce::KeyPress& key)
{
    VstKeyCode code = KeyCodes::fromJuce(key);
    return frame.onKeyDown(code) == 1;
}

} // namespace VSTGUI
