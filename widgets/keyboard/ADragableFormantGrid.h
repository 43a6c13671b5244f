// The vocal filter's pad: five vowel points the user drags, each a pair of
// parameters (x and y, 0..1), the filter's moving cursor (its position comes
// from the client; a press away from the points grabs it and moves it, which
// sets the cursor's own x and y parameters), a background picture chosen by
// a parameter, and a circle whose size follows the cursor's radius.
//
// Positions are kept in the coordinates of the panel that holds the grid,
// which places it at (284, 15): a point of values (vx, vy) is centred at
// (284 + 109 vx, 15 + 95 vy), so the pad spans x 284-393 and y 15-110, and
// each point is a 16 x 16 square around its centre. A drag moves a point in
// whole pixels, clamped to the pad, and writes its two parameters and then
// the client's "moved" parameter; no edit notifications are sent.
//
// Threads: the UI thread only; the receptor only stores positions and marks
// the grid dirty.
#pragma once

#include <array>

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AComponent.h"
#include "widgets/keyboard/ADragableFormantGridClient.h"

class InstrumentInterface;
struct SwitchImage;

class ADragableFormantGrid : public AComponent, public AParameterReceptor
{
public:
    static constexpr int kPointCount = 5;
    static constexpr int kCursor = 5; // the index of the cursor among the positions
    // Pictures: the background strip, the five points' pictures and a seventh
    // that is kept but not drawn.
    static constexpr int kImageCount = 7;
    using Images = std::array<SwitchImage*, kImageCount>;
    static constexpr int kBackgroundImage = 0;
    static constexpr int kFirstPointImage = 1;

    // Where the pad lies in the panel, and its size.
    static constexpr int kPadLeft = 284;
    static constexpr int kPadTop = 15;
    static constexpr int kPadWidth = 109;
    static constexpr int kPadHeight = 95;

    // Reads the client's 14 grid parameters once, places the points and the
    // cursor from their parameters and registers the receptor under handle
    // 0's parameter, the background parameter and the twelve x and y ones.
    // Its size is the background picture's frame.
    ADragableFormantGrid(const Images& images, InstrumentInterface* instrument, int backgroundParameter,
                         ADragableFormantGridClient* client);

    void setImages(const Images& newImages);

    // The centre of point 0-4 or of the cursor (5), in panel coordinates.
    int getPointX(int point) const { return pointX[static_cast<size_t>(point)]; }
    int getPointY(int point) const { return pointY[static_cast<size_t>(point)]; }
    // The point being dragged (0-4, 5 the cursor), -1 for none.
    int getDraggedPoint() const { return dragged; }
    // The parameter the client gave for grid handle 0-13.
    int getGridParameter(int handle) const { return gridParameters[static_cast<size_t>(handle)]; }

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;

    // AParameterReceptor
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float) override {}

private:
    int xParameter(int point) const { return gridParameters[static_cast<size_t>(1 + 2 * point)]; }
    int yParameter(int point) const { return gridParameters[static_cast<size_t>(2 + 2 * point)]; }
    // Moves the dragged point to the pad point (X, Y) plus the grab offset and
    // writes its parameters.
    void moveDraggedTo(int padX, int padY);
    void drawBackground(VSTGUI::CDrawContext* context, int atX, int atY);
    void drawCursor(VSTGUI::CDrawContext* context, int originX, int originY);
    void drawRadius(VSTGUI::CDrawContext* context, int originX, int originY);

    Images images{};
    int dragged = -1;
    std::array<int, kPointCount + 1> pointX{};
    std::array<int, kPointCount + 1> pointY{};
    InstrumentInterface* instrument;
    ADragableFormantGridClient* client;
    std::array<int, ADragableFormantGridClient::kHandleCount> gridParameters{};
    int backgroundParameter;
    int grabX = 0;
    int grabY = 0;
};
