/*
 * Keeps the pad's six positions in panel coordinates and moves them two ways: instrument parameter
 * changes arrive through parameterChanged, and a press picks a point or the cursor and moves it
 * through moveDraggedTo, which writes the parameters back. Drawing reads those positions, except
 * the cursor's, which drawCursor takes afresh from the client on each draw and stores. A press
 * therefore hits the cursor where it was last drawn. Mouse coordinates become panel ones by adding
 * the pad's corner, and draw positions go back by subtracting it.
 */
#include "widgets/keyboard/ADragableFormantGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/binding/InstrumentInterface.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

using Grid = ADragableFormantGrid;

// A point is hit within this distance of its centre (strictly), and drawn
// as a square twice as wide.
constexpr int kPointReach = 8;
// Parameter change per pixel across and down the pad (1 / 109, 1 / 95).
constexpr float kValuePerPixelX = 0.0091743115f;
constexpr float kValuePerPixelY = 0.010526316f;
// The receptor's placement of x values: 8 pixels left of the pad, then 8
// back, truncated in between.
constexpr float kReceptorLeft = Grid::kPadLeft - 8;

// The radius circle: centred on the pad, 112 pixels per unit of radius
// across and 0.9 of that down.
constexpr float kRadiusCentreX = 339.0f;
// The centre (339, 63) is the pad's middle, (284 + 109 / 2, 15 + 95 / 2), half a pixel further
// right and down.
constexpr float kRadiusCentreY = 63.0f;
constexpr float kRadiusScale = 112.0f;
constexpr float kRadiusAspect = 0.9f;
// Radii and cursor values beyond any visible size are cut here, so their
// pixel positions stay well inside int.
constexpr float kLargestDrawnValue = 100.0f;

const VSTGUI::CColor kCursorColour = VSTGUI::MakeCColor(255, 0, 0);
const VSTGUI::CColor kRadiusColour = VSTGUI::MakeCColor(127, 0, 0);
constexpr int kCursorWidth = 4;

// A parameter value as the receptor places it: not finite counts as 0.
float placeable(float value)
{
    // Example: NaN gives 0 and 250 gives 100, so no point lands thousands of pixels away.
    return std::isfinite(value) ? std::clamp(value, -kLargestDrawnValue, kLargestDrawnValue) : 0.0f;
}

} // namespace

ADragableFormantGrid::ADragableFormantGrid(const Images& pictures, InstrumentInterface* instrumentInterface,
                                           int background, ADragableFormantGridClient* gridClient)
    : images(pictures), instrument(instrumentInterface), client(gridClient), backgroundParameter(background)
{
    // Without a client every handle reads -1, which the listen and write helpers skip.
    for (int handle = 0; handle < ADragableFormantGridClient::kHandleCount; ++handle)
        gridParameters[static_cast<size_t>(handle)] = client != nullptr ? client->getFormantGridParameter(handle) : -1;
    if (instrument != nullptr)
    {
        // All six positions are set through the receptor path from the instrument's current
        // values, so the first layout matches what a later change notification gives.
        for (int point = 0; point <= kCursor; ++point)
        {
            parameterChanged(xParameter(point), instrument->getParameter(xParameter(point)));
            parameterChanged(yParameter(point), instrument->getParameter(yParameter(point)));
        }
        if (GuiInterface* gui = instrument->getGuiInterface())
        {
            // Negative indices stand for handles the client does not map; they are never
            // registered.
            const auto listen = [&](int index) {
                if (index >= 0)
                    gui->registerReceptor(index, this);
            };
            // Handle 0 and the background match no point in parameterChanged, but their changes
            // still mark the grid dirty, so the background frame, cursor and circle get redrawn.
            listen(gridParameters[ADragableFormantGridClient::kListenHandle]);
            listen(backgroundParameter);
            for (int point = 0; point <= kCursor; ++point)
            {
                listen(xParameter(point));
                listen(yParameter(point));
            }
        }
    }
    // Without a background picture the size stays as AComponent left it.
    if (const SwitchImage* back = images[kBackgroundImage])
    {
        width = back->width;
        height = back->frameHeight;
    }
}

