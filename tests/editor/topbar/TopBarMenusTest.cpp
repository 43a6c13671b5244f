// The top bar's preset menus and actions over libraries in a temporary data
// folder, through the editor's real instrument and GUI interfaces: the
// entries and check marks, what each item changes on disk, renaming with its
// boxes, and the modified mark when a save or a rename fails.
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "editor/services/UiServices.h"
#include "editor/topbar/TarnBromVBar.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/controls/CTextEdit.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/FileSizeLimit.h"

using namespace VSTGUI;

namespace {

// The entries of a menu: "-" for a separator, "name>" for a submenu, a "*"
// after a checked entry.
std::vector<std::string> entriesOf(const COptionMenu* menu)
{
    std::vector<std::string> entries;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
    {
        const CMenuItem* item = menu->getEntry(i);
        std::string text = item->isSeparator() ? "-" : item->getTitle();
        if (item->getSubmenu() != nullptr)
            text += ">";
        if (item->isChecked())
            text += "*";
        entries.push_back(text);
    }
    return entries;
}

// Fixture that writes a library into a temporary data folder and then builds, in this order, the
// plug-in, its instrument interface, the GUI interface and the bar. Every box the code raises goes
// to the recording prompt service, so tests can read the boxes back in the order they were raised.
class TopBarMenus : public ::testing::Test
{
protected:
    // Resets in this order: the bar first, then the instrument interface, then the plug-in. The
    // bar was given the interface's pointer, and the interface was given the plug-in's pointer, so
    // nothing is freed while something holding its pointer is still alive.
    void TearDown() override
    {
        bar.reset();
        instrument.reset();
        plugin.reset();
    }
    // A factory bank, then `userBanks` user banks; the current preset is the
    // first of the first user bank (or of the factory bank without one).
    void open(int userBanks, int currentSubBank = 0)
    {
        // Bank 0 is always written. Banks 1 and 2 are written only when the test asks for them, so
        // open(0) leaves the factory bank alone.
        data.writeBank(0, "Factory\nFACTORY", {{"Keys", {"Piano", "Organ"}}});
        if (userBanks >= 1)
            data.writeBank(1, "Mine", {{"Pads", {"Warm", "Cold"}}, {"Bass", {"Deep"}}});
        if (userBanks >= 2)
            data.writeBank(2, "Yours", {{"Leads", {"Saw"}}});
        // The plug-in is created only after every bank folder has been written.
        plugin = host.create(UiServices::forPlugin());
        instrument = std::make_unique<TarnBromVInterface>(plugin.get());
        // The two interfaces are linked both ways before anything is selected.
        instrument->setGuiInterface(&gui);
        gui.setInstrumentInterface(instrument.get());
        // The bank index is 1 when a user bank exists and 0 otherwise; the preset index is always
        // 0. For example, open(1, 1) selects Mine / Bass / Deep, and open(0) selects Factory /
        // Keys / Piano.
        instrument->selectPreset(userBanks >= 1 ? 1 : 0, currentSubBank, 0);
        // The bar is created after the selection, so its first menus already check the current
        // entries. TwoUserBanks reads them without any idle.
        bar.reset(new TarnBromVBar(CRect(0, 0, 1016, 31), nullptr, nullptr, instrument.get(), &gui));
    }
    const TopBarPresetMenus& menus() const { return bar->getPresetMenus(); }
    // Picks an entry the way a user would: it sets the menu's current index and reports the change
    // to the bar. The idle then rebuilds any menus the pick made stale, so checks after a pick see
    // the library as it now is.
    void pick(COptionMenu* menu, int32_t index)
    {
        menu->setCurrent(index);
        bar->valueChanged(menu);
        bar->idle();
    }
    // Tags 5001 to 5003 are the bank, sub-bank and preset name fields. No idle runs afterwards, so
    // a test that needs rebuilt menus calls idle itself.
    void rename(int tag, const char* name)
    {
        auto* field = static_cast<CTextEdit*>(bar->getControl(tag));
        field->setText(name);
        bar->valueChanged(field);
    }
    // Formats each recorded prompt as "kind: title / message", so one string comparison checks the
    // kind, the title and the text together.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> seen;
        for (const auto& p : prompts->prompts())
            seen.push_back(p.kind + ": " + p.title + " / " + p.message);
        return seen;
    }

