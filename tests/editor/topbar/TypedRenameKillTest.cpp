// A host killed while the user's typed name renames the preset being edited
// (the top bar's rename stores the edited sound under the new name): after a
// kill at any step the preset has its old name with its old sound or the new
// name with the new sound, never the new name on the old sound.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/filesystem/operations.hpp>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "editor/interface/TarnBromVInterface.h"
#include "editor/topbar/TopBarPresetActions.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"

namespace {

using Report = std::function<void(const std::string&)>;

// A crash at an exact step: once armed, the process kills itself (SIGKILL)
// at its n-th rename from then on, before the rename happens. Every file
// the library writes ends in a rename (written aside, then moved over its
// target), and so does every move of a folder, so counting renames walks a
// change step by step. Arm it only in a forked child.
std::atomic<int> typedRenameSteps{0};
std::atomic<int> killAtTypedRenameStep{0};

} // namespace

// The C library's rename, defined by this test executable and exported from
// it: every caller in the process (Boost.Filesystem, JUCE) comes here.
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept
{
    if (typedRenameSteps.fetch_add(1) + 1 == killAtTypedRenameStep.load())
        ::kill(::getpid(), SIGKILL);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

constexpr int kParameter = tarn::param::CUT_OFF;

// The sound the rename to "R<n>" stores: each name has its own.
float soundOf(long n) { return 0.1f + static_cast<float>(n * 37 % 800) / 1000.0f; }

struct NoMenus : TopBarPresetActions::Host
{
    void presetMenusStale() override {}
};

// A host whose user changes the sound of the preset and types a new name
// for it (or its bank, or its sub-bank), "R<n>". With `killAt` > 0 the process is killed at that step of
// the rename; else it reports how many steps the rename took.
void typeNewName(TextPresetStore::Entry entry, long n, int killAt, const Report& report)
{
    tarn::RecordingPromptService boxes;
    const tarn::PromptScope scope(boxes);
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
    plugin->selectPreset(0, 0, 0);
    TarnBromVInterface face(plugin.get());
    NoMenus menus;
    TopBarPresetActions bar(menus);
    plugin->setParameter(kParameter, soundOf(n));
    char shown[3][TopBarPresetActions::kNameBytes] = {};
    face.getCurrentNames(shown[0], shown[1], shown[2]);
    const int before = typedRenameSteps.load();
    if (killAt > 0)
        killAtTypedRenameStep = before + killAt;
    bar.rename(face, entry, ("R" + std::to_string(n)).c_str(), shown[static_cast<int>(entry)]);
    report(boxes.prompts().empty() ? std::to_string(typedRenameSteps.load() - before)
                                   : "refused: " + boxes.prompts().back().message);
}

// The preset as the next start finds it: "" when the renamed entry's name,
// the one it had or the new one, goes with the preset's sound; else what is
// wrong.
std::string wrongSound(TextPresetStore::Entry entry)
{
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
    tarn::PresetTree* tree = plugin->getTree();
    if (tree == nullptr || tree->getBankCount() != 1 || tree->getPresetCount(0, 0) != 1)
        return "the library no longer holds one preset";
    const std::string names[] = {tree->getBankName(0), tree->getSubBankName(0, 0), tree->getPresetName(0, 0, 0)};
    const std::string& name = names[static_cast<int>(entry)];
    if (name == "Keys" || name == "Leads" || name == "Start")
        return "";
    if (name.size() < 2 || name[0] != 'R' || plugin->selectPreset(0, 0, 0) != 0)
        return name + " does not load";
    const float expected = soundOf(std::stol(name.substr(1)));
    const float found = plugin->getParameter(kParameter);
    if (std::fabs(found - expected) > 2e-3f)
        return name + " holds " + std::to_string(found) + ", its sound is " + std::to_string(expected);
    return "";
}

} // namespace

// The user's typed name for the preset, its sub-bank or its bank is killed
// at each step of the rename in turn.
TEST(TypedRename, AKillAtAnyStepLeavesNoNewNameOnTheOldSound)
{
    using Entry = TextPresetStore::Entry;
    for (const Entry entry : {Entry::preset, Entry::subBank, Entry::bank})
    {
        const int kind = static_cast<int>(entry);
        tarn::test::TempDataFolder data;
        data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
        long n = 1;
        int steps = 0;
        {
            tarn::test::ChildProcess renamer([entry, n](const Report& report) { typeNewName(entry, n, 0, report); });
            std::string line;
            ASSERT_TRUE(renamer.readLine(line));
            ASSERT_EQ(renamer.wait(), 0);
            ASSERT_EQ(line.find("refused"), std::string::npos) << line;
            steps = std::stoi(line);
        }
        ASSERT_GT(steps, 1);
        EXPECT_EQ(wrongSound(entry), "");
        int kills = 0;
        int wrong = 0;
        for (int step = 1; step <= steps; ++step)
        {
            ++n;
            {
                tarn::test::ChildProcess renamer(
                    [entry, n, step](const Report& report) { typeNewName(entry, n, step, report); });
                kills += renamer.wait() == -1 ? 1 : 0;
            }
            const std::string found = wrongSound(entry);
            EXPECT_EQ(found, "") << "entry " << kind << " killed at step " << step << " of " << steps;
            if (found.empty())
                continue;
            ++wrong;
            // The next round starts from a library without it.
            boost::filesystem::remove_all(data.path("save"));
            boost::filesystem::remove(data.path("ambt.dat"));
            data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
        }
        EXPECT_EQ(kills, steps) << "entry " << kind;
        std::cout << "entry " << kind << ": steps of a typed rename " << steps << ", kills " << kills
                  << ", kills leaving a name on another sound " << wrong << "\n";
    }
}