void ADragableFormantGrid::setImages(const Images& newImages)
{
    images = newImages;
    // The size is not recomputed from the new background; only a redraw is requested.
    markDirty();
}

// Receptor -------------------------------------------------------------------

void ADragableFormantGrid::parameterChanged(int index, float value)
{
    const float v = placeable(value);
    for (int point = 0; point <= kCursor; ++point)
    {
        // Example: v = 0.5 gives int(276 + 54.5) + 8 = 338, the same centre drawCursor gets from
        // int(284 + 54.5).
        if (index == xParameter(point))
            pointX[static_cast<size_t>(point)] = static_cast<int>(kReceptorLeft + kPadWidth * v) + kPointReach;
        // Example: v = 0.5 gives int(15 + 47.5) = 62.
        if (index == yParameter(point))
            pointY[static_cast<size_t>(point)] = static_cast<int>(kPadTop + kPadHeight * v);
    }
    // Any index marks dirty, even one that moved no point.
    markDirty();
}

// Mouse ----------------------------------------------------------------------

bool ADragableFormantGrid::mouseDown(int mx, int my, int)
{
    const int padX = mx + kPadLeft;
    const int padY = my + kPadTop;
    // A press while a drag is still active keeps the dragged point and its grab offset.
    if (dragged < 0)
    {
        // The cursor first, then the points from the top-most (highest number).
        for (int point = kCursor; point >= 0; --point)
        {
            const int cx = pointX[static_cast<size_t>(point)];
            const int cy = pointY[static_cast<size_t>(point)];
            // Strict bounds: with a centre at x 338, pad x 331 to 345 hit, and 330 or 346 miss.
            if (cx - kPointReach < padX && padX < cx + kPointReach && cy - kPointReach < padY
                && padY < cy + kPointReach)
            {
                dragged = point;
                // The offset stops the point jumping to the pointer: a press at 335 on a centre at
                // 338 stores 3, and the point stays 3 pixels right of the pointer while it moves.
                grabX = cx - padX;
                grabY = cy - padY;
                break;
            }
        }
        // A miss grabs the cursor, which jumps to the pointer.
        if (dragged < 0)
            dragged = kCursor;
    }
    // The first move happens at once, so a single click on empty pad already moves the cursor.
    moveDraggedTo(padX, padY);
    return true;
}

bool ADragableFormantGrid::mouseDragged(int mx, int my, int)
{
    // Drags with no point grabbed, as after mouseUp, are ignored.
    if (dragged >= 0)
        moveDraggedTo(mx + kPadLeft, my + kPadTop);
    return true;
}

bool ADragableFormantGrid::mouseUp(int, int, int)
{
    // The zero offset is what puts the cursor exactly under the pointer after a later miss.
    dragged = -1;
    grabX = 0;
    grabY = 0;
    return true;
}

void ADragableFormantGrid::moveDraggedTo(int padX, int padY)
{
    // Clamped to x 284-393 and y 15-110, so the values written below stay within 0..1.
    const int cx = std::clamp(padX + grabX, kPadLeft, kPadLeft + kPadWidth);
    const int cy = std::clamp(padY + grabY, kPadTop, kPadTop + kPadHeight);
    pointX[static_cast<size_t>(dragged)] = cx;
    pointY[static_cast<size_t>(dragged)] = cy;
    // The position is stored even without an instrument, so the drag still shows.
    if (instrument != nullptr)
    {
        const auto write = [&](int index, float value) {
            if (index >= 0)
                instrument->setParameter(index, value);
        };
        // Read both before writing: a receptor may hear the x change first.
        const int xIndex = xParameter(dragged);
        const int yIndex = yParameter(dragged);
        // Example: cx = 339 writes (339 - 284) / 109, about 0.505; cy = 110 writes 95 / 95, about
        // 1.
        write(xIndex, static_cast<float>(cx - kPadLeft) * kValuePerPixelX);
        write(yIndex, static_cast<float>(cy - kPadTop) * kValuePerPixelY);
        // The move handle is written after both coordinates, with 0 each time.
        write(gridParameters[ADragableFormantGridClient::kMoveHandle], 0.0f);
    }
    markDirty();
}

// Drawing --------------------------------------------------------------------

