/*
 * Supplies the three panel plans and the box each control row takes up. Each plan is built once,
 * on first call, in a function-local static and returned by reference, so the references stay
 * valid for the whole run. All coordinates are relative to the panel, and PanelArt::plan moves
 * them by the panel's origin.
 */
#include "resources/panels/PanelPlan.h"

#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "uidata/layout/PanelParameters.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"

namespace tarn::art {

// row.image must index the table that its kind reads from. Kinds with a picture take one frame of
// their strip, a track button is a fixed 19 by 19, and every other kind uses the row's own width
// and height.
juce::Rectangle<int> PanelPlan::bounds(const PanelControlRow& row)
{
    switch (row.kind)
    {
    case ControlKind::Knob:
    case ControlKind::DoubleKnob:
    {
        const auto& k = kKnobImageRows[row.image];
        return {row.x, row.y, k.width, k.frameHeight};
    }
    case ControlKind::Switch:
    case ControlKind::Lamp:
    case ControlKind::FormantGrid:
    {
        const auto& s = kSwitchImageRows[row.image];
        return {row.x, row.y, s.width, s.frameHeight};
    }
    case ControlKind::Slider:
    {
        const auto& s = kSliderImageRows[row.image];
        return {row.x, row.y, s.width, s.height};
    }
    case ControlKind::TrackButton: return {row.x, row.y, 19, 19};
    default: return {row.x, row.y, row.width, row.height};
    }
}

const PanelPlan& PanelPlan::closedPanel()
{
    static const PanelPlan plan = [] {
        PanelPlan p;
        p.rows = kClosedPanelRows;
        p.rowCount = kClosedPanelRowCount;
        // The plate spans rows 187 to 398. The headers sit on its top edge and meet at x 148, 378,
        // 590 and 822, which is where the dividers run.
        p.plates = {{8, 187, 1000, 212}};
        p.headers = {{"CONTROLLERS", 8, 148, 187},
                     {"OSCILLATORS", 148, 378, 187},
                     {"MIXER", 378, 590, 187},
                     {"FILTER", 590, 822, 187},
                     {"OUTPUT", 822, 1008, 187}};
        // The dividers start at row 201, one row below the 13-row header band that begins at 187.
        p.grooves = {{148, 201, 148, 396}, {378, 201, 378, 396}, {590, 201, 590, 396}, {822, 201, 822, 396}};
        p.captions = {{"AMP EG", 596, 644, 352}};
        return p;
    }();
    return plan;
}

const PanelPlan& PanelPlan::openPanel()
{
    static const PanelPlan plan = [] {
        PanelPlan p;
        p.rows = kOpenPanelRows;
        p.rowCount = kOpenPanelRowCount;
        // Two plates cover rows 4 to 161 and 215 to 398; headers sit at rows 4, 148 and 215.
        p.plates = {{8, 4, 1000, 158}, {8, 215, 1000, 184}};
        p.headers = {{"MODULATION MATRIX", 398, 1008, 4},
                     {"MOTION RECORDER", 8, 278, 148},
                     // clang-format off
                     {"VOCAL FILTER", 278, 398, 148},     {"LFO", 398, 515, 148},
                     {"ARPEGGIATOR", 515, 716, 148},      {"CHORUS", 716, 814, 148},
                     {"DELAY", 814, 1008, 148},           {"CONTROLLERS", 8, 140, 215},
                     {"OSCILLATORS", 140, 376, 215},      {"MIXER", 376, 592, 215},
                     // clang-format on
                     {"FILTER", 592, 830, 215},
                     {"OUTPUT", 830, 1008, 215}};
        // The horizontal groove at row 77 divides the matrix area. The lower dividers start at
        // 229, just under the headers at 215.
        p.grooves = {{278, 4, 278, 148},
                     {398, 4, 398, 148},
                     {398, 77, 1008, 77},
                     {515, 78, 515, 148},
                     {716, 78, 716, 148},
                     {814, 78, 814, 148},
                     {140, 229, 140, 396},
                     {376, 229, 376, 396},
                     {592, 229, 592, 396},
                     {830, 229, 830, 396}};
        p.captions = {
            {"TIME", 818, 868, 90}, {"FEEDBACK", 870, 921, 90}, {"AMP EG", 598, 646, 362}, {"DEST", 69, 123, 12}};
        // The arpeggiator packs a knob and two switches between its sync switch
        // and its sliders: the rate's name goes above its knob, the first
        // slider's name leans left, so no two names touch.
        p.nudges = {{panel::ARP_SPEED, 0, true}, {panel::ARP_MODE, -4, false}};
        return p;
    }();
    return plan;
}

const PanelPlan& PanelPlan::keyboardPanel()
{
    static const PanelPlan plan = [] {
        PanelPlan p;
        p.rows = kKeyboardPanelRows;
        p.rowCount = kKeyboardPanelRowCount;
        // This plan has no headers, dividers or captions, so names only need room on this one
        // plate to the left of the key bed.
        p.plates = {{0, 68, 131, 208}};
        return p;
    }();
    return plan;
}

} // namespace tarn::art
