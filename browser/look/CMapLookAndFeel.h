// The JUCE look-and-feel of every window of the plug-in (the preset browser
// and its dialogs, alert boxes, JUCE's tooltips): one dark colour scheme,
// flat tick boxes for toggle buttons, a dark table header with thin
// dividers and narrower scroll bars. Everything else is JUCE's own.
//
// The JUCE start-up of the first live plug-in instance makes one and
// installs it as JUCE's default once windowing starts; the shut-down of the
// last instance removes and deletes it. getMapLookAndFeel gives a
// process-wide one for components that set it themselves (tests paint with
// it without touching JUCE's desktop).
// Threads: JUCE's message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarn {

class CMapLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // Width of both scroll bars.
    static constexpr int kScrollbarWidth = 14;

    // The scheme's two colours and their brighter(0.4) forms.
    static juce::Colour dark() { return juce::Colour(41, 43, 42); }
    static juce::Colour light() { return juce::Colour(220, 224, 223); }
    static juce::Colour brightDark() { return dark().brighter(0.4f); }
    static juce::Colour brightLight() { return light().brighter(0.4f); }

    struct ColourEntry
    {
        int id;
        juce::Colour colour;
    };
    // The colours the constructor sets over JUCE's defaults, in order.
    static const std::vector<ColourEntry>& colourTable();

    CMapLookAndFeel();
    ~CMapLookAndFeel() override;

    int getDefaultScrollbarWidth() override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool mouseOver, bool buttonDown) override;
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                               int columnId, int width, int height, bool mouseOver, bool mouseDown,
                               int columnFlags) override;

    // A 1-pixel outline of (x, y, width, height) in the component's toggle
    // text colour, filled 3 pixels inside when drawInner: the tick box.
    virtual void drawPanelBackground(juce::Graphics& g, juce::Component& component, int x, int y, int width, int height,
                                     bool drawInner);

private:
    JUCE_DECLARE_NON_COPYABLE(CMapLookAndFeel)
};

// A process-wide CMapLookAndFeel, made on first use.
CMapLookAndFeel& getMapLookAndFeel();

} // namespace tarn
