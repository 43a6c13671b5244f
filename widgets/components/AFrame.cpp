/*
 * Hosts a component tree inside one VSTGUI control. It owns the root panel and an offscreen
 * buffer, turns window-coordinate mouse events into root coordinates, and repaints the tree when
 * the editor's idle reports that it is stale. Painting runs in three steps: prepareBuffer chooses
 * between drawing straight into the window's pixels and a separate root-sized image, paintBuffer
 * repaints dirty parts, overlays and the popup, and showBuffer copies the visible rectangle when
 * the image is separate. idleTree caches the tree's up-to-date answer against the global change
 * count. The press state set in onMouseDown drives dragging and drag-scrolling in onMouseMoved
 * until onMouseUp or a menu ends it.
 */
#include "widgets/components/AFrame.h"

#include <algorithm>
#include <utility>

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/CFrame.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/components/AWindow.h"
#include "widgets/services/MillisecondClock.h"

using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// Either the left or the right button counts as a press that can drag and scroll the frame. With
// only other buttons, a move just records the pointer.
constexpr int32_t kPressButtons = VSTGUI::kLButton | VSTGUI::kRButton;

} // namespace

// The starting width and height are stored apart from the view size. setFrameSize updates them
// later, but setVisibleSize does not. Until setRoot is called, every tree call is skipped.
AFrame::AFrame(const CRect& rect, VSTGUI::CControlListener* listener, int32_t tag, const CPoint& rootOrigin,
               VSTGUI::CFrame* frame, InstrumentInterface* instrument, GuiInterface* gui)
    : CControl(rect, listener, tag, nullptr),
      cframe(frame),
      origin(rootOrigin),
      width(rect.width()),
      height(rect.height()),
      guiInterface(gui),
      instrumentInterface(instrument)
{}

AFrame::~AFrame() { delete root; }

void AFrame::setRoot(APanel* newRoot)
{
    root = newRoot;
    // Both caches are reset. The next notifyFramePosition then reaches the new root even if the
    // corner is unchanged, and the next idle asks the new root whether it is up to date instead of
    // trusting the old answer.
    toldPosition = false;
    treeUpToDate = false;
    if (root != nullptr)
        root->setFrame(this);
}

void AFrame::notifyFramePosition(int x, int y)
{
    // The corner moves up by the scroll offset. With scroll 40 and the CFrame at (10, 100), the
    // tree hears (10, 60).
    const VSTGUI::CPoint corner(x, y - scroll);
    if (root == nullptr || (toldPosition && corner == toldCorner))
        return;
    toldPosition = true;
    toldCorner = corner;
    root->framePositionChanged(corner.h, corner.v, this);
}

int AFrame::getWindowX() const { return origin.h + size.left; }
int AFrame::getWindowY() const { return origin.v + size.top; }

CRect AFrame::getVisibleRect() const { return CRect(0, scroll, size.width(), scroll + size.height()); }

// Painting -------------------------------------------------------------------

void AFrame::draw(CDrawContext* context) { drawRect(context, size); }

void AFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Nothing is painted without a root, or when prepareBuffer declines (no context, or painting
    // in place while suspended).
    if (root == nullptr || !prepareBuffer(context))
        return;
    if (inPlace)
    {
        // The window's pixels there may have been painted over (a view above
        // the frame went away): the tree paints them again. What is dirty
        // elsewhere waits for drawChanged, which reports it.
        const CRect visible = visibleArea();
        CRect area = updateRect;
        // The update rectangle is cut to what the control shows and moved into buffer coordinates,
        // whose origin is the visible corner. For example, visible (100,50,300,250) and update
        // (150,0,400,120) give (50,0,200,70).
        area.bound(visible).offset(-visible.left, -visible.top);
        // An update covering the whole control repaints the entire tree through the normal dirty
        // path, overlays and popup included.
        if (area == CRect(0, 0, visible.width(), visible.height()))
        {
            root->markDirty();
            paintBuffer();
        }
        else if (!area.isEmpty())
        {
            // Only the damaged part of the tree is repainted, then the overlays and popup on top.
            // The tree's own dirty flags are left for drawChanged to consume.
            root->drawClipped(offscreen.get(), 0, 0, area);
            CRect painted = area;
            paintAbove(painted);
        }
        return;
    }
    // With a separate image, whatever is dirty is painted and the visible part is copied on every
    // draw.
    paintBuffer();
    showBuffer(context);
}

