// The preset list of the browser: a four-column table (name with its type
// icon, instrument type, author, snapshot memory) of the map's records,
// filtered by the instrument-type mask and sortable by any column. The
// browser's current preset is drawn inverted; choosing another row asks the
// browser to select that preset.
// Threads: the message thread.
#pragma once

#include "browser/look/PresetMapButton.h"
#include "soundmap/PresetMapRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarn {

class IPresetSelector;

class CPresetListComponent : public juce::Component, public juce::TableListBoxModel
{
public:
    enum Column
    {
        nameColumn = 1,
        instrumentColumn,
        authorColumn,
        snapColumn,
    };
    static constexpr int kMinColumnWidth = 30;
    static constexpr int kIconSize = 12;
    // Where the icon sits in a name cell, and where the name starts.
    static constexpr int kIconX = 2;
    static constexpr int kIconY = 4;
    static constexpr int kNameOffset = 16;
    static constexpr int kAllTypes = 0xfff;
    static constexpr int kSnapshotSlots = 4;

    // The name of instrument type 0-11 ("Other" for any other).
    static const char* typeName(int type);

    CPresetListComponent();
    ~CPresetListComponent() override;

    // Where row selections go (not owned).
    void setSelector(IPresetSelector* presetSelector) { selector = presetSelector; }
    // The browser's four snapshot slots, N, E, S, W (not owned).
    void setSnapshotSlots(PresetMapRecord* const* slots) { snapshotSlots = slots; }
    // The map view's record list (not owned), which then never changes.
    void setRecords(std::vector<PresetMapRecord>* list);
    void setTypeFilter(int mask);
    // The browser's current preset: highlighted, and its row selected when
    // it has one (else no row is selected).
    void selectRecord(PresetMapRecord* record);
    void rebuildRows();

    // The snapshot memory number (#1-#4) that holds the record, 0 for none;
    // of two, the first found in the order N, E, S, W.
    int snapshotRank(const PresetMapRecord* record) const;
    bool isCurrentRow(int row) const;

    // The text of a cell (the name without its icon for the first column).
    juce::String cellText(const PresetMapRecord& record, int columnId) const;

    const std::vector<PresetMapRecord*>& getRows() const { return rows; }
    PresetMapRecord* getCurrent() const { return current; }
    int getSortKey() const { return sortKey; }
    juce::TableListBox& getTable() { return table; }

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected) override;
    void sortOrderChanged(int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // The table's selection follows the current preset's row, quietly.
    void selectCurrentRowQuietly();

    IPresetSelector* selector = nullptr;
    int typeMask = kAllTypes;
    int sortKey = 0;
    std::vector<PresetMapRecord>* records = nullptr;
    std::vector<PresetMapRecord*> rows;
    PresetMapRecord* current = nullptr;
    PresetMapButton icon{"type icon"};
    PresetMapRecord* const* snapshotSlots = nullptr;
    juce::TableListBox table{"preset list", nullptr};

    JUCE_DECLARE_NON_COPYABLE(CPresetListComponent)
};

} // namespace tarn
