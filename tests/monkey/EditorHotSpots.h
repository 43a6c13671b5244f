// Where a user's hand goes on the editor and on the windows it opens, in the
// host window's coordinates (the preset browser's in its own window's): the
// controls of the top bar, of each page's control panel and of the keyboard
// panel from their layout rows, the children of a MIDI-learn window and of
// the curve editor window, and the preset browser's bar and views.
// Threads: any (constant data and plain computation).
#pragma once

#include <string>
#include <vector>

namespace tarn::test {

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
    bool empty() const { return width <= 0 || height <= 0; }
};

struct HotSpot
{
    enum class Kind
    {
        Button, // a click does it
        Knob,   // dragged up and down, wheeled, hovered for its value popup
        Slider, // dragged up and down
        Menu,   // a click opens a popup menu
        Field,  // a click starts editing text
        Pad,    // dragged anywhere inside (formant grid, curves, keyboard, morph pad)
        Area,   // anything inside (a view of many controls)
    };
    Kind kind;
    Rect rect;
    std::string name;
};

class EditorHotSpots
{
public:
    static constexpr int kEditorWidth = 1016;
    static constexpr int kEditorHeight = 743;
    static constexpr int kBarHeight = 31;

    // The top bar's controls (its pictures without a listener left out).
    static const std::vector<HotSpot>& bar();
    // A page's control panel (0 closed, 1 open) and the keyboard panel under it.
    static const std::vector<HotSpot>& panels(int page);
    // Named controls of the bar and the panels.
    static Rect barControl(const std::string& name);
    static Rect learnButton() { return barControl("Learn MIDI assignment"); }
    static Rect pageButton() { return barControl("Open/Close Panel"); }
    static Rect soundMapButton() { return barControl("Open Sound Map"); }
    // The curve overview that opens the curve editor on page 1.
    static Rect curveOverview();

    // The four places beside `control` where a window of `width` x `height`
    // opened for it may go (left or right of it, above or below it), each
    // kept inside the panels under the bar.
    static std::vector<Rect> besidePlaces(const Rect& control, int width, int height);
    // A MIDI-learn window's size, and its children at `window`.
    static Rect learnWindowSize();
    static std::vector<HotSpot> learnWindow(const Rect& window);
    static Rect learnWindowCloseBox(const Rect& window);
    // The curve editor window on page 1, its close box and its children.
    static Rect curveEditorWindow();
    static Rect curveEditorCloseBox();
    static std::vector<HotSpot> curveEditor();

    // The preset browser's window size and its bar's buttons and views, in
    // its own window's coordinates.
    static Rect browserWindow();
    static std::vector<HotSpot> browser();
};

} // namespace tarn::test
