/*
 * Sets the look-and-feel's colours from one table and overrides the drawing of toggle buttons and
 * table headers in the two-colour scheme. drawToggleButton draws its tick box through the virtual
 * drawPanelBackground, so a subclass can change the box alone. getMapLookAndFeel keeps one
 * instance alive until the process exits.
 */
#include "browser/look/CMapLookAndFeel.h"

#include <algorithm>

namespace tarn {

namespace {

// The tick box is at most this big, and leaves this much of the button's
// height free.
constexpr int kMaxTick = 15;
constexpr int kTickMargin = 12;
constexpr float kMaxFontHeight = 15.0f;
// Lines of the header (dividers, bottom edge): white at this alpha.
constexpr juce::uint32 kHeaderLines = 0x33ffffff;
constexpr juce::uint32 kSortArrow = 0x99000000;

} // namespace

const std::vector<CMapLookAndFeel::ColourEntry>& CMapLookAndFeel::colourTable()
{
    using namespace juce;
    // Built once, on the first call; the constructor applies it in order, so an id listed twice
    // would end with its later colour.
    static const std::vector<ColourEntry> table = {
        {TextButton::buttonColourId, Colour(0x00000000)},
        {TextButton::buttonOnColourId, brightDark()},
        {TextButton::textColourOnId, brightLight()},
        {TextButton::textColourOffId, light()},
        {TextEditor::highlightColourId, brightDark()},
        {TooltipWindow::backgroundColourId, Colour(119, 119, 121)},
        {TooltipWindow::textColourId, light()},
        {ScrollBar::thumbColourId, light()},
        {ScrollBar::backgroundColourId, dark()},
        {ComboBox::backgroundColourId, dark()},
        {ComboBox::outlineColourId, light()},
        {ComboBox::buttonColourId, light()},
        {ComboBox::textColourId, light()},
        {ListBox::backgroundColourId, dark()},
        {ListBox::outlineColourId, light()},
        {ListBox::textColourId, light()},
        {PopupMenu::textColourId, light()},
        {PopupMenu::backgroundColourId, dark()},
        {PopupMenu::highlightedTextColourId, light()},
        {PopupMenu::highlightedBackgroundColourId, brightDark()},
        {AlertWindow::backgroundColourId, dark()},
        {AlertWindow::textColourId, light()},
        {AlertWindow::outlineColourId, light()},
        {Slider::trackColourId, Colour(128, 128, 128)},
    };
    return table;
}

CMapLookAndFeel::CMapLookAndFeel()
{
    for (const ColourEntry& entry : colourTable())
        setColour(entry.id, entry.colour);
}

CMapLookAndFeel::~CMapLookAndFeel() = default;

int CMapLookAndFeel::getDefaultScrollbarWidth() { return kScrollbarWidth; }

void CMapLookAndFeel::drawPanelBackground(juce::Graphics& g, juce::Component& component, int x, int y, int width,
                                          int height, bool drawInner)
{
    g.setColour(component.findColour(juce::ToggleButton::textColourId));
    // The outline is always drawn; the fill, 3 pixels in from each side, marks the ticked state.
    g.drawRect(x, y, width, height, 1);
    if (drawInner)
        g.fillRect(x + 3, y + 3, width - 6, height - 6);
}

void CMapLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    if (button.hasKeyboardFocus(true))
    {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        // A focus outline around the whole button while it or a child has keyboard focus.
        g.drawRect(0, 0, width, height);
    }

    // The box leaves 12 pixels of the height free, up to 15 pixels: a 24-pixel button gets a
    // 12-pixel box at y 6, a 40-pixel one a 15-pixel box at y 12.
    const int tick = std::min(kMaxTick, height - kTickMargin);
    drawPanelBackground(g, button, 4, (height - tick) / 2, tick, tick, button.getToggleState());

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    // Font height is 60% of the button's, capped at 15: a 20-pixel button gets 12.
    g.setFont(std::min(kMaxFontHeight, static_cast<float>(height) * 0.6f));
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // The text starts 5 pixels right of the box (4 + tick + 5) and stops 2 pixels short of the
    // right edge, squeezed to 70% over at most 10 lines.
    g.drawFittedText(
        button.getButtonText(), tick + 9, 4, width - tick - 11, height - 8, juce::Justification::centredLeft, 10, 0.7f);
}

void CMapLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll(dark());
    g.setColour(juce::Colour(kHeaderLines));
    g.fillRect(0, header.getHeight() - 1, header.getWidth(), 1);
    // Each visible column gets a divider on its rightmost pixel, stopping above the bottom line.
    for (int i = header.getNumColumns(true); --i >= 0;)
    {
        const juce::Rectangle<int> column = header.getColumnPosition(i);
        g.fillRect(column.getRight() - 1, 0, 1, header.getHeight() - 1);
    }
}

void CMapLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&,
                                            const juce::String& columnName, int, int width, int height, bool mouseOver,
                                            bool mouseDown, int columnFlags)
{
    if (mouseDown)
        g.fillAll(dark());
    else if (mouseOver)
        g.fillAll(brightDark());

    float textWidth = static_cast<float>(width - 4);
    const float h = static_cast<float>(height);
    // Half the header's height sets both the bold font size and the arrow's width.
    const float f = h * 0.5f;
    using Header = juce::TableHeaderComponent;
    if ((columnFlags & (Header::sortedForwards | Header::sortedBackwards)) != 0)
    {
        // Point up when sorted forwards, down when backwards.
        const float apex = (columnFlags & Header::sortedForwards) != 0 ? 0.35f * h : 0.65f * h;
        const float left = textWidth - f * 1.25f;
        juce::Path arrow;
        arrow.addTriangle(left, h - apex, left + f * 0.5f, apex, left + f, h - apex);
        g.setColour(juce::Colour(kSortArrow));
        g.fillPath(arrow);
        // The name is then fitted to the left of the arrow instead of running under it.
        textWidth = left;
    }

    g.setColour(light());
    g.setFont(juce::Font(f, juce::Font::bold));
    // Text starts at x 4, so its width is textWidth less those 4 pixels; it stays on one line,
    // squeezed down to 70% before it is cut.
    g.drawFittedText(
        columnName, 4, 0, static_cast<int>(textWidth) - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}

CMapLookAndFeel& getMapLookAndFeel()
{
    // A function-local static: made on the first call, destroyed at program exit.
    static CMapLookAndFeel shared;
    return shared;
}

} // namespace tarn
