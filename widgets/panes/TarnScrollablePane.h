// A plotting surface: shows a window onto a rectangle of two-dimensional data
// (x and y in the caller's units, y growing upwards) in its content area, with
// an optional horizontal bar below the content and an optional vertical bar to
// its right. Each bar is a scroll track with a thumb followed by a zoom area
// with a 10-pixel handle. The pane converts between data and pixels, hands
// mouse presses on the content to its subclass in data coordinates, scrolls
// when a drag leaves the content, offers drawing operations in data
// coordinates, and pops up the subclass's context menu on a plain right click.
// It draws no data itself: subclasses fill in the content slots.
//
// Geometry (all in pixels, relative to the pane's corner):
//   W = width - vBarWidth, H = height - hBarHeight: the content [0, W) x [0, H)
//   zoom z in 0..1: the visible part of a span s is (s - 1) * z + 1 data units
//   scroll in 0..1: where that part lies in the rest (x: 0 = at xMin;
//   y: 0 = at yMax)
// The corner where both bars meet belongs to the horizontal zoom area.
//
// Ownership: a subclass that wants a menu creates and deletes it; linked
// panes are not owned.
//
// Threads: the UI thread only. The drawing operations are valid only while
// drawClipped runs (they draw on the context it was given).
#pragma once

#include <vector>

#include "platform/vstgui/base/CColor.h"
#include "platform/vstgui/views/CControlListener.h"
#include "widgets/components/AComponent.h"

class InstrumentInterface;

namespace VSTGUI {
class CBitmap;
class COptionMenu;
} // namespace VSTGUI

class TarnScrollablePane : public AComponent, public VSTGUI::CControlListener
{
public:
    // One point in data coordinates (drawPolygon's corners).
    struct DataPoint
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Share of each bar's length its zoom area takes by default.
    static constexpr float kDefaultZoomShare = 0.2f;
    // Length of a zoom handle along its bar.
    static constexpr int kZoomHandleLength = 10;
    // Fill and frame of the zoom areas.
    static constexpr VSTGUI::CColor kZoomAreaFill{100, 100, 100, 0};
    static constexpr VSTGUI::CColor kZoomAreaFrame{255, 255, 255, 255};

    // `owner` is not kept. The colours are copied; a background of
    // kTransparentCColor fills nothing (the parent panel's picture shows).
    // An unusable range (see setRange) leaves 0..1 on that axis.
    TarnScrollablePane(InstrumentInterface* owner, int width, int height, float xMin, float xMax, float yMin,
                       float yMax, int hBarHeight, int vBarWidth, const VSTGUI::CColor* background,
                       const VSTGUI::CColor* barColour, const VSTGUI::CColor* thumbColour,
                       const VSTGUI::CColor* reservedColour, const VSTGUI::CColor* zoomHandleColour,
                       const VSTGUI::CColor* cornerColour);
    ~TarnScrollablePane() override = default;

