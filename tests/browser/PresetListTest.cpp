// The preset list: its columns, the row order of each column (bytes,
// numbers, snapshot memories), the type mask, the row selection that
// becomes a preset selection, and the current row drawn inverted.
#include "browser/base/IPresetSelector.h"
#include "browser/list/CPresetListComponent.h"
#include "browser/list/PresetRowOrder.h"
#include "browser/look/CMapLookAndFeel.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/RecordingPresetSelector.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::ImageProbe;

namespace preset_list_test {

namespace {

// Colours counted in the painted image: per the comment in CurrentRowIsDrawnInverted, the current
// row's ground is painted in the light value and its text in the dark one.
constexpr uint32_t kDark = 0x292b2a;
constexpr uint32_t kLight = 0xdce0df;

// Only the type, name and bank are set, and the rest keeps PresetMapRecord's defaults; the bank is
// what the Author column shows, as CellTexts checks.
PresetMapRecord makeRecord(const std::string& name, int type, const std::string& bank)
{
    PresetMapRecord record;
    record.instrumentType = type;
    PresetMapRecord::storeName(record.name, name);
    PresetMapRecord::storeName(record.bankName, bank);
    return record;
}

using Names = std::vector<std::string>;

// The list keeps pointers to records, slots and selector, which are declared before it so that
// they are destroyed after it.
class PresetList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Types 1, 2, 3 and 6, names that differ by case or by a suffix, and two banks shared by
        // two records each, so the sort keys have ties to order.
        records = {makeRecord("alpha", 1, "Nora"),
                   makeRecord("Zeta", 2, "Abe"),
                   makeRecord("Pad2", 1, "Kim"),
                   makeRecord("Pad", 3, "Kim"),
                   makeRecord("Mid", 6, "Zed"),
                   makeRecord("Bass", 2, "Abe")};
        list.setLookAndFeel(&getMapLookAndFeel());
        list.setSelector(&selector);
        // The list reads the slots through this pointer, so a test that assigns slots later
        // changes what the list sees without another call.
        list.setSnapshotSlots(slots.data());
        list.setRecords(&records);
    }

    // Detaches the shared look and feel before the list is destroyed.
    void TearDown() override { list.setLookAndFeel(nullptr); }

    // Names in the list's current row order, after filtering and sorting.
    Names rowNames() const
    {
        Names names;
        for (const PresetMapRecord* r : list.getRows())
            names.push_back(r->name);
        return names;
    }

    // Index of the first row with this name, or -1 when no row has it, as when its type is
    // filtered out.
    int rowOf(const char* name) const
    {
        const auto& rows = list.getRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (std::string(rows[i]->name) == name)
                return static_cast<int>(i);
        return -1;
    }

    // Returns the fixture's own element, the same pointer the list and slots hold, or nullptr when
    // absent.
    PresetMapRecord* find(const char* name)
    {
        for (PresetMapRecord& r : records)
            if (std::string(r.name) == name)
                return &r;
        return nullptr;
    }

    tarn::test::SoundMapViewRig rig;
    std::vector<PresetMapRecord> records;
    // Slots 0 to 3 are shown as snapshot numbers 2, 4, 3 and 1, as CellTexts checks.
    std::array<PresetMapRecord*, 4> slots{};
    tarn::test::RecordingPresetSelector selector;
    CPresetListComponent list;
};

} // namespace