CRect AFrame::drawChanged(CDrawContext* context)
{
    if (root == nullptr || !prepareBuffer(context))
        return {};
    const CRect painted = paintBuffer();
    const CRect visible = visibleArea();
    // showWhole is consumed even when nothing else changed, so one idleInvalidate request yields
    // exactly one full-control report.
    const bool whole = std::exchange(showWhole, false);
    // A separate image is copied whole, so the whole visible area changed. In place, only the
    // repainted rectangle changed; it is moved from buffer coordinates to the context by the
    // visible corner.
    if (showBuffer(context) || whole)
        return visible;
    return painted.isEmpty() ? CRect() : CRect(painted).offset(visible.left, visible.top);
}

CRect AFrame::visibleArea() const
{
    // origin is subtracted so the rectangle lands where the context puts the control. With a (0,
    // 0) origin it equals the control's own size.
    return CRect(size.left - origin.h, size.top - origin.v, size.right - origin.h, size.bottom - origin.v);
}

bool AFrame::prepareBuffer(CDrawContext* context)
{
    if (context == nullptr)
        return false;
    // Unscrolled, with the root inside the control, the tree is painted
    // straight into the pixels the window shows: a second copy of them would
    // only cost memory and a copy at every draw.
    CRect inImage = visibleArea();
    // The context's offset turns the rectangle into pixel positions inside the context's image,
    // which the bounds checks below compare with the image's size.
    inImage.offset(context->getOffset().h, context->getOffset().v);
    // In-place painting needs a root no larger than the control and a control lying wholly inside
    // the image. Any scrolling or a nonzero origin forces the separate image.
    const bool fits = !scrollable && origin.h == 0 && origin.v == 0 && root->getWidth() <= inImage.width()
                      && root->getHeight() <= inImage.height() && inImage.left >= 0 && inImage.top >= 0
                      && inImage.right <= context->getWidth() && inImage.bottom <= context->getHeight();
    // corner is the address of the window pixel under the control's top-left. A different address
    // means the image or the control's place in it changed.
    const uint32_t* corner = fits ? context->pixels().row(inImage.top) + inImage.left : nullptr;
    // The in-place buffer is rebuilt on the first draw, when switching from the separate image, or
    // when the corner or the size changed.
    if (fits
        && (!inPlace || offscreen == nullptr || shownCorner != corner || offscreen->getWidth() != inImage.width()
            || offscreen->getHeight() != inImage.height()))
    {
        // While suspended, no in-place buffer is built and the draw is skipped.
        if (suspended)
            return false;
        offscreen =
            std::make_unique<VSTGUI::COffscreenContext>(cframe, context->getImage(), inImage, VSTGUI::kBlackCColor);
        inPlace = true;
        shownCorner = corner;
        root->markDirty(); // a new buffer is painted whole
    }
    else if (!fits && (inPlace || offscreen == nullptr))
    {
        // The separate image has the root's full size, so any scroll offset can be copied from it
        // without repainting the tree.
        offscreen = std::make_unique<VSTGUI::COffscreenContext>(
            cframe, root->getWidth(), root->getHeight(), VSTGUI::kBlackCColor);
        inPlace = false;
        shownCorner = nullptr;
        root->markDirty();
    }
    // A separate image is still painted while suspended; only the copy in showBuffer is skipped.
    // In place, nothing is painted while suspended.
    return !(inPlace && suspended);
}

CRect AFrame::paintBuffer()
{
    // repainted starts empty and collects the tree's repaint, then the overlays and the popup, all
    // in buffer coordinates.
    CRect repainted = AComponent::kNoRectangle;
    root->redrawIfDirty(offscreen.get(), 0, 0, repainted);
    paintAbove(repainted);
    return repainted;
}

void AFrame::paintAbove(CRect& repainted)
{
    // Overlays are drawn on every pass, whether or not anything under them changed, so their
    // rectangles are always part of the reported change.
    for (VSTGUI::CView* overlay : overlays)
    {
        overlay->draw(offscreen.get());
        repainted.unite(overlay->getViewSize());
    }
    // The popup is drawn after the overlays, so it lies above them. Resetting the clip afterwards
    // leaves later draws into the buffer unclipped.
    root->drawPopup(offscreen.get(), 0, 0, repainted);
    offscreen->resetClipRect();
}

bool AFrame::showBuffer(CDrawContext* context)
{
    if (inPlace)
        return false;
    if (!suspended)
    {
        // The whole visible rectangle goes to the window at every draw; what
        // was repainted into the buffer only concerns the buffer.
        blitAround(offscreen.get(), context, visibleArea(), CRect(), CPoint(0, scroll));
    }
    // Returns true even while suspended, so drawChanged still reports the whole visible area.
    return true;
}

