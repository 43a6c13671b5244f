/*
 * Implements a plotting pane that maps a rectangle of data onto a content area with optional
 * scroll-and-zoom bars, and gives its subclass data coordinates for both drawing and mouse input.
 * Zoom picks how much of each span shows and scroll picks where that slice lies. The
 * derived-geometry helpers turn those two values into thumb and handle pixels, and screenToData
 * and dataToScreen turn them into positions. drawClipped holds the draw context only while it
 * runs, so the drawing operations do nothing at any other time. Mouse handlers choose a region
 * with the hit tests, update scroll or zoom, and push the result to linked panes through
 * syncLinkedPanes.
 */
#include "widgets/panes/TarnScrollablePane.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"

using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// How far beyond the clip a drawn position may lie before it is pulled in:
// enough for any pen, small enough that a line to a far-away point stays cheap.
constexpr float kPixelReach = 64.0f;

// Also rejects spans whose difference overflows: low -3e38 and high 3e38 are each finite, but high
// - low is infinite.
bool isUsableSpan(float low, float high)
{
    return std::isfinite(low) && std::isfinite(high) && std::isfinite(high - low) && high > low;
}

// std::max returns its first argument when the comparison fails, so a NaN input comes out as 0.
float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// Cuts the segment a-b to the box; false when nothing of it lies inside.
bool clipSegment(TarnScrollablePane::DataPoint& a, TarnScrollablePane::DataPoint& b, float left, float top, float right,
                 float bottom)
{
    // Clips with the Liang–Barsky parametric method. Doubles keep precision when a point lies far
    // outside the box.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    double t0 = 0.0;
    double t1 = 1.0;
    // Each p/q pair is one edge: p < 0 means the segment enters across that edge, p > 0 means it
    // leaves, and q/p is the parameter where it crosses.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x) - left,
                         static_cast<double>(right) - a.x,
                         static_cast<double>(a.y) - top,
                         static_cast<double>(bottom) - a.y};
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this edge, so it is either wholly outside (q < 0) or places
        // no limit on t.
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    // Both new ends are computed from the original start, so changing a cannot skew the
    // computation of b.
    const TarnScrollablePane::DataPoint start = a;
    if (t1 < 1.0)
        b = {static_cast<float>(start.x + t1 * dx), static_cast<float>(start.y + t1 * dy)};
    if (t0 > 0.0)
        a = {static_cast<float>(start.x + t0 * dx), static_cast<float>(start.y + t0 * dy)};
    return true;
}

} // namespace

// Each colour pointer is dereferenced, so none may be null.
TarnScrollablePane::TarnScrollablePane(InstrumentInterface*, int width, int height, float xMinimum, float xMaximum,
                                       float yMinimum, float yMaximum, int hBar, int vBar, const CColor* background,
                                       const CColor* bar, const CColor* thumb, const CColor* reserved,
                                       const CColor* zoomHandle, const CColor* corner)
    : backgroundColour(*background),
      barColour(*bar),
      thumbColour(*thumb),
      reservedColour(*reserved),
      zoomHandleColour(*zoomHandle),
      cornerColour(*corner)
{
    setGeometry(width, height, xMinimum, xMaximum, yMinimum, yMaximum, hBar, vBar);
}

bool TarnScrollablePane::isUsableRange(float xMinimum, float xMaximum, float yMinimum, float yMaximum)
{
    return isUsableSpan(xMinimum, xMaximum) && isUsableSpan(yMinimum, yMaximum);
}

void TarnScrollablePane::setGeometry(int newWidth, int newHeight, float xMinimum, float xMaximum, float yMinimum,
                                     float yMaximum, int hBar, int vBar)
{
    // An unusable range leaves the previous one (0..1 from the member initialisers on first use),
    // so xSpan and ySpan never reach zero or infinity.
    if (isUsableRange(xMinimum, xMaximum, yMinimum, yMaximum))
    {
        xMin = xMinimum;
        xMax = xMaximum;
        yMin = yMinimum;
        yMax = yMaximum;
        xSpan = xMax - xMin;
        ySpan = yMax - yMin;
    }
    hBarHeight = static_cast<float>(hBar);
    vBarWidth = static_cast<float>(vBar);
    // The bars are subtracted from the whole size: 300 x 200 with a 12-pixel bar each way leaves a
    // 288 x 188 content area.
    contentWidth = static_cast<float>(newWidth - vBar);
    contentHeight = static_cast<float>(newHeight - hBar);
    width = newWidth;
    height = newHeight;
    // Scroll is reset but zoom is not, so the same share of the new span stays visible.
    scrollX = 0.0f;
    scrollY = 0.5f;
    vThumbDrag = hThumbDrag = vZoomDrag = hZoomDrag = false;
    grabOffset = 0;
}