void ADragableFormantGrid::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    // Layers go background, points, cursor, circle; higher-numbered points cover lower ones, the
    // order the hit test searches from the top.
    drawBackground(context, atX, atY);
    // Positions are panel coordinates: the panel's corner lies one pad offset
    // up and left of the grid's.
    const int originX = atX - kPadLeft;
    const int originY = atY - kPadTop;
    // Only the five vowel points draw pictures; the seventh image is never read here.
    for (int point = 0; point < kPointCount; ++point)
    {
        const SwitchImage* picture = images[static_cast<size_t>(kFirstPointImage + point)];
        if (picture == nullptr || picture->strip == nullptr)
            continue;
        const int cx = originX + pointX[static_cast<size_t>(point)];
        const int cy = originY + pointY[static_cast<size_t>(point)];
        picture->strip->drawTransparent(context,
                                        CRect(cx - kPointReach, cy - kPointReach, cx + kPointReach, cy + kPointReach));
    }
    drawCursor(context, originX, originY);
    drawRadius(context, originX, originY);
}

void ADragableFormantGrid::drawBackground(VSTGUI::CDrawContext* context, int atX, int atY)
{
    const SwitchImage* back = images[kBackgroundImage];
    if (back == nullptr || back->strip == nullptr)
        return;
    // Without an instrument frame 0 is shown.
    const float value = instrument != nullptr ? instrument->getParameter(backgroundParameter) : 0.0f;
    const float scaled = static_cast<float>(back->frameCount) * placeable(value);
    // Example: 4 frames and value 0.6 give frame 2; value 1.0 gives 4, clamped to the last frame
    // 3; negative values give frame 0.
    const int frame = std::clamp(static_cast<int>(scaled), 0, back->frameCount - 1);
    // Frames are stacked vertically in the strip; the source offset picks the frame's row.
    back->strip->draw(context, CRect(atX, atY, atX + width, atY + height), CPoint(0, frame * back->frameHeight));
}

void ADragableFormantGrid::drawCursor(VSTGUI::CDrawContext* context, int originX, int originY)
{
    float fx = 0.0f;
    float fy = 0.0f;
    // With no client or no cursor, nothing is drawn and the cursor keeps its last stored position.
    if (client == nullptr || !client->getFormantPoint(ADragableFormantGridClient::kCursorPoint, &fx, &fy))
        return;
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return;
    fx = std::clamp(fx, -kLargestDrawnValue, kLargestDrawnValue);
    fy = std::clamp(fy, -kLargestDrawnValue, kLargestDrawnValue);
    const int cx = static_cast<int>(static_cast<float>(kPadLeft) + kPadWidth * fx);
    const int cy = static_cast<int>(static_cast<float>(kPadTop) + kPadHeight * fy);
    // Storing the drawn position makes the next mouseDown test hits where the cursor is shown.
    pointX[kCursor] = cx;
    pointY[kCursor] = cy;
    context->setFrameColor(kCursorColour);
    context->setLineWidth(kCursorWidth);
    context->moveTo(CPoint(originX + cx, originY + cy));
    // A zero-length stroke 4 pixels wide marks the centre.
    context->lineTo(CPoint(originX + cx, originY + cy));
    context->setLineWidth(1);
}

void ADragableFormantGrid::drawRadius(VSTGUI::CDrawContext* context, int originX, int originY)
{
    float radius = 0.0f;
    if (client == nullptr || !client->getFormantRadius(&radius))
        return;
    // A negative or non-finite radius draws no circle.
    if (!std::isfinite(radius) || radius < 0.0f)
        return;
    // Example: radius 0.5 gives across 56 and down 50.4, a box from (283, 12) to (395, 113) before
    // the offset.
    const float across = kRadiusScale * std::min(radius, kLargestDrawnValue);
    const float down = kRadiusAspect * across;
    const CRect box(static_cast<int>(kRadiusCentreX - across),
                    static_cast<int>(kRadiusCentreY - down),
                    static_cast<int>(kRadiusCentreX + across),
                    static_cast<int>(kRadiusCentreY + down));
    context->setFrameColor(kRadiusColour);
    context->setLineWidth(1);
    // The box is in panel coordinates, so it is shifted by the same origin as the points.
    context->drawEllipse(CRect(box).offset(originX, originY));
}
