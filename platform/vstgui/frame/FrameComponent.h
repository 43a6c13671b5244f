// The JUCE component that shows a frame's image inside the host's X11
// window and turns the window's mouse, wheel and key events into the frame's.
// Made only by a windowed CFrame. Threads: JUCE's message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/x11/HostWindowWatch.h"

namespace VSTGUI {

class CFrame;

class FrameComponent : public juce::Component
{
public:
    // JUCE's wheel step for one notch of a mouse wheel on X11.
    static constexpr float kJuceWheelNotch = 50.0f / 256.0f;

    explicit FrameComponent(CFrame& frame);
    ~FrameComponent() override;

    // Becomes a child window of `hostWindow` (an X11 window id) at (0, 0);
    // false when no window could be made.
    bool attachTo(void* hostWindow);
    // The X11 id of the component's own window (0 before it has one).
    unsigned long windowId() const;
    // Shows the rectangles of the image that were drawn, and whatever the
    // window system or JUCE asked to see again, and sends it all to the
    // display before returning. Rectangles go to the window as the image
    // keeps them when the window's pixels allow, else through JUCE's painting.
    void present(const std::vector<CRect>& drawn);
    // Takes the window's expose events before JUCE's dispatch does, for the
    // next present to show from the image (JUCE would paint them through a
    // window-sized picture of its own).
    void takeExposures();

    void paint(juce::Graphics& g) override;
    // Cancels the display's scale, so one image pixel is one screen pixel.
    float getDesktopScaleFactor() const override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

    // The window takes the keyboard from the host (a view edits text, a
    // popup shows), and gives it back (see KeyboardFocus).
    void takeKeyboard();
    void giveKeyboardBack();

    // What the host does with its windows around this one (null before the
    // window exists).
    HostWindowWatch* hostWindows() const { return watch.get(); }

    // VSTGUI's button and modifier bits for JUCE's.
    static int32_t buttonsOf(const juce::ModifierKeys& mods);

private:
    friend class ShownImage;

    CFrame& frame;
    // Counted among the frames whose windows need no repaint timer.
    bool windowMade = false;
    // The window's depth when the image's pixels go to it as they are; 0 when
    // they must go through JUCE's painting (which converts them).
    int directDepth = 0;
    // Parts of the window to show again at the next present.
    std::vector<CRect> toShow;
    // Set by takeExposures, before JUCE's dispatch; cleared by present.
    bool dispatchFollows = false;
    std::unique_ptr<HostWindowWatch> watch;
};

} // namespace VSTGUI