void TarnScrollablePane::setRange(float xMinimum, float xMaximum, float yMinimum, float yMaximum)
{
    // Checked here as well, so that an unusable range also keeps the current scroll instead of
    // resetting it.
    if (!isUsableRange(xMinimum, xMaximum, yMinimum, yMaximum))
        return;
    // Rebuilds the whole size from the content and bar sizes, because setGeometry takes whole
    // sizes.
    setGeometry(static_cast<int>(contentWidth + vBarWidth),
                static_cast<int>(contentHeight + hBarHeight),
                xMinimum,
                xMaximum,
                yMinimum,
                yMaximum,
                static_cast<int>(hBarHeight),
                static_cast<int>(vBarWidth));
    markDirty();
}

void TarnScrollablePane::menuItemSelected(int) {}

void TarnScrollablePane::setBounds(int newX, int newY, int newWidth, int newHeight)
{
    // The bar sizes stay fixed, and only the content area grows or shrinks.
    contentWidth = static_cast<float>(newWidth) - vBarWidth;
    contentHeight = static_cast<float>(newHeight) - hBarHeight;
    AComponent::setBounds(newX, newY, newWidth, newHeight);
}

// --- derived geometry ------------------------------------------------------

float TarnScrollablePane::visibleFractionX() const { return ((xSpan - 1.0f) * zoomX + 1.0f) / xSpan; }
float TarnScrollablePane::visibleFractionY() const { return ((ySpan - 1.0f) * zoomY + 1.0f) / ySpan; }
// Example: contentWidth 500 with the default share gives a 400-pixel track, and a fraction of
// 0.505 gives a 202-pixel thumb.
int TarnScrollablePane::hThumbLength() const { return static_cast<int>(visibleFractionX() * hTrackLength()); }
int TarnScrollablePane::vThumbLength() const { return static_cast<int>(visibleFractionY() * vTrackLength()); }

int TarnScrollablePane::hThumbOffset() const
{
    // The thumb travels over the part of the track it does not cover: (400 - 202) * 0.5 = 99
    // pixels at half scroll.
    return static_cast<int>((hTrackLength() - static_cast<float>(hThumbLength())) * scrollX);
}

int TarnScrollablePane::vThumbOffset() const
{
    return static_cast<int>((vTrackLength() - static_cast<float>(vThumbLength())) * scrollY);
}

int TarnScrollablePane::hZoomHandleStart() const
{
    // Example: 0.2 * 500 - 10 gives 90 pixels of travel, so the handle starts at 400 + 90 * zoom.
    // At zoom 1 the handle ends at the content's right edge.
    const float travel = static_cast<float>(static_cast<int>(hZoomShare * contentWidth - kZoomHandleLength));
    return static_cast<int>(contentWidth - travel - kZoomHandleLength + travel * zoomX);
}

int TarnScrollablePane::vZoomHandleStart() const
{
    const float travel = static_cast<float>(static_cast<int>(vZoomShare * contentHeight - kZoomHandleLength));
    return static_cast<int>(contentHeight - travel - kZoomHandleLength + travel * zoomY);
}

// --- conversions -------------------------------------------------------------

TarnScrollablePane::DataPoint TarnScrollablePane::screenToData(float px, float py) const
{
    // Without content on an axis, the answer stays at xMin or yMax.
    DataPoint data{xMin, yMax};
    if (contentWidth > 0.0f)
    {
        const float fx = visibleFractionX();
        // Example: span 100, fraction 0.505, scroll 0.5 and px 250 of 500 give 100 * (0.495 * 0.5
        // + 0.505 * 0.5) = 50.
        data.x = xMin + xSpan * ((1.0f - fx) * scrollX + fx * px / contentWidth);
    }
    if (contentHeight > 0.0f)
    {
        const float fy = visibleFractionY();
        // y is measured down from yMax because screen rows grow downwards while data y grows
        // upwards.
        data.y = yMax - ySpan * ((1.0f - fy) * scrollY + fy * py / contentHeight);
    }
    return data;
}

