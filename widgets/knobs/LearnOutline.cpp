/*
 * Keeps a control's learn state and paints its outline, picking the repaint target by whether the
 * outline appears or disappears.
 */
#include "widgets/knobs/LearnOutline.h"

#include "widgets/components/AComponent.h"
#include "widgets/components/AContainer.h"

void LearnOutline::change(float newState, AComponent& control)
{
    const LearnState::Value value = LearnState::fromFloat(newState);
    if (value == state)
        return;
    state = value;
    if (state == LearnState::kNone)
    {
        // A parent that is not an AComponent falls through to repainting the control itself.
        if (auto* above = dynamic_cast<AComponent*>(control.getParent()))
        {
            above->markDirty();
            return;
        }
    }
    control.markDirty();
}

void LearnOutline::draw(VSTGUI::CDrawContext* context, int x, int y, int width, int height) const
{
    VSTGUI::CColor colour;
    // States without an outline colour draw nothing.
    if (!LearnState::outlineColour(static_cast<float>(state), colour))
        return;
    context->setFrameColor(colour);
    context->setLineWidth(1);
    context->setLineStyle(VSTGUI::kLineSolid);
    context->setDrawMode(VSTGUI::kCopyMode);
    context->drawRect(VSTGUI::CRect(x, y, x + width - 1, y + height - 1));
}
