/*
 * Implements a film-strip switch. ControlValue::position maps the parameter value to a position,
 * and frameOfPosition maps that to a strip frame, with reversed strips counting from the end. A
 * click either steps to the next position or sets the value from the pointer's height; both write
 * through setValue, which asks for a repaint. Parameter changes from the receptor repaint only
 * when the frame would differ from drawnFrame, which draw records. drawFrames layers the parent
 * background, a half-strength overlay and the strip frame; AKickButton reuses it along with
 * takeLearnPress.
 */
#include "widgets/controls/ASwitch.h"

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/components/IComponentOperationListener.h"
#include "widgets/controls/ControlValue.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// The overlay shows at half strength: the background is drawn over it again
// at this alpha.
constexpr int kSwitchOverlayDim = 128;

// Registers only when there is an instrument with a GUI interface; otherwise the switch hears no
// parameter changes.
void registerWith(InstrumentInterface* instrument, int parameter, AParameterReceptor* receptor)
{
    if (instrument == nullptr)
        return;
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(parameter, receptor);
}

} // namespace

ASwitch::ASwitch(SwitchImage* picture, InstrumentInterface* bound, int boundParameter, bool canLearn)
    : AAssignableComponent(canLearn), image(picture), instrument(bound), parameter(boundParameter)
{
    if (image != nullptr)
        setBounds(0, 0, image->width, image->frameHeight);
    // Runs after the members are set, because the receptor entry is keyed by `parameter`.
    registerWith(instrument, parameter, this);
}

void ASwitch::refreshFromPlugin()
{
    if (instrument != nullptr)
        parameterChanged(parameter, instrument->getParameter(parameter));
}

void ASwitch::setValue(float value)
{
    if (instrument != nullptr)
        instrument->setParameter(parameter, value);
    markDirty();
}

float ASwitch::getValue() { return instrument != nullptr ? instrument->getParameter(parameter) : 0.0f; }

void ASwitch::rebind(int newParameter)
{
    if (instrument != nullptr)
        if (GuiInterface* gui = instrument->getGuiInterface())
            gui->unregisterReceptor(parameter, this);
    parameter = newParameter;
    registerWith(instrument, parameter, this);
    // Reads the new parameter, so the switch repaints if its frame differs from the one drawn.
    refreshFromPlugin();
}

void ASwitch::setImage(SwitchImage* picture)
{
    image = picture;
    // The old frame index says nothing about the new strip, so the next parameter change always
    // repaints.
    drawnFrame = kNotDrawn;
    markDirty();
}

// drawnFrame is kNotDrawn before the first draw, so any value repaints then; without an image
// every change repaints.
void ASwitch::parameterChanged(int, float value)
{
    // A value that keeps the frame drawn repaints nothing.
    if (image == nullptr || frameOfPosition(ControlValue::position(value, image->frameCount)) != drawnFrame)
        markDirty();
}
void ASwitch::learnStateChanged(float) {}

// Events -----------------------------------------------------------------------

bool ASwitch::takeLearnPress(int px, int py, int buttons)
{
    // Callers check isBound first, so instrument is not null here.
    if (!assignable || !instrument->isLearning(px, py, buttons))
        return false;
    // Opens the learn window first, then starts learning; both use this switch's parameter.
    instrument->openLearnWindowBeside(this, parameter);
    instrument->startLearning(parameter);
    return true;
}

bool ASwitch::mouseDown(int px, int py, int buttons)
{
    if (!enabled || !isBound())
        return false;
    if (takeLearnPress(px, py, buttons))
        return true;
    const int count = image->frameCount;
    if (image->mode == SwitchImage::kModeStep)
    {
        // The middle of the next position's share of the range.
        const int next = (ControlValue::position(getValue(), count) + 1) % count;
        setValue((static_cast<float>(next) + 0.5f) / static_cast<float>(count));
    }
    else if (image->mode == SwitchImage::kModeHeight && image->frameHeight > 0)
    {
        // Takes the value from the press height over one frame: py 10 in a 40-pixel frame writes
        // 0.25, clamped to 0..1.
        setValue(ControlValue::clampUnit(static_cast<float>(py) / static_cast<float>(image->frameHeight)));
    }
    // Sent after every press that learning did not take, even in a mode that changed nothing.
    if (operationListener != nullptr)
        operationListener->componentOperation(id, parameter);
    return true;
}

// Drawing ----------------------------------------------------------------------

int ASwitch::frameOfPosition(int position) const
{
    // A reversed strip of 4 frames shows position 0 as frame 3.
    return image->reversed ? image->frameCount - position - 1 : position;
}

void ASwitch::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible || !isBound())
        return;
    const int frame = frameOfPosition(ControlValue::position(getValue(), image->frameCount));
    // Recorded so parameterChanged can skip repaints that would show the same frame.
    drawnFrame = frame;
    const bool spare = !enabled && image->hasDisabledFrame;
    // A disabled switch with a spare frame shows the strip frame after the last position frame,
    // while the overlay still follows the value.
    drawFrames(context, atX, atY, frame, spare ? image->frameCount : frame);
}

void ASwitch::drawFrames(VSTGUI::CDrawContext* context, int atX, int atY, int overlayFrame, int frame)
{
    const CRect rect(atX, atY, atX + image->width, atY + image->frameHeight);
    APanel* panel = getParentPanel();
    if (panel != nullptr)
        panel->drawBackground(context, rect, CPoint(x, y), 255);
    if (image->overlay != nullptr && panel != nullptr)
    {
        image->overlay->drawTransparent(context, rect, CPoint(0, overlayFrame * image->frameHeight));
        // Redrawing the background over the overlay at alpha 128 leaves the overlay at half
        // strength; without a panel no overlay is drawn.
        panel->drawBackground(context, rect, CPoint(x, y), kSwitchOverlayDim);
    }
    if (image->strip == nullptr)
        return;
    const CPoint source(0, frame * image->frameHeight);
    if (image->transparent)
        image->strip->drawTransparent(context, rect, source);
    else
        image->strip->draw(context, rect, source);
}
