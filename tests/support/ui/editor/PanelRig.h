// The editor's main panel as the editor builds it, headless: a plug-in
// object on an empty data folder, the editor's instrument and GUI
// interfaces, a toolkit frame under the 31-row bar in a CFrame of the
// editor's size, and the main panel as the frame's root. Points are window
// coordinates, as the editor window has them.
//
// The plug-in's own editor is not open here, so the interface hands every
// value it sets back to the GUI interface itself, as the open editor does,
// and records it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"

namespace VSTGUI {
class CFrame;
}
class AFrame;
class TarnBromV;
class TarnBromVpanel;

namespace tarn::test {

class PanelRig
{
public:
    static constexpr int kBarHeight = 31;

    class EchoingInterface : public TarnBromVInterface
    {
    public:
        explicit EchoingInterface(TarnBromV* plugin) : TarnBromVInterface(plugin) {}
        void setParameter(int index, float value) override;
        void openLearnWindowBeside(AComponent* widget, int index) override;
        // The values set for `index`, in order.
        std::vector<float> setsOf(int index) const;
        std::vector<std::pair<int, float>> sets;
        // The parameters the learn window was opened for.
        std::vector<int> learnWindows;
    };

    // The plug-in holds `page` before the panel is built.
    explicit PanelRig(int page = 0);
    ~PanelRig();
    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;

    // The editor's idle for the toolkit: the frame's idle and its drawing.
    void idle();
    // The whole tree painted afresh, in window coordinates below the bar.
    const juce::Image& paint();

    TempDataFolder data;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    TarnBromVGuiInterface gui;
    EchoingInterface face;
    VSTGUI::CFrame* cframe;
    AFrame* frame;
    TarnBromVpanel* root; // owned by the frame

private:
    juce::Image image;
};

} // namespace tarn::test
