// Every library action of the top bar (Save, Save As, the three typed names,
// New, Delete, Import, Export) as a user meets it in a factory bank, in the
// aggregate bank "All" (on a factory preset and on one of the user's) and in
// a user bank: each does what it says, as the folders on disk show, or a box
// says why not. None is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <boost/filesystem.hpp>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vstgui/controls/CMenuItem.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "plugin/host/TarnBromV.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/ui/editor/TopBarRig.h"
#include "uidata/layout/TopBarLayout.h"

using namespace VSTGUI;
namespace fs = boost::filesystem;

namespace topbar_library_actions_test {

// Where the user stands when acting, as (bank, sub-bank, preset) of the
// library below: "All" is bank 3, its sub-banks Keys, Bass, Pads, Leads.
struct Place
{
    const char* name;
    int bank;
    int subBank;
    int preset;
};
constexpr Place kPlaces[] = {
    {"FactoryBank", 0, 0, 1},  // Factory / Keys / Piano
    {"AllOnFactory", 3, 0, 1}, // All / Keys / Piano
    {"AllOnUsers", 3, 2, 1},   // All / Pads / Warm, which lives in Mine
    {"UserBank", 1, 1, 1},     // Mine / Pads / Warm
};

// One factory bank and two of the user's, in the library's own order.
void writeLibrary(const tarn::test::TempDataFolder& data)
{
    data.writeBank(0, "Factory\nFACTORY", {{"Keys", {"Organ", "Piano"}}});
    data.writeBank(1, "Mine", {{"Bass", {"Deep"}}, {"Pads", {"Cold", "Warm"}}});
    data.writeBank(2, "Yours", {{"Leads", {"Saw"}}});
}

// Each bank's files and their contents, by the bank's name: what an action
// changed, whatever folder numbers the library gave.
std::map<std::string, std::string> banksOnDisk(const tarn::test::TempDataFolder& data)
{
    std::map<std::string, std::string> banks;
    const fs::path store = data.path("save");
    for (fs::directory_iterator it(store), end; it != end; ++it)
    {
        if (!fs::is_directory(it->status()) || it->path().filename().string().rfind('P', 0) != 0)
            continue;
        std::string name;
        std::getline(std::ifstream((it->path() / "NomPreset").string()), name);
        name = name.c_str(); // the name file may end in a zero byte
        std::string contents;
        std::vector<std::string> lines;
        for (fs::recursive_directory_iterator f(it->path()), fEnd; f != fEnd; ++f)
            if (fs::is_regular_file(f->status()))
            {
                std::ostringstream bytes;
                bytes << std::ifstream(f->path().string(), std::ios::binary).rdbuf();
                lines.push_back(f->path().lexically_relative(it->path()).string() + " = " + bytes.str());
            }
        std::sort(lines.begin(), lines.end());
        for (const auto& line : lines)
            contents += line + "\n";
        banks[name] = contents;
    }
    return banks;
}

// "+Name" for a bank that appeared, "-Name" for one that went, "Name changed".
std::string libraryChange(const std::map<std::string, std::string>& before,
                          const std::map<std::string, std::string>& after)
{
    std::string change;
    const auto add = [&](const std::string& text) { change += (change.empty() ? "" : " ") + text; };
    for (const auto& [name, contents] : before)
    {
        const auto now = after.find(name);
        if (now == after.end())
            add("-" + name);
        else if (now->second != contents)
            add(name + " changed");
    }
    for (const auto& [name, contents] : after)
        if (before.count(name) == 0)
            add("+" + name);
    return change.empty() ? "unchanged" : change;
}

class LibraryAction : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>>
{
public:
    // What the table's actions use.
    void SetUp() override
    {
        writeLibrary(data);
        rig = std::make_unique<tarn::test::TopBarRig>();
    }
    void TearDown() override { rig.reset(); }