// This is the inverse of screenToData, scaled by W - 1 and H - 1. The +0.5 makes the later int
// conversion round to the nearest pixel instead of truncating.
TarnScrollablePane::DataPoint TarnScrollablePane::dataToScreen(float x, float y)
{
    const float fx = visibleFractionX();
    const float fy = visibleFractionY();
    const float absX = static_cast<float>(getAbsoluteX(false));
    const float absY = static_cast<float>(getAbsoluteY(false));
    return {absX + ((x - xMin) / xSpan * (contentWidth - 1.0f) - contentWidth * scrollX * (1.0f - fx)) / fx + 0.5f,
            absY + ((yMax - y) / ySpan * (contentHeight - 1.0f) - contentHeight * scrollY * (1.0f - fy)) / fy + 0.5f};
}

// Example: with contentWidth 500, x -3 becomes 0 and x 500 becomes 499.
void TarnScrollablePane::clampToContent(int& x, int& y) const
{
    if (x < 0)
        x = 0;
    else if (static_cast<float>(x) >= contentWidth)
        x = static_cast<int>(contentWidth - 1.0f);
    if (y < 0)
        y = 0;
    else if (static_cast<float>(y) >= contentHeight)
        y = static_cast<int>(contentHeight - 1.0f);
}

// --- hit tests ---------------------------------------------------------------

namespace {
// The range is half-open, so a region's far edge belongs to the next region.
bool within(float value, float low, float high) { return value >= low && value < high; }
} // namespace

bool TarnScrollablePane::isInContent(int x, int y) const
{
    return within(static_cast<float>(x), 0.0f, contentWidth) && within(static_cast<float>(y), 0.0f, contentHeight);
}

// Runs from the track's end across the vertical bar's width, which includes the shared corner.
bool TarnScrollablePane::isInHZoomArea(int x, int y) const
{
    return within(static_cast<float>(x), hTrackLength(), contentWidth + vBarWidth)
           && within(static_cast<float>(y), contentHeight, contentHeight + hBarHeight);
}

bool TarnScrollablePane::isInHTrack(int x, int y) const
{
    return within(static_cast<float>(x), 0.0f, hTrackLength())
           && within(static_cast<float>(y), contentHeight, contentHeight + hBarHeight);
}

bool TarnScrollablePane::isInHThumb(int x, int y) const
{
    const int start = hThumbOffset();
    // Only the thumb's own extent is tested along x. It lies inside the track because its offset
    // and length stay within the track length.
    return x >= start && x < start + hThumbLength()
           && within(static_cast<float>(y), contentHeight, contentHeight + hBarHeight);
}

bool TarnScrollablePane::isInVZoomArea(int x, int y) const
{
    // Reaches down through the corner as well, but mouseDown tests the horizontal zoom area first,
    // so the corner goes to the horizontal zoom.
    return within(static_cast<float>(x), contentWidth, contentWidth + vBarWidth)
           && within(static_cast<float>(y), vTrackLength(), contentHeight + hBarHeight);
}

bool TarnScrollablePane::isInVTrack(int x, int y) const
{
    return within(static_cast<float>(x), contentWidth, contentWidth + vBarWidth)
           && within(static_cast<float>(y), 0.0f, vTrackLength());
}

bool TarnScrollablePane::isInVThumb(int x, int y) const
{
    const int start = vThumbOffset();
    return within(static_cast<float>(x), contentWidth, contentWidth + vBarWidth) && y >= start
           && y < start + vThumbLength();
}

// --- scroll and zoom -----------------------------------------------------------

void TarnScrollablePane::scrollXFromThumb(float position)
{
    // Travel is the track length minus the thumb. A thumb that fills the track leaves no travel
    // and pins scroll to 0.
    const float travel = hTrackLength() - static_cast<float>(hThumbLength());
    scrollX = travel > 0.0f ? clamp01(position / travel) : 0.0f;
}

void TarnScrollablePane::scrollYFromThumb(float position)
{
    const float travel = vTrackLength() - static_cast<float>(vThumbLength());
    scrollY = travel > 0.0f ? clamp01(position / travel) : 0.0f;
}

