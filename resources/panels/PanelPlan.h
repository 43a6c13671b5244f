// The drawn layout of each page around its controls: plates, section
// headers, dividers, group captions and the other marks the backgrounds
// carry. Coordinates are those of the panel the rows belong to.
#pragma once

#include "uidata/layout/PanelControlRow.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarn::art {

struct SectionHeader
{
    const char* title;
    int left, right; // extent of the band
    int top;         // the band is kHeaderHeight tall
};

struct GroupCaption
{
    const char* text;
    int left, right; // the caption is centred over this span, with bracket lines
    int centreY;
};

// A label placed by hand where the automatic search would crowd it: moved
// across by dx, or put above its control instead of below.
struct LabelNudge
{
    int parameter;
    int dx;
    bool above;
};

struct PanelPlan
{
    static constexpr int kHeaderHeight = 13;

    const PanelControlRow* rows = nullptr;
    int rowCount = 0;
    std::vector<juce::Rectangle<int>> plates;
    std::vector<SectionHeader> headers;
    // Grooves between sections, horizontal or vertical; vertical ones break
    // where a control stands.
    std::vector<juce::Line<int>> grooves;
    std::vector<GroupCaption> captions;
    std::vector<LabelNudge> nudges;

    static const PanelPlan& closedPanel();
    static const PanelPlan& openPanel();
    static const PanelPlan& keyboardPanel();

    // The rectangle a row's control takes, from its picture when it has one.
    static juce::Rectangle<int> bounds(const PanelControlRow& row);
};

} // namespace tarn::art
