// The editor's choice lists: the items of the modulation-matrix and motion
// recorder menus with the values their parameters store, and one row per
// entry of the choice list table with its font size and colours. Data only:
// the artwork generator compiles this file too.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct ChoiceItemRow
{
    const char* label;
    int value; // what a bound parameter stores when the item is picked
};

struct ModulationDestinationRow
{
    const char* label;
    int value;      // MatrixDestination value
    bool shortList; // also offered to the motion recorder's tracks
};

struct ChoiceRgb
{
    unsigned char red, green, blue;
};

// Where a list's items come from.
enum class ChoiceItems
{
    ModulationSources,      // list form, kModulationSources
    ModulationDestinations, // list form, every row of kModulationDestinations
    ShortDestinations,      // list form, the rows of kModulationDestinations marked shortList
    Quantize,               // list form, kQuantizeItems
    Numbered,               // numbered form over the row's labels, item i has value i
};

struct ChoiceListRow
{
    ChoiceItems items;
    int fontSize;              // of the normal font, style 0
    ChoiceRgb enabled;         // text colour while enabled
    ChoiceRgb disabled;        // text colour while disabled
    const char* const* labels; // the numbered form's labels, else nullptr
    int labelCount;
};

inline constexpr int kModulationSourceCount = 16;
inline constexpr int kModulationDestinationCount = 36;
inline constexpr int kShortDestinationCount = 30;
inline constexpr int kQuantizeItemCount = 8;
inline constexpr int kChoiceListCount = 13;

extern const ChoiceItemRow kModulationSources[kModulationSourceCount];
extern const ModulationDestinationRow kModulationDestinations[kModulationDestinationCount];
extern const ChoiceItemRow kQuantizeItems[kQuantizeItemCount];
extern const ChoiceListRow kChoiceListRows[kChoiceListCount];

} // namespace tarn
