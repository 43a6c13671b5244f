/*
 * Holds the items of the modulation source, destination and quantize menus with the values their
 * parameters store, and the choice list table. Each table row picks its items through ChoiceItems:
 * the list forms point at the item arrays here, and the numbered form carries its own labels,
 * whose index is the stored value. For sources and destinations the display position and the
 * stored value differ, so code must map through the value column, not the item's place.
 */
#include "uidata/rows/ChoiceListRows.h"

namespace tarn {

// In display order; "Off" comes last although its value lies inside the range.
const ChoiceItemRow kModulationSources[kModulationSourceCount] = {
    {"VCO 3", 0},
    {"EG VCF", 1},
    {"EG VCA", 2},
    {"Pitch Bend", 3},
    {"Mod. Wheel", 4},
    {"AfterTouch", 5},
    {"Foot Exp", 6},
    {"Velocity", 7},
    {"Lfo", 8},
    {"Kbd. Follow", 9},
    {"Ext. In", 10},
    {"Vca Out", 11},
    {"Voice Num", 13},
    {"Trigged S&H1", 14},
    {"Trigged S&H2", 15},
    {"Off", 12},
};

namespace {
// Marks a destination for the short list; 30 of the 36 rows use it, matching
// kShortDestinationCount.
constexpr bool kBoth = true;
// Only the six attack, decay and sustain rows of the two envelopes are left out of the motion
// recorder's short list.
constexpr bool kFullOnly = false;
} // namespace

// Values follow the display order only in part: the VCO12 and VCO123 rows store 27-31 though they
// sit between 8 and 11, and Noise AM and Ext. AM store 9 and 10 near the end.
const ModulationDestinationRow kModulationDestinations[kModulationDestinationCount] = {
    {"VCO1 FM", 0, kBoth},
    {"VCO1 PWM", 1, kBoth},
    {"VCO1 AM", 2, kBoth},
    {"VCO2 FM", 3, kBoth},
    {"VCO2 PWM", 4, kBoth},
    {"VCO2 AM", 5, kBoth},
    {"VCO3 FM", 6, kBoth},
    {"VCO3 PWM", 7, kBoth},
    {"VCO3 AM", 8, kBoth},
    {"VCO12 FM", 27, kBoth},
    {"VCO123 FM", 28, kBoth},
    {"VCO12 PWM", 29, kBoth},
    {"VCO123 PWM", 30, kBoth},
    {"VCO12 AM", 31, kBoth},
    {"CutOff", 11, kBoth},
    {"Emphasis", 12, kBoth},
    {"EG VCF Att.", 13, kFullOnly},
    {"EG VCF Dec.", 14, kFullOnly},
    {"EG VCF Sust.", 15, kFullOnly},
    {"EG VCF Lev.", 16, kBoth},
    {"EG VCA Att.", 17, kFullOnly},
    {"EG VCA Dec.", 18, kFullOnly},
    {"EG VCA Sust.", 19, kFullOnly},
    {"EG VCA Lev.", 20, kBoth},
    {"Glide", 21, kBoth},
    {"Mix Mod.", 22, kBoth},
    {"Mod. Wheel", 23, kBoth},
    {"VCA AM", 24, kBoth},
    {"LFO FM", 25, kBoth},
    {"LFO AM", 26, kBoth},
    {"Noise AM", 9, kBoth},
    {"Ext. AM", 10, kBoth},
    {"Pan Mod", 33, kBoth},
    {"Vocal Filter X", 34, kBoth},
    {"Vocal Filter Y", 35, kBoth},
    {"Off", 32, kBoth},
};

// Here position and value agree, 0 to 7.
const ChoiceItemRow kQuantizeItems[kQuantizeItemCount] = {
    {"Off", 0},
    {"/16", 1},
    {"/12", 2},
    {"/8", 3},
    {"/6", 4},
    {"/4", 5},
    {"/3", 6},
    {"/2", 7},
};

namespace {
const char* const kUnisonModes[] = {"UniLow", "UniHigh", "UniLast"};
// Numbered form: a label's index is its value, so "16" stores 8.
const char* const kVoiceCounts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "16"};
// Omni stores 0, so channel n stores n.
const char* const kMidiChannels[] = {
    "Omni", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};

constexpr ChoiceRgb kGreen{0, 230, 0};
constexpr ChoiceRgb kDarkGreen{0, 128, 0};
constexpr ChoiceRgb kRed{255, 0, 0};
constexpr ChoiceRgb kDarkRed{128, 0, 0};
constexpr ChoiceRgb kTrackGreen{0, 171, 9};
constexpr ChoiceRgb kTrackBlue{90, 144, 249};
constexpr ChoiceRgb kDestinationBlue{76, 105, 255};
constexpr ChoiceRgb kDarkBlue{0, 0, 128};
constexpr ChoiceRgb kWhite{255, 255, 255};
constexpr ChoiceRgb kGrey{128, 128, 128};

// N is taken from the array, so labelCount always matches the labels; every numbered list gets
// size 10 and the green pair.
template <int N>
constexpr ChoiceListRow numbered(const char* const (&labels)[N])
{
    return {ChoiceItems::Numbered, 10, kGreen, kDarkGreen, labels, N};
}
constexpr ChoiceListRow list(ChoiceItems items, int size, ChoiceRgb on, ChoiceRgb off)
{
    return {items, size, on, off, nullptr, 0};
}
} // namespace

// One row per choice list entry; Quantize and ShortDestinations each appear in four rows that
// differ only in their colours.
const ChoiceListRow kChoiceListRows[kChoiceListCount] = {
    list(ChoiceItems::ModulationSources, 8, kGreen, kDarkGreen),          // 0
    list(ChoiceItems::ModulationDestinations, 8, kGreen, kDarkGreen),     // 1
    numbered(kUnisonModes),                                               // 2
    numbered(kVoiceCounts),                                               // 3
    numbered(kMidiChannels),                                              // 4
    list(ChoiceItems::Quantize, 10, kRed, kDarkRed),                      // 5
    list(ChoiceItems::Quantize, 10, kTrackGreen, kDarkGreen),             // 6
    list(ChoiceItems::Quantize, 10, kTrackBlue, kDarkBlue),               // 7
    list(ChoiceItems::Quantize, 10, kWhite, kGrey),                       // 8
    list(ChoiceItems::ShortDestinations, 8, kRed, kDarkRed),              // 9
    list(ChoiceItems::ShortDestinations, 8, kGreen, kDarkGreen),          // 10
    list(ChoiceItems::ShortDestinations, 8, kDestinationBlue, kDarkBlue), // 11
    list(ChoiceItems::ShortDestinations, 8, kWhite, kGrey),               // 12
};

} // namespace tarn
