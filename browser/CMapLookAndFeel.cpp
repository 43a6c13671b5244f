/*
 * Gives the browser's look-and-feel its colours: the constructor walks a table of colour ids and
 * ARGB values and sets each one on the LookAndFeel_V4 base.
 */
#include "browser/CMapLookAndFeel.h"

namespace {

struct ColourEntry {
  int id;
  // Packed as 0xAARRGGBB, the form juce::Colour takes. Every entry here is fully opaque (0xff).
  juce::uint32 argb;
};

// Dark panels with a warm accent, shared by every browser window.
const ColourEntry kColours[] = {
    {juce::ResizableWindow::backgroundColourId, 0xff202326},
    {juce::DocumentWindow::textColourId, 0xffe0e0e0},
    {juce::TextButton::buttonColourId, 0xff33383d},
    {juce::TextButton::buttonOnColourId, 0xffc8782a},
    {juce::TextButton::textColourOffId, 0xffe0e0e0},
    {juce::TextButton::textColourOnId, 0xff101010},
    {juce::Label::textColourId, 0xffe0e0e0},
    {juce::ListBox::backgroundColourId, 0xff1a1c1f},
    {juce::ListBox::textColourId, 0xffe0e0e0},
    {juce::TextEditor::backgroundColourId, 0xff15171a},
    {juce::TextEditor::textColourId, 0xffe0e0e0},
    {juce::TooltipWindow::backgroundColourId, 0xff30343a},
    {juce::TooltipWindow::textColourId, 0xfff0f0f0},
};

}  // namespace

CMapLookAndFeel::CMapLookAndFeel() {
  // Each id appears once in the table, so no entry overrides another.
  for (const ColourEntry& entry : kColours) setColour(entry.id, juce::Colour(entry.argb));
}