void TarnScrollablePane::zoomXFromPosition(float x)
{
    // The zoom area runs from the track's end to the content's right edge. Example: with 100
    // pixels of length, x 450 on a 400-pixel track gives zoom 0.5.
    const float length = contentWidth - hTrackLength();
    if (length > 0.0f)
        zoomX = clamp01((x - hTrackLength()) / length);
}

void TarnScrollablePane::zoomYFromPosition(float y)
{
    const float length = contentHeight - vTrackLength();
    if (length > 0.0f)
        zoomY = clamp01((y - vTrackLength()) / length);
}

// The link runs one way only, and the same pane can be added more than once.
void TarnScrollablePane::linkPane(TarnScrollablePane* pane) { linkedPanes.push_back(pane); }

void TarnScrollablePane::unlinkPane(TarnScrollablePane* pane)
{
    // Removes only the first matching entry.
    auto found = std::find(linkedPanes.begin(), linkedPanes.end(), pane);
    if (found != linkedPanes.end())
        linkedPanes.erase(found);
}

// exclude keeps a follower from pushing the values straight back to the pane it copied them from.
void TarnScrollablePane::syncLinkedPanes(TarnScrollablePane* exclude)
{
    for (TarnScrollablePane* pane : linkedPanes)
        if (pane != exclude)
            pane->followPane(this);
}

void TarnScrollablePane::followPane(TarnScrollablePane* source)
{
    // The inequality check also ends propagation around a cycle of links, because a pane that
    // already holds the values does not sync again.
    if (contentWidth == source->contentWidth && (scrollX != source->scrollX || zoomX != source->zoomX))
    {
        scrollX = source->scrollX;
        zoomX = source->zoomX;
        syncLinkedPanes(source);
        markDirty();
    }
    if (contentHeight == source->contentHeight && (scrollY != source->scrollY || zoomY != source->zoomY))
    {
        scrollY = source->scrollY;
        zoomY = source->zoomY;
        syncLinkedPanes(source);
        markDirty();
    }
}

// --- drawing the pane ----------------------------------------------------------

void TarnScrollablePane::draw(VSTGUI::CDrawContext* drawContext, int atX, int atY)
{
    drawClipped(drawContext, atX, atY, CRect(atX, atY, atX + width, atY + height));
}

void TarnScrollablePane::drawClipped(VSTGUI::CDrawContext* drawContext, int atX, int atY, const CRect& clip)
{
    // Stored so the drawing operations can reach the context; it is cleared at the end so calls
    // made after drawing do nothing.
    context = drawContext;
    penInContext = false;
    CRect previousClip;
    drawContext->getClipRect(previousClip);
    if (hasContent())
    {
        CRect area = clip;
        // The clip is limited to the content rectangle so drawContent cannot paint over the bars.
        area.bound(CRect(atX,
                         atY,
                         static_cast<int>(static_cast<float>(atX) + contentWidth),
                         static_cast<int>(static_cast<float>(atY) + contentHeight)));
        area.bound(previousClip); // never beyond what the caller clipped to
        drawContext->setClipRect(area);
        if (!area.isEmpty())
        {
            if (backgroundColour != VSTGUI::kTransparentCColor)
            {
                drawContext->setFillColor(backgroundColour);
                drawContext->setFrameColor(backgroundColour);
                drawContext->fillRect(CRect(area.left, area.top, area.right - 1, area.bottom - 1));
            }
            else if (APanel* panel = getParentPanel())
            {
                // Repaints the parent panel's picture under the area when this pane has no opaque
                // background.
                panel->drawBackground(drawContext, area, CPoint(x - atX + area.left, y - atY + area.top), 255);
            }
            const float fx = visibleFractionX();
            const float fy = visibleFractionY();
            // These are the data edges of the visible window. Example: span 100, fraction 0.505
            // and scroll 0.5 give left 24.75 and right 75.25.
            drawContent(xMin + xSpan * (1.0f - fx) * scrollX,
                        xMin + xSpan * ((1.0f - fx) * scrollX + fx),
                        yMax - ySpan * ((1.0f - fy) * scrollY + fy),
                        yMax - ySpan * (1.0f - fy) * scrollY,
                        static_cast<int>(contentWidth),
                        static_cast<int>(contentHeight));
        }
        // The caller's clip is restored before the bars are drawn, because the bars lie outside
        // the content.
        drawContext->setClipRect(previousClip);
    }
    drawBars(atX, atY);
    context = nullptr;
}

