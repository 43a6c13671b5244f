/*
 * Checks selecting, loading and saving text presets through LibraryInstance over the test library.
 * Keys holds Leads (L0–L4) and Pads (P0–P2), then Synths, then "All" at index 2. Each load is
 * identified by comparing record.VOLUME with where(bank, sub-bank, preset). Preset files sit at
 * save/P<bank>/B<sub-bank>/I<preset>/Parametres. The tests cover index wrapping, the aggregate
 * bank reading from and writing to its source preset, and failed loads leaving the record and
 * names untouched. They also cover save-as round trips and TextPresetStore's Outcome, which
 * reports a load without moving the instance's position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/state/TextPresetStore.h"
#include "presets/library/PresetTree.h"
#include "presets/storage/ParamValueCodec.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"

using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;

using tarn::test::where;

namespace preset_selection_test {

namespace {

void writeLibrary(const TempDataFolder& data) { tarn::test::writeTestLibrary(data); }

} // namespace

TEST(PresetSelection, SelectWrapsAroundEachList)
{
    TempDataFolder data;
    writeLibrary(data);
    LibraryInstance i;
    // Starts on Keys / Leads / L2.
    ASSERT_EQ(i.selectPreset(0, 0, 2), 0);
    EXPECT_FLOAT_EQ(i.record.VOLUME, where(0, 0, 2));

    // Leads has five presets, so -1 wraps to the last, 4. Past the end, 5 wraps to 0.
    ASSERT_EQ(i.selectPresetIndex(-1), 0);
    EXPECT_EQ(i.getCurrentPresetIndex(), 4);
    EXPECT_FLOAT_EQ(i.record.VOLUME, where(0, 0, 4));
    ASSERT_EQ(i.selectPresetIndex(5), 0);
    EXPECT_EQ(i.getCurrentPresetIndex(), 0);

    // Preset 4 of Leads, then sub-bank 1 with only three presets: preset 0.
    ASSERT_EQ(i.selectPresetIndex(4), 0);
    // Pads has only three presets, so preset 4 is not kept and the selection lands on 0.
    ASSERT_EQ(i.selectSubBank(1), 0);
    EXPECT_EQ(i.getCurrentPresetIndex(), 0);
    EXPECT_FLOAT_EQ(i.record.VOLUME, where(0, 1, 0));
    // Position parameters are index over count. Sub-bank 1 of 2 gives 1/2, and preset 0 gives 0.
    EXPECT_FLOAT_EQ(i.record.subBankPosition, 1.0f / 2.0f);
    EXPECT_FLOAT_EQ(i.record.presetPosition, 0.0f);

    // A bank of -1 wraps to the last bank, the aggregate "All".
    ASSERT_EQ(i.selectPreset(-1, 0, 0), 0); // the last bank: "All"
    EXPECT_EQ(i.getCurrentBankIndex(), 2);
    EXPECT_EQ(std::string(i.loadedBankName), "All");
    // The sound comes from Keys' L0 file, but the category path names the aggregate bank.
    EXPECT_FLOAT_EQ(i.record.VOLUME, where(0, 0, 0)); // read from its source
    EXPECT_STREQ(i.record.categoryPath, "All/Leads/L0");

    ASSERT_EQ(i.selectBank(1), 0); // Synths: sub-bank 0 kept, preset 0
    EXPECT_FLOAT_EQ(i.record.VOLUME, where(1, 0, 0));
    // Seven selection calls were made above, and each raised the lock once. All seven raises were
    // lowered again.
    EXPECT_EQ(i.lockDepth, 0);
    EXPECT_EQ(i.lockRaises, 7);
}

TEST(PresetSelection, StartLoadsResolveWithAnEmptyLibraryAndAFailedLoadChangesNothing)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    LibraryInstance i;
    // A value no preset holds, so a load that changed the record would show.
    i.record.VOLUME = 0.75f;
    // The start preset (the aggregate bank's second sub-bank, preset 69) wraps to 0, 0, 0.
    EXPECT_EQ(i.selectPreset(i.countBanks() - 1, 1, 69), 1);
    EXPECT_EQ(i.getCurrentBankIndex(), 0);
    EXPECT_EQ(i.getCurrentSubBankIndex(), 0);
    EXPECT_EQ(i.getCurrentPresetIndex(), 0);
    EXPECT_FLOAT_EQ(i.record.VOLUME, 0.75f);
    EXPECT_EQ(i.engineResets, 0);
    EXPECT_EQ(i.applied, 0);
}

TEST(PresetSelection, AMissingFileLeavesTheRecordAsItWas)
{
    TempDataFolder data;
    writeLibrary(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(0, 0, 1), 0);
    // Removing L2's file makes the next load fail.
    std::remove(data.path("save/P0/B0/I2/Parametres").string().c_str());
    const float before = i.record.VOLUME;
    // The failed load keeps both the sound and the key of L1.
    EXPECT_EQ(i.selectPresetIndex(2), 1);
    EXPECT_FLOAT_EQ(i.record.VOLUME, before);
    EXPECT_STREQ(i.presetKey, "L1");
}

TEST(PresetSelection, SaveAsNewPresetSubBankAndBankReadBackEqual)
{
    TempDataFolder data;
    writeLibrary(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(0, 0, 1), 0);

    // Captureless lambdas convert to the plain function pointer in `save`.
    struct Step
    {
        const char* what;
        int (*save)(LibraryInstance&);
        float volume;
    };
    const Step steps[] = {
        {"preset", [](LibraryInstance& x) { return x.saveAsNewPreset(0, 1); }, 0.123f},
        {"sub-bank", [](LibraryInstance& x) { return x.saveAsNewSubBank(1); }, 0.456f},
        {"bank", [](LibraryInstance& x) { return x.saveAsNewBank(); }, 0.789f},
    };
    for (const Step& step : steps)
    {
        const int banksBefore = i.countBanks();
        i.record.VOLUME = step.volume;
        // FORMANT_Q is compared exactly after the reload, while VOLUME is allowed a 1e-6
        // difference.
        i.record.FORMANT_Q = step.volume / 2.0f; // an encoded parameter
        ASSERT_EQ(step.save(i), 0) << step.what;
        const int b = i.getCurrentBankIndex();
        const int s = i.getCurrentSubBankIndex();
        const int p = i.getCurrentPresetIndex();
        char name[32];
        i.getPresetName(name, p, b, s);
        EXPECT_STREQ(name, i.presetKey) << step.what;
        if (std::string(step.what) == "bank")
        {
            EXPECT_EQ(i.countBanks(), banksBefore + 1);
        }

        // Zeroing both values makes the reselection prove that the saved file restores them.
        i.record.VOLUME = 0.0f;
        i.record.FORMANT_Q = 0.0f;
        ASSERT_EQ(i.selectPreset(b, s, p), 0) << step.what;
        EXPECT_NEAR(i.record.VOLUME, step.volume, 1e-6f) << step.what;
        EXPECT_EQ(i.record.FORMANT_Q, step.volume / 2.0f) << step.what;
    }
    // Saving in place rewrites the current preset through a temporary file.
    i.record.VOLUME = 0.5f;
    // After the in-place save, no ".tmp" name remains anywhere in the folder listing.
    ASSERT_EQ(i.writeTextPreset(), 0);
    EXPECT_FALSE(data.listing().find(".tmp") != std::string::npos);
}

TEST(PresetSelection, SavingInTheAggregateBankWritesTheSourcePreset)
{
    TempDataFolder data;
    writeLibrary(data);
    LibraryInstance i;
    // All / Pads / P2 is Keys' sub-bank 1, preset 2.
    ASSERT_EQ(i.selectPreset(2, 1, 2), 0); // All / Pads / P2, from Keys
    i.record.VOLUME = 0.321f;
    ASSERT_EQ(i.writeTextPreset(), 0);
    // The write goes to Keys' own file (P0/B1/I2); no file is created for "All".
    const std::string text = data.readFile("save/P0/B1/I2/Parametres");
    // The text must begin with this header line naming Keys, and VOLUME is written in exponent
    // form.
    EXPECT_EQ(text.rfind("Nom du fichier      : Keys\n", 0), 0u);
    EXPECT_NE(text.find("VOLUME 3.210000e-01"), std::string::npos);
    EXPECT_EQ(i.countBanks(), 3);
}

// The store moves no position itself: it hands back where a load arrived (a
// failed one too: the position it tried, with the names as they were), and
// the instance's position stays until the instance takes it.
TEST(PresetSelection, TheStoreHandsBackWhereALoadArrivedAndMovesNoPositionItself)
{
    TempDataFolder data;
    writeLibrary(data);
    LibraryInstance i;
    ASSERT_EQ(i.selectPreset(0, 0, 1), 0);

    // Calling the store directly: the record is loaded from L3, but the instance stays at preset 1
    // / "L1".
    const TextPresetStore::Outcome loaded = i.store.selectPresetIndex(3);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.placement.position.preset, 3);
    EXPECT_STREQ(loaded.placement.presetKey, "L3");
    EXPECT_STREQ(loaded.placement.loadedPresetName, "L3");
    EXPECT_FLOAT_EQ(i.record.VOLUME, where(0, 0, 3));
    EXPECT_EQ(i.getCurrentPresetIndex(), 1);
    EXPECT_STREQ(i.presetKey, "L1");

    std::remove(data.path("save/P0/B0/I0/Parametres").string().c_str());
    // With L0's file removed, the wrapped load fails. Its outcome still reports preset 0, and the
    // key stays "L1".
    const TextPresetStore::Outcome failed = i.store.selectPresetIndex(7); // wraps to 0
    EXPECT_EQ(failed.result, 1);
    EXPECT_EQ(failed.placement.position.preset, 0);
    EXPECT_STREQ(failed.placement.presetKey, "L1");
    EXPECT_EQ(i.getCurrentPresetIndex(), 1);
}

} // namespace preset_selection_test
