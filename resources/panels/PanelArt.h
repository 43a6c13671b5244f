// The full-window backgrounds of the two pages: the top bar's strip, the
// control panel (closed: the lid, the fold band and the classic front; open:
// the upper sections, the fold band and the front), and the keyboard panel,
// identical on both pages. Every control is labelled beside its place.
#pragma once

#include "resources/drawing/Palette.h"
#include "resources/panels/PanelPlan.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace tarn::art {

class PanelArt
{
public:
    static constexpr int kControlPanelY = 31; // the control panels' top in the window
    static constexpr int kKeyboardPanelY = 464;
    static constexpr int kControlPanelHeight = 433;
    // Rows of each control panel that the fold animation leaves alone.
    static constexpr int kRailTop = 400;

    static juce::Image background(int page, const Skin& skin);

private:
    static void controlPanel(juce::Image& image, int page, const Skin& skin);
    static void keyboardPanel(juce::Image& image, const Skin& skin);
    static void lid(juce::Image& image, juce::Rectangle<int> area, const Skin& skin);
    static void foldBand(juce::Image& image, juce::Rectangle<int> band, bool open, const Skin& skin);
    static void plan(juce::Image& image, const PanelPlan& plan, juce::Point<int> origin, const Skin& skin,
                     const std::string& name);
    static void wordmark(juce::Image& image, juce::Rectangle<int> area, const Skin& skin, float cap,
                         const std::string& name);
};

} // namespace tarn::art