void AFrame::blitAround(VSTGUI::COffscreenContext* buffer, CDrawContext* context, const CRect& area,
                        const CRect& excluded, const CPoint& source)
{
    if (area.isEmpty())
        return;
    // Nothing is excluded, or the exclusion misses the area, so one copy does it all.
    if (excluded.isEmpty() || !area.rectOverlap(excluded))
    {
        buffer->copyFrom(context, area, source);
        return;
    }
    // Each piece is copied with its source shifted by the piece's offset from the area's corner,
    // so buffer pixels stay aligned with their destination.
    const auto piece = [&](const CRect& part) {
        blitAround(
            buffer, context, part, CRect(), CPoint(source.h + part.left - area.left, source.v + part.top - area.top));
    };
    const int overlapLeft = std::max(area.left, excluded.left);
    const int overlapRight = std::min(area.right, excluded.right);
    // The area is split around the overlap into full-height strips left and right of it, plus
    // strips above and below it within the overlap's columns. For example, area (0,0,100,100) with
    // excluded (40,30,60,70) gives (0,0,40,100), (60,0,100,100), (40,0,60,30) and (40,70,60,100).
    piece(CRect(area.left, area.top, std::min(excluded.left, area.right), area.bottom));
    piece(CRect(std::max(area.left, excluded.right), area.top, area.right, area.bottom));
    piece(CRect(overlapLeft, area.top, overlapRight, std::min(excluded.top, area.bottom)));
    piece(CRect(overlapLeft, std::max(area.top, excluded.bottom), overlapRight, area.bottom));
}

void AFrame::setDirty(bool state) { CControl::setDirty(state); }

void AFrame::addOverlayView(VSTGUI::CView* view)
{
    // Null is ignored, and a view added twice is kept once, so it is not drawn twice per pass.
    if (view != nullptr && std::find(overlays.begin(), overlays.end(), view) == overlays.end())
        overlays.push_back(view);
}

// Idle -----------------------------------------------------------------------

bool AFrame::idleTree(int pointerX, int pointerY)
{
    // A suspended frame skips the tree's idle entirely, hover included.
    if (root == nullptr || suspended)
        return false;
    // Hover reaches the tree only when the pointer moved since the last idle and no press is held,
    // so a drag never produces hover events.
    if ((pointerX != hoverX || pointerY != hoverY) && !pressed)
    {
        const CPoint pointer(pointerX, pointerY);
        root->mouseMoved(rootX(pointer), rootY(pointer));
        hoverX = pointerX;
        hoverY = pointerY;
    }
    // Comparing the popup before and after the tree's idle tells whether a popup appeared during
    // this tick. If one did, lookForPointer checks at once instead of waiting for its interval.
    const AWindow* popupBefore = root->getPopup();
    root->idle();
    if (root != nullptr)
        lookForPointer(root->getPopup() != popupBefore);
    // A tree found up to date stays so until a change is counted.
    const uint32_t changes = AComponent::treeChangeCount();
    if (treeUpToDate && changes == upToDateAt)
        return false;
    // A stale tree is asked again at every idle, since the cached answer only short-cuts the
    // up-to-date case.
    treeUpToDate = root->isUpToDate();
    upToDateAt = changes;
    return !treeUpToDate;
}

void AFrame::idle(int pointerX, int pointerY)
{
    if (idleTree(pointerX, pointerY))
        setDirty(true);
}

void AFrame::idleInvalidate(int pointerX, int pointerY)
{
    if (!idleTree(pointerX, pointerY))
        return;
    if (paintsInPlace())
    {
        // Painting over the window's image would lose the tree's pixels: the
        // next draw shows the whole control instead.
        showWhole = true;
        setDirty(true);
    }
    else
    {
        // With a separate image, the control's whole rectangle is invalidated, and drawRect
        // repaints the dirty tree and copies it.
        invalidRect(size);
    }
}

// Events ---------------------------------------------------------------------

