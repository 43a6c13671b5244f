/*
 * Checks the in-memory records Preset, PresetParam, SubBank and Bank: how attribute lines are
 * parsed and limited, how long parameter texts are refused, how sorting presets renames their
 * folders to match the new order, and how lookups treat duplicates, case and out-of-range indices.
 * The sorting tests build a sub-bank B0 under save\P0 by creating each preset's folder in order.
 * They then compare the names held in memory with the names read back from disk.
 */
#include "presets/files/StoragePaths.h"
#include "presets/library/Bank.h"
#include "presets/storage/FolderStore.h"
#include "tests/support/library/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::TempDataFolder;

TEST(LibraryRecords, AttributeLines)
{
    struct Case
    {
        const char* line;
        int result;
        const char* key; // null: nothing added
        const char* value;
    };
    const std::string key127(127, 'k');
    const std::string key128(128, 'k');
    const std::string value127 = "x=" + std::string(127, 'v');
    const std::string value128 = "x=" + std::string(128, 'v');
    // A line splits at its first '=', so later '=' stay in the value, and either side may be
    // empty; a line without '=' returns -1 and adds nothing.
    const Case cases[] = {
        {"a=b=c", 0, "a", "b=c"},
        {"=x", 0, "", "x"},
        {"a=", 0, "a", ""},
        {"noequals", -1, nullptr, nullptr},
        {"", -1, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        Preset p;
        EXPECT_EQ(p.addAttributeLine(c.line), c.result) << c.line;
        if (c.key == nullptr)
        {
            EXPECT_EQ(p.getAttributeCount(), 0);
            continue;
        }
        ASSERT_EQ(p.getAttributeCount(), 1);
        EXPECT_EQ(p.getAttribute(0)->getKey(), c.key);
        EXPECT_EQ(p.getAttribute(0)->getValue(), c.value);
    }

    Preset p;
    EXPECT_EQ(p.addAttributeLine("mood=dark"), 0);
    // A repeated key keeps its first value and adds no second attribute.
    EXPECT_EQ(p.addAttributeLine("mood=bright"), 0);
    EXPECT_EQ(p.getAttributeCount(), 1);
    EXPECT_EQ(p.getAttribute(0)->getValue(), "dark");
    // Keys and values of up to 127 characters are accepted, and 128 characters are refused with
    // -1.
    EXPECT_EQ(p.addAttributeLine(key127 + "=v"), 0);
    EXPECT_EQ(p.addAttributeLine(value127), 0);
    EXPECT_EQ(p.addAttributeLine(key128 + "=v"), -1);
    EXPECT_EQ(p.addAttributeLine("y=" + std::string(128, 'v')), -1);
    // mood, the 127-character key and x make three attributes, and the two refused lines added
    // none.
    EXPECT_EQ(p.getAttributeCount(), 3);
    // An index past the end or a negative index returns null, and so does any parameter of a
    // preset that has none.
    EXPECT_EQ(p.getAttribute(3), nullptr);
    EXPECT_EQ(p.getAttribute(-1), nullptr);
    EXPECT_EQ(p.getParameter(0), nullptr);
}

TEST(LibraryRecords, ParametersRefuseLongTexts)
{
    PresetParam param;
    EXPECT_EQ(param.setName("LEVEL_OSC1"), 0);
    // Names of up to 255 characters are kept, while a 256-character name returns -1 and leaves the
    // previous name in place.
    EXPECT_EQ(param.setName(std::string(255, 'n').c_str()), 0);
    EXPECT_EQ(param.setName(std::string(256, 'n').c_str()), -1);
    EXPECT_EQ(param.getName(), std::string(255, 'n'));
    // A null value is refused with -1.
    EXPECT_EQ(param.setValue(nullptr), -1);
}

namespace {

// A sub-bank B0 in save\P0 whose presets are created on disk in the given
// order; returns it with the presets' folder numbers as created.
std::unique_ptr<SubBank> makeSubBank(const StoragePaths& paths, const std::vector<std::string>& names)
{
    auto sub = std::make_unique<SubBank>(&paths);
    const std::string bankPath = FolderStore::bankFolderPath(paths, 0);
    for (const auto& n : names)
    {
        auto preset = std::make_unique<Preset>();
        preset->setName(n);
        // Each add with true creates the next preset folder, I0, I1 and so on, in sub-bank B0 of
        // save\P0.
        EXPECT_EQ(sub->addPreset(preset, bankPath, 0, true), 0);
    }
    return sub;
}

// Reads back the name files of preset folders I0 up to count-1 in sub-bank B0 of save\P0, in
// folder order.
std::vector<std::string> namesOnDisk(const StoragePaths& paths, int count)
{
    std::vector<std::string> names;
    for (int c = 0; c < count; ++c)
    {
        char name[512];
        FolderStore::readNameFile(
            paths, FolderStore::presetFolderPath("save\\P0", 0, c) + "\\NomInstrument", name, sizeof(name));
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST(LibraryRecords, SortingRenumbersFolders)
{
    struct Case
    {
        std::vector<std::string> created;
        std::vector<std::string> sorted;
    };
    // Sorting is case-sensitive with upper case first (A before a), keeps duplicates, and puts a
    // name before its longer extensions (Bass before Bass2).
    const Case cases[] = {
        {{"Dusk", "Amber", "Coral", "Blaze"}, {"Amber", "Blaze", "Coral", "Dusk"}},
        {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {{"Pad", "Lead", "Pad"}, {"Lead", "Pad", "Pad"}},
        {{"Bass2", "Bass"}, {"Bass", "Bass2"}},
    };
    for (const auto& c : cases)
    {
        TempDataFolder data;
        StoragePaths paths = TempDataFolder::libraryPaths();
        auto sub = makeSubBank(paths, c.created);
        EXPECT_EQ(sub->sortPresets("save\\P0", 0), 0);
        std::vector<std::string> memory;
        for (int i = 0; i < sub->getPresetCount(); ++i)
        {
            memory.push_back(sub->getPreset(i)->getName());
            // Each preset's index is renumbered to its new position.
            EXPECT_EQ(sub->getPreset(i)->index, i);
        }
        EXPECT_EQ(memory, c.sorted);
        EXPECT_EQ(namesOnDisk(paths, sub->getPresetCount()), c.sorted);
        // No folder is lost or left over: the count on disk equals the count in memory.
        EXPECT_EQ(FolderStore::countPresetFolders(paths, "save\\P0", 0), sub->getPresetCount());
    }
}

TEST(LibraryRecords, DuskAmberCoralBlazeMovesOnlyWhatMustMove)
{
    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
    auto sub = makeSubBank(paths, {"Dusk", "Amber", "Coral", "Blaze"});
    // Coral is third both before and after sorting, so the marker shows that I2 was not moved.
    data.writeFile("save/P0/B0/I2/marker", "coral stays");
    sub->sortPresets("save\\P0", 0);
    EXPECT_EQ(data.readFile("save/P0/B0/I2/marker"), "coral stays");
    // Bare-number folders hold presets part-way through renumbering, and none may remain once the
    // sort finishes.
    EXPECT_FALSE(data.exists("save/P0/B0/0"));
    EXPECT_FALSE(data.exists("save/P0/B0/1"));
    EXPECT_FALSE(data.exists("save/P0/B0/3"));
}

TEST(LibraryRecords, RemovingThenSortingClosesTheGap)
{
    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
    auto sub = makeSubBank(paths, {"A", "B", "C", "D"});
    data.writeFile("save/P0/B0/I0/marker", "first");
    std::unique_ptr<Preset> removed;
    // Removing preset 1 returns it through removed and leaves the other indices as they were, so
    // the preset now at position 1 still has index 2.
    EXPECT_EQ(sub->removePreset("save\\P0", 0, 1, removed), 0);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->getName(), "B");
    EXPECT_EQ(sub->getPreset(1)->index, 2);
    // The sort closes the gap: C and D move down to I1 and I2, and A's folder I0 keeps its marker.
    EXPECT_EQ(sub->sortPresets("save\\P0", 0), 0);
    EXPECT_EQ(namesOnDisk(paths, 3), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(FolderStore::countPresetFolders(paths, "save\\P0", 0), 3);
    EXPECT_EQ(data.readFile("save/P0/B0/I0/marker"), "first");
    // With three presets left, indices 3 and -1 are out of range and return -1.
    EXPECT_EQ(sub->removePreset("save\\P0", 0, 3, removed), -1);
    EXPECT_EQ(sub->removePreset("save\\P0", 0, -1, removed), -1);
}

TEST(LibraryRecords, LookupsAndOutOfRangeIndices)
{
    StoragePaths paths = TempDataFolder::libraryPaths();
    // The sub-bank has null paths, and every add below passes false and an empty folder path.
    SubBank sub(nullptr);
    std::unique_ptr<Preset> a = std::make_unique<Preset>(), b = std::make_unique<Preset>();
    a->setName("Pad");
    b->setName("Pad");
    Preset* first = a.get();
    sub.addPreset(a, "", 0, false);
    sub.addPreset(b, "", 0, false);
    // With two presets named Pad, findPreset returns the first one at index 0, and because the
    // lookup is case-sensitive, pad is not found.
    EXPECT_EQ(sub.findPreset("Pad"), 0);
    EXPECT_EQ(sub.getPreset(0), first);
    EXPECT_EQ(sub.findPreset("pad"), -1);
    EXPECT_EQ(sub.getPreset(-1), nullptr);
    EXPECT_EQ(sub.getPreset(2), nullptr);
    EXPECT_EQ(sub.getPreset(1)->index, 1);

    Bank bank(nullptr);
    // A new bank is named Bank? and counts as a user bank.
    EXPECT_EQ(bank.getName(), "Bank?");
    EXPECT_TRUE(bank.isUser);
    EXPECT_EQ(bank.getSubBank(0), nullptr);
    auto s = std::make_unique<SubBank>(nullptr);
    s->setName("Leads");
    bank.addSubBank(s, "", false);
    EXPECT_EQ(bank.findSubBank("Leads"), 0);
    EXPECT_EQ(bank.findSubBank("Pads"), -1);
    EXPECT_EQ(bank.getSubBank(1), nullptr);
    EXPECT_EQ(bank.getSubBank(0)->getName(), "Leads");
}