    // Deleter for the bar's unique_ptr: it releases the bar through forget() instead of delete.
    struct Forget
    {
        void operator()(TarnBromVBar* b) const { b->forget(); }
    };
    tarn::test::TempDataFolder data;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    TarnBromVGuiInterface gui;
    std::unique_ptr<TarnBromVInterface> instrument;
    std::unique_ptr<TarnBromVBar, Forget> bar;
    // promptScope is declared after prompts, and members are built in declaration order, so the
    // scope is bound to a service that already exists.
    std::shared_ptr<tarn::RecordingPromptService> prompts = std::make_shared<tarn::RecordingPromptService>();
    tarn::PromptScope promptScope{*prompts};
};

TEST_F(TopBarMenus, TwoUserBanks)
{
    open(2);
    // The factory bank comes first, followed by the user banks with the current one checked, then
    // All and New bank. Delete bank names the current bank, Mine here.
    EXPECT_EQ(entriesOf(menus().getBankMenu()),
              (std::vector<std::string>{
                  "Factory>", "-", "Mine>*", "Yours>", "-", "All>", "-", "New bank ...", "-", "Delete bank \"Mine\""}));
    EXPECT_EQ(entriesOf(menus().getShownSubBankMenu()),
              (std::vector<std::string>{"Pads>*", "Bass>", "-", "New subbank ...", "-", "Delete sub bank \"Pads\""}));
    EXPECT_EQ(entriesOf(menus().getShownPresetMenu()),
              (std::vector<std::string>{"Warm*", "Cold", "-", "New preset ...", "-", "Delete preset \"Warm\""}));
    // Index 1 of the shown sub-bank menu is Bass, whose submenu holds Deep.
    const COptionMenu* bass = menus().getShownSubBankMenu()->getSubMenu(1);
    EXPECT_EQ(entriesOf(bass), (std::vector<std::string>{"Deep", "-", "New preset ..."})) << "not current: no Delete";
    // The factory bank's submenus offer no New or Delete entries, only what they contain.
    const COptionMenu* factory = menus().getBankMenu()->getSubMenu(0);
    EXPECT_EQ(entriesOf(factory), (std::vector<std::string>{"Keys>"}));
    EXPECT_EQ(entriesOf(factory->getSubMenu(0)), (std::vector<std::string>{"Piano", "Organ"}));
    // Save-As lists only the user banks. Factory never appears in it as a target.
    EXPECT_EQ(entriesOf(menus().getSaveAsMenu()), (std::vector<std::string>{"Mine>", "Yours>", "-", "New bank ..."}));
    EXPECT_EQ(entriesOf(menus().getSaveAsMenu()->getSubMenu(0)),
              (std::vector<std::string>{"Pads>", "Bass>", "-", "New subbank ..."}));
    EXPECT_EQ(entriesOf(menus().getSaveAsMenu()->getSubMenu(0)->getSubMenu(0)),
              (std::vector<std::string>{"Warm", "Cold", "-", "New preset ..."}));
}

TEST_F(TopBarMenus, OneUserBankAndAnotherSubBankCurrent)
{
    open(1, 1);
    // Mine is the only user bank here, so the bank menu has no Delete bank entry. Pads and Bass
    // make two sub-banks, so the sub-bank menu still has one.
    EXPECT_EQ(entriesOf(menus().getBankMenu()),
              (std::vector<std::string>{"Factory>", "-", "Mine>*", "-", "All>", "-", "New bank ..."}));
    EXPECT_EQ(entriesOf(menus().getShownSubBankMenu()),
              (std::vector<std::string>{"Pads>", "Bass>*", "-", "New subbank ...", "-", "Delete sub bank \"Bass\""}));
    EXPECT_EQ(entriesOf(menus().getShownPresetMenu()), (std::vector<std::string>{"Deep*", "-", "New preset ..."}))
        << "one preset: no Delete";
}