VSTGUI::CMouseEventResult AFrame::onMouseDown(const CPoint& where, int32_t buttons)
{
    if (root == nullptr)
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Pressed before the tree hears of it: a widget may run a modal menu in
    // its mouse-down, and the release then comes inside that run, or never.
    pressed = true;
    // Drag tracking starts at the press point, so the onMouseMoved call below sees no movement and
    // does not drag.
    dragX = where.h;
    dragY = where.v;
    pressButtons = buttons;
    if ((buttons & kPressButtons) != 0)
    {
        // These anchor drag scrolling: the offset becomes pressScroll plus how far the pointer has
        // moved up since the press. With pressScroll 100, pressY 200 and the pointer now at 150,
        // scroll goes to 150.
        pressScroll = scroll;
        pressY = where.v;
    }
    // A press into a window of the tree's own gives it the keyboard, as a
    // click into any window does, before the press may run a menu.
    if (AWindow* shown = root->getPopup();
        shown != nullptr && !shown->isTransient() && shown->hitTest(rootX(where), rootY(where)) && cframe != nullptr)
        cframe->keyboardForOwnWindow();
    // rootTookDown records whether the tree handled the press. When it did, dragging never scrolls
    // the frame.
    rootTookDown = root->mouseDown(rootX(where), rootY(where), buttons);
    if (!pressed)
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents; // a menu took the rest of the press
    // The press is then handled as a move, so auto-scroll near an edge starts at once.
    return onMouseMoved(where, buttons);
}

