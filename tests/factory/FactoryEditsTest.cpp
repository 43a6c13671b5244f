// The factory library in the editor's top bar, over a plug-in whose fresh
// data folder received the embedded factory library: the bank menu lists the
// factory banks, then the aggregate bank; the library is read-only, as its
// rules say: renaming a bank, sub-bank or preset in a factory bank (or in
// the aggregate bank) shows "You cannot rename factory presets", the Save
// button writes nothing, and deleting a factory bank, sub-bank or preset
// does nothing; the folder store stays exactly as installed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/TarnBromVBar.h"
#include "editor/TarnBromVInterface.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextEdit.h"
#include "plugin/host/TarnBromV.h"
#include "presets/prompts/RecordingPromptService.h"
#include "presets/storage/FactoryInstaller.h"
#include "tests/support/DirectHost.h"
#include "tests/support/TempDataFolder.h"

using namespace VSTGUI;

// The factory library the plug-in libraries embed (tools/factorylib).
extern "C" const uint8_t tarn_factory_blob_begin[];
extern "C" const uint8_t tarn_factory_blob_end[];

namespace {

constexpr int kSaveTag = 5000;
constexpr int kNameFieldTags[] = {5001, 5002, 5003};
constexpr const char* kRefusal = "warning: Unable to rename / You cannot rename factory presets";

class FactoryEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousPrompts = tarn::PromptService::install(prompts);
        tarn::FactoryInstaller::provide(tarn_factory_blob_begin,
                                        static_cast<std::size_t>(tarn_factory_blob_end - tarn_factory_blob_begin));
        plugin = host.create();
        instrument = std::make_unique<TarnBromVInterface>(plugin.get());
        bar.reset(new TarnBromVBar(CRect(0, 0, 1016, 31), nullptr, nullptr, instrument.get(), nullptr));
    }
    void TearDown() override
    {
        bar.reset();
        instrument.reset();
        plugin.reset();
        tarn::FactoryInstaller::provide(nullptr, 0);
        tarn::PromptService::install(previousPrompts);
    }
    void select(int bank, int subBank, int preset)
    {
        instrument->selectPreset(bank, subBank, preset);
        bar->markPresetsChanged();
        bar->idle();
    }
    void rename(int tag, const char* name)
    {
        auto* field = static_cast<CTextEdit*>(bar->getControl(tag));
        field->setText(name);
        bar->valueChanged(field);
    }
    void press(int tag)
    {
        CControl* control = bar->getControl(tag);
        control->setValue(1.0f);
        bar->valueChanged(control);
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> seen;
        for (const auto& p : prompts->prompts())
            seen.push_back(p.kind + ": " + p.title + " / " + p.message);
        return seen;
    }
    // The folder store; the instance's own files beside it may change.
    std::string library() const
    {
        const std::string all = data.listing();
        std::string kept;
        size_t start = 0;
        while (start < all.size())
        {
            const size_t end = all.find('\n', start);
            const std::string line = all.substr(start, end - start);
            if (line.rfind("save", 0) == 0)
                kept += line + "\n";
            start = end == std::string::npos ? all.size() : end + 1;
        }
        return kept;
    }

    struct Forget
    {
        void operator()(TarnBromVBar* b) const { b->forget(); }
    };
    tarn::test::TempDataFolder data;
    tarntest::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    std::unique_ptr<TarnBromVInterface> instrument;
    std::unique_ptr<TarnBromVBar, Forget> bar;
    std::shared_ptr<tarn::RecordingPromptService> prompts = std::make_shared<tarn::RecordingPromptService>();
    std::shared_ptr<tarn::PromptService> previousPrompts;
};

} // namespace

TEST_F(FactoryEdits, TheBankMenuListsTheFactoryBanksThenTheAggregateBank)
{
    bar->idle();
    const COptionMenu* banks = bar->getPresetMenus().getBankMenu();
    ASSERT_NE(banks, nullptr);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < banks->getNbEntries(); ++i)
        if (banks->getEntry(i)->getSubmenu() != nullptr)
            titles.push_back(banks->getEntry(i)->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"Harmony", "Lines", "Rhythm", "Studio", "All"}));
}

TEST_F(FactoryEdits, RenamingInAFactoryBankOrInTheAggregateBankIsRefused)
{
    ASSERT_GE(instrument->countBanks(), 2);
    ASSERT_FALSE(instrument->isUserBank(0));
    const std::string before = library();
    for (int bank : {0, instrument->countBanks() - 1})
    {
        select(bank, 0, 0);
        for (int tag : kNameFieldTags)
        {
            prompts->clear();
            rename(tag, "Renamed");
            EXPECT_EQ(boxes(), std::vector<std::string>{kRefusal}) << "bank " << bank << ", field " << tag;
        }
    }
    EXPECT_EQ(library(), before);
}

TEST_F(FactoryEdits, SavingIntoOrDeletingFromAFactoryBankChangesNothing)
{
    const std::string before = library();
    select(0, 0, 1);
    plugin->setParameterAutomated(0, 0.123f); // an edit the user might try to keep
    press(kSaveTag);
    instrument->deletePreset(0, 0, 1);
    instrument->deleteSubBank(0, 0);
    instrument->deleteBank(0);
    EXPECT_EQ(library(), before);
    EXPECT_GE(instrument->countPresets(0, 0), 2);
    EXPECT_TRUE(boxes().empty());
}
