// The small floating window "MIDI Control Setup" that MIDI learn opens beside
// a widget: a titled frame with a close box around one AMidiLearnPanel.
// It is a popup of the toolkit that transient popups (value popups,
// tooltips) never replace.
//
// Ownership: the open functions hand the window to their caller, who deletes
// it (the editor's instrument interface keeps the last one and deletes it at
// the next open, when it closes it, at the idle after its close box closed it
// and when the editor closes). The window owns its panel and close box.
// Deleting a shown window hides it first, so delete it while the panel
// showing it is alive. The close box never deletes the window, and nobody may
// delete it while it handles an event (isHandlingEvent).
//
// Threads: the UI thread only.
#pragma once

#include <memory>

#include "platform/vstgui/base/CPoint.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/components/AWindow.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonListener.h"

class AMidiLearnPanel;

namespace VSTGUI {
class CBitmap;
}

class AMidiLearnWindow : public AWindow, public AButtonListener
{
public:
    // The window's margins around its panel, and the close box: its size
    // and its left edge counted from the window's right edge.
    static constexpr int kExtraWidth = 8;
    static constexpr int kExtraHeight = 20;
    static constexpr int kCloseSize = 12;
    static constexpr int kCloseFromRight = 16;
    static constexpr int kCloseY = 2;

    // Builds the panel for `parameter` with the range pseudo-parameters
    // `minParameter` and `maxParameter`, and the close box. 280 x 114.
    AMidiLearnWindow(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter);
    // Hides the window when it is shown.
    ~AMidiLearnWindow() override;

    // Hides this window (when a panel shows it) and ends the learning of its
    // parameter; learn mode stays on. Nothing happens while no panel holds it.
    void close();

    // True while a mouse event is being handled inside the window: whoever
    // closes it then must leave the deletion for later.
    bool isHandlingEvent() const { return eventDepth > 0; }

    AMidiLearnPanel* getPanel() const { return panel.get(); }
    AButton* getCloseButton() const { return closeButton.get(); }

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    // AWindow: never replaced by a transient popup.
    bool isTransient() override;
    // AWindow, counted for isHandlingEvent.
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    bool mouseWheel(int x, int y, float distance) override;

    // AButtonListener: the close box.
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton* button) override;

private:
    std::unique_ptr<AMidiLearnPanel> panel;
    VSTGUI::CBitmap* background;
    ButtonImage closeImage;
    std::unique_ptr<AButton> closeButton;
    int eventDepth = 0;
};

// Opens a learn window beside `widget` in the widget's parent: right of it
// when the widget's window x is at most 500, else left of it; below it when
// its window y is at most 160, else above it. Sets the widget's moved flag,
// so the release that ends the learning click does not act as a click.
std::unique_ptr<AMidiLearnWindow> openMidiLearnWindowBeside(InstrumentInterface* instrument, AComponent* widget,
                                                            int parameter, int minParameter, int maxParameter);
// Opens a learn window at `where` in `panel`; without a panel the window is
// made but not shown.
std::unique_ptr<AMidiLearnWindow> openMidiLearnWindowAt(InstrumentInterface* instrument, APanel* panel,
                                                        const VSTGUI::CPoint& where, int parameter, int minParameter,
                                                        int maxParameter);