TEST_F(TopBarMenus, NoUserBankStillOffersANewBankThatWorks)
{
    open(0);
    // With no user bank, Factory is the checked bank. Its preset menu offers no New preset and no
    // Delete entry.
    EXPECT_EQ(entriesOf(menus().getBankMenu()),
              (std::vector<std::string>{"Factory>*", "-", "All>", "-", "New bank ..."}));
    EXPECT_EQ(entriesOf(menus().getShownPresetMenu()), (std::vector<std::string>{"Piano*", "Organ"}));
    // Save-As holds no banks, only a separator and New bank.
    EXPECT_EQ(entriesOf(menus().getSaveAsMenu()), (std::vector<std::string>{"-", "New bank ..."}));
    // Index 4 is "New bank ..." in {"Factory>*", "-", "All>", "-", "New bank ..."}.
    pick(menus().getBankMenu(), 4);
    EXPECT_TRUE(data.exists("save/P1/NomPreset")) << "a new bank on disk";
}

TEST_F(TopBarMenus, EveryItemChangesTheLibraryOnDisk)
{
    open(2);
    // Index 3 of {Warm*, Cold, -, New preset ...} is New preset, which adds the third preset
    // folder I2 under Mine / Pads.
    pick(menus().getShownPresetMenu(), 3); // New preset in Mine / Pads
    EXPECT_TRUE(data.exists("save/P1/B0/I2/Parametres"));
    // Index 3 of {Pads>*, Bass>, -, New subbank ...} is New subbank, which adds a third sub-bank
    // folder B2 to Mine.
    pick(menus().getShownSubBankMenu(), 3); // New subbank in Mine
    EXPECT_TRUE(data.exists("save/P1/B2/NomBanque"));
    const std::string before = data.listing();
    // Selecting Cold directly leaves the menus unchanged, so they are marked changed and rebuilt
    // at the idle. Only then do they check Cold.
    instrument->selectPreset(1, 0, 1);
    bar->markPresetsChanged();
    bar->idle();
    pick(menus().getShownPresetMenu(), 1); // the current preset: nothing
    EXPECT_EQ(data.listing(), before);
    EXPECT_FALSE(bar->arePresetMenusStale());
    // The last entry is Delete preset for the current preset, Cold. Mine / Pads held Warm, Cold
    // and the new preset, so 3 - 1 leaves 2.
    pick(menus().getShownPresetMenu(), static_cast<int32_t>(menus().getShownPresetMenu()->getNbEntries() - 1));
    EXPECT_EQ(plugin->countPresets(1, 0), 2) << "Delete preset";
    pick(menus().getBankMenu(), menus().deleteBankItem());
    // The check passes when either folder is gone: the one at P2, or Mine's new sub-bank at P1/B2.
    EXPECT_FALSE(data.exists("save/P2/NomPreset") && data.exists("save/P1/B2/NomBanque"))
        << "Delete bank removed one user bank";
}