void TarnScrollablePane::drawBars(int atX, int atY)
{
    // Edges are inclusive, hence the -1 on each far side.
    auto box = [&](float left, float top, float right, float bottom) {
        context->drawRect(CRect(static_cast<int>(static_cast<float>(atX) + left),
                                static_cast<int>(static_cast<float>(atY) + top),
                                static_cast<int>(static_cast<float>(atX) + right),
                                static_cast<int>(static_cast<float>(atY) + bottom)),
                          VSTGUI::kDrawFilledAndStroked);
    };
    const float W = contentWidth;
    const float H = contentHeight;
    const bool hBar = hBarHeight != 0.0f;
    const bool vBar = vBarWidth != 0.0f;
    const bool hZoom = hBar && hZoomShare != 0.0f;
    const bool vZoom = vBar && vZoomShare != 0.0f;
    const float Th = hTrackLength();
    const float Tv = vTrackLength();

    // Layers are painted from back to front: zoom areas, handles, tracks, thumbs, then the corner
    // over everything.
    context->setFillColor(kZoomAreaFill);
    context->setFrameColor(kZoomAreaFrame);
    if (hZoom)
        box(Th, H, W - 1, H + hBarHeight - 1);
    if (vZoom)
        box(W, Tv, W + vBarWidth - 1, H - 1);

    // Only the fill changes, so the handles keep the zoom areas' frame colour.
    context->setFillColor(zoomHandleColour);
    if (hZoom)
    {
        const auto start = static_cast<float>(hZoomHandleStart());
        box(start, H, start + kZoomHandleLength - 1, H + hBarHeight - 1);
    }
    if (vZoom)
    {
        const auto start = static_cast<float>(vZoomHandleStart());
        box(W, start, W + vBarWidth - 1, start + kZoomHandleLength - 1);
    }

    context->setFillColor(barColour);
    context->setFrameColor(barColour);
    if (hBar)
        box(0, H, Th - 1, H + hBarHeight - 1);
    if (vBar)
        box(W, 0, W + vBarWidth - 1, Tv - 1);

    context->setFillColor(thumbColour);
    if (hBar)
    {
        const auto start = static_cast<float>(hThumbOffset());
        box(start, H, start + static_cast<float>(hThumbLength()) - 1, H + hBarHeight - 1);
    }
    if (vBar)
    {
        const auto start = static_cast<float>(vThumbOffset());
        box(W, start, W + vBarWidth - 1, start + static_cast<float>(vThumbLength()) - 1);
    }

    if (hBar && vBar)
    {
        context->setFillColor(cornerColour);
        context->setFrameColor(cornerColour);
        box(W, H, W + vBarWidth - 1, H + hBarHeight - 1);
    }
}

// --- mouse -------------------------------------------------------------------

bool TarnScrollablePane::mouseDown(int x, int y, int buttons)
{
    // A release swallowed by a modal menu must not keep the next one from
    // reaching the content.
    menuShown = false;
    pressed = true;
    // Regions are tried in a fixed order, so the shared corner counts as horizontal zoom and a
    // thumb counts before its track.
    if (isInHZoomArea(x, y))
    {
        zoomXFromPosition(static_cast<float>(x));
        hZoomDrag = true;
    }
    else if (isInVZoomArea(x, y))
    {
        zoomYFromPosition(static_cast<float>(y));
        vZoomDrag = true;
    }
    else if (isInHThumb(x, y) || isInHTrack(x, y))
    {
        // A click on the track outside the thumb centres the thumb on the pointer before the drag
        // starts.
        if (!isInHThumb(x, y))
            scrollXFromThumb(static_cast<float>(x - hThumbLength() / 2));
        hThumbDrag = true;
        // The grab point within the thumb is kept, so dragging moves the thumb without a jump.
        // Both bars share this one field, because only one drag runs at a time.
        grabOffset =
            static_cast<int>(static_cast<float>(x) - (hTrackLength() - static_cast<float>(hThumbLength())) * scrollX);
    }
    else if (isInVThumb(x, y) || isInVTrack(x, y))
    {
        if (!isInVThumb(x, y))
            scrollYFromThumb(static_cast<float>(y - vThumbLength() / 2));
        vThumbDrag = true;
        grabOffset =
            static_cast<int>(static_cast<float>(y) - (vTrackLength() - static_cast<float>(vThumbLength())) * scrollY);
    }
    else if (isInContent(x, y))
    {
        if (menu != nullptr && buttons == VSTGUI::kRButton)
        {
            // A right click that opens the menu clears pressed, so mouseDragged ignores any motion
            // until the next press.
            pressed = false;
            showMenuAt(x, y);
            return true;
        }
        const DataPoint data = screenToData(static_cast<float>(x), static_cast<float>(y));
        contentPressed = true;
        if (contentMouseDown(data.x, data.y, buttons))
            markDirty();
        return true;
    }
    else
    {
        // Presses on none of the regions are consumed without a sync or a repaint.
        return true;
    }
    // Only bar presses reach this point; content presses returned earlier.
    syncLinkedPanes(nullptr);
    markDirty();
    return true;
}

