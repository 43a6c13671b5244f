// The editor's resource and layout rows read as their tables: entries across
// the ranges with their geometry and options, the choice lists' items in
// display order, and layout rows that only name entries that exist.
#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "uidata/layout/TopBarLayout.h"
#include "uidata/rows/ButtonImageRows.h"
#include "uidata/rows/ChoiceListRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

// One expected knob entry: its index in kKnobImageRows, the bitmap number, frame width and height,
// frame count, the three flags, and the double-click reset value and time.
struct KnobCase
{
    int entry, bitmap, width, height, frames;
    bool transparent, endCrossing, circular;
    float resetValue;
    int doubleClickTime;
};

// Samples entries from the start to the end of the knob table, among them 72, the one entry here
// that is not circular, and 74, the one transparent entry; SCOPED_TRACE names the entry of any
// field that differs.
TEST(KnobImageRows, EntriesAcrossTheTable)
{
    const KnobCase cases[] = {
        {0, 2001, 44, 39, 64, false, false, true, 0.5f, 500},
        {3, 2006, 44, 42, 6, false, true, true, 0.5f, 0},
        {25, 2038, 46, 42, 64, false, false, true, 0.6f, 500},
        {54, 3052, 24, 23, 64, false, false, true, 0.5f, 0},
        {72, 3050, 28, 88, 64, false, false, false, 0.5f, 0},
        {74, 300, 26, 26, 64, true, false, true, 0.5f, 0},
        {78, 5001, 17, 15, 64, false, false, true, 0.5f, 0},
        {79, 5101, 17, 15, 64, false, false, true, 0.5f, 0},
        {80, 5201, 17, 15, 64, false, false, true, 0.5f, 0},
        {81, 5301, 17, 15, 64, false, false, true, 0.5f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("knob entry " + std::to_string(c.entry));
        const KnobImageRow& row = kKnobImageRows[c.entry];
        EXPECT_EQ(row.bitmap, c.bitmap);
        EXPECT_EQ(row.width, c.width);
        EXPECT_EQ(row.frameHeight, c.height);
        EXPECT_EQ(row.frameCount, c.frames);
        EXPECT_EQ(row.transparent, c.transparent);
        EXPECT_EQ(row.endCrossing, c.endCrossing);
        EXPECT_EQ(row.circular, c.circular);
        EXPECT_FLOAT_EQ(row.resetValue, c.resetValue);
        EXPECT_EQ(row.doubleClickTime, c.doubleClickTime);
    }
}

// Walks every entry, so an option set on an entry outside these lists fails, just as one missing
// from them does.
TEST(KnobImageRows, OptionsGoExactlyToTheirEntries)
{
    const std::vector<int> crossing = {3, 4, 5, 8, 9, 10};
    const std::vector<int> linear = {72, 73};
    const std::vector<int> resetHalf = {0, 6, 7, 28, 33, 34};
    const std::vector<int> resetSixTenths = {11, 12, 13, 14, 15, 25, 38, 39, 40, 41, 42, 52};
    auto in = [](const std::vector<int>& v, int e) { return std::find(v.begin(), v.end(), e) != v.end(); };
    for (int e = 0; e < kKnobImageCount; ++e)
    {
        SCOPED_TRACE("knob entry " + std::to_string(e));
        const KnobImageRow& row = kKnobImageRows[e];
        EXPECT_EQ(row.endCrossing, in(crossing, e));
        EXPECT_EQ(row.circular, !in(linear, e));
        EXPECT_EQ(row.transparent, e == 74);
        const bool resets = in(resetHalf, e) || in(resetSixTenths, e);
        // Only the listed reset entries get a double-click time of 500; every other entry must
        // hold 0.
        EXPECT_EQ(row.doubleClickTime, resets ? 500 : 0);
        // Entries without a reset still hold 0.5, so only the six-tenths list differs: entry 25
        // gives 0.6 and entry 3 gives 0.5.
        EXPECT_FLOAT_EQ(row.resetValue, in(resetSixTenths, e) ? 0.6f : 0.5f);
    }
}

// One expected switch entry, laid out as KnobCase, with reversed, mode and transparentGetter in
// place of the knob options.
struct SwitchCase
{
    int entry, bitmap, width, height, frames;
    bool reversed;
    int mode;
    bool transparentGetter;
};

TEST(SwitchImageRows, EntriesAcrossTheTable)
{
    std::vector<SwitchCase> cases = {
        {16, 2044, 25, 72, 2, true, 0, false},
        {33, 3044, 25, 81, 2, true, 0, false},
        {39, 3068, 14, 41, 3, false, 1, false},
        {51, 9000, 106, 93, 2, false, 0, false},
        {52, 8000, 16, 16, 2, false, 0, true},
        {53, 8001, 16, 16, 2, false, 0, true},
        {54, 8002, 16, 16, 2, false, 0, true},
        {55, 8003, 16, 16, 2, false, 0, true},
        {56, 8004, 16, 16, 2, false, 0, true},
        {57, 8005, 20, 20, 2, false, 0, true},
    };
    // Adds twelve more entries in four groups of three, each group 100 bitmaps up: for k = 2,
    // entries 61, 65 and 69 take bitmaps 5202, 5204 and 5203.
    for (int k = 0; k < 4; ++k)
    {
        cases.push_back({59 + k, 5002 + 100 * k, 18, 15, 2, false, 0, false});
        cases.push_back({63 + k, 5004 + 100 * k, 15, 11, 2, false, 0, false});
        cases.push_back({67 + k, 5003 + 100 * k, 13, 13, 2, false, 0, false});
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE("switch entry " + std::to_string(c.entry));
        const SwitchImageRow& row = kSwitchImageRows[c.entry];
        EXPECT_EQ(row.bitmap, c.bitmap);
        EXPECT_EQ(row.width, c.width);
        EXPECT_EQ(row.frameHeight, c.height);
        EXPECT_EQ(row.frameCount, c.frames);
        EXPECT_EQ(row.reversed, c.reversed);
        EXPECT_EQ(row.mode, c.mode);
        EXPECT_EQ(row.transparentGetter, c.transparentGetter);
    }
    // Over the whole table there must be exactly two reversed rows and one row of mode 1; entries
    // 16, 33 and 39 above already account for them, so no other row may carry them.
    int reversedCount = 0, byHeight = 0;
    for (const auto& row : kSwitchImageRows)
    {
        reversedCount += row.reversed;
        byHeight += row.mode == 1;
    }
    EXPECT_EQ(reversedCount, 2);
    EXPECT_EQ(byHeight, 1);
}

// Row 0 is the only slider row checked, and every one of its fields is compared.
TEST(SliderImageRows, TheArpeggiatorSlider)
{
    const SliderImageRow& s = kSliderImageRows[0];
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.handle, 200);
    EXPECT_EQ(s.handleWidth, 16);
    EXPECT_EQ(s.handleHeight, 8);
    EXPECT_EQ(s.width, 20);
    EXPECT_EQ(s.height, 47);
    EXPECT_EQ(s.handleRight, 16);
    EXPECT_EQ(s.handleBottom, 8);
    EXPECT_EQ(s.handleLeft, 4);
    EXPECT_EQ(s.handleTop, 1);
    EXPECT_EQ(s.travel, 37);
    EXPECT_EQ(s.steps, 5);
}