TEST_F(PresetList, FourSortableColumns)
{
    EXPECT_EQ(list.getBounds(), juce::Rectangle<int>(0, 0, 512, 512));
    juce::TableListBox& table = list.getTable();
    EXPECT_EQ(table.getName(), "preset list");
    EXPECT_EQ(table.getBounds(), list.getLocalBounds());
    EXPECT_EQ(table.getOutlineThickness(), 1);
    EXPECT_EQ(table.findColour(juce::ListBox::outlineColourId).getARGB(), 0xff808080u);
    table.selectRow(0);
    // Asks to add row 1 without deselecting row 0; only one row stays selected.
    table.selectRow(1, false, false);
    EXPECT_EQ(table.getNumSelectedRows(), 1) << "single selection";
    juce::TableHeaderComponent& header = table.getHeader();
    ASSERT_EQ(header.getNumColumns(true), 4);
    const struct
    {
        const char* title;
        int width;
    } columns[] = {{"Name", 235}, {"Instrument", 80}, {"Author", 125}, {"Snap", 60}};
    for (int id = 1; id <= 4; ++id)
    {
        EXPECT_EQ(header.getColumnName(id), columns[id - 1].title);
        EXPECT_EQ(header.getColumnWidth(id), columns[id - 1].width);
        // A width below 30 is raised to 30, while a very wide one is kept as set.
        header.setColumnWidth(id, 5);
        EXPECT_EQ(header.getColumnWidth(id), 30) << "at least 30 wide";
        header.setColumnWidth(id, 2000);
        EXPECT_EQ(header.getColumnWidth(id), 2000) << "no maximum";
    }
    EXPECT_EQ(rowNames(), (Names{"alpha", "Zeta", "Pad2", "Pad", "Mid", "Bass"})) << "record order unsorted";
    // Type numbers that no record uses have names too.
    EXPECT_STREQ(CPresetListComponent::typeName(7), "Perc.");
    EXPECT_STREQ(CPresetListComponent::typeName(11), "Keyboard");
}

TEST_F(PresetList, RowOrderOfEachColumn)
{
    const PresetMapRecord accented = makeRecord("\xc3\xa9t\xc3\xa9", 0, "");
    // sortKey is a column id, negated for descending; compare returns -1, 0 or 1. For example,
    // authors by bytes compares Abe with Kim, and 'A' before 'K' gives -1.
    const struct
    {
        const char* what;
        int sortKey;
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"upper-case Z before lower-case a", 1, "Zeta", "alpha", -1},
        {"a prefix first", 1, "Pad", "Pad2", -1},
        {"descending negates", -1, "Pad", "Pad2", 1},
        {"equal names", 1, "Pad2", "Pad2", 0},
        {"types as numbers", 2, "Pad2", "Zeta", -1},
        {"authors by bytes", 3, "Zeta", "Pad", -1},
        {"authors descending", -3, "Zeta", "Pad", 1},
        {"any other column", 5, "Zeta", "alpha", 0},
        {"no column", 0, "Zeta", "alpha", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetRowOrder(list, c.sortKey).compare(find(c.a), find(c.b)), c.expected) << c.what;
    // compare takes any two records, here one outside the list's own vector.
    EXPECT_EQ(PresetRowOrder(list, 1).compare(&accented, find("alpha")), 1) << "bytes are unsigned";

    // Snapshot memories: N is #2, E #4, S #3, W #1.
    slots = {find("Zeta"), find("Bass"), find("Mid"), find("Pad")};
    const Names none{"alpha", "Pad2"};
    // Ranks are Zeta 2, Bass 4, Mid 3, Pad 1, and 0 for alpha and Pad2. Ascending puts the two
    // rank-0 rows first in an unchecked order, then Pad, Zeta, Mid and Bass.
    list.sortOrderChanged(CPresetListComponent::snapColumn, true);
    Names ascending = rowNames();
    EXPECT_EQ(Names(ascending.begin() + 2, ascending.end()), (Names{"Pad", "Zeta", "Mid", "Bass"}));
    list.sortOrderChanged(CPresetListComponent::snapColumn, false);
    Names descending = rowNames();
    EXPECT_EQ(Names(descending.begin(), descending.begin() + 4), (Names{"Bass", "Mid", "Zeta", "Pad"}));
    // Descending on the snapshot column, id 4, stores the key as -4.
    EXPECT_EQ(list.getSortKey(), -4);

    // Upper case sorts before lower case, and Pad sorts before Pad2.
    list.sortOrderChanged(CPresetListComponent::nameColumn, true);
    EXPECT_EQ(rowNames(), (Names{"Bass", "Mid", "Pad", "Pad2", "Zeta", "alpha"}));
    // The types 1, 1, 2, 2, 3 and 6 sort ascending; the order within a type is not checked.
    list.sortOrderChanged(CPresetListComponent::instrumentColumn, true);
    EXPECT_EQ(list.getRows().front()->instrumentType, 1);
    EXPECT_EQ(list.getRows().back()->instrumentType, 6);
}