    // New data range with the current size and bars: scroll x to the start,
    // y to the middle, drags forgotten, zoom kept; marks the pane dirty. A
    // range whose span on either axis is empty, inverted or not finite keeps
    // the previous range.
    virtual void setRange(float xMin, float xMax, float yMin, float yMax);
    // Draws the data. The floats are the data coordinates of the content's
    // left, right, bottom and top edges; the ints are W and H.
    virtual void drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx) = 0;
    // Mouse on the content, in data coordinates; true asks for a repaint
    // (contentMouseMoved's answer is not used).
    virtual bool contentMouseDown(float x, float y, int buttons) = 0;
    virtual bool contentMouseUp(float x, float y, int buttons) = 0;
    virtual bool contentMouseMoved(float x, float y, int buttons) = 0;
    virtual bool contentMouseDragged(float x, float y, int buttons) = 0;
    // The user chose entry `index` of the menu (separators not counted).
    virtual void menuItemSelected(int index);

    // AComponent
    // Keeps the bars: W and H follow the new size.
    void setBounds(int x, int y, int width, int height) override;
    void drawClipped(VSTGUI::CDrawContext* context, int x, int y, const VSTGUI::CRect& clip) override;
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;

    // CControlListener: the menu's pick reaches menuItemSelected.
    void valueChanged(VSTGUI::CControl* control) override;

    // Conversions. screenToData takes a position relative to the content's
    // corner; dataToScreen gives one in the drawing space (the pane's
    // absolute position added), scaled by W - 1 and H - 1 so that xMax lands
    // on the last column. Without content (a pane no larger than its bars)
    // screenToData answers the range's top-left corner on that axis.
    DataPoint screenToData(float px, float py) const;
    DataPoint dataToScreen(float x, float y);
    // Clamps a local position into the content.
    void clampToContent(int& x, int& y) const;

    // Hit tests on local positions, by the layout's regions.
    bool isInContent(int x, int y) const;
    bool isInHZoomArea(int x, int y) const;
    bool isInHTrack(int x, int y) const;
    bool isInHThumb(int x, int y) const;
    bool isInVZoomArea(int x, int y) const;
    bool isInVTrack(int x, int y) const;
    bool isInVThumb(int x, int y) const;

    // Scroll from a thumb's offset along its track, clamped to 0..1; a
    // thumb that fills its track keeps the scroll at 0.
    void scrollXFromThumb(float position);
    void scrollYFromThumb(float position);
    // Zoom from a position in the zoom area, clamped to 0..1; a zoom area
    // of no length leaves the zoom as it was.
    void zoomXFromPosition(float x);
    void zoomYFromPosition(float y);

    // Linked panes share scroll and zoom per axis, only on an axis whose
    // content size they share.
    void linkPane(TarnScrollablePane* pane);
    void unlinkPane(TarnScrollablePane* pane);
    void syncLinkedPanes(TarnScrollablePane* exclude);

    // Pops the menu up at a local position (nothing without a menu).
    void showMenuAt(int x, int y);

    // Drawing operations in data coordinates (valid inside drawClipped).
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void drawLine(float x0, float y0, float x1, float y1);
    void drawPixel(float x, float y);
    void drawDot(float x, float y, float radius, bool filled);
    void drawRectangle(float x0, float y0, float x1, float y1, bool filled);
    void drawPolygon(const DataPoint* points, int count, bool filled);
    // Filled and stroked in exclusive-or mode: drawing it twice restores the
    // pixels.
    void drawXorRectangle(float x0, float y0, float x1, float y1);
    // Small font, centred in (px, py - 6) to (px + text width, py + 6).
    void drawText(float x, float y, const char* text);
    // Frame `frame` of a vertical strip, keyed, centred on the point; a
    // negative width or height means the bitmap's own.
    void drawBitmapAt(VSTGUI::CBitmap* bitmap, float x, float y, int width, int height, int frame);
    void setFillColor(const VSTGUI::CColor& colour);
    void setFrameColor(const VSTGUI::CColor& colour);
    void setFontColor(const VSTGUI::CColor& colour);
    void setLineWidth(int lineWidth);
    // VSTGUI::CLineStyle and VSTGUI::CDrawMode values.
    void setLineStyle(int style);
    void setDrawMode(int mode);

    float getXMin() const { return xMin; }
    float getXMax() const { return xMax; }
    float getYMin() const { return yMin; }
    float getYMax() const { return yMax; }
    float getXSpan() const { return xSpan; }
    float getYSpan() const { return ySpan; }
    float getContentWidth() const { return contentWidth; }
    float getContentHeight() const { return contentHeight; }
    float getZoomX() const { return zoomX; }
    float getZoomY() const { return zoomY; }
    void setZoomX(float zoom) { zoomX = zoom; }
    void setZoomY(float zoom) { zoomY = zoom; }
    float getScrollX() const { return scrollX; }
    float getScrollY() const { return scrollY; }
    void setScrollX(float scroll) { scrollX = scroll; }
    void setScrollY(float scroll) { scrollY = scroll; }
    float getHZoomShare() const { return hZoomShare; }
    float getVZoomShare() const { return vZoomShare; }
    void setHZoomShare(float share) { hZoomShare = share; }
    void setVZoomShare(float share) { vZoomShare = share; }
    bool isMenuShown() const { return menuShown; }
    VSTGUI::COptionMenu* getMenu() const { return menu; }

    // Derived geometry (see the layout above).
    float visibleFractionX() const;
    float visibleFractionY() const;
    float hTrackLength() const { return (1.0f - hZoomShare) * contentWidth; }
    float vTrackLength() const { return (1.0f - vZoomShare) * contentHeight; }
    int hThumbLength() const;
    int vThumbLength() const;
    int hThumbOffset() const;
    int vThumbOffset() const;
    int hZoomHandleStart() const;
    int vZoomHandleStart() const;

protected:
    // Stores the range (when usable), the size and bars; scroll x 0, y 0.5,
    // drag state cleared; zoom and shares kept.
    void setGeometry(int width, int height, float xMin, float xMax, float yMin, float yMax, int hBarHeight,
                     int vBarWidth);
    bool hasContent() const { return contentWidth > 0.0f && contentHeight > 0.0f; }
    // Both spans finite and above 0.
    static bool isUsableRange(float xMin, float xMax, float yMin, float yMax);

    float xSpan = 1.0f;
    float ySpan = 1.0f;
    float xMin = 0.0f;
    float xMax = 1.0f;
    float yMin = 0.0f;
    float yMax = 1.0f;
    VSTGUI::CColor backgroundColour;
    VSTGUI::COptionMenu* menu = nullptr;
    float vZoomShare = kDefaultZoomShare;
    float hZoomShare = kDefaultZoomShare;
    float zoomY = 0.0f;
    float zoomX = 0.0f;
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    float vBarWidth = 0.0f;
    float hBarHeight = 0.0f;
    float scrollY = 0.5f;
    float scrollX = 0.0f;
    bool vThumbDrag = false;
    bool hThumbDrag = false;
    int grabOffset = 0;
    bool vZoomDrag = false;
    bool hZoomDrag = false;
    VSTGUI::CColor barColour;
    VSTGUI::CColor thumbColour;
    VSTGUI::CColor reservedColour; // kept for subclasses; the pane draws nothing with it
    VSTGUI::CColor zoomHandleColour;
    VSTGUI::CColor cornerColour;
    VSTGUI::CDrawContext* context = nullptr;
    std::vector<TarnScrollablePane*> linkedPanes;
    bool pressed = false;
    bool contentPressed = false;
    bool menuShown = false;

private:
    void drawBars(int x, int y);
    // Auto-scroll of a drag outside the content; true when it scrolled.
    bool autoScroll(int& x, int& y);
    // Takes `source`'s scroll and zoom on the axes whose content size it shares.
    void followPane(TarnScrollablePane* source);
    // A drawing-space position as a whole pixel, kept within reach of the clip
    // so that far-away points cannot overflow an int.
    VSTGUI::CPoint toPixel(const DataPoint& screen) const;

    // The pen in drawing space, and whether the context's pen stands there.
    DataPoint pen;
    bool penInContext = false;
};