// Builds a destination list in table order, from either the whole table or only the rows marked
// shortList, copying each row's label and value.
std::vector<ChoiceItemRow> destinations(bool shortList)
{
    std::vector<ChoiceItemRow> out;
    for (const auto& d : kModulationDestinations)
        if (!shortList || d.shortList)
            out.push_back({d.label, d.value});
    return out;
}

TEST(ChoiceListRows, ModulationListsEndWithOff)
{
    EXPECT_STREQ(kModulationSources[kModulationSourceCount - 1].label, "Off");
    // Label order is not value order: the last source, Off, has value 12, while the source at
    // index 12 has value 13.
    EXPECT_EQ(kModulationSources[kModulationSourceCount - 1].value, 12);
    EXPECT_STREQ(kModulationSources[12].label, "Voice Num");
    EXPECT_EQ(kModulationSources[12].value, 13);

    const auto full = destinations(false), brief = destinations(true);
    ASSERT_EQ(full.size(), 36u);
    // ASSERT rather than EXPECT, so the back() reads below stay inside the lists.
    ASSERT_EQ(brief.size(), 30u);
    EXPECT_EQ(int(brief.size()), kShortDestinationCount);
    EXPECT_STREQ(full.back().label, "Off");
    EXPECT_EQ(full.back().value, 32);
    EXPECT_STREQ(brief.back().label, "Off");
    EXPECT_EQ(brief.back().value, 32);
    // Wherever Emphasis appears in the short list, the next item must be EG VCF Lev. with value
    // 16.
    for (size_t i = 0; i + 1 < brief.size(); ++i)
    {
        if (std::string(brief[i].label) == "Emphasis")
        {
            EXPECT_STREQ(brief[i + 1].label, "EG VCF Lev.");
            EXPECT_EQ(brief[i + 1].value, 16);
        }
    }
    // Every value 0-35 is offered exactly once by the full list, 0-15 by the sources.
    std::vector<int> seen(36, 0), sources(16, 0);
    // at() throws on a value outside the range, which fails the test instead of writing past the
    // vector.
    for (const auto& d : full)
        ++seen.at(d.value);
    for (const auto& s : kModulationSources)
        ++sources.at(s.value);
    // Thirty-six counts of one among 36 slots means no value is missing and none repeats.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 36);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), 1), 16);
}

