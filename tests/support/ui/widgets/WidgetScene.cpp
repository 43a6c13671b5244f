/*
 * Builds and paints the widget scene. The constructor nests a PicturePanel root inside an AFrame
 * inside a CFrame and links the instrument and the GUI interface to each other. paint draws the
 * whole tree, while redraw draws only what is dirty. Both then draw the root's popup into the same
 * software context, with the clip reset before and after, so pixel reads whatever the last of them
 * left.
 */
#include "tests/support/ui/widgets/WidgetScene.h"

#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/AWindow.h"

namespace tarn::test {

PicturePanel::PicturePanel(InstrumentInterface* instrument, GuiInterface* gui, VSTGUI::CBitmap* background)
    : APanel(instrument, gui), picture(background)
{}

PicturePanel::~PicturePanel()
{
    // The panel holds the bitmap's reference, so it gives it up here.
    if (picture != nullptr)
        picture->forget();
}

void PicturePanel::drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                                  const VSTGUI::CPoint& offset, int alpha)
{
    // With no picture, nothing is drawn for the background.
    if (picture == nullptr)
        return;
    // alpha is narrowed to uint8_t, so the expected range is 0 to 255.
    picture->drawAlphaBlend(context, rect, offset, static_cast<uint8_t>(alpha));
}

// The CFrame is top + height tall and the AFrame fills its rows from top down. The context is only
// width x height, matching the root at (0, 0) and leaving out the bar above.
WidgetScene::WidgetScene(int width, int height, int top, uint32_t background)
    : cframe(new VSTGUI::CFrame(VSTGUI::CRect(0, 0, width, top + height), nullptr, nullptr)),
      frame(new AFrame(VSTGUI::CRect(0, top, width, top + height), nullptr, 0, VSTGUI::CPoint(0, 0), cframe,
                       &instrument, &gui)),
      root(new PicturePanel(&instrument, &gui, new VSTGUI::CBitmap(ImageProbe::filled(width, height, background)))),
      context(juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType()))
{
    // Both links are needed so that setParameter reaches gui.parameterChanged and the GUI can
    // reach the instrument.
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
    root->setBounds(0, 0, width, height);
    cframe->addView(frame);
    frame->setRoot(root);
}

// Widgets made after the scene are gone by now: the root's list and popup
// are not looked at again.
WidgetScene::~WidgetScene() { cframe->forget(); }

void WidgetScene::add(AComponent* widget, int x, int y)
{
    // The position is set before the widget joins the root, and its size is kept.
    widget->setPosition(x, y);
    root->add(widget);
}

const juce::Image& WidgetScene::paint()
{
    context.resetClipRect();
    root->draw(&context, 0, 0);
    VSTGUI::CRect popupArea = AComponent::kNoRectangle;
    root->drawPopup(&context, 0, 0, popupArea);
    context.resetClipRect();
    return context.getImage();
}

const juce::Image& WidgetScene::redraw()
{
    context.resetClipRect();
    VSTGUI::CRect out = AComponent::kNoRectangle;
    root->redrawIfDirty(&context, 0, 0, out);
    VSTGUI::CRect popupArea = AComponent::kNoRectangle;
    root->drawPopup(&context, 0, 0, popupArea);
    context.resetClipRect();
    return context.getImage();
}

// Reads the context's image, so the result reflects the last paint or redraw, not later changes to
// the tree.
uint32_t WidgetScene::pixel(int x, int y) { return ImageProbe::rgbAt(context.getImage(), x, y); }

} // namespace tarn::test
