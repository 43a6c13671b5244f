/*
 * Checks LibraryInstance's preset-library interface over a temporary data folder. It covers the
 * tree, control-map repository, preferences store and JUCE environment shared by live instances
 * and torn down with the last one, and startup without a display. It also covers counts and names
 * with the aggregate "All" bank after the written banks, and how the current position follows,
 * drops or resets its entry when the tree is renamed, extended or pruned. Bank, sub-bank and
 * preset export and import close it out. Each test writes its banks before constructing an
 * instance.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "plugin/process/JuceEnvironment.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "presets/midilearn/ControlMapRepository.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/TempDataFolder.h"

using tarn::jucePreferencesManagerImplementation;
using tarn::VstInstInterface;
using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;

namespace {

// Two banks: Keys (Leads: Solo, Sync; Pads: Warm) and Synths (Bass: Sub, Wobble).
void writeTwoBanks(const TempDataFolder& data)
{
    // With two banks written, the aggregate bank "All" is index 2. Keys sorts before Synths, so
    // their indices match the numbers written here.
    data.writeBank(0, "Keys", {{"Leads", {"Solo", "Sync"}}, {"Pads", {"Warm"}}});
    data.writeBank(1, "Synths", {{"Bass", {"Sub", "Wobble"}}});
}

// The 32-byte buffer holds the 31 characters a name is cut to, plus its terminator (see
// CountsAndNamesIncludeTheAggregateBank).
std::string bankName(LibraryInstance& i, int bank)
{
    char name[32];
    i.getBankName(name, bank);
    return name;
}

// With bank and sub-bank left at -1, the name comes from the current bank and sub-bank. After
// selecting Keys / Pads, presetName(i, 0) is "Warm".
std::string presetName(LibraryInstance& i, int preset, int bank = -1, int subBank = -1)
{
    char name[32];
    i.getPresetName(name, preset, bank, subBank);
    return name;
}

} // namespace

TEST(PresetInterface, TwoInstancesShareOneTreeRepositoryAndStoreAndTheLastTearsDown)
{
    TempDataFolder data;
    writeTwoBanks(data);
    auto first = std::make_unique<LibraryInstance>();
    auto second = std::make_unique<LibraryInstance>();
    // Both instances hand back the same tree pointer, and it is the one PresetTree::get() reports.
    EXPECT_EQ(first->getTree(), second->getTree());
    EXPECT_EQ(tarn::PresetTree::get(), first->getTree());
    EXPECT_EQ(VstInstInterface::getLiveInstances(), 2);
    EXPECT_TRUE(JuceEnvironment::isRunning());
    ASSERT_NE(jucePreferencesManagerImplementation::getInstanceWithoutCreating(), nullptr);

    // With one instance still live, every shared object stays in place.
    first.reset();
    EXPECT_NE(tarn::PresetTree::get(), nullptr);
    EXPECT_TRUE(JuceEnvironment::isRunning());
    EXPECT_NE(jucePreferencesManagerImplementation::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE(tarn::RefCountedSingleton<tarn::ControlMapRepository>::exists());

    // Releasing the last instance releases the tree, stops JUCE, drops the preferences store and
    // the control-map repository, and brings the live count to 0.
    second.reset();
    EXPECT_EQ(tarn::PresetTree::get(), nullptr);
    EXPECT_FALSE(JuceEnvironment::isRunning());
    EXPECT_EQ(jucePreferencesManagerImplementation::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE(tarn::RefCountedSingleton<tarn::ControlMapRepository>::exists());
    EXPECT_EQ(VstInstInterface::getLiveInstances(), 0);
    // The name index was rewritten by the tree's destruction.
    EXPECT_TRUE(data.exists("ambt.dat"));
}

TEST(PresetInterface, HeadlessConstructionOpensNoWindowAndRecordsPrompts)
{
    TempDataFolder data;
    tarn::test::ScopedEnvironment display;
    // With both display variables cleared, isHeadless() must hold before any instance is made.
    display.unset("DISPLAY");
    display.unset("WAYLAND_DISPLAY");
    ASSERT_TRUE(JuceEnvironment::isHeadless());
    {
        LibraryInstance instance;
        EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
        EXPECT_FALSE(JuceEnvironment::isWindowing()) << "JUCE's desktop (and a display connection) never started";
        // The environment serves a non-interactive service for every prompt.
        EXPECT_NE(dynamic_cast<tarn::RecordingPromptService*>(&tarn::PromptService::get()), nullptr);
    }
    // ...and takes it back when it stops.
    EXPECT_EQ(dynamic_cast<tarn::RecordingPromptService*>(&tarn::PromptService::get()), nullptr);
}

// Three written banks plus "All" make four. Index 3 is therefore the aggregate, and an index past
// it yields "Error".
TEST(PresetInterface, CountsAndNamesIncludeTheAggregateBank)
{
    TempDataFolder data;
    writeTwoBanks(data);
    data.writeBank(2, "ABankWhoseNameIsMuchLongerThanThirtyOneChars", {{"S", {"P"}}});
    LibraryInstance i;
    EXPECT_EQ(i.countBanks(), 4);
    EXPECT_EQ(bankName(i, 3), "All");
    // The long name comes back cut to its first 31 characters.
    EXPECT_EQ(bankName(i, 2), std::string("ABankWhoseNameIsMuchLongerThanThirtyOneChars").substr(0, 31));
    EXPECT_EQ(bankName(i, 9), "Error");
    EXPECT_EQ(std::string(i.bankNameOf(3)), "All");
    EXPECT_EQ(std::string(i.presetNameOf(0, 0, 1)), "Sync");
    EXPECT_TRUE(i.isUserBank(0));
    EXPECT_FALSE(i.isUserBank(3));

    // A return of 0 means the selection loaded. The position becomes Keys / Pads / Warm.
    ASSERT_EQ(i.selectPreset(0, 1, 0), 0); // Keys / Pads / Warm
    EXPECT_EQ(presetName(i, 0), "Warm");
    EXPECT_EQ(presetName(i, 1, 1, 0), "Wobble");
    char sub[32];
    // The sub-bank argument is 0 and the bank is -1 (current bank Keys), so this is Keys' first
    // sub-bank, not the current Pads.
    i.getSubBankName(sub, 0, -1);
    EXPECT_EQ(std::string(sub), "Leads");

    EXPECT_TRUE(i.bankExists("Synths"));
    // The aggregate bank is not reported by bankExists.
    EXPECT_FALSE(i.bankExists("All"));
    EXPECT_TRUE(i.subBankExists("Bass", 1));
    EXPECT_FALSE(i.subBankExists("Bass", 0));
    EXPECT_TRUE(i.presetExists("Wobble", 1, 0));
    // Sub-bank 0 of "All" is Leads, so Wobble (in Bass) is not found there.
    EXPECT_FALSE(i.presetExists("Wobble", 3, 0));
    EXPECT_EQ(i.countPresets(3, 0), 2); // "All" lists Leads again with Solo and Sync
}

// Renaming Solo to Tenor moves Sync from index 1 to 0. The position follows the name, not the
// index.
TEST(PresetInterface, PositionFollowsItsPresetByNameAfterARename)
{
    TempDataFolder data;
    writeTwoBanks(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(0, 0, 1), 0); // Keys / Leads / Sync
    ASSERT_EQ(std::string(i.presetKey), "Sync");
    // Another editor renames Solo so that it sorts after Sync.
    ASSERT_EQ(i.getTree()->renamePreset("Tenor", 0, 0, 0), 0);
    EXPECT_EQ(i.getCurrentPresetIndex(), 0);
    EXPECT_EQ(presetName(i, i.getCurrentPresetIndex()), "Sync");
    // A new bank sorting before Keys moves the bank index along.
    std::string name = "Airy";
    // "Airy" sorts before Keys, so the banks become Airy, Keys, Synths, All. The current bank
    // index goes from 0 to 1.
    ASSERT_EQ(i.getTree()->createBank(name, "S", "P"), 0);
    EXPECT_EQ(i.getCurrentBankIndex(), 1);
    EXPECT_EQ(i.countBanks(), 4);
    EXPECT_EQ(presetName(i, i.getCurrentPresetIndex()), "Sync");
}

// A preset (or sub-bank) that went names no entry any more: the position
// does not stay on whatever took its index.
TEST(PresetInterface, PositionNamesNoEntryOnceItsEntryIsGone)
{
    TempDataFolder data;
    writeTwoBanks(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(0, 0, 0), 0); // Keys / Leads / Solo
    // Solo becomes Zest, which now sorts after Sync. The position keeps its bank and sub-bank but
    // its preset becomes -1, while the sub-bank still counts 2 presets.
    ASSERT_EQ(i.getTree()->renamePreset("Zest", 0, 0, 0), 0);
    EXPECT_EQ(i.getCurrentBankIndex(), 0);
    EXPECT_EQ(i.getCurrentSubBankIndex(), 0);
    EXPECT_EQ(i.getCurrentPresetIndex(), -1);
    EXPECT_EQ(i.getPresetCount(), 2);
    // With no current preset, reading back returns 1.
    EXPECT_EQ(i.readTextPreset(), 1) << "nothing to reload";
    // Renaming the current sub-bank drops it from the position too. The preset count then reads 0.
    ASSERT_EQ(i.getTree()->renameSubBank("Lines", 0, 0), 0);
    EXPECT_EQ(i.getCurrentBankIndex(), 0);
    EXPECT_EQ(i.getCurrentSubBankIndex(), -1);
    EXPECT_EQ(i.getCurrentPresetIndex(), -1);
    EXPECT_EQ(i.getPresetCount(), 0);
}

// One deletion and the position expected after it.
struct DeleteCase
{
    const char* what;
    // A -1 at the sub-bank level selects deleteBank. A -1 at the preset level alone selects
    // deleteSubBank. Otherwise deletePreset is used.
    int target[3];  // bank, sub-bank, preset of the deleted entry (-1: not that level)
    int current[3]; // position before
    const char* presetAfter;
    // Counted as the rise in `applied` across the delete call.
    int reloads; // loads caused by the deletion
};

// Runs KeepsOrResetsTheCurrentEntry once per DeleteCase listed in INSTANTIATE_TEST_SUITE_P below.
class PresetInterfaceDelete : public ::testing::TestWithParam<DeleteCase>
{};

TEST_P(PresetInterfaceDelete, KeepsOrResetsTheCurrentEntry)
{
    const DeleteCase& c = GetParam();
    TempDataFolder data;
    writeTwoBanks(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(c.current[0], c.current[1], c.current[2]), 0);
    // Loads from the initial selection are excluded by starting the count here.
    const int before = i.applied;
    int r = 0;
    if (c.target[1] < 0)
        r = i.deleteBank(c.target[0]);
    else if (c.target[2] < 0)
        r = i.deleteSubBank(c.target[0], c.target[1]);
    else
        r = i.deletePreset(c.target[0], c.target[1], c.target[2]);
    ASSERT_EQ(r, 0) << c.what;
    // With no bank or sub-bank given, the name read is the one at the current position after the
    // deletion.
    EXPECT_EQ(presetName(i, i.getCurrentPresetIndex()), c.presetAfter) << c.what;
    EXPECT_EQ(std::string(i.presetKey), c.presetAfter) << c.what;
    EXPECT_EQ(i.applied - before, c.reloads) << c.what;
}

// In "bank before the current one", the position is Synths/Bass/Wobble. Deleting Keys makes Synths
// bank 0 and keeps Wobble with no reload. Deleting the current sub-bank Leads moves to Pads/Warm
// with two loads.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetInterfaceDelete,
    ::testing::Values(DeleteCase{"current bank", {0, -1, -1}, {0, 1, 0}, "Sub", 1},
                      DeleteCase{"bank before the current one", {0, -1, -1}, {1, 0, 1}, "Wobble", 0},
                      DeleteCase{"current sub-bank", {0, 0, -1}, {0, 0, 1}, "Warm", 2},
                      DeleteCase{"sub-bank before the current one", {0, 0, -1}, {0, 1, 0}, "Warm", 0},
                      DeleteCase{"current preset", {0, 0, 1}, {0, 0, 1}, "Solo", 1},
                      DeleteCase{"preset before the current one", {0, 0, 0}, {0, 0, 1}, "Sync", 0}));

TEST(PresetInterface, ExportAndImportThroughTheInterface)
{
    TempDataFolder data;
    writeTwoBanks(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(0, 0, 1), 0);
    // Without a file object, export returns 1.
    EXPECT_EQ(i.exportBank(nullptr), 1);

    const std::string file = (data.root() / "keys.tarnbank").string();
    // openAbsolute and close return 0 on success; the asserts rely on that.
    auto out = tarn::CCPFileIO::createFileIO(i.getStoragePaths());
    ASSERT_EQ(out->openAbsolute(file, "wb"), 0);
    ASSERT_EQ(i.exportBank(out.get()), 0);
    ASSERT_EQ(out->close(), 0);

    // Imported twice: Keys exists, so the copies become Keys0 and Keys1.
    for (const char* expected : {"Keys0", "Keys1"})
    {
        auto in = tarn::CCPFileIO::createFileIO(i.getStoragePaths());
        ASSERT_EQ(in->openAbsolute(file, "rb"), 0);
        EXPECT_EQ(i.importBank(in.get()), 0);
        in->close();
        EXPECT_TRUE(i.bankExists(expected));
    }
    // Five banks: Keys, Keys0, Keys1, Synths and All.
    EXPECT_EQ(i.countBanks(), 5);
    // The position stays on Keys / Leads / Sync.
    EXPECT_EQ(bankName(i, i.getCurrentBankIndex()), "Keys");
    EXPECT_EQ(presetName(i, i.getCurrentPresetIndex()), "Sync");

    // A sub-bank and a preset export.
    for (int kind = 0; kind < 2; ++kind)
    {
        auto part = tarn::CCPFileIO::createFileIO(i.getStoragePaths());
        ASSERT_EQ(part->openAbsolute((data.root() / "part.tarnbank").string(), "wb"), 0);
        // Kind 0 exports the current sub-bank and kind 1 the current preset. Both write the same
        // path, the second replacing the first.
        EXPECT_EQ(kind == 0 ? i.exportSubBank(part.get()) : i.exportPreset(part.get()), 0);
        EXPECT_EQ(part->close(), 0);
    }

    // A corrupted file changes nothing and still answers 0.
    data.writeFile("bad.tarnbank", "TARN garbage that is no bank");
    // The recording service is set up with a scope around the failed import that follows.
    auto recording = std::make_shared<tarn::RecordingPromptService>();
    const tarn::PromptScope scope(*recording);
    // The folder listing taken here must be unchanged after the import, showing no file was added
    // or removed.
    const std::string library = data.listing();
    auto bad = tarn::CCPFileIO::createFileIO(i.getStoragePaths());
    ASSERT_EQ(bad->openAbsolute(data.path("bad.tarnbank").string(), "rb"), 0);
    // Even for a corrupted file, importBank answers 0; the bank count and listing show nothing
    // changed.
    EXPECT_EQ(i.importBank(bad.get()), 0);
    bad->close();
    EXPECT_EQ(i.countBanks(), 5);
    EXPECT_EQ(data.listing(), library);
}