bool TarnScrollablePane::autoScroll(int& x, int& y)
{
    bool scrolled = false;
    const float W = contentWidth;
    const float H = contentHeight;
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    if (fx >= W || fx < 0.0f)
    {
        // Only one axis scrolls per call, and x wins. Example: W 200 and fx 230 give a step of
        // min(3, 4) = 3 pixels, so scrollX grows by 3 / 200 = 0.015.
        if (fx >= W)
            scrollX = std::min(1.0f, scrollX + std::min(3.0f, 1.0f + 0.1f * (fx - W)) / W);
        else
            scrollX = std::max(0.0f, scrollX - std::min(3.0f, 1.0f - 0.1f * fx) / W);
        scrolled = true;
    }
    else if (fy >= H || fy < 0.0f)
    {
        if (fy >= H)
            scrollY = std::min(1.0f, scrollY + std::min(3.0f, 1.0f + 0.1f * (fy - H)) / H);
        else
            scrollY = std::max(0.0f, scrollY - std::min(3.0f, 1.0f - 0.1f * fy) / H);
        scrolled = true;
    }
    if (scrolled)
    {
        // The pointer is pulled back to the content edge, so the subclass sees a drag at the
        // visible border.
        clampToContent(x, y);
        syncLinkedPanes(nullptr);
    }
    return scrolled;
}

bool TarnScrollablePane::mouseDragged(int x, int y, int buttons)
{
    // Drags after a menu press, or with no press at all, are ignored.
    if (!pressed)
        return false;
    if (hZoomDrag || vZoomDrag)
    {
        if (hZoomDrag)
            zoomXFromPosition(static_cast<float>(x));
        if (vZoomDrag)
            zoomYFromPosition(static_cast<float>(y));
    }
    else if (hThumbDrag || vThumbDrag)
    {
        if (hThumbDrag)
            scrollXFromThumb(static_cast<float>(x - grabOffset));
        if (vThumbDrag)
            scrollYFromThumb(static_cast<float>(y - grabOffset));
    }
    else
    {
        // Each drag event outside the content scrolls by one more step, so holding the pointer
        // still does not keep scrolling.
        bool repaint = hasContent() && autoScroll(x, y);
        if (isInContent(x, y) && contentPressed)
        {
            const DataPoint data = screenToData(static_cast<float>(x), static_cast<float>(y));
            // The call comes first so that || cannot skip it when repaint is already true.
            repaint = contentMouseDragged(data.x, data.y, buttons) || repaint;
        }
        if (repaint)
            markDirty();
        return true;
    }
    syncLinkedPanes(nullptr);
    markDirty();
    return true;
}

bool TarnScrollablePane::mouseUp(int x, int y, int buttons)
{
    // This is the release that belonged to the menu's modal loop, so it is swallowed once.
    if (menuShown)
    {
        menuShown = false;
        return true;
    }
    pressed = false;
    // The clamp makes the release land inside the visible window even when it happens off the
    // content. contentMouseUp is called on every release that reaches this point, including ones
    // that began on a bar.
    clampToContent(x, y);
    const DataPoint data = screenToData(static_cast<float>(x), static_cast<float>(y));
    const bool repaint = contentMouseUp(data.x, data.y, buttons);
    vThumbDrag = hThumbDrag = vZoomDrag = hZoomDrag = false;
    contentPressed = false;
    if (repaint)
        markDirty();
    return true;
}