// Another program deleted Cold after the menus were made (the folder is
// gone and the library's change token moved): picking Cold loads nothing in
// its place and says why.
TEST_F(TopBarMenus, APickThatWentMeanwhileLoadsNothingAndSaysWhy)
{
    open(1);
    // Volume is read before the pick, to show later that no preset's values were loaded.
    const float before = plugin->getParameter(tarn::param::VOLUME);
    // Cold is preset index 1 of Mine / Pads, so its folder is I1.
    boost::filesystem::remove_all(data.path("save/P1/B0/I1"));
    data.writeFile("library.lock", "0123456789abcdef");
    // Index 1 is Cold, the entry that still shows in the menu.
    pick(menus().getShownPresetMenu(), 1);
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"message: Error / The preset \"Cold\" was not loaded: the library on disk no "
                                        "longer holds it (another program may have changed the library)."}));
    // The plug-in's current names are bank, sub-bank and preset. The preset name still being Warm
    // shows that nothing else was selected.
    char names[3][32];
    plugin->getCurrentNames(names[0], names[1], names[2]);
    EXPECT_STREQ(names[2], "Warm");
    EXPECT_EQ(plugin->getParameter(tarn::param::VOLUME), before);
    // Warm is now the only preset, so the rebuilt menu has no Delete entry.
    EXPECT_EQ(entriesOf(menus().getShownPresetMenu()), (std::vector<std::string>{"Warm*", "-", "New preset ..."}))
        << "the menus show the library as it is now";
}

// Another program deleted Cold after the menus were made: its Delete item
// deletes nothing in its place and says why.
TEST_F(TopBarMenus, ADeleteOfAPresetThatWentMeanwhileSaysWhy)
{
    open(1);
    // Cold is selected and the menus rebuilt before the folder goes, so index 5 of {Warm, Cold*,
    // -, New preset ..., -, Delete preset "Cold"} is its Delete item.
    instrument->selectPreset(1, 0, 1);
    bar->markPresetsChanged();
    bar->idle();
    boost::filesystem::remove_all(data.path("save/P1/B0/I1"));
    data.writeFile("library.lock", "0123456789abcdef");
    // A snapshot of the store taken after the removal. The refused delete must leave it exactly as
    // it is.
    const std::string store = data.storeListing();
    pick(menus().getShownPresetMenu(), 5); // Delete preset "Cold"
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"message: Error / The preset \"Cold\" was not deleted: the library on disk no "
                                        "longer holds it (another program may have changed the library)."}));
    EXPECT_EQ(data.storeListing(), store);
    EXPECT_EQ(plugin->countPresets(1, 0), 1) << "the menus show the library as it is now";
}

TEST_F(TopBarMenus, ValidateNameAcceptsOnlyShortPlainNames)
{
    struct Case
    {
        std::string name;
        bool accepted;
        bool box;
    };
    // Refusals with a box are the empty name and names with characters outside the accepted set,
    // such as a space or a slash. Names that are too long are refused without a box: 31 characters
    // pass, while 32 and 33 fail silently.
    const Case cases[] = {
        {"", false, true},
        {"a b", false, true},
        {"a_b", true, false},
        {std::string(31, 'a'), true, false},
        {std::string(32, 'a'), false, false},
        {std::string(33, 'a'), false, false},
        {"\xc3\xa9", false, true},
        {"x/y", false, true},
        {"A&(B)+-.9", true, false},
    };
    for (const Case& c : cases)
    {
        // Cleared before each case, so the count below holds only that case's boxes.
        prompts->clear();
        EXPECT_EQ(TarnBromVBar::validateName(c.name), c.accepted) << c.name;
        EXPECT_EQ(prompts->prompts().size(), c.box ? 1u : 0u) << c.name;
        if (c.box)
        {
            EXPECT_EQ(boxes(),
                      (std::vector<std::string>{"warning: Unable to rename / This name contains invalid characters"}));
        }
    }
}

