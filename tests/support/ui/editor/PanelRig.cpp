/*
 * Builds the main panel headless in the editor's order: the interfaces are linked, the page is
 * stored, the knob mode is set, the toolkit frame joins the CFrame, and then the panel is built as
 * the frame's root. Parameter sets go through the echoing interface, which records them and feeds
 * them back to the GUI interface. paint draws the root and then its popups into one fixed image.
 */
#include "tests/support/ui/editor/PanelRig.h"
#include "editor/services/UiServices.h"

#include "editor/panels/TarnBromVpanel.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/frame/CFrame.h"
#include "plugin/host/TarnBromV.h"
#include "widgets/components/AFrame.h"

namespace tarn::test {

void PanelRig::EchoingInterface::setParameter(int index, float value)
{
    // The value is recorded, passed to the plug-in, and then echoed to the linked GUI interface,
    // so widgets see the value as they would with an open editor.
    sets.emplace_back(index, value);
    TarnBromVInterface::setParameter(index, value);
    if (GuiInterface* gui = getGuiInterface())
        gui->parameterChanged(index, value);
}

void PanelRig::EchoingInterface::openLearnWindowBeside(AComponent* widget, int index)
{
    // The parameter is recorded before the base call opens the window.
    learnWindows.push_back(index);
    TarnBromVInterface::openLearnWindowBeside(widget, index);
}

std::vector<float> PanelRig::EchoingInterface::setsOf(int index) const
{
    std::vector<float> values;
    for (const auto& [parameter, value] : sets)
        if (parameter == index)
            values.push_back(value);
    return values;
}

// Initialisers run in declaration order: data, host, plugin, gui, face, cframe, frame, root,
// image. The frame starts kBarHeight rows down in the 1016 by 743 window, which leaves 743 - 31 =
// 712 rows, the image's height.
PanelRig::PanelRig(int page)
    : plugin(host.create(UiServices::forPlugin())),
      face(plugin.get()),
      cframe(new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 1016, 743), nullptr, nullptr)),
      frame(new AFrame(VSTGUI::CRect(0, kBarHeight, 1016, 743), nullptr, 0, VSTGUI::CPoint(0, 0), cframe, &face, &gui)),
      root(nullptr),
      image(juce::Image::ARGB, 1016, 712, true, juce::SoftwareImageType())
{
    face.setGuiInterface(&gui);
    gui.setInstrumentInterface(&face);
    plugin->setPanelState(page);
    // Knobs drag linearly, as the host may ask.
    plugin->dispatcher(vst::effSetEditKnobMode, 0, InstrumentInterface::kKnobLinear, nullptr, 0.0f);
    cframe->addView(frame);
    root = new TarnBromVpanel(frame, &face, &gui);
    // The root's bounds are in frame coordinates from 0, 0, so they cover the 712 rows below the
    // bar.
    root->setBounds(0, 0, 1016, 712);
    frame->setRoot(root);
}

// The frame deletes the root and its widgets before the interfaces go; a
// learn window shown in the root goes before the root, as at the editor's close.
PanelRig::~PanelRig()
{
    // Learn windows are released while the root still exists; forgetting the CFrame comes last.
    face.releaseLearnWindows();
    cframe->forget();
}

void PanelRig::idle()
{
    // The frame idles with the last pointer position, so hover state follows where the last
    // gesture ended.
    const VSTGUI::CPoint pointer = frame->getLastPointer();
    frame->idle(pointer.h, pointer.v);
    cframe->idle();
}

const juce::Image& PanelRig::paint()
{
    VSTGUI::CDrawContext context(image);
    root->draw(&context, 0, 0);
    // Popups are drawn after the whole tree so that they lie on top of it, starting from
    // kNoRectangle as the popup area.
    VSTGUI::CRect popupArea = AComponent::kNoRectangle;
    root->drawPopup(&context, 0, 0, popupArea);
    return image;
}

} // namespace tarn::test
