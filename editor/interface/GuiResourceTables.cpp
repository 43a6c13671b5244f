/*
 * Builds and hands out four shared tables: slider, knob and switch pictures, and choice lists.
 * theTables creates the holder on its first use after start or after freeGuiResourceTables. Each
 * getter then looks up an index in its table and passes along a builder that fills that table from
 * its row array. The descriptors point at bitmaps from the bitmap cache and do not own them. Every
 * creation and free is asserted to happen on the UI thread.
 */
#include "editor/interface/GuiResourceTables.h"

#include <cassert>
#include <memory>

#include "platform/vstgui/fonts/CFontDesc.h"
#include "uidata/rows/ChoiceListRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"
#include "widgets/appearance/DescriptorTable.h"
#include "widgets/services/BitmapCache.h"
#include "widgets/services/UiThread.h"

using tarn::ChoiceItems;
using tarn::ChoiceListRow;
using tarn::ChoiceRgb;
using tarn::kChoiceListRows;
using tarn::kKnobImageRows;
using tarn::kModulationDestinations;
using tarn::kModulationSources;
using tarn::KnobImageRow;
using tarn::kQuantizeItems;
using tarn::kSliderImageRows;
using tarn::kSwitchImageRows;
using tarn::ModulationDestinationRow;
using tarn::SliderImageRow;
using tarn::SwitchImageRow;

namespace {

// One descriptor table per kind; the holder is created and destroyed as a whole.
struct Tables
{
    DescriptorTable<SliderImage> sliders;
    DescriptorTable<KnobImage> knobs;
    DescriptorTable<SwitchImage> switches;
    DescriptorTable<ChoiceItemList> choices;
};

// Absent until the first lookup after start or after freeGuiResourceTables.
std::unique_ptr<Tables> tables;

Tables& theTables()
{
    assert(isUiThread() && "the GUI resource tables live on the UI thread");
    // Created lazily, so a lookup after freeGuiResourceTables starts from empty tables.
    if (!tables)
        tables = std::make_unique<Tables>();
    return *tables;
}

void buildSliders(DescriptorTable<SliderImage>& table)
{
    for (const SliderImageRow& row : kSliderImageRows)
    {
        // A row whose background is 0 gets no background picture, only its handle.
        VSTGUI::CBitmap* background = row.background != 0 ? getCachedBitmap(row.background) : nullptr;
        table.add(background,
                  getCachedBitmap(row.handle),
                  row.width,
                  row.height,
                  row.handleRight,
                  row.handleBottom,
                  row.handleLeft,
                  row.handleTop,
                  row.travel,
                  row.steps,
                  nullptr);
    }
}

void buildKnobs(DescriptorTable<KnobImage>& table)
{
    for (const KnobImageRow& row : kKnobImageRows)
    {
        // The knob's remaining fields are set after add, on the descriptor it returns.
        KnobImage& knob = table.add(
            getCachedBitmap(row.bitmap), row.width, row.frameHeight, row.frameCount, row.transparent, nullptr);
        // A selector whose drag may jump between its two ends drops the knob's
        // jump guard, which is what a stepped picture does.
        knob.stepped = row.endCrossing;
        knob.circular = row.circular;
        knob.defaultValue = row.resetValue;
        knob.doubleClickTime = row.doubleClickTime;
    }
}

void buildSwitches(DescriptorTable<SwitchImage>& table)
{
    for (const SwitchImageRow& row : kSwitchImageRows)
    {
        VSTGUI::CBitmap* strip =
            row.transparentGetter ? getCachedTransparentBitmap(row.bitmap) : getCachedBitmap(row.bitmap);
        SwitchImage& image = table.add(strip, row.width, row.frameHeight, row.frameCount, true, nullptr);
        image.reversed = row.reversed;
        image.mode = row.mode;
    }
}

VSTGUI::CColor colour(ChoiceRgb rgb) { return VSTGUI::MakeCColor(rgb.red, rgb.green, rgb.blue); }

// Adds, in row order, the label and value of every row that keep accepts; N is deduced from the
// array's size.
template <typename Row, int N, typename Keep>
void addItems(ChoiceItemList& list, const Row (&rows)[N], Keep&& keep)
{
    for (const Row& row : rows)
    {
        if (keep(row))
            list.addItem(row.label, row.value);
    }
}

void fillItems(ChoiceItemList& list, ChoiceItems items)
{
    // Every list except the short destination list takes all its rows.
    const auto all = [](const auto&) { return true; };
    switch (items)
    {
    case ChoiceItems::ModulationSources: addItems(list, kModulationSources, all); break;
    case ChoiceItems::ModulationDestinations: addItems(list, kModulationDestinations, all); break;
    case ChoiceItems::ShortDestinations:
        // The short list keeps only the destinations whose rows set shortList.
        addItems(list, kModulationDestinations, [](const ModulationDestinationRow& row) { return row.shortList; });
        break;
    case ChoiceItems::Quantize: addItems(list, kQuantizeItems, all); break;
    // Numbered lists have no fixed rows; buildChoices sets their labels itself.
    case ChoiceItems::Numbered: break;
    }
}

void buildChoices(DescriptorTable<ChoiceItemList>& table)
{
    constexpr int kPlainStyle = 0;
    for (const ChoiceListRow& row : kChoiceListRows)
    {
        // A numbered row makes a list of labelCount labels copied from the row, all in the plain
        // style.
        if (row.items == ChoiceItems::Numbered)
        {
            ChoiceItemList& list = table.add(row.labelCount,
                                             VSTGUI::kNormalFont,
                                             row.fontSize,
                                             kPlainStyle,
                                             colour(row.enabled),
                                             colour(row.disabled),
                                             nullptr);
            for (int i = 0; i < row.labelCount; ++i)
                list.setLabel(i, row.labels[i]);
        }
        else
        {
            // Every other row makes an empty list and fills it from the fixed rows its items name.
            ChoiceItemList& list = table.add(
                VSTGUI::kNormalFont, row.fontSize, kPlainStyle, colour(row.enabled), colour(row.disabled), nullptr);
            fillItems(list, row.items);
        }
    }
}

} // namespace

SliderImage* getSliderImage(int index)
{
    DescriptorTable<SliderImage>& table = theTables().sliders;
    // The builder fills the very table being looked up, which it captures by reference.
    return table.at(index, [&table] { buildSliders(table); });
}

KnobImage* getKnobImage(int index)
{
    DescriptorTable<KnobImage>& table = theTables().knobs;
    return table.at(index, [&table] { buildKnobs(table); });
}

SwitchImage* getSwitchImage(int index)
{
    DescriptorTable<SwitchImage>& table = theTables().switches;
    return table.at(index, [&table] { buildSwitches(table); });
}

ChoiceItemList* getChoiceItemList(int index)
{
    DescriptorTable<ChoiceItemList>& table = theTables().choices;
    return table.at(index, [&table] { buildChoices(table); });
}

// Unlike every getter, this check never creates the tables.
bool guiResourceTablesExist() { return tables != nullptr; }

void freeGuiResourceTables()
{
    assert(isUiThread() && "the GUI resource tables live on the UI thread");
    // Destroys every descriptor, so pointers handed out earlier must no longer be used.
    tables.reset();
}