TEST_F(TopBarMenus, RenamingChecksTheNameAndWritesIt)
{
    open(2);
    // Tag 5002 is the sub-bank field. Mine already holds a sub-bank named Bass.
    rename(5002, "Bass"); // taken in this bank
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{
                  "warning: Unable to rename / This name is already taken. Please choose another one."}));
    prompts->clear();
    // Leads exists only in Yours, so the name is free inside Mine and is written to disk.
    rename(5002, "Leads"); // another bank's name is fine
    EXPECT_TRUE(boxes().empty());
    EXPECT_NE(data.listing().find("/NomBanque = Leads"), std::string::npos) << "renamed on disk";
    // Tag 5003 is the preset field. The space is refused with the invalid-characters box.
    rename(5003, "Warm pad");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"warning: Unable to rename / This name contains invalid characters"}));
    prompts->clear();
    rename(5003, "Warm_pad");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(static_cast<CTextEdit*>(bar->getControl(5003))->getText(), std::string("Warm_pad"));
    const std::string before = data.listing();
    // The name typed is the one the field already shows.
    rename(5003, "Warm_pad"); // unchanged: no box, no save
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(data.listing(), before);

    // Selecting the factory preset and rebuilding makes each name field refer to a factory entry.
    instrument->selectPreset(0, 0, 0);
    bar->markPresetsChanged();
    bar->idle();
    // Tags 5001, 5002 and 5003 (bank, sub-bank, preset) each give the same factory box.
    for (int tag : {5001, 5002, 5003})
    {
        prompts->clear();
        rename(tag, "Other");
        EXPECT_EQ(boxes(), (std::vector<std::string>{"warning: Unable to rename / You cannot rename factory presets"}))
            << tag;
    }
}

TEST_F(TopBarMenus, ARenameRenamesOnDiskAndInTheMenusAndTheOldNameIsGone)
{
    struct Case
    {
        int tag;
        const char* from;
        const char* to;
        const char* nameFile;
    };
    // Each case renames one current entry: first the preset, then its sub-bank, then its bank.
    // Each case leaves the others to the later ones.
    const Case cases[] = {
        {5003, "Warm", "Hot", "NomInstrument"},
        {5002, "Pads", "Strings", "NomBanque"},
        {5001, "Mine", "Ours", "NomPreset"},
    };
    open(2);
    // The counts of the lists the current entries are in: a rename leaves them.
    auto counts = [this] {
        const int bank = plugin->getCurrentBankIndex();
        return std::vector<int>{plugin->countBanks(),
                                plugin->countSubBanks(bank),
                                plugin->countPresets(bank, plugin->getCurrentSubBankIndex())};
    };
    for (const Case& c : cases)
    {
        const std::vector<int> before = counts();
        rename(c.tag, c.to);
        // The idle rebuilds the menus before the menus and fields are read.
        bar->idle();
        EXPECT_TRUE(boxes().empty()) << c.to;
        const std::string listing = data.listing();
        EXPECT_NE(listing.find(std::string("/") + c.nameFile + " = " + c.to), std::string::npos) << c.to;
        // The old name must no longer appear in any name file of its kind, which shows the entry
        // was renamed and not copied.
        EXPECT_EQ(listing.find(std::string("/") + c.nameFile + " = " + c.from), std::string::npos) << c.from;
        EXPECT_EQ(counts(), before) << c.to;
        EXPECT_EQ(static_cast<CTextEdit*>(bar->getControl(c.tag))->getText(), std::string(c.to));
    }
    // The renamed entries take their sorted places. Ours comes before Yours, Strings moves after
    // Bass, and Hot after Cold, and each stays checked.
    EXPECT_EQ(entriesOf(menus().getBankMenu()),
              (std::vector<std::string>{
                  "Factory>", "-", "Ours>*", "Yours>", "-", "All>", "-", "New bank ...", "-", "Delete bank \"Ours\""}));
    EXPECT_EQ(
        entriesOf(menus().getShownSubBankMenu()),
        (std::vector<std::string>{"Bass>", "Strings>*", "-", "New subbank ...", "-", "Delete sub bank \"Strings\""}));
    EXPECT_EQ(entriesOf(menus().getShownPresetMenu()),
              (std::vector<std::string>{"Cold", "Hot*", "-", "New preset ...", "-", "Delete preset \"Hot\""}));
}

// The box of a save that made the preset it stood on anew.
std::string madeAnewBox(const char* preset)
{
    // Builds the box text that the save tests expect when a save had to store the preset again.
    return std::string("message: Saved / The preset \"") + preset
           + "\" was deleted or renamed by another program; saved as a new preset";
}

