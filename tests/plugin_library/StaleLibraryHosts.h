// Two hosts on one data folder, for the stale-list tests: the user bank Keys
// with its sub-bank Leads, each preset holding a sound of its own name, what
// the next host start finds stored there, the changes another host makes, and
// the two hosts: another process that changes the library when told to, and
// this host's plug-in on the library as written.
// Threads: the test's; OtherHost's change runs in a child process.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "plugin/library/VstInstPresetInterface.h"
#include "plugin/params/ParamId.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/PresetTree.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"

namespace tarn::test::stale_list {

using Problem = TextPresetStore::WriteProblem;
using Entry = TextPresetStore::Entry;
using Report = std::function<void(const std::string&)>;
using Sounds = std::map<std::string, float>;

constexpr int kSound = tarn::param::VOLUME;

// Each name's own sound: a preset holding another name's sound shows up.
inline float soundOf(const std::string& name)
{
    unsigned h = 0;
    for (char c : name)
        h = h * 31u + static_cast<unsigned char>(c);
    return 0.1f + static_cast<float>(h % 800u) / 1000.0f;
}

// The user bank Keys with the sub-bank Leads of these presets, each holding
// its own sound, and the sub-banks `after` (which sort after it).
inline void writeLeads(const TempDataFolder& data, const std::vector<std::string>& names,
                       const std::vector<TempDataFolder::SubBankOutline>& after = {})
{
    std::vector<TempDataFolder::SubBankOutline> subBanks = {{"Leads", names}};
    subBanks.insert(subBanks.end(), after.begin(), after.end());
    data.writeBank(0, "Keys", subBanks);
    for (std::size_t c = 0; c < names.size(); ++c)
    {
        char line[64];
        std::snprintf(line, sizeof line, "VOLUME %e\n", static_cast<double>(soundOf(names[c])));
        data.writeFile("save/P0/B0/I" + std::to_string(c) + "/Parametres", line);
    }
}

inline int presetIndex(const tarn::PresetTree& tree, const std::string& name)
{
    for (int p = 0; p < tree.getPresetCount(0, 0); ++p)
        if (tree.getPresetName(0, 0, p) == name)
            return p;
    return -1;
}

// Keys/Leads as the next host start finds it: each preset's name and sound.
inline Sounds storedLeads()
{
    LibraryInstance checker;
    Sounds sounds;
    for (int p = 0; p < checker.getTree()->getPresetCount(0, 0); ++p)
    {
        const std::string name = checker.getTree()->getPresetName(0, 0, p);
        sounds[name] = checker.selectPreset(0, 0, p) == 0 ? checker.getParameter(kSound) : -1.0f;
    }
    return sounds;
}

inline std::string describe(const Sounds& sounds)
{
    std::string text;
    for (const auto& [name, sound] : sounds)
    {
        char item[64];
        std::snprintf(
            item, sizeof item, "%s%s=%.3f", text.empty() ? "" : " ", name.c_str(), static_cast<double>(sound));
        text += item;
    }
    return text;
}

inline void expectStored(const Sounds& expected, const std::string& what)
{
    const Sounds stored = storedLeads();
    bool same = stored.size() == expected.size();
    for (const auto& [name, sound] : expected)
        same = same && stored.count(name) == 1 && std::fabs(stored.at(name) - sound) < 1e-4f;
    EXPECT_TRUE(same) << what << ": stored " << describe(stored) << ", expected " << describe(expected);
}

// What another host does to the sub-bank: save a new preset, rename or
// delete one (the first of that name).
inline void saveNew(LibraryInstance& other, const std::string& name)
{
    other.setParameter(kSound, soundOf(name));
    other.setCurrentNames("Keys", "Leads", name.c_str());
    ASSERT_EQ(other.writeTextPreset(), 0);
}

inline void renameIn(LibraryInstance& other, const std::string& from, const std::string& to)
{
    ASSERT_EQ(other.selectPreset(0, 0, presetIndex(*other.getTree(), from)), 0);
    ASSERT_EQ(other.renameCurrent(Entry::preset, to), 0);
}

inline void deleteIn(LibraryInstance& other, const std::string& name)
{
    ASSERT_EQ(other.deletePreset(0, 0, presetIndex(*other.getTree(), name)), 0);
}

// Another host on the same data folder. It is started before this process
// reads the library (a fork must not copy a preset tree), makes its change
// when told to and runs on until it is told to quit or the test ends. With
// `keepsLock` it then keeps the library's file lock (hung in a save of its
// own) until it quits.
class OtherHost
{
public:
    explicit OtherHost(const std::function<void(LibraryInstance&)>& change, bool keepsLock = false)
    {
        EXPECT_EQ(::pipe(go), 0);
        EXPECT_EQ(::pipe(quit), 0);
        child = std::make_unique<ChildProcess>([this, change, keepsLock](const Report& report) {
            ::close(go[1]);
            ::close(quit[1]);
            char c;
            while (::read(go[0], &c, 1) > 0)
            {}
            LibraryInstance instance;
            change(instance);
            std::optional<tarn::LibraryFileLock::Guard> held;
            if (keepsLock)
                held.emplace(*instance.getStoragePaths());
            report(::testing::Test::HasFailure() || (held && !held->owns()) ? "failed" : "done");
            while (::read(quit[0], &c, 1) > 0)
            {}
        });
        ::close(go[0]);
        ::close(quit[0]);
    }
    ~OtherHost() { quitNow(); }

    // Makes the change when it has not yet, then ends the other host.
    void quitNow()
    {
        changeNow();
        if (quit[1] < 0)
            return;
        ::close(quit[1]);
        quit[1] = -1;
        EXPECT_EQ(child->wait(), 0);
    }

    void changeNow()
    {
        if (changed)
            return;
        changed = true;
        ::close(go[1]);
        std::string line;
        EXPECT_TRUE(child->readLine(line) && line == "done") << "the other host's change: " << line;
    }

private:
    int go[2] = {-1, -1};
    int quit[2] = {-1, -1};
    bool changed = false;
    std::unique_ptr<ChildProcess> child;
};

// One processing call of the host's audio thread.
inline void processOneBlock(TarnBromV& plugin)
{
    float left[64], right[64];
    float* outputs[2] = {left, right};
    plugin.processReplacing(nullptr, outputs, 64);
}

inline std::string currentPreset(const tarn::VstInstPresetInterface& plugin)
{
    char names[3][32];
    plugin.getCurrentNames(names[0], names[1], names[2]);
    return names[2];
}

// This host, on the library as written: starts on preset `start` of Leads.
struct ThisHost
{
    explicit ThisHost(int start)
    {
        plugin = host.create();
        EXPECT_EQ(plugin->selectPreset(0, 0, start), 0);
    }

    // The sound loaded is the one stored under the name shown.
    void expectSoundOfShownName(const std::string& what)
    {
        const std::string shown = currentPreset(*plugin);
        EXPECT_NEAR(plugin->getParameter(kSound), soundOf(shown), 1e-4f)
            << what << ": the sound under " << shown << " is another preset's";
    }

    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
};

} // namespace tarn::test::stale_list