bool TarnScrollablePane::mouseMoved(int x, int y)
{
    // The position is not clamped, so moves over the bars report data points outside the visible
    // window.
    const DataPoint data = screenToData(static_cast<float>(x), static_cast<float>(y));
    contentMouseMoved(data.x, data.y, 0);
    return true;
}

// --- menu ----------------------------------------------------------------------

void TarnScrollablePane::showMenuAt(int x, int y)
{
    if (menu == nullptr)
        return;
    const int left = x + getAbsoluteX(true);
    const int top = y + getAbsoluteY(true);
    // A zero-size rectangle at the absolute click position anchors the menu there.
    const CRect where(left, top, left, top);
    menu->setViewSize(where, true);
    menu->setMouseableArea(where);
    // Set before the menu shows, so the release that follows its modal loop is swallowed by
    // mouseUp.
    menuShown = true;
    if (AFrame* frame = getFrame())
        frame->showOptionMenu(menu);
}

void TarnScrollablePane::valueChanged(VSTGUI::CControl* control)
{
    // Reacts only to the pane's own menu.
    if (control != nullptr && control == menu)
        menuItemSelected(menu->getCurrentIndex(false));
}

// --- drawing operations ----------------------------------------------------------

CPoint TarnScrollablePane::toPixel(const DataPoint& screen) const
{
    CRect clip;
    context->getClipRect(clip);
    const float left = static_cast<float>(clip.left) - kPixelReach;
    const float top = static_cast<float>(clip.top) - kPixelReach;
    const float right = static_cast<float>(clip.right) + kPixelReach;
    const float bottom = static_cast<float>(clip.bottom) + kPixelReach;
    // A NaN fails both comparisons and lands outside, where nothing is drawn.
    const float px = screen.x >= left ? std::min(screen.x, right) : left;
    const float py = screen.y >= top ? std::min(screen.y, bottom) : top;
    // Example: with a clip from 0 to 500 a point at x 1e9 becomes 564, which fits easily in an
    // int.
    return CPoint(static_cast<int>(px), static_cast<int>(py));
}

void TarnScrollablePane::moveTo(float x, float y)
{
    if (context == nullptr)
        return;
    pen = dataToScreen(x, y);
    penInContext = false;
}

void TarnScrollablePane::lineTo(float x, float y)
{
    if (context == nullptr)
        return;
    // The pen always moves to the new target, even when nothing is drawn, so the next lineTo
    // starts from the right place.
    const DataPoint previous = pen;
    const DataPoint target = dataToScreen(x, y);
    pen = target;
    DataPoint from = previous;
    DataPoint to = target;
    const bool finite = std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y);
    CRect clip;
    context->getClipRect(clip);
    // The line is cut a little outside the clip, so the part that shows is
    // exact while a point far outside costs no more than one nearby.
    if (!finite
        || !clipSegment(from,
                        to,
                        static_cast<float>(clip.left) - kPixelReach,
                        static_cast<float>(clip.top) - kPixelReach,
                        static_cast<float>(clip.right) + kPixelReach,
                        static_cast<float>(clip.bottom) + kPixelReach))
    {
        // A skipped segment leaves the context's pen elsewhere, so the next visible segment must
        // start with moveTo.
        penInContext = false;
        return;
    }
    // Successive uncut lines continue one path (a dashed line keeps its phase).
    const bool startCut = from.x != previous.x || from.y != previous.y;
    if (!penInContext || startCut)
        context->moveTo(CPoint(static_cast<int>(from.x), static_cast<int>(from.y)));
    context->lineTo(CPoint(static_cast<int>(to.x), static_cast<int>(to.y)));
    // When the end was cut, the context's pen no longer stands at the target.
    penInContext = to.x == target.x && to.y == target.y;
}

void TarnScrollablePane::drawLine(float x0, float y0, float x1, float y1)
{
    moveTo(x0, y0);
    lineTo(x1, y1);
}

void TarnScrollablePane::drawPixel(float x, float y)
{
    if (context == nullptr)
        return;
    // Drawn in the current frame colour.
    context->drawPoint(toPixel(dataToScreen(x, y)), context->getFrameColor());
}