// Another program deleted the preset without the library's lock (the next
// one took its folder): the save reads the folders again, stores the
// preset under its name anew and says so.
TEST_F(TopBarMenus, ASaveAfterAnotherProgramRemovedThePresetStoresItAgain)
{
    open(1);
    // A parameter edit sets the modified mark that a save clears.
    gui.parameterChanged(tarn::param::CUT_OFF, 0.3f);
    ASSERT_TRUE(bar->isModified());
    ASSERT_EQ(data.readFile("save/P1/B0/I0/NomInstrument"), "Warm");
    // Warm's folder I0 is removed, and Cold's folder I1 is moved into its place. The slot the
    // current preset pointed at now holds Cold.
    boost::filesystem::remove_all(data.path("save/P1/B0/I0"));
    boost::filesystem::rename(data.path("save/P1/B0/I1"), data.path("save/P1/B0/I0"));
    // Tag 5000 is the Save kick button. A value of 1 is a press.
    CControl* save = bar->getControl(5000);
    save->setValue(1.0f);
    bar->valueChanged(save);
    bar->idle();
    EXPECT_EQ(boxes(), (std::vector<std::string>{madeAnewBox("Warm")}));
    // The save succeeded, so the mark is cleared even though a box was shown.
    EXPECT_FALSE(bar->isModified());
    EXPECT_EQ(static_cast<CTextEdit*>(bar->getControl(5003))->getText(), std::string("Warm"));
    EXPECT_NE(data.listing().find("/NomInstrument = Warm"), std::string::npos);
    // Cold keeps its folder, and the new Warm is listed after it and checked.
    EXPECT_EQ(entriesOf(menus().getShownPresetMenu()),
              (std::vector<std::string>{"Cold", "Warm*", "-", "New preset ...", "-", "Delete preset \"Warm\""}));
}

// Another host deletes or renames the preset this one is editing, and the
// user saves, before or after this host's look for changes read the library
// again: the preset is stored anew under its name, and a box says why. A
// save of a preset that is still there says nothing.
struct OtherHostChange
{
    const char* what;
    int (*change)(TarnBromV& other); // in the other host; null: nothing changes
    bool readAgain;                  // this host's look for changes ran before the save
    bool box;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const OtherHostChange& c, std::ostream* out) { *out << c.what; }

class TopBarSaveAfterOtherHost : public TopBarMenus, public ::testing::WithParamInterface<OtherHostChange>
{};

TEST_P(TopBarSaveAfterOtherHost, StoresThePresetAnewAndSaysWhy)
{
    const OtherHostChange& c = GetParam();
    // A pipe that holds the child back until this host has opened its library and made its edit.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The other host, started before this one makes its library.
    tarn::test::ChildProcess other([&](const std::function<void(const std::string&)>& report) {
        ::close(go[1]);
        char g;
        // Reads until end of file. Nothing is ever written, so this only waits.
        while (::read(go[0], &g, 1) > 0)
        {}
        tarn::test::DirectHost otherHost;
        auto otherPlugin = otherHost.create();
        // Reports the change's result, or 0 when there is no change, as one line to the parent.
        report(std::to_string(c.change != nullptr ? c.change(*otherPlugin) : 0));
    });
    ::close(go[0]);
    open(1); // on "Warm"
    gui.parameterChanged(tarn::param::CUT_OFF, 0.3f);
    ::close(go[1]);
    std::string line;
    ASSERT_TRUE(other.readLine(line));
    // The child's change returned 0.
    EXPECT_EQ(line, "0");
    ASSERT_EQ(other.wait(), 0);
    // When readAgain is set, this host reads the library again before the save. Otherwise the save
    // meets the change on its own.
    if (c.readAgain)
        plugin->getTree()->pollForChanges();
    CControl* save = bar->getControl(5000);
    save->setValue(1.0f);
    bar->valueChanged(save);
    bar->idle();
    // Every case that changed Warm shows the made-anew box. StillThere saves with no box.
    EXPECT_EQ(boxes(), c.box ? std::vector<std::string>{madeAnewBox("Warm")} : std::vector<std::string>{});
    EXPECT_FALSE(bar->isModified());
    EXPECT_NE(data.listing().find("/NomInstrument = Warm"), std::string::npos);
}

