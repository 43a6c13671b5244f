// The factory library in the editor's top bar, over a plug-in whose fresh
// data folder received the embedded factory library: the bank menu lists the
// factory banks, then the aggregate bank; the library is read-only, as its
// rules say: renaming a bank, sub-bank or preset in a factory bank (or a
// factory preset in the aggregate bank) shows "You cannot rename factory
// presets" (the aggregate bank and its sub-banks are never renamed), the Save
// button writes nothing and says how to keep the edit, and deleting a factory
// bank, sub-bank or preset does nothing; the folder store stays exactly as
// installed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/controls/COptionMenu.h"
#include "plugin/host/TarnBromV.h"
#include "tests/factory/ProvidedFactoryLibrary.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/ui/editor/TopBarRig.h"

using namespace VSTGUI;

namespace {

constexpr int kSaveTag = 5000;
constexpr int kNameFieldTags[] = {5001, 5002, 5003};
constexpr const char* kRefusal = "warning: Unable to rename / You cannot rename factory presets";
constexpr const char* kAggregateRefusal = "warning: Unable to rename / You cannot rename the bank All or its "
                                          "sub-banks: they gather the presets of every bank";
constexpr const char* kSaveRefusal = "warning: Unable to save / You cannot overwrite factory presets. To keep your "
                                     "edit, pick one of your banks or \"New bank ...\" in the Save As menu.";

class FactoryEdits : public ::testing::Test
{
protected:
    tarn::test::TempDataFolder data;
    tarn::test::ProvidedFactoryLibrary provided;
    tarn::test::TopBarRig rig;
};

} // namespace

TEST_F(FactoryEdits, TheBankMenuListsTheFactoryBanksThenTheAggregateBank)
{
    rig.bar().idle();
    const COptionMenu* banks = rig.bar().getPresetMenus().getBankMenu();
    ASSERT_NE(banks, nullptr);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < banks->getNbEntries(); ++i)
        if (banks->getEntry(i)->getSubmenu() != nullptr)
            titles.push_back(banks->getEntry(i)->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"Harmony", "Lines", "Rhythm", "Studio", "All"}));
}

TEST_F(FactoryEdits, RenamingInAFactoryBankOrInTheAggregateBankIsRefused)
{
    ASSERT_GE(rig.instrument->countBanks(), 2);
    ASSERT_FALSE(rig.instrument->isUserBank(0));
    const std::string before = data.storeListing();
    const int aggregate = rig.instrument->countBanks() - 1;
    for (int bank : {0, aggregate})
    {
        rig.select(bank, 0, 0);
        for (int tag : kNameFieldTags)
        {
            rig.prompts->clear();
            rig.rename(tag, "Renamed");
            const bool ownName = bank == aggregate && tag != kNameFieldTags[2];
            EXPECT_EQ(rig.boxes(), std::vector<std::string>{ownName ? kAggregateRefusal : kRefusal})
                << "bank " << bank << ", field " << tag;
        }
    }
    EXPECT_EQ(data.storeListing(), before);
}

TEST_F(FactoryEdits, SavingIntoOrDeletingFromAFactoryBankChangesNothing)
{
    const std::string before = data.storeListing();
    rig.select(0, 0, 1);
    rig.plugin->setParameterAutomated(0, 0.123f); // an edit the user might try to keep
    rig.press(kSaveTag);
    rig.instrument->deletePreset(0, 0, 1);
    rig.instrument->deleteSubBank(0, 0);
    rig.instrument->deleteBank(0);
    EXPECT_EQ(data.storeListing(), before);
    EXPECT_GE(rig.instrument->countPresets(0, 0), 2);
    EXPECT_EQ(rig.boxes(), std::vector<std::string>{kSaveRefusal});
}