void TarnScrollablePane::drawDot(float x, float y, float radius, bool filled)
{
    if (context == nullptr)
        return;
    const CPoint p = toPixel(dataToScreen(x, y));
    const auto px = static_cast<float>(p.h);
    const auto py = static_cast<float>(p.v);
    // Example: radius 4 gives a box reaching 3 pixels each way from the centre.
    const CRect box(static_cast<int>(px - radius + 1.0f),
                    static_cast<int>(py - radius + 1.0f),
                    static_cast<int>(px + radius - 1.0f),
                    static_cast<int>(py + radius - 1.0f));
    context->drawEllipse(box, filled ? VSTGUI::kDrawFilledAndStroked : VSTGUI::kDrawStroked);
}

void TarnScrollablePane::drawRectangle(float x0, float y0, float x1, float y1, bool filled)
{
    if (context == nullptr)
        return;
    const CPoint a = toPixel(dataToScreen(x0, y0));
    const CPoint b = toPixel(dataToScreen(x1, y1));
    // normalize orders the corners, since data y grows upwards while screen y grows downwards.
    context->drawRect(CRect(a.h, a.v, b.h, b.v).normalize(),
                      filled ? VSTGUI::kDrawFilledAndStroked : VSTGUI::kDrawStroked);
}

void TarnScrollablePane::drawPolygon(const DataPoint* points, int count, bool filled)
{
    // points must hold at least count entries.
    if (context == nullptr || points == nullptr || count <= 0)
        return;
    std::vector<CPoint> pixels;
    pixels.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pixels.push_back(toPixel(dataToScreen(points[i].x, points[i].y)));
    context->drawPolygon(pixels.data(), count, filled ? VSTGUI::kDrawFilledAndStroked : VSTGUI::kDrawStroked);
}

void TarnScrollablePane::drawXorRectangle(float x0, float y0, float x1, float y1)
{
    if (context == nullptr)
        return;
    const DataPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // The draw mode is always reset to copy afterwards, whatever it was before the call.
    context->setDrawMode(VSTGUI::kXorMode);
    drawPolygon(corners, 4, true);
    context->setDrawMode(VSTGUI::kCopyMode);
}

void TarnScrollablePane::drawText(float x, float y, const char* text)
{
    if (context == nullptr || text == nullptr)
        return;
    const CPoint p = toPixel(dataToScreen(x, y));
    context->setFont(VSTGUI::kNormalFontSmall);
    const VSTGUI::CCoord textWidth = context->getStringWidth(text);
    // The box is 12 pixels high and starts at the point, so the text runs rightwards from it,
    // vertically centred.
    context->drawString(text, CRect(p.h, p.v - 6, p.h + textWidth, p.v + 6), false, VSTGUI::kCenterText);
}

void TarnScrollablePane::drawBitmapAt(VSTGUI::CBitmap* bitmap, float x, float y, int boxWidth, int boxHeight, int frame)
{
    if (context == nullptr || bitmap == nullptr)
        return;
    const int w = boxWidth < 0 ? bitmap->getWidth() : boxWidth;
    const int h = boxHeight < 0 ? bitmap->getHeight() : boxHeight;
    const CPoint p = toPixel(dataToScreen(x, y));
    const int left = p.h - w / 2;
    const int top = p.v - h / 2;
    // Frames are stacked vertically in the strip, so frame 2 of a 16-pixel-high box starts at
    // source row 32.
    bitmap->drawTransparent(context, CRect(left, top, left + w, top + h), CPoint(0, frame * h));
}

void TarnScrollablePane::setFillColor(const CColor& colour)
{
    // Like the other state setters, this does nothing outside drawClipped.
    if (context != nullptr)
        context->setFillColor(colour);
}

void TarnScrollablePane::setFrameColor(const CColor& colour)
{
    if (context != nullptr)
        context->setFrameColor(colour);
}

void TarnScrollablePane::setFontColor(const CColor& colour)
{
    if (context != nullptr)
        context->setFontColor(colour);
}

void TarnScrollablePane::setLineWidth(int lineWidth)
{
    if (context != nullptr)
        context->setLineWidth(lineWidth);
}

void TarnScrollablePane::setLineStyle(int style)
{
    // The int is passed straight to the context as a VSTGUI::CLineStyle value.
    if (context != nullptr)
        context->setLineStyle(static_cast<VSTGUI::CLineStyle>(style));
}

void TarnScrollablePane::setDrawMode(int mode)
{
    if (context != nullptr)
        context->setDrawMode(static_cast<VSTGUI::CDrawMode>(mode));
}
