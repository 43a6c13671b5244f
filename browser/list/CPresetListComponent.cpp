/*
 * Keeps the table's rows as pointers into the map's record vector, rebuilt by rebuildRows whenever
 * the records, the type mask or the sort column change: filter by mask, sort with PresetRowOrder,
 * then refresh the table and realign its selection with the current record. The current record is
 * tracked apart from the table's selection, so a quiet realignment never reaches the selector,
 * while a user's click on another row goes through selectedRowsChanged to it. Cells are painted by
 * hand, the name cell borrowing one shared PresetMapButton as a stamp for the type icon.
 */
#include "browser/list/CPresetListComponent.h"

#include "browser/base/IPresetSelector.h"
#include "browser/list/PresetRowOrder.h"

#include <algorithm>

namespace tarn {

namespace {

struct ColumnRow
{
    int id;
    const char* title;
    int width;
};

// Column ids, header titles and starting widths in pixels, added in this order; each column may
// shrink to kMinColumnWidth and has no upper limit.
const ColumnRow kColumns[] = {
    {CPresetListComponent::nameColumn, "Name", 235},
    {CPresetListComponent::instrumentColumn, "Instrument", 80},
    {CPresetListComponent::authorColumn, "Author", 125},
    {CPresetListComponent::snapColumn, "Snap", 60},
};

// Indexed by instrument type; typeName reads it only at the index PresetMapRecord::knownType
// returns.
const char* const kTypeNames[PresetMapRecord::kInstrumentTypeCount] = {
    "Other",
    "Pad",
    "Bass",
    "Lead",
    "Efx",
    "FM",
    "Brass",
    "Perc.",
    "Sequence",
    "Strings",
    "Guitar",
    "Keyboard",
};

// The snapshot memory number of each slot (N, E, S, W), as the bar shows
// them from left to right: W, N, S, E.
constexpr int kSlotRanks[CPresetListComponent::kSnapshotSlots] = {2, 4, 3, 1};

const juce::Colour kListOutline(0xff808080);
const juce::Colour kListBackground(0xff292b2a);
const juce::Colour kSeparator = juce::Colours::black.withAlpha(0.2f);
constexpr int kNoMaximumWidth = -1;

} // namespace

const char* CPresetListComponent::typeName(int type) { return kTypeNames[PresetMapRecord::knownType(type)]; }

CPresetListComponent::CPresetListComponent()
{
    table.setModel(this);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, kListOutline);
    table.setMultipleSelectionEnabled(false);
    juce::TableHeaderComponent& header = table.getHeader();
    for (const ColumnRow& column : kColumns)
        header.addColumn(column.title,
                         column.id,
                         column.width,
                         kMinColumnWidth,
                         kNoMaximumWidth,
                         juce::TableHeaderComponent::defaultFlags);
    // The icon is never added as a child: paintCell paints it directly at this size in each name
    // cell.
    icon.setSize(kIconSize, kIconSize);
    addAndMakeVisible(table);
    setSize(512, 512);
}

// Detaches the model first, so the table does not call back into this object while it is being
// destroyed.
CPresetListComponent::~CPresetListComponent() { table.setModel(nullptr); }

void CPresetListComponent::setRecords(std::vector<PresetMapRecord>* list)
{
    records = list;
    rebuildRows();
}

void CPresetListComponent::setTypeFilter(int mask)
{
    typeMask = mask;
    rebuildRows();
}

void CPresetListComponent::rebuildRows()
{
    // Rows point into *records and keep the records' order unless a sort key is set.
    rows.clear();
    if (records != nullptr)
    {
        // Bit t of the mask keeps type t, the type cut to its low five bits so the shift stays
        // inside an unsigned: with the mask kAllTypes, a record of type 5 tests bit 5 and is kept,
        // one of type 12 tests bit 12 and is dropped.
        const unsigned mask = static_cast<unsigned>(typeMask);
        for (PresetMapRecord& record : *records)
            if (((mask >> (static_cast<unsigned>(record.instrumentType) & 31u)) & 1u) != 0)
                rows.push_back(&record);
    }
    // Sort key 0 means no column header was clicked yet.
    if (sortKey != 0)
        std::sort(rows.begin(), rows.end(), PresetRowOrder(*this, sortKey));
    // The table re-reads the row count before the selection is set against the new rows.
    table.updateContent();
    selectCurrentRowQuietly();
    table.repaint();
}

void CPresetListComponent::selectCurrentRowQuietly()
{
    // Left as it was after the rows moved, or after the current preset lost
    // its row, the selected index would name another preset, and a click on
    // that row would be taken as no change.
    juce::SparseSet<int> selection;
    const auto found = std::find(rows.begin(), rows.end(), current);
    if (current != nullptr && found != rows.end())
        selection.addRange({static_cast<int>(found - rows.begin()), static_cast<int>(found - rows.begin()) + 1});
    // dontSendNotification keeps selectedRowsChanged, and so the selector, out of this; an empty
    // set clears the selection.
    table.setSelectedRows(selection, juce::dontSendNotification);
}

