/*
 * Implements the base component's geometry, hit testing, the walk up the parent chain for frame
 * and absolute position, and the dirty-flag repaint, with do-nothing defaults for input and ticks.
 * Construction and destruction keep a process-wide live count and bump the shared counters that
 * frames and panels compare against their cached values.
 */
#include "widgets/components/AComponent.h"

#include "widgets/components/AContainer.h"
#include "widgets/components/APanel.h"

#include <atomic>

namespace {

// Changed only by the constructor and destructor. Relaxed ordering suffices because the count
// orders no other data.
std::atomic<int> liveComponents{0};

} // namespace

AComponent::AComponent()
{
    liveComponents.fetch_add(1, std::memory_order_relaxed);
    // A new component starts not up to date, and bumping the count makes a frame that cached an
    // up-to-date count walk its tree again.
    noteTreeChange(); // made not up to date
}

AComponent::~AComponent()
{
    liveComponents.fetch_sub(1, std::memory_order_relaxed);
    // Panels that listed their ticking children see the count move and rebuild the list, which may
    // still name this component.
    noteTickDemand(); // no panel may tick it any more
}

int AComponent::getLiveCount() { return liveComponents.load(std::memory_order_relaxed); }

void AComponent::setBounds(int newX, int newY, int newWidth, int newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

void AComponent::setPosition(int newX, int newY)
{
    x = newX;
    y = newY;
}

bool AComponent::hitTest(int px, int py) { return px >= x && px < x + width && py >= y && py < y + height; }

AFrame* AComponent::getFrame()
{
    // Delegates up the chain; the base ends at null where the parent is missing or is not a
    // component.
    AComponent* above = getParentComponent();
    return above != nullptr ? above->getFrame() : nullptr;
}

int AComponent::getAbsoluteX(bool inWindow)
{
    AComponent* above = getParentComponent();
    // The base root answers 0, so its own x is left out. For example, a child at x 10 in a panel
    // at x 20 directly under the root gives 0 + 20 + 10 = 30.
    return above != nullptr ? above->getAbsoluteX(inWindow) + x : 0;
}

int AComponent::getAbsoluteY(bool inWindow)
{
    AComponent* above = getParentComponent();
    return above != nullptr ? above->getAbsoluteY(inWindow) + y : 0;
}

void AComponent::drawClipped(VSTGUI::CDrawContext* context, int atX, int atY, const VSTGUI::CRect&)
{
    draw(context, atX, atY);
}

void AComponent::redrawIfDirty(VSTGUI::CDrawContext* context, int atX, int atY, VSTGUI::CRect& out)
{
    // Nothing to repaint: kNoRectangle tells the caller there is no area to add.
    if (upToDate)
    {
        out = kNoRectangle;
        return;
    }
    upToDate = true;
    draw(context, atX, atY);
    // normalize orders the corners, so the reported rectangle is well formed even if width or
    // height is negative.
    out = VSTGUI::CRect(atX, atY, atX + width, atY + height).normalize();
}

bool AComponent::isUpToDate() { return upToDate; }
void AComponent::idle() {}
bool AComponent::wantsTicks() { return false; }
void AComponent::focusGained() { focused = true; }
void AComponent::focusLost() { focused = false; }
bool AComponent::mouseMoved(int, int) { return false; }
bool AComponent::mouseDragged(int, int, int) { return false; }
bool AComponent::mouseDown(int, int, int) { return false; }
bool AComponent::mouseUp(int, int, int) { return false; }
bool AComponent::mouseExited() { return false; }
bool AComponent::mouseWheel(int, int, float) { return false; }
bool AComponent::keyDown(const VSTGUI::VstKeyCode&) { return false; }
bool AComponent::keyUp(const VSTGUI::VstKeyCode&) { return false; }
AComponent* AComponent::componentAt(int, int) { return this; }
void AComponent::framePositionChanged(int, int, AFrame*) {}

void AComponent::setEnabled(bool state)
{
    // An unchanged state returns early, so it neither dirties the component nor bumps the
    // tree-change count.
    if (enabled == state)
        return;
    enabled = state;
    markDirty();
}

void* AComponent::getExtension() { return nullptr; }
bool AComponent::isVisible() { return visible; }

void AComponent::setVisible(bool state)
{
    if (visible == state)
        return;
    visible = state;
    markDirty();
}

// Cross-casts from the container base. This works for panels, which derive from both AComponent
// and AContainer; any other container gives null.
APanel* AComponent::getParentPanel() const { return dynamic_cast<APanel*>(parent); }

AComponent* AComponent::getParentComponent() const { return dynamic_cast<AComponent*>(parent); }