// One expected choice list row; the labels are checked only when labelCount is above 0, so the two
// label pointers are null for rows with a count of 0.
struct ChoiceCase
{
    int entry;
    ChoiceItems items;
    int fontSize;
    ChoiceRgb enabled, disabled;
    int labelCount;
    const char* firstLabel;
    const char* lastLabel;
};

TEST(ChoiceListRows, EveryListWithItsFontAndColours)
{
    const ChoiceCase cases[] = {
        {0, ChoiceItems::ModulationSources, 8, {0, 230, 0}, {0, 128, 0}, 0, nullptr, nullptr},
        {1, ChoiceItems::ModulationDestinations, 8, {0, 230, 0}, {0, 128, 0}, 0, nullptr, nullptr},
        {2, ChoiceItems::Numbered, 10, {0, 230, 0}, {0, 128, 0}, 3, "UniLow", "UniLast"},
        {3, ChoiceItems::Numbered, 10, {0, 230, 0}, {0, 128, 0}, 9, "1", "16"},
        {4, ChoiceItems::Numbered, 10, {0, 230, 0}, {0, 128, 0}, 17, "Omni", "16"},
        {5, ChoiceItems::Quantize, 10, {255, 0, 0}, {128, 0, 0}, 0, nullptr, nullptr},
        {6, ChoiceItems::Quantize, 10, {0, 171, 9}, {0, 128, 0}, 0, nullptr, nullptr},
        {7, ChoiceItems::Quantize, 10, {90, 144, 249}, {0, 0, 128}, 0, nullptr, nullptr},
        {8, ChoiceItems::Quantize, 10, {255, 255, 255}, {128, 128, 128}, 0, nullptr, nullptr},
        {9, ChoiceItems::ShortDestinations, 8, {255, 0, 0}, {128, 0, 0}, 0, nullptr, nullptr},
        {10, ChoiceItems::ShortDestinations, 8, {0, 230, 0}, {0, 128, 0}, 0, nullptr, nullptr},
        {11, ChoiceItems::ShortDestinations, 8, {76, 105, 255}, {0, 0, 128}, 0, nullptr, nullptr},
        {12, ChoiceItems::ShortDestinations, 8, {255, 255, 255}, {128, 128, 128}, 0, nullptr, nullptr},
    };
    // Compares the three channels one by one.
    auto same = [](ChoiceRgb a, ChoiceRgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("choice list " + std::to_string(c.entry));
        const ChoiceListRow& row = kChoiceListRows[c.entry];
        EXPECT_EQ(row.items, c.items);
        EXPECT_EQ(row.fontSize, c.fontSize);
        EXPECT_TRUE(same(row.enabled, c.enabled));
        EXPECT_TRUE(same(row.disabled, c.disabled));
        EXPECT_EQ(row.labelCount, c.labelCount);
        // Compares only the first and last of a row's own labels; list 4's 17 labels run from Omni
        // to 16.
        if (c.labelCount > 0)
        {
            EXPECT_STREQ(row.labels[0], c.firstLabel);
            EXPECT_STREQ(row.labels[row.labelCount - 1], c.lastLabel);
        }
    }
    // The quantize items in display order; each item's value is its index, with Off at 0.
    const char* quantize[] = {"Off", "/16", "/12", "/8", "/6", "/4", "/3", "/2"};
    for (int i = 0; i < kQuantizeItemCount; ++i)
    {
        EXPECT_STREQ(kQuantizeItems[i].label, quantize[i]);
        EXPECT_EQ(kQuantizeItems[i].value, i);
    }
}