    // Picks the entry of `menu` whose title begins with `title`; false when
    // the menu offers none.
    bool pick(COptionMenu* menu, const std::string& title)
    {
        for (int32_t i = 0; menu != nullptr && i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->getTitle().rfind(title, 0) == 0)
            {
                menu->setCurrent(i);
                rig->bar().valueChanged(menu);
                return true;
            }
        return false;
    }
    const TopBarPresetMenus& menus() { return rig->bar().getPresetMenus(); }
    std::string currentName(int level)
    {
        char names[3][32] = {};
        rig->instrument->getCurrentNames(names[0], names[1], names[2]);
        return names[level];
    }
    // A name typed into a field: the shown name with a "2" after it, which
    // keeps its place in the sorted lists.
    void typeName(int tag, int level) { rig->rename(tag, (currentName(level) + "2").c_str()); }

    tarn::test::TempDataFolder data;
    std::unique_ptr<tarn::test::TopBarRig> rig;
    const std::string exported = (data.root() / "exported.tarnbank").string();
};

// An action; false when the menus do not offer it where the user stands.
using Action = std::function<bool(LibraryAction&)>;

struct Row
{
    const char* name;
    Action act;
    std::array<std::string, 4> outcomes; // by place, as kPlaces
};

namespace tag = tarn::topbar;

// Nothing changed, and the box says why.
std::string refused(const std::string& box) { return "unchanged | " + box; }

const std::string kSaveRefused = refused("warning: Unable to save / You cannot overwrite factory presets. To keep "
                                         "your edit, pick one of your banks or \"New bank ...\" in the Save As menu.");
const std::string kFactoryRename = refused("warning: Unable to rename / You cannot rename factory presets");
const std::string kAllRename = refused("warning: Unable to rename / You cannot rename the bank All or its "
                                       "sub-banks: they gather the presets of every bank");
const std::string kNotOffered = "not offered";

// Expected: what changed on disk ("file written" for an export), or "not
// offered" where the menus hold no such entry; then every box, after " | ".
const Row kRows[] = {
    {"Save",
     [](LibraryAction& t) {
         t.rig->plugin->setParameterAutomated(0, 0.123f); // an edit to keep
         t.rig->press(tag::kSaveTag);
         return true;
     },
     {kSaveRefused, kSaveRefused, "Mine changed", "Mine changed"}},
    {"SaveAsNewPresetInMine",
     [](LibraryAction& t) {
         const TopBarPresetMenus& m = t.menus();
         COptionMenu* mine = m.getSaveAsMenu()->getSubMenu(0);
         return t.pick(mine != nullptr ? mine->getSubMenu(1) : nullptr, "New preset ...");
     },
     {"Mine changed", "Mine changed", "Mine changed", "Mine changed"}},
    {"SaveAsNewBank",
     [](LibraryAction& t) { return t.pick(t.menus().getSaveAsMenu(), "New bank ..."); },
     {"+Default0", "+Default0", "+Default0", "+Default0"}},
    {"TypedBankName",
     [](LibraryAction& t) {
         t.typeName(tag::kBankFieldTag, 0);
         return true;
     },
     {kFactoryRename, kAllRename, kAllRename, "-Mine +Mine2"}},
    {"TypedSubBankName",
     [](LibraryAction& t) {
         t.typeName(tag::kSubBankFieldTag, 1);
         return true;
     },
     {kFactoryRename, kAllRename, kAllRename, "Mine changed"}},
    {"TypedPresetName",
     [](LibraryAction& t) {
         t.typeName(tag::kPresetFieldTag, 2);
         return true;
     },
     {kFactoryRename,
      kFactoryRename,
      refused("warning: Unable to rename / You cannot rename presets in the bank All: rename \"Warm\" in its own "
              "bank, Mine"),
      "Mine changed"}},
    {"NewBank",
     [](LibraryAction& t) { return t.pick(t.menus().getBankMenu(), "New bank ..."); },
     {"+Default0", "+Default0", "+Default0", "+Default0"}},
    {"NewSubBank",
     [](LibraryAction& t) { return t.pick(t.menus().getShownSubBankMenu(), "New subbank ..."); },
     {kNotOffered, kNotOffered, kNotOffered, "Mine changed"}},
    {"NewPreset",
     [](LibraryAction& t) { return t.pick(t.menus().getShownPresetMenu(), "New preset ..."); },
     {kNotOffered, kNotOffered, kNotOffered, "Mine changed"}},
    {"DeleteBank",
     [](LibraryAction& t) { return t.pick(t.menus().getBankMenu(), "Delete bank"); },
     {kNotOffered, kNotOffered, kNotOffered, "-Mine"}},
    {"DeleteSubBank",
     [](LibraryAction& t) { return t.pick(t.menus().getShownSubBankMenu(), "Delete sub bank"); },
     {kNotOffered, kNotOffered, kNotOffered, "Mine changed"}},
    {"DeletePreset",
     [](LibraryAction& t) { return t.pick(t.menus().getShownPresetMenu(), "Delete preset"); },
     {kNotOffered, kNotOffered, kNotOffered, "Mine changed"}},
    {"Import",
     [](LibraryAction& t) {
         // A bank file made beforehand from the bank Yours.
         const tarn::PresetPosition at = t.rig->plugin->getPosition();
         t.rig->plugin->movePositionWithoutLoad(2, 0, 0);
         t.rig->prompts->setSaveChoice(t.exported);
         t.rig->instrument->exportBank();
         t.rig->plugin->movePositionWithoutLoad(at.bank, at.subBank, at.preset);
         t.rig->prompts->clear();
         t.rig->prompts->setOpenChoice(t.exported);
         t.rig->press(tag::kImportTag);
         return true;
     },
     {"+Yours0", "+Yours0", "+Yours0", "+Yours0"}},
    {"ExportBank",
     [](LibraryAction& t) {
         return t.pick(static_cast<COptionMenu*>(t.rig->bar().getControl(tag::kExportTag)), "Bank");
     },
     {"file written",
      refused("message: Error / The bank \"All\" could not be exported: it only lists presets of the other banks; "
              "export those."),
      refused("message: Error / The bank \"All\" could not be exported: it only lists presets of the other banks; "
              "export those."),
      "file written"}},
    {"ExportSubBank",
     [](LibraryAction& t) {
         return t.pick(static_cast<COptionMenu*>(t.rig->bar().getControl(tag::kExportTag)), "Subbank");
     },
     {"file written",
      refused("message: Error / The sub-bank \"Keys\" could not be exported: it only lists presets of the other "
              "banks; export those."),
      refused("message: Error / The sub-bank \"Pads\" could not be exported: it only lists presets of the other "
              "banks; export those."),
      "file written"}},
    {"ExportPreset",
     [](LibraryAction& t) {
         return t.pick(static_cast<COptionMenu*>(t.rig->bar().getControl(tag::kExportTag)), "Preset");
     },
     {"file written", "file written", "file written", "file written"}},
};

TEST_P(LibraryAction, DoesWhatItSaysOrSaysWhyNot)
{
    const Row& row = kRows[std::get<0>(GetParam())];
    const Place& place = kPlaces[std::get<1>(GetParam())];
    rig->select(place.bank, place.subBank, place.preset);
    ASSERT_EQ(rig->instrument->getCurrentBankIndex(), place.bank);
    ASSERT_EQ(rig->instrument->getCurrentPresetIndex(), place.preset);
    rig->prompts->setSaveChoice(exported);
    const auto before = banksOnDisk(data);

    std::string outcome = kNotOffered;
    if (row.act(*this))
    {
        const std::string change = libraryChange(before, banksOnDisk(data));
        const bool written = fs::exists(exported) && fs::file_size(exported) > 0;
        outcome = change == "unchanged" && written ? "file written" : change;
        for (const std::string& box : rig->boxes())
            if (box.rfind("save:", 0) != 0 && box.rfind("open:", 0) != 0) // the file choosers
                outcome += " | " + box;
    }
    EXPECT_EQ(outcome, row.outcomes[std::get<1>(GetParam())]);
}

std::string caseName(const ::testing::TestParamInfo<LibraryAction::ParamType>& info)
{
    return std::string(kRows[std::get<0>(info.param)].name) + "_" + kPlaces[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(TopBar, LibraryAction,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kRows)),
                                            ::testing::Range<std::size_t>(0, std::size(kPlaces))),
                         caseName);

} // namespace topbar_library_actions_test