VSTGUI::CMouseEventResult AFrame::onMouseMoved(const CPoint& where, int32_t buttons)
{
    // Every move is recorded, pressed or not, because the editor's idle hands this pointer back
    // for hover.
    lastPointerX = where.h;
    lastPointerY = where.v;
    if ((buttons & kPressButtons) == 0)
        return VSTGUI::kMouseEventHandled;
    // Dragging needs the pointer to have moved and the same buttons as the press; a different
    // button mix is ignored.
    if ((where.h != dragX || where.v != dragY) && buttons == pressButtons && root != nullptr)
    {
        dragX = where.h;
        dragY = where.v;
        const bool rootTookDrag = root->mouseDragged(rootX(where), rootY(where), buttons);
        // The frame scrolls only when the tree handled neither the press nor this drag.
        if (!rootTookDrag && !rootTookDown && scrollable)
            setScrollOffset(pressScroll + pressY - where.v);
    }
    // Auto-scroll fires on every pressed move event, moved or not. It steps by kAutoScrollStep
    // while the pointer's window y is below kAutoScrollZone, or within that distance of the
    // control's bottom. setScrollOffset clamps the result.
    if (autoScroll && scrollable)
    {
        if (where.v < kAutoScrollZone)
            setScrollOffset(scroll - kAutoScrollStep);
        else if (size.bottom - where.v < kAutoScrollZone)
            setScrollOffset(scroll + kAutoScrollStep);
    }
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult AFrame::onMouseExited(const CPoint&, int32_t)
{
    if (!pressed)
        pointerLeft();
    return VSTGUI::kMouseEventHandled;
}

void AFrame::pointerLeft()
{
    // Out of every component, and where the idle's hover does not go back in.
    lastPointerX = hoverX = -1;
    lastPointerY = hoverY = -1;
    if (root != nullptr)
        root->mouseExited();
}

void AFrame::lookForPointer(bool justShown)
{
    AWindow* shown = root->getPopup();
    if (pressed || cframe == nullptr || shown == nullptr || !shown->isTransient())
        return;
    const int64_t now = millisecondClock();
    // The display round trip is limited to one every kPointerLookMs, except right after a popup
    // appears.
    if (!justShown && now - lastPointerLook < kPointerLookMs)
        return;
    lastPointerLook = now;
    if (!cframe->isPointerInWindow())
        pointerLeft();
}

VSTGUI::CMouseEventResult AFrame::onMouseUp(const CPoint& where, int32_t buttons)
{
    // The tree hears the release before pressed clears, so a widget reading isPressed during its
    // mouseUp still sees the press.
    if (root != nullptr)
        root->mouseUp(rootX(where), rootY(where), buttons);
    pressed = false;
    return VSTGUI::kMouseEventHandled;
}

bool AFrame::onWheel(const CPoint& where, float distance, int32_t) { return scrollByWheel(nullptr, where, distance); }

bool AFrame::scrollByWheel(CDrawContext*, const CPoint&, float distance)
{
    if (root == nullptr)
        return false;
    if (!scrollable)
        return true;
    // Positive distance scrolls up: one notch of 1.0 moves the offset by -30 pixels before
    // clamping.
    scroll = clampScroll(scroll + static_cast<int>(distance * -static_cast<float>(kWheelStep)));
    setDirty(true);
    return true;
}

bool AFrame::keyDown(const VSTGUI::VstKeyCode& key) { return root != nullptr && root->keyDown(key); }
bool AFrame::keyUp(const VSTGUI::VstKeyCode& key) { return root != nullptr && root->keyUp(key); }

void AFrame::valueChanged(VSTGUI::CControl*) {}

// Scrolling and size ---------------------------------------------------------

int AFrame::clampScroll(int offset) const
{
    if (root == nullptr)
        return 0;
    // range is how far the root extends below the visible height. A root 500 tall in a control 300
    // tall allows 0 to 200; a shorter root allows only 0.
    const int range = std::max(0, root->getHeight() - size.height());
    return std::clamp(offset, 0, range);
}

void AFrame::setScrollable(bool state)
{
    scrollable = state;
    if (state)
        doubleBuffer = true;
}

void AFrame::setScrollOffset(int offset)
{
    if (root == nullptr)
        return;
    scroll = clampScroll(offset);
    setDirty(true);
}

bool AFrame::setVisibleSize(int newWidth, int newHeight, int newScroll)
{
    // suspended is held for the whole resize. Draws triggered by the CFrame and host resizes then
    // paint nothing in place and copy nothing to the window.
    suspended = true;
    const CRect resized(size.left, size.top, size.left + newWidth, size.top + newHeight);
    setViewSize(resized, true);
    setMouseableArea(resized);
    // -1 keeps the current offset, which is then clamped to the new height.
    if (newScroll != -1)
        scroll = newScroll;
    scroll = clampScroll(scroll);
    if (cframe != nullptr)
        cframe->setSize(resized.right, resized.bottom);
    if (instrumentInterface != nullptr)
        instrumentInterface->sizeWindow(resized.right, resized.bottom);
    if (cframe != nullptr)
    {
        // Every CFrame view is invalidated, so the whole window repaints at its new size.
        for (int32_t i = 0; i < cframe->getNbViews(); ++i)
            cframe->getView(i)->invalid();
        cframe->setDirty(true);
    }
    suspended = false;
    return true;
}

bool AFrame::setFrameSize(int newWidth, int newHeight)
{
    if (cframe != nullptr)
        cframe->setSize(newWidth, newHeight);
    // Unlike setVisibleSize, the view size is left alone. Only the mouse area, the stored width
    // and height and the CFrame change, and scroll is clamped against the new height directly.
    setMouseableArea(CRect(size.left, size.top, size.left + newWidth, size.top + newHeight));
    width = newWidth;
    height = newHeight;
    if (scrollable && root != nullptr)
    {
        scroll = std::clamp(scroll, 0, std::max(0, root->getHeight() - newHeight));
        setDirty(true);
    }
    return true;
}

void AFrame::swapWith(VSTGUI::CView* view)
{
    if (cframe == nullptr)
        return;
    cframe->addView(view);
    cframe->removeView(this, false);
}

// Option menus ---------------------------------------------------------------

bool AFrame::showOptionMenu(VSTGUI::COptionMenu* menu)
{
    if (menu == nullptr || cframe == nullptr)
        return false;
    // Only one menu is attached at a time; the previous one goes back to its widget unreleased.
    if (shownMenu != nullptr)
        cframe->removeView(shownMenu, false);
    shownMenu = menu;
    // When scrolled, the menu's rectangle is moved by origin.v - scroll so it sits where the
    // scrolled root shows it. At scroll 120 with origin 0, it moves 120 pixels up.
    if (scroll > 0)
    {
        CRect moved = menu->getViewSize();
        moved.offset(0, origin.v - scroll);
        menu->setViewSize(moved, true);
        menu->setMouseableArea(moved);
    }
    cframe->addView(menu);
    const bool picked = menu->takeFocus();
    // The menu's modal run took the rest of the press that opened it: its
    // release does not come here, and hover goes on without it.
    pressed = false;
    return picked;
}

void AFrame::removeOptionMenu(bool release)
{
    if (shownMenu == nullptr)
        return;
    VSTGUI::COptionMenu* menu = shownMenu;
    // shownMenu is cleared before the CFrame removal, so a removeOptionMenu or forgetOptionMenu
    // reached during that removal finds nothing to remove.
    shownMenu = nullptr;
    if (cframe != nullptr)
        cframe->removeView(menu, release);
}

void AFrame::forgetOptionMenu(VSTGUI::COptionMenu* menu)
{
    if (menu != nullptr && menu == shownMenu)
        removeOptionMenu(false);
}

void AFrame::ownWindowClosed()
{
    if (cframe != nullptr)
        cframe->giveKeyboardToHost();
}

void AFrame::detach()
{
    // The menu goes first and is not released. The root's children are hidden, but the root itself
    // stays owned. Freeing the buffer makes the next draw build a new one in prepareBuffer.
    removeOptionMenu(false);
    if (root != nullptr)
        for (AComponent* child : root->getChildren())
            child->setVisible(false);
    offscreen.reset();
}
