// A toolkit widget under test in the setting the editor gives it: a root
// panel with a picture background of one colour inside a toolkit frame in a
// headless CFrame (so popups are kept inside the frame and option menus can
// pop up), a recording instrument whose values come back through a GUI
// interface, and an image the tree is painted into. Widgets are added at
// their positions; the scene never owns them. Make the widgets after the
// scene, so they go first (and hide their popups while the root lives).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/APanel.h"

namespace VSTGUI {
class CFrame;
}
class AFrame;

namespace tarn::test {

// A panel showing a picture as its background (drawn at the asked alpha).
class PicturePanel : public APanel
{
public:
    // Takes the picture's reference.
    PicturePanel(InstrumentInterface* instrument, GuiInterface* gui, VSTGUI::CBitmap* picture);
    ~PicturePanel() override;
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override;

private:
    VSTGUI::CBitmap* picture;
};

class WidgetScene
{
public:
    static constexpr uint32_t kBackground = 0x305070;

    // A root of width x height shown in the window from row `top` down (the
    // editor's bar above it is 31 rows).
    explicit WidgetScene(int width = 400, int height = 300, int top = 0, uint32_t background = kBackground);
    ~WidgetScene();
    WidgetScene(const WidgetScene&) = delete;
    WidgetScene& operator=(const WidgetScene&) = delete;

    // Adds `widget` to the root at (x, y), keeping its size.
    void add(AComponent* widget, int x, int y);
    // Paints the whole tree (and the popup) afresh and answers the image.
    const juce::Image& paint();
    // Repaints only what is dirty, as the frame does, then the popup.
    const juce::Image& redraw();
    // One pixel of the last painting, 0xRRGGBB.
    uint32_t pixel(int x, int y);

    RecordingInstrument instrument;
    GuiInterface gui;
    VSTGUI::CFrame* cframe;
    AFrame* frame;
    PicturePanel* root; // owned by the frame
    VSTGUI::CDrawContext context;
};

} // namespace tarn::test