TEST_F(PresetList, SnapshotRankPrefersNThenEThenSThenW)
{
    PresetMapRecord* pad = find("Pad");
    slots = {nullptr, nullptr, nullptr, pad};
    // Slot 3 ranks 1, slot 2 ranks 3, slot 1 ranks 4 and slot 0 ranks 2. Where a record is in
    // several slots, the lowest index decides, so all four give 2.
    EXPECT_EQ(list.snapshotRank(pad), 1);
    slots = {nullptr, nullptr, pad, pad};
    EXPECT_EQ(list.snapshotRank(pad), 3);
    slots = {nullptr, pad, pad, pad};
    EXPECT_EQ(list.snapshotRank(pad), 4);
    slots = {pad, pad, pad, pad};
    EXPECT_EQ(list.snapshotRank(pad), 2);
    EXPECT_EQ(list.snapshotRank(find("Mid")), 0);
    // Without slots, every record ranks 0.
    list.setSnapshotSlots(nullptr);
    EXPECT_EQ(list.snapshotRank(pad), 0);
}

TEST_F(PresetList, TypeMaskFiltersRows)
{
    const struct
    {
        // Bit n of the mask keeps type n: 1 << 1 keeps alpha and Pad2 (type 1), and bits 2 and 6
        // keep Zeta, Bass and Mid in record order.
        int mask;
        Names rows;
    } cases[] = {
        {0xfff, {"alpha", "Zeta", "Pad2", "Pad", "Mid", "Bass"}},
        {1 << 1, {"alpha", "Pad2"}},
        {(1 << 2) | (1 << 6), {"Zeta", "Mid", "Bass"}},
        {0, {}},
    };
    for (const auto& c : cases)
    {
        list.setTypeFilter(c.mask);
        EXPECT_EQ(rowNames(), c.rows) << std::hex << c.mask;
        EXPECT_EQ(list.getNumRows(), static_cast<int>(c.rows.size()));
    }
    // A list that was never given records has no rows.
    CPresetListComponent unbound;
    EXPECT_EQ(unbound.getNumRows(), 0) << "no records, no rows";
}

TEST_F(PresetList, ChoosingARowSelectsItsPresetOnce)
{
    // The browser loads the preset and calls back selectRecord.
    selector.onSelect = [this](PresetMapRecord* r) { list.selectRecord(r); };
    list.selectedRowsChanged(-1);
    list.selectedRowsChanged(static_cast<int>(records.size()));
    EXPECT_TRUE(selector.selected.empty()) << "rows out of range select nothing";

    // The table's selection calls selectedRowsChanged, which calls the selector; onSelect then
    // makes Pad current through selectRecord.
    list.getTable().selectRow(rowOf("Pad"));
    EXPECT_EQ(selector.selectedNames(), Names{"Pad"});
    EXPECT_EQ(list.getCurrent(), find("Pad"));
    list.selectedRowsChanged(rowOf("Pad"));
    EXPECT_EQ(selector.selectedNames(), Names{"Pad"}) << "the current row selects nothing";

    // The browser shows another preset: its row is selected, nothing asked.
    list.selectRecord(find("Mid"));
    EXPECT_EQ(list.getTable().getSelectedRow(), rowOf("Mid"));
    // selectRecord moves the table's selection without calling the selector.
    EXPECT_EQ(selector.selected.size(), 1u);

    // After a re-sort the selection follows the current preset, so a click
    // on the row that held it before, which now holds another preset, is
    // not lost.
    const int before = list.getTable().getSelectedRow();
    list.sortOrderChanged(CPresetListComponent::nameColumn, true);
    EXPECT_EQ(list.getTable().getSelectedRow(), rowOf("Mid"));
    // Without the move, the click on `before` would land on the current row and select nothing. In
    // record order Mid is row 4; sorted by name it is row 1, and row 4 holds Zeta.
    ASSERT_NE(rowOf("Mid"), before);
    const std::string moved = list.getRows()[static_cast<std::size_t>(before)]->name;
    list.getTable().selectRow(before);
    EXPECT_EQ(selector.selectedNames(), (Names{"Pad", moved}));
}

