/*
 * Wraps the learn panel in a movable popup with a background picture, a title and a close button,
 * and offers two ways to open it: beside a widget or at a given point. The window is shown through
 * a parent panel's showPopup and hidden by close or its destructor through that panel's hidePopup.
 * Closing also makes the panel end learning of its parameter. The opener returns ownership of the
 * window, which the caller must keep for as long as it is shown.
 */
#include "widgets/learn/AMidiLearnWindow.h"

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/fonts/CFontDesc.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/AAssignableComponent.h"
#include "widgets/learn/AMidiLearnPanel.h"
#include "widgets/services/BitmapCache.h"

using tarn::MidiLearnPictures;
using VSTGUI::CRect;

namespace {

constexpr int kTitleSize = 12;
constexpr int kTitleWidth = 132;
constexpr int kTitleHeight = 16;
// Widgets whose window position lies beyond these get the window on their
// left, or above them.
constexpr int kRightmostOpeningRight = 500;
constexpr int kLowestOpeningBelow = 160;

} // namespace

AMidiLearnWindow::AMidiLearnWindow(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter)
    : AWindow(instrument, instrument != nullptr ? instrument->getGuiInterface() : nullptr),
      panel(std::make_unique<AMidiLearnPanel>(instrument, parameter, minParameter, maxParameter)),
      background(getCachedTransparentBitmap(MidiLearnPictures::kBackground)),
      closeImage(getCachedBitmap(MidiLearnPictures::kCloseButton), MidiLearnPictures::kCloseSize,
                 MidiLearnPictures::kCloseSize, nullptr, nullptr),
      closeButton(std::make_unique<AButton>(&closeImage, instrument))
{
    // Sets width and height, which the close button's placement below reads, so this must run
    // first.
    setBounds(0, 0, panel->getWidth() + kExtraWidth, panel->getHeight() + kExtraHeight);
    panel->setPosition(MidiLearnPictures::kPanelX, MidiLearnPictures::kPanelY);
    closeButton->setListener(this);
    // Placed kCloseFromRight pixels left of the right edge.
    closeButton->setBounds(width - kCloseFromRight, kCloseY, kCloseSize, kCloseSize);
    add(panel.get());
    add(closeButton.get());
}

AMidiLearnWindow::~AMidiLearnWindow()
{
    // A window still shown is taken off its parent panel before its children are removed.
    if (APanel* shower = getParentPanel())
        shower->hidePopup(this);
    removeAll();
}

void AMidiLearnWindow::close()
{
    APanel* shower = getParentPanel();
    // A window with no parent panel is already closed, so a second close does nothing.
    if (shower == nullptr)
        return;
    shower->hidePopup(this);
    // Detaching makes a later close or the destructor skip hidePopup.
    setParent(nullptr);
    panel->releaseParameter();
}

bool AMidiLearnWindow::isTransient() { return false; }

bool AMidiLearnWindow::mouseDown(int mx, int my, int buttons)
{
    // eventDepth stays raised while the base handler dispatches to children, including a close
    // from the close button, and drops back after.
    ++eventDepth;
    const bool handled = AWindow::mouseDown(mx, my, buttons);
    --eventDepth;
    return handled;
}

bool AMidiLearnWindow::mouseDragged(int mx, int my, int buttons)
{
    ++eventDepth;
    const bool handled = AWindow::mouseDragged(mx, my, buttons);
    --eventDepth;
    return handled;
}

bool AMidiLearnWindow::mouseUp(int mx, int my, int buttons)
{
    ++eventDepth;
    const bool handled = AWindow::mouseUp(mx, my, buttons);
    --eventDepth;
    return handled;
}

bool AMidiLearnWindow::mouseWheel(int mx, int my, float distance)
{
    ++eventDepth;
    const bool handled = AWindow::mouseWheel(mx, my, distance);
    --eventDepth;
    return handled;
}

void AMidiLearnWindow::buttonPressed(AButton* button, int)
{
    if (button == closeButton.get())
        close();
}

void AMidiLearnWindow::buttonReleased(AButton*) {}

void AMidiLearnWindow::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    // The background spans the whole window, drawn with transparency.
    background->drawTransparent(context, CRect(atX, atY, atX + width, atY + height));
    context->setFontColor(VSTGUI::MakeCColor(255, 255, 255));
    context->setFont(VSTGUI::kNormalFontSmall, kTitleSize);
    // The title is centred in a 132 by 16 strip at the top left.
    context->drawString(
        "MIDI Control Setup", CRect(atX, atY, atX + kTitleWidth, atY + kTitleHeight), false, VSTGUI::kCenterText);
    // Children, the panel and close button, paint over the title and background.
    APanel::draw(context, atX, atY);
}

// Opening --------------------------------------------------------------------

std::unique_ptr<AMidiLearnWindow> openMidiLearnWindowBeside(InstrumentInterface* instrument, AComponent* widget,
                                                            int parameter, int minParameter, int maxParameter)
{
    auto window = std::make_unique<AMidiLearnWindow>(instrument, parameter, minParameter, maxParameter);
    // Without a widget the window is neither positioned nor shown; the caller gets it as built.
    if (widget == nullptr)
        return window;
    // E.g. a widget at x 40, width 30 on screen x 300 gives x = 70; on screen x 600 it gives 40
    // minus the window width.
    const int x = widget->getAbsoluteX(true) <= kRightmostOpeningRight ? widget->getX() + widget->getWidth()
                                                                       : widget->getX() - window->getWidth();
    // Same rule downward: at or above absolute y 160 the window opens below the widget, else above
    // it.
    const int y = widget->getAbsoluteY(true) <= kLowestOpeningBelow ? widget->getY() + widget->getHeight()
                                                                    : widget->getY() - window->getHeight();
    window->setPosition(x, y);
    // Shown in the widget's parent panel, so x and y are in that panel's coordinates.
    if (APanel* shower = widget->getParentPanel())
        shower->showPopup(window.get());
    if (auto* assignable = dynamic_cast<AAssignableComponent*>(widget))
        assignable->setMoved(true);
    return window;
}

std::unique_ptr<AMidiLearnWindow> openMidiLearnWindowAt(InstrumentInterface* instrument, APanel* panel,
                                                        const VSTGUI::CPoint& where, int parameter, int minParameter,
                                                        int maxParameter)
{
    auto window = std::make_unique<AMidiLearnWindow>(instrument, parameter, minParameter, maxParameter);
    // The point's coordinates are truncated toward zero.
    window->setPosition(static_cast<int>(where.h), static_cast<int>(where.v));
    // A null panel leaves the window positioned but not shown.
    if (panel != nullptr)
        panel->showPopup(window.get());
    return window;
}