void CPresetListComponent::selectRecord(PresetMapRecord* record)
{
    // current is set before the row is selected, so the notification from selectRow reaches
    // selectedRowsChanged with record == current and stops there instead of asking the selector
    // again.
    current = record;
    const auto found = std::find(rows.begin(), rows.end(), record);
    if (record != nullptr && found != rows.end())
        table.selectRow(static_cast<int>(found - rows.begin()), false, true);
    else
        selectCurrentRowQuietly(); // no row then: a click on any row is a choice
    table.repaint();
}

// Example: a record held in slot E (index 1) gives kSlotRanks[1], memory 4; a record in no slot, a
// null record or no slot array gives 0.
int CPresetListComponent::snapshotRank(const PresetMapRecord* record) const
{
    if (snapshotSlots == nullptr || record == nullptr)
        return 0;
    for (int slot = 0; slot < kSnapshotSlots; ++slot)
        if (snapshotSlots[slot] == record)
            return kSlotRanks[slot];
    return 0;
}

bool CPresetListComponent::isCurrentRow(int row) const
{
    // Bounds-checked, so a row past the end reads as not current.
    return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)] == current;
}

int CPresetListComponent::getNumRows() { return static_cast<int>(rows.size()); }

void CPresetListComponent::paintRowBackground(juce::Graphics& g, int row, int, int, bool)
{
    // The current row is filled with the text colour; paintCell then writes its text in the
    // background colour, inverting it.
    if (isCurrentRow(row))
        g.fillAll(getLookAndFeel().findColour(juce::ListBox::textColourId));
}

juce::String CPresetListComponent::cellText(const PresetMapRecord& record, int columnId) const
{
    switch (columnId)
    {
    case nameColumn: return juce::String::fromUTF8(record.name);
    case instrumentColumn: return typeName(record.instrumentType);
    case authorColumn: return juce::String::fromUTF8(record.bankName);
    case snapColumn:
    {
        const int rank = snapshotRank(&record);
        // Rank 3 shows as "*3"; no memory shows two spaces rather than an empty cell.
        return rank > 0 ? "*" + juce::String(rank) : juce::String("  ");
    }
    default: return {};
    }
}

void CPresetListComponent::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Rows outside the current list are left blank.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const PresetMapRecord& record = *rows[static_cast<std::size_t>(row)];
    const bool isCurrent = isCurrentRow(row);
    int offset = 0;
    if (columnId == nameColumn)
    {
        // The one shared icon is retyped and toggled for each name cell; the saved state undoes
        // the origin shift so the text below draws from the cell's own origin.
        icon.setType(record.instrumentType);
        icon.setToggleState(isCurrent, juce::dontSendNotification);
        juce::Graphics::ScopedSaveState saved(g);
        g.setOrigin(kIconX, kIconY);
        icon.paintButton(g, false, false);
        // The name then starts at kNameOffset + 2 = 18 pixels, past the icon.
        offset = kNameOffset;
    }
    const juce::LookAndFeel& lookAndFeel = getLookAndFeel();
    g.setColour(lookAndFeel.findColour(isCurrent ? juce::ListBox::backgroundColourId : juce::ListBox::textColourId));
    g.drawText(
        cellText(record, columnId), offset + 2, 0, width - offset - 4, height, juce::Justification::centredLeft, true);
    g.setColour(kSeparator);
    // A one-pixel separator on each cell's right edge.
    g.fillRect(width - 1, 0, 1, height);
}

void CPresetListComponent::sortOrderChanged(int newSortColumnId, bool isForwards)
{
    // The sign carries the direction: column 3 sorted backwards gives -3, which PresetRowOrder
    // reads back as column 3 descending.
    sortKey = isForwards ? newSortColumnId : -newSortColumnId;
    rebuildRows();
}

void CPresetListComponent::selectedRowsChanged(int row)
{
    // JUCE passes -1 when the selection is emptied; that and any index beyond the rows are
    // ignored.
    if (!(row >= 0 && row < static_cast<int>(rows.size())))
        return;
    PresetMapRecord* record = rows[static_cast<std::size_t>(row)];
    // A click on the current row, or the echo of selectRecord's own selection, is no change and
    // asks nothing of the selector.
    if (record == current)
        return;
    if (selector != nullptr)
        selector->selectPreset(record);
    // current follows the click only after the selector has been told.
    current = record;
    table.repaint();
}

void CPresetListComponent::paint(juce::Graphics& g) { g.fillAll(kListBackground); }

void CPresetListComponent::resized() { table.setBounds(getLocalBounds()); }

} // namespace tarn