TEST_F(PresetList, TheLastChosenRowStillSelectsOnceTheCurrentPresetIsFilteredOut)
{
    selector.onSelect = [this](PresetMapRecord* r) { list.selectRecord(r); };
    // Clearing bit 6 drops Mid, the only type 6 record.
    list.setTypeFilter(0xfff & ~(1 << 6)); // Mid has no row
    list.getTable().selectRow(rowOf("Pad"));
    ASSERT_EQ(selector.selectedNames(), Names{"Pad"});

    // The editor, the history or a snapshot makes Mid current: no row is.
    list.selectRecord(find("Mid"));
    EXPECT_EQ(list.getTable().getSelectedRow(), -1) << "no row stands for the current preset";

    // Pad's row, clicked again, chooses Pad again.
    list.getTable().selectRow(rowOf("Pad"));
    // Pad's row was no longer selected and Pad was no longer current, so the click calls the
    // selector a second time.
    EXPECT_EQ(selector.selectedNames(), (Names{"Pad", "Pad"}));
    EXPECT_EQ(list.getCurrent(), find("Pad"));
    EXPECT_TRUE(list.isCurrentRow(rowOf("Pad")));
}

TEST_F(PresetList, CurrentRowIsDrawnInverted)
{
    list.selectRecord(find("Zeta"));
    // Rebuilds the rows so the current row is known before painting.
    list.getTable().updateContent();
    const auto rowArea = [this](const char* name) {
        const juce::Rectangle<int> r = list.getTable().getRowPosition(rowOf(name), true);
        // One pixel is left off each side of the row.
        return tarn::test::PixelBox{r.getX() + 1, r.getY(), r.getRight() - 1, r.getBottom()};
    };
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const juce::Image image = tarn::test::SoundMapViewRig::paint(list);
        const tarn::test::PixelBox current = rowArea("Zeta");
        // The row's ground in the list's text colour, its text in the list's
        // background colour.
        EXPECT_GT(ImageProbe::count(image, current, kLight), current.x1 - current.x0);
        EXPECT_GT(ImageProbe::count(image, current, kDark), 10);
        const tarn::test::PixelBox other = rowArea("Bass");
        // Bass's row is an ordinary row, with under a quarter of the current row's light pixels.
        EXPECT_EQ(ImageProbe::count(image, other, kLight) < ImageProbe::count(image, current, kLight) / 4, true);
        return image;
    };
    const juce::Image image = check("as first drawn");
    tarn::test::TestOutput::savePng(image, "preset-list");

    // Clearing bit 2 drops Zeta and Bass, type 2.
    list.setTypeFilter(0xfff & ~(1 << 2));
    EXPECT_EQ(rowOf("Zeta"), -1) << "its type switched off";
    list.setTypeFilter(0xfff);
    ASSERT_GE(rowOf("Zeta"), 0);
    // The current record keeps its inverted row once its type is switched on again.
    EXPECT_TRUE(list.isCurrentRow(rowOf("Zeta")));
    check("its type switched on again");

    list.sortOrderChanged(CPresetListComponent::authorColumn, false);
    check("sorted by author, descending");
}

TEST_F(PresetList, CellTexts)
{
    // Same slot order as in RowOrderOfEachColumn.
    slots = {find("Zeta"), find("Bass"), find("Mid"), find("Pad")};
    const struct
    {
        const char* name;
        const char* type;
        const char* author;
        const char* snap;
    } rows[] = {{"Zeta", "Bass", "Abe", "*2"},
                {"Bass", "Bass", "Abe", "*4"},
                {"Mid", "Brass", "Zed", "*3"},
                {"Pad", "Lead", "Kim", "*1"},
                {"alpha", "Pad", "Nora", "  "}};
    for (const auto& r : rows)
    {
        const PresetMapRecord& record = *find(r.name);
        EXPECT_EQ(list.cellText(record, CPresetListComponent::nameColumn), r.name);
        EXPECT_EQ(list.cellText(record, CPresetListComponent::instrumentColumn), r.type);
        EXPECT_EQ(list.cellText(record, CPresetListComponent::authorColumn), r.author);
        EXPECT_EQ(list.cellText(record, CPresetListComponent::snapColumn), r.snap);
    }
    list.selectRecord(find("Mid"));
    tarn::test::TestOutput::savePng(tarn::test::SoundMapViewRig::paint(list), "preset-list-snapshots");
}

TEST(PresetSelector, BaseCloseRequestDoesNothing)
{
    // Only selectPreset is overridden, so requestClose runs the interface's own body.
    struct Selector : IPresetSelector
    {
        void selectPreset(PresetMapRecord* record) override { selected = record; }
        PresetMapRecord* selected = nullptr;
    } selector;
    IPresetSelector& asInterface = selector;
    asInterface.requestClose();
    EXPECT_EQ(selector.selected, nullptr);
}

} // namespace preset_list_test