// Counts of each kind, and every picture entry a row names exists.
struct PanelCase
{
    const char* name;
    // The start of the layout's row array, which holds count rows.
    const PanelControlRow* rows;
    int count;
    // The expected number of rows of each counted kind.
    int knobs, switches, sliders, choices, lamps;
};

TEST(PanelLayouts, RowsNameExistingEntries)
{
    // The expected counts are written as sums, so the open panel expects 57 knobs, 28 switches and
    // 24 choices.
    const PanelCase cases[] = {
        {"closed", kClosedPanelRows, kClosedPanelRowCount, 27, 17, 0, 0, 1},
        {"open", kOpenPanelRows, kOpenPanelRowCount, 49 + 8, 24 + 4, 3, 16 + 4 + 4, 1},
        {"keyboard", kKeyboardPanelRows, kKeyboardPanelRowCount, 3, 6, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int knobs = 0, switches = 0, sliders = 0, choices = 0, lamps = 0;
        for (int i = 0; i < c.count; ++i)
        {
            const PanelControlRow& row = c.rows[i];
            // Each kind's image index must fall inside the table that kind draws from. Knobs and
            // double knobs count together, lamps draw from the switch table, and track buttons are
            // checked but not counted; other kinds are not checked.
            switch (row.kind)
            {
            case ControlKind::Knob:
            case ControlKind::DoubleKnob:
                ++knobs;
                EXPECT_LT(row.image, kKnobImageCount);
                break;
            case ControlKind::Switch:
                ++switches;
                EXPECT_LT(row.image, kSwitchImageCount);
                break;
            case ControlKind::Lamp:
                ++lamps;
                EXPECT_LT(row.image, kSwitchImageCount);
                break;
            case ControlKind::Slider:
                ++sliders;
                EXPECT_LT(row.image, kSliderImageCount);
                break;
            case ControlKind::Choice:
                ++choices;
                EXPECT_LT(row.image, kChoiceListCount);
                // A choice row must also have a width.
                EXPECT_GT(row.width, 0);
                break;
            case ControlKind::TrackButton: EXPECT_LT(row.image, kButtonImageCount); break;
            default: break;
            }
            // Every row, of any kind, must sit at a non-negative position.
            EXPECT_GE(row.x, 0);
            EXPECT_GE(row.y, 0);
        }
        EXPECT_EQ(knobs, c.knobs);
        EXPECT_EQ(switches, c.switches);
        EXPECT_EQ(sliders, c.sliders);
        EXPECT_EQ(choices, c.choices);
        EXPECT_EQ(lamps, c.lamps);
    }
}

// Every top bar row must be non-empty, lie between 0 and kTopBarWidth and end by row 24; the rows
// that draw kTopBarSeparator are counted.
TEST(TopBarLayout, EveryControlInTheBarWithNineSeparators)
{
    int separators = 0;
    for (const auto& row : kTopBarRows)
    {
        SCOPED_TRACE("tag " + std::to_string(row.tag) + " at " + std::to_string(row.left));
        EXPECT_GE(row.left, 0);
        EXPECT_LE(row.right, kTopBarWidth);
        EXPECT_LT(row.left, row.right);
        EXPECT_LE(row.bottom, 24);
        separators += row.bitmap == kTopBarSeparator;
    }
    EXPECT_EQ(separators, 9);
}

} // namespace
} // namespace tarn