// Deletes Mine / Pads / Warm, at indexes 1, 0 and 0, in the other host's plug-in.
int deleteWarm(TarnBromV& other) { return other.deletePreset(1, 0, 0); }

// Selects Warm in the other host, then renames the current preset there to Wet.
int renameWarm(TarnBromV& other)
{
    other.selectPreset(1, 0, 0);
    return other.renameCurrentEntry(TextPresetStore::Entry::preset, "Wet");
}

// Each case takes its test name from its what field.
INSTANTIATE_TEST_SUITE_P(Cases, TopBarSaveAfterOtherHost,
                         ::testing::Values(OtherHostChange{"Deleted", deleteWarm, false, true},
                                           OtherHostChange{"DeletedAndReadAgain", deleteWarm, true, true},
                                           OtherHostChange{"Renamed", renameWarm, false, true},
                                           OtherHostChange{"RenamedAndReadAgain", renameWarm, true, true},
                                           OtherHostChange{"StillThere", nullptr, true, false}),
                         [](const ::testing::TestParamInfo<OtherHostChange>& info) { return info.param.what; });

// A save or rename that fails, and what the Error box says.
struct FailedWrite
{
    const char* what;
    // When false, the failure comes from removing Warm's folder I0 instead.
    bool fullDisk; // else another program removed the preset's folder
    int tag;       // 5000 Save, else a name field
    const char* name;
    const char* message;
};

class TopBarFailedWrite : public TopBarMenus, public ::testing::WithParamInterface<FailedWrite>
{};

TEST_P(TopBarFailedWrite, KeepsTheModifiedMarkAndSaysWhy)
{
    const FailedWrite& c = GetParam();
    open(1);
    gui.parameterChanged(tarn::param::CUT_OFF, 0.3f); // an edit: the mark
    ASSERT_TRUE(bar->isModified());
    {
        // The limit lives only inside this block, so the idle below runs without it. Only the
        // write made by the valueChanged is limited.
        std::unique_ptr<tarn::test::FileSizeLimit> full;
        if (c.fullDisk)
            full = std::make_unique<tarn::test::FileSizeLimit>(64);
        else
            boost::filesystem::remove_all(data.path("save/P1/B0/I0"));
        // Tag 5000 presses Save. Any other tag types c.name into that name field.
        if (c.tag == 5000)
        {
            CControl* save = bar->getControl(5000);
            save->setValue(1.0f);
            bar->valueChanged(save);
        }
        else
        {
            rename(c.tag, c.name);
        }
    }
    bar->idle();
    EXPECT_TRUE(bar->isModified());
    // The preset field shows the modified mark as a leading '*' on the name.
    EXPECT_EQ(static_cast<CTextEdit*>(bar->getControl(5003))->getText()[0], '*');
    // Each case must give exactly one box, its Error message.
    EXPECT_EQ(boxes(), (std::vector<std::string>{std::string("message: Error / ") + c.message}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopBarFailedWrite,
    ::testing::Values(
        FailedWrite{"SaveOnAFullDisk",
                    true,
                    5000,
                    nullptr,
                    "The preset \"Warm\" was not saved: its file could not be written completely (the disk may be "
                    "full)."},
        FailedWrite{"RenameAfterTheFolderWent",
                    false,
                    5003,
                    "Hot",
                    "The preset could not be renamed to \"Hot\": the library on disk no longer holds it (another "
                    "program may have changed the library)."},
        FailedWrite{"RenameOnAFullDisk",
                    true,
                    5003,
                    "Hot",
                    "The preset could not be renamed to \"Hot\": its file could not be written completely (the disk "
                    "may be full)."}),
    [](const ::testing::TestParamInfo<FailedWrite>& info) { return info.param.what; });

} // namespace
