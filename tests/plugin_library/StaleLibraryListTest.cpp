// Two hosts on one data folder: this one lists a sub-bank, the other one
// changes it, and this one then loads, program-changes, saves, renames and
// deletes from its list, which is out of date. Every one of those acts on
// the preset of the name the list shows, or refuses when it is gone; none
// touches the preset that took its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/vst/VstApi.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/VstInstPresetInterface.h"
#include "plugin/library/mapsupport/PresetId.h"
#include "plugin/params/ParamId.h"
#include "plugin/process/ProcessLockImpl.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StagedEntry.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"
#include "presets/library/PresetTreeListener.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/SecondsSince.h"

using tarn::test::ChildProcess;
using tarn::test::LibraryInstance;
using tarn::test::programChange;
using tarn::test::secondsSince;
using tarn::test::TempDataFolder;
using Problem = TextPresetStore::WriteProblem;
using Entry = TextPresetStore::Entry;
using Report = std::function<void(const std::string&)>;
using Sounds = std::map<std::string, float>;

namespace {

constexpr int kSound = tarn::param::VOLUME;

// Each name's own sound: a preset holding another name's sound shows up.
float soundOf(const std::string& name)
{
    unsigned h = 0;
    for (char c : name)
        h = h * 31u + static_cast<unsigned char>(c);
    return 0.1f + static_cast<float>(h % 800u) / 1000.0f;
}

// The user bank Keys with the sub-bank Leads of these presets, each holding
// its own sound, and the sub-banks `after` (which sort after it).
void writeLeads(const TempDataFolder& data, const std::vector<std::string>& names,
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

int presetIndex(const tarn::PresetTree& tree, const std::string& name)
{
    for (int p = 0; p < tree.getPresetCount(0, 0); ++p)
        if (tree.getPresetName(0, 0, p) == name)
            return p;
    return -1;
}

// Keys/Leads as the next host start finds it: each preset's name and sound.
Sounds storedLeads()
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

std::string describe(const Sounds& sounds)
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

void expectStored(const Sounds& expected, const std::string& what)
{
    const Sounds stored = storedLeads();
    bool same = stored.size() == expected.size();
    for (const auto& [name, sound] : expected)
        same = same && stored.count(name) == 1 && std::fabs(stored.at(name) - sound) < 1e-4f;
    EXPECT_TRUE(same) << what << ": stored " << describe(stored) << ", expected " << describe(expected);
}

// What another host does to the sub-bank: save a new preset, rename or
// delete one (the first of that name).
void saveNew(LibraryInstance& other, const std::string& name)
{
    other.setParameter(kSound, soundOf(name));
    other.setCurrentNames("Keys", "Leads", name.c_str());
    ASSERT_EQ(other.writeTextPreset(), 0);
}

void renameIn(LibraryInstance& other, const std::string& from, const std::string& to)
{
    ASSERT_EQ(other.selectPreset(0, 0, presetIndex(*other.getTree(), from)), 0);
    ASSERT_EQ(other.renameCurrent(Entry::preset, to), 0);
}

void deleteIn(LibraryInstance& other, const std::string& name)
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

std::string currentPreset(const tarn::VstInstPresetInterface& plugin)
{
    char names[3][32];
    plugin.getCurrentNames(names[0], names[1], names[2]);
    return names[2];
}

// One processing call of the host's audio thread.
void processOneBlock(TarnBromV& plugin)
{
    float left[64], right[64];
    float* outputs[2] = {left, right};
    plugin.processReplacing(nullptr, outputs, 64);
}

// Waits (generously) until the plug-in's lists hold `presets` presets in the
// current sub-bank: another thread read the library again.
bool listsReadAgain(const TarnBromV& plugin, int presets)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        {
            const tarn::LibraryLock::ReadGuard reading(tarn::PresetTree::libraryLock());
            if (plugin.getPresetCount() == presets)
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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

} // namespace

// The list shows Bx Dx Fx; the other host saves Ax, which sorts first and
// moves every folder. Picking Dx from the list, in every way the user can,
// loads Dx, and a save then keeps every preset's sound.
TEST(StaleLibraryList, EveryWayOfPickingAPresetLoadsTheOneOfTheNameShown)
{
    struct Way
    {
        const char* what;
        int start;
        std::function<int(TarnBromV&)> pick; // picks the list's second entry, Dx
    };
    const Way ways[] = {
        {"menu", 2, [](TarnBromV& p) { return p.selectPreset(0, 0, 1); }},
        {"sound map (by id)",
         2,
         [](TarnBromV& p) {
             p.loadPresetById(tarn::makePresetId(0, 0, 1));
             return 0;
         }},
        {"next preset", 0, [](TarnBromV& p) { return p.selectPresetIndex(1); }},
        {"reload of the current preset", 1, [](TarnBromV& p) { return p.readTextPreset(); }},
    };
    for (const Way& way : ways)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
        {
            ThisHost self(way.start);
            other.changeNow();
            EXPECT_EQ(way.pick(*self.plugin), 0) << way.what;
            EXPECT_EQ(currentPreset(*self.plugin), "Dx") << way.what;
            self.expectSoundOfShownName(way.what);
            EXPECT_EQ(self.plugin->getCurrentPresetIndex(), 2) << way.what << ": the position follows Dx";
            EXPECT_EQ(self.plugin->writeTextPreset(), 0) << way.what;
        }
        expectStored({{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}},
                     way.what);
    }
}

// A MIDI program change takes no lock on the audio thread: from a list that
// is out of date it loads nothing at once; it is kept, the lists are read
// again at once (by the plug-in's library watch), and the first processing
// call after that loads the preset the library now has at that number.
TEST(StaleLibraryList, AProgramChangeFromAListOutOfDateWaitsForTheListsToBeReadAgain)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
    {
        ThisHost self(2);
        other.changeNow();
        programChange(*self.plugin, 1);
        EXPECT_EQ(currentPreset(*self.plugin), "Fx");
        self.expectSoundOfShownName("program change from the old list");

        ASSERT_TRUE(listsReadAgain(*self.plugin, 4)) << "the lists were not read again";
        processOneBlock(*self.plugin);
        EXPECT_EQ(currentPreset(*self.plugin), "Bx") << "the program change was dropped";
        self.expectSoundOfShownName("program change once the lists were read again");
        EXPECT_EQ(self.plugin->writeTextPreset(), 0);
    }
    expectStored({{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}},
                 "after the program change and the save");
}

// The preset the list shows went with the other host's change: nothing is
// loaded, renamed or deleted in its place, the user is told why, and a save
// stores the sound under the name shown again.
TEST(StaleLibraryList, APresetThatWentIsNeitherLoadedNorRenamedNorDeletedInItsPlace)
{
    struct Case
    {
        const char* what;
        int start;
        std::function<void(LibraryInstance&)> other;
        std::function<int(TarnBromV&)> act; // on the list's second entry, Dx
        Problem problem;                    // what the user is told (none: the list just updates)
        Sounds stored;
    };
    const Case cases[] = {
        {"load of a deleted preset",
         2,
         [](LibraryInstance& i) { deleteIn(i, "Dx"); },
         [](TarnBromV& p) { return p.selectPreset(0, 0, 1); },
         Problem::libraryChanged,
         {{"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
        {"rename of a preset renamed meanwhile, then a save",
         1,
         [](LibraryInstance& i) { renameIn(i, "Dx", "Aa"); },
         [](TarnBromV& p) {
             const int renamed = p.renameCurrentEntry(Entry::preset, "Zed");
             EXPECT_EQ(p.getLastWriteProblem(), Problem::libraryChanged);
             EXPECT_EQ(p.writeTextPreset(), 0) << "the save after the refused rename";
             return renamed;
         },
         Problem::none,
         {{"Aa", soundOf("Dx")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}}},
        {"rename of a preset deleted meanwhile",
         1,
         [](LibraryInstance& i) { deleteIn(i, "Dx"); },
         [](TarnBromV& p) { return p.renameCurrentEntry(Entry::preset, "Zed"); },
         Problem::libraryChanged,
         {{"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
        {"delete of a preset renamed meanwhile",
         2,
         [](LibraryInstance& i) { renameIn(i, "Dx", "Aa"); },
         [](TarnBromV& p) { return p.deletePreset(0, 0, 1); },
         Problem::none,
         {{"Aa", soundOf("Dx")}, {"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other(c.other);
        {
            ThisHost self(c.start);
            const std::string before = currentPreset(*self.plugin);
            other.changeNow();
            EXPECT_NE(c.act(*self.plugin), 0) << c.what;
            EXPECT_EQ(self.plugin->getLastWriteProblem(), c.problem) << c.what;
            EXPECT_EQ(currentPreset(*self.plugin), before) << c.what;
            self.expectSoundOfShownName(c.what);
        }
        expectStored(c.stored, c.what);
    }
}

// A delete from a list out of date deletes the preset of the name shown.
TEST(StaleLibraryList, ADeleteFollowsThePresetByName)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
    {
        ThisHost self(2);
        other.changeNow();
        EXPECT_EQ(self.plugin->deletePreset(0, 0, 1), 0);
        EXPECT_EQ(currentPreset(*self.plugin), "Fx");
        EXPECT_EQ(self.plugin->getCurrentPresetIndex(), 2);
    }
    expectStored({{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}, "after the delete");
}

namespace {

// The stress test's presets: a capital letter, the owner's letter and a
// number, "Ka17". A rename changes the capital (so the preset moves in the
// sorted list) and keeps the number, and the sound is the number's: every
// preset, renamed or not, must hold the sound of its own name.
constexpr int kBIds = 500; // this host's numbers start at 0, the other's here

float soundOfNumber(int number) { return 0.05f + 0.0009f * static_cast<float>(number); }

int numberOf(const std::string& name)
{
    int number = -1;
    char owner = 0;
    return name.size() >= 3 && std::sscanf(name.c_str() + 1, "%c%d", &owner, &number) == 2 ? number : -1;
}

std::string nameFor(char capital, char owner, int number)
{
    return std::string(1, capital) + owner + std::to_string(number);
}

// Which presets each host made and under which names they must be found
// ("gone" for those deleted): "name <number> <name>" and "gone <number>" lines.
using Ledger = std::map<int, std::string>;

void take(Ledger& ledger, const std::string& line)
{
    char name[64];
    int number = -1;
    if (std::sscanf(line.c_str(), "name %d %63s", &number, name) == 2)
        ledger[number] = name;
    else if (std::sscanf(line.c_str(), "gone %d", &number) == 1)
        ledger[number] = "gone";
}

// The other host: saves new presets, renames and deletes its own, from
// lists that this host's saves keep putting out of date.
void changeLeads(const Report& report, const Ledger& own, int firstNumber, unsigned seed, int operations)
{
    LibraryInstance other;
    std::mt19937 random(seed);
    Ledger live;
    for (const auto& [number, name] : own)
        if (name != "gone")
            live[number] = name;
    int next = firstNumber;
    for (int i = 0; i < operations; ++i)
    {
        const int kind = static_cast<int>(random() % 3);
        if (kind == 0 || live.empty())
        {
            const int number = next++;
            const std::string name = nameFor(static_cast<char>('A' + random() % 26), 'b', number);
            other.setParameter(kSound, soundOfNumber(number));
            other.setCurrentNames("Keys", "Leads", name.c_str());
            if (other.writeTextPreset() == 0)
            {
                live[number] = name;
                report("name " + std::to_string(number) + " " + name);
            }
            continue;
        }
        auto it = live.begin();
        std::advance(it, static_cast<long>(random() % live.size()));
        // Picked from this host's list as it stands, which may be out of date.
        const int index = presetIndex(*other.getTree(), it->second);
        if (index < 0)
            continue;
        if (kind == 1)
        {
            const std::string renamed = nameFor(static_cast<char>('A' + random() % 26), 'b', it->first);
            if (other.selectPreset(0, 0, index) == 0 && currentPreset(other) == it->second
                && other.renameCurrent(Entry::preset, renamed) == 0)
            {
                it->second = renamed;
                report("name " + std::to_string(it->first) + " " + renamed);
            }
        }
        else if (other.deletePreset(0, 0, index) == 0)
        {
            report("gone " + std::to_string(it->first));
            live.erase(it);
        }
    }
}

} // namespace

namespace {

// This host: loads from its list (menu and program change), saves what it
// loaded, saves new presets and renames its own (then saves, as the top bar
// does), and now and then lets the editor's poll read the library. After
// every load it checks that the sound is the one of the name shown.
void playWithLeads(const Report& report, int firstNumber, unsigned seed, int operations)
{
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create();
    plugin->selectPreset(0, 0, presetIndex(*plugin->getTree(), "Gc900"));
    std::mt19937 random(seed);
    int next = firstNumber;
    auto check = [&](const char* what) {
        const std::string shown = currentPreset(*plugin);
        const int number = numberOf(shown);
        const float sound = plugin->getParameter(kSound);
        if (number < 0 || std::fabs(sound - soundOfNumber(number)) > 1e-4f)
            report(std::string("bad ") + what + " " + shown + " " + std::to_string(sound));
    };
    for (int i = 0; i < operations; ++i)
    {
        const int count = std::max(1, plugin->getPresetCount());
        switch (random() % 6)
        {
        case 0:
            plugin->selectPreset(0, 0, static_cast<int>(random() % static_cast<unsigned>(count)));
            check("load");
            break;
        case 1:
            programChange(*plugin, static_cast<uint8_t>(random() % static_cast<unsigned>(count)));
            check("program-change");
            break;
        case 2: plugin->writeTextPreset(); break;
        case 3:
        {
            const int number = next++;
            const std::string name = nameFor(static_cast<char>('A' + random() % 26), 'a', number);
            plugin->setParameter(kSound, soundOfNumber(number));
            plugin->setCurrentNames("Keys", "Leads", name.c_str());
            if (plugin->writeTextPreset() == 0)
                report("name " + std::to_string(number) + " " + name);
            break;
        }
        case 4:
        {
            const std::string shown = currentPreset(*plugin);
            if (shown.size() < 2 || shown[1] != 'a')
                break;
            const std::string renamed = nameFor(static_cast<char>('A' + random() % 26), 'a', numberOf(shown));
            if (plugin->renameCurrentEntry(Entry::preset, renamed) == 0)
            {
                report("name " + std::to_string(numberOf(shown)) + " " + renamed);
                plugin->writeTextPreset();
            }
            break;
        }
        default: plugin->getTree()->pollForChanges(); break;
        }
    }
}

// Every preset of Keys/Leads holds the sound of its name, and each host's
// presets are there under the names it last gave them. What is wrong.
std::vector<std::string> checkLeads(const Ledger& ours, const Ledger& theirs)
{
    std::vector<std::string> wrong;
    const Sounds stored = storedLeads();
    for (const auto& [name, sound] : stored)
    {
        const int number = numberOf(name);
        if (number < 0 || std::fabs(sound - soundOfNumber(number)) > 1e-4f)
            wrong.push_back(name + " holds another preset's sound");
    }
    for (const Ledger* ledger : {&ours, &theirs})
        for (const auto& [number, name] : *ledger)
            if (name != "gone" && stored.count(name) == 0)
                wrong.push_back(name + " is missing");
    return wrong;
}

} // namespace

// One host renames, inserts and deletes in a sub-bank while another loads,
// program-changes, saves and renames in it, each from lists the other keeps
// putting out of date: every preset ends up holding the sound last saved
// under its name, and no preset goes missing.
TEST(StaleLibraryList, TwoHostsChangingAndPlayingOneSubBankKeepEverySound)
{
    constexpr int kRounds = 10;
    constexpr int kOperations = 16;
    TempDataFolder data;
    const std::vector<std::string> start = {"Gc900", "Pc901", "Wc902"};
    data.writeBank(0, "Keys", {{"Leads", start}});
    for (std::size_t c = 0; c < start.size(); ++c)
    {
        char line[64];
        std::snprintf(line, sizeof line, "VOLUME %e\n", static_cast<double>(soundOfNumber(numberOf(start[c]))));
        data.writeFile("save/P0/B0/I" + std::to_string(c) + "/Parametres", line);
    }
    Ledger ours;
    Ledger theirs;
    std::size_t badLoads = 0;
    std::size_t wrongTotal = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<std::string> bad;
        {
            const int ourFirst = round * kOperations;
            const int theirFirst = kBIds + round * kOperations;
            ChildProcess player([&](const Report& report) {
                playWithLeads(report, ourFirst, 100u + static_cast<unsigned>(round), kOperations);
            });
            ChildProcess changer([&](const Report& report) {
                changeLeads(report, theirs, theirFirst, 200u + static_cast<unsigned>(round), kOperations);
            });
            for (const std::string& line : player.readAll())
            {
                if (line.rfind("bad", 0) == 0)
                    bad.push_back(line);
                take(ours, line);
            }
            for (const std::string& line : changer.readAll())
                take(theirs, line);
            EXPECT_EQ(player.wait(), 0);
            EXPECT_EQ(changer.wait(), 0);
        }
        const std::vector<std::string> wrong = checkLeads(ours, theirs);
        EXPECT_TRUE(bad.empty()) << "round " << round << ": " << bad.size() << " loads gave another preset's sound, "
                                 << bad.front();
        EXPECT_TRUE(wrong.empty()) << "round " << round << ": " << wrong.size() << " presets wrong, " << wrong.front();
        badLoads += bad.size();
        wrongTotal += wrong.size();
    }
    std::cout << "rounds " << kRounds << ", presets made " << ours.size() + theirs.size()
              << ", loads with another's sound " << badLoads << ", presets wrong " << wrongTotal << "\n";
}

namespace {

using Clock = std::chrono::steady_clock;

// The text that Keys/Leads's Parametres hold for a name's sound.
std::string soundText(const std::string& name)
{
    char text[32];
    std::snprintf(text, sizeof text, "%e", static_cast<double>(soundOf(name)));
    return text;
}

} // namespace

// One process, two threads: a host thread saves while another thread (the
// editor, the sound map's walk) is inside an edit, or a load that follows its
// preset by name, past taking the library's file lock. Neither waits for the
// other longer than the other's own work, and both go through.
TEST(StaleLibraryList, ASaveAndAnEditOrALoadOnTwoThreadsDoNotStallEachOther)
{
    struct Case
    {
        const char* what;
        std::function<int(TarnBromV&)> act; // on the list's second entry, Dx
        Sounds stored;
    };
    const Case cases[] = {
        {"a load following its preset by name",
         [](TarnBromV& p) { return p.selectPreset(0, 0, 1); },
         {{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}}},
        {"a delete",
         [](TarnBromV& p) { return p.deletePreset(0, 0, 1); },
         {{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
        {
            ThisHost saver(0);
            std::unique_ptr<TarnBromV> second = saver.host.create();
            ASSERT_EQ(second->selectPreset(0, 0, 2), 0);
            other.changeNow();
            int saved = -1;
            double saveSeconds = 0.0;
            std::thread hostThread;
            int acted = -1;
            double actSeconds = 0.0;
            {
                // The other thread's operation, past its first step.
                const tarn::LibraryFileLock::Guard files(*second->getStoragePaths());
                ASSERT_TRUE(files.owns());
                hostThread = std::thread([&] {
                    const Clock::time_point start = Clock::now();
                    saved = saver.plugin->writeTextPreset();
                    saveSeconds = secondsSince(start);
                });
                // The save is waiting for the library by now.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const Clock::time_point start = Clock::now();
                acted = c.act(*second);
                actSeconds = secondsSince(start);
            }
            hostThread.join();
            EXPECT_EQ(acted, 0) << c.what;
            EXPECT_LT(actSeconds, 2.0) << c.what << " waited for the save";
            EXPECT_EQ(saved, 0) << c.what << ": the save";
            EXPECT_LT(saveSeconds, 3.0) << c.what << ": the save waited for more than its turn";
        }
        expectStored(c.stored, c.what);
    }
}

// The list is out of date and the host that changed the library hangs in a
// save of its own, keeping the library's lock: a pick from the list waits
// only briefly, keeps the sound and says why, and the sound is not muted
// while it waits. Once that host is gone, the pick loads the preset.
TEST(StaleLibraryList, APickWaitsForABusyLibraryOnlyBrieflyAndWithTheSoundPlaying)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); }, true);
    ThisHost self(2);
    other.changeNow();

    // The longest stretch for which the instance kept its sound muted.
    const ProcessLockImpl& mute = *self.plugin->getProcessLock();
    std::atomic<bool> watching{true};
    double longestMuted = 0.0;
    std::thread watcher([&] {
        bool muted = false;
        Clock::time_point since;
        while (watching.load())
        {
            const bool now = mute.isRaised();
            if (now && !muted)
                since = Clock::now();
            if (now)
                longestMuted = std::max(longestMuted, secondsSince(since));
            muted = now;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const Clock::time_point start = Clock::now();
    const int picked = self.plugin->selectPreset(0, 0, 1);
    const double seconds = secondsSince(start);
    watching = false;
    watcher.join();

    EXPECT_NE(picked, 0);
    EXPECT_EQ(self.plugin->getLastWriteProblem(), Problem::libraryBusy);
    EXPECT_LT(seconds, 1.0) << "the pick waited " << seconds << " s";
    EXPECT_LT(longestMuted, tarn::LibraryFileLock::kBriefWaitMilliseconds / 1000.0)
        << "the sound was muted for " << longestMuted << " s";
    EXPECT_EQ(currentPreset(*self.plugin), "Fx");
    self.expectSoundOfShownName("the refused pick");

    other.quitNow();
    EXPECT_EQ(self.plugin->selectPreset(0, 0, 1), 0);
    EXPECT_EQ(currentPreset(*self.plugin), "Dx");
    self.expectSoundOfShownName("the pick once the other host quit");
}

// The other host changed the library and quit before this host's editor
// polled: the poll still reads the library again, so the list and MIDI
// program changes follow the library as it now is.
TEST(StaleLibraryList, ThePollReadsTheLibraryAgainAfterTheHostThatChangedItQuit)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
    ThisHost self(2);
    other.quitNow();
    self.plugin->getTree()->pollForChanges();
    EXPECT_EQ(self.plugin->getPresetCount(), 4);
    EXPECT_EQ(self.plugin->getCurrentPresetIndex(), 3) << "the poll follows Fx";
    programChange(*self.plugin, 1);
    EXPECT_EQ(currentPreset(*self.plugin), "Bx");
    self.expectSoundOfShownName("program change after the poll");
}

namespace {

// A user of the library told of its changes before this host's plug-in is
// (it took its share of the tree first): on the first, it hands the plug-in
// a MIDI program change, as an audio thread would between the lists' change
// and the plug-in finding its place in them.
struct ProgramChangeInTheGap : tarn::PresetTreeListener
{
    ProgramChangeInTheGap() { tarn::PresetTree::acquire(TempDataFolder::libraryPaths(), this); }
    ~ProgramChangeInTheGap() override { tarn::PresetTree::release(this); }
    void banksChanged() override { send(); }
    void subBanksChanged() override { send(); }
    void presetsChanged() override { send(); }
    void send()
    {
        if (plugin == nullptr || sent)
            return;
        sent = true;
        programChange(*plugin, program);
    }

    TarnBromV* plugin = nullptr;
    uint8_t program = 0;
    bool sent = false;
};

} // namespace

// This host plays Keys/Leads; another host renames Tails, which sorts after
// it, to Arps, which sorts before it. A program change that comes while this
// host reads the lists again, after they changed but before its position
// followed Leads to its new index, waits for the next processing call and
// loads the preset of its number in Leads, never the one in Arps.
TEST(StaleLibraryList, AProgramChangeWhileTheListsChangeWaitsForThePosition)
{
    TempDataFolder data;
    const std::vector<std::string> tails = {"Tx", "Ux", "Vx"};
    writeLeads(data, {"Bx", "Dx", "Fx"}, {{"Tails", tails}});
    for (std::size_t c = 0; c < tails.size(); ++c)
        data.writeFile("save/P0/B1/I" + std::to_string(c) + "/Parametres",
                       "VOLUME " + std::to_string(soundOf(tails[c])) + "\n");
    OtherHost other([](LibraryInstance& i) {
        ASSERT_EQ(i.selectPreset(0, 1, 0), 0);
        ASSERT_EQ(i.renameCurrent(Entry::subBank, "Arps"), 0);
    });
    ProgramChangeInTheGap gap;
    ThisHost self(0);
    gap.plugin = self.plugin.get();
    gap.program = 2;
    other.changeNow();
    self.plugin->getTree()->pollForChanges();
    ASSERT_TRUE(gap.sent);
    processOneBlock(*self.plugin); // the next processing call
    EXPECT_EQ(currentPreset(*self.plugin), "Fx");
    self.expectSoundOfShownName("program change while the lists changed");
    EXPECT_EQ(self.plugin->getCurrentSubBankIndex(), 1);
}

namespace {

// This host as a live set-up has it: switched on, no editor, playing blocks
// and taking each MIDI program change it is sent before the next one; with
// `hostIdles` the host also calls the plug-in's idle, 50 times a second.
// Each program change is answered, once the plug-in no longer keeps it
// waiting for the library (or after five seconds of blocks), with the preset
// then loaded ("bad-sound" before it when its sound is another preset's).
class LivePlayer
{
public:
    explicit LivePlayer(bool hostIdles)
    {
        EXPECT_EQ(::pipe(commands), 0);
        child = std::make_unique<ChildProcess>([this, hostIdles](const Report& report) {
            ::close(commands[1]);
            play(report, hostIdles);
        });
        ::close(commands[0]);
        std::string line;
        EXPECT_TRUE(child->readLine(line) && line == "ready") << line;
    }
    ~LivePlayer()
    {
        ::close(commands[1]);
        EXPECT_EQ(child->wait(), 0);
    }
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

    std::string playProgram(int program)
    {
        const std::string command = std::to_string(program) + "\n";
        EXPECT_EQ(::write(commands[1], command.data(), command.size()), static_cast<ssize_t>(command.size()));
        std::string loaded;
        EXPECT_TRUE(child->readLine(loaded));
        return loaded;
    }

private:
    void play(const Report& report, bool hostIdles)
    {
        constexpr int kBlock = 64;
        tarn::test::DirectHost host;
        std::unique_ptr<TarnBromV> plugin = host.create();
        plugin->dispatcher(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
        plugin->selectPreset(0, 0, 0);
        std::vector<float> left(kBlock);
        std::vector<float> right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        report("ready");
        Clock::time_point nextIdle = Clock::now();
        FILE* in = ::fdopen(commands[0], "r");
        for (;;)
        {
            pollfd waiting{commands[0], POLLIN, 0};
            if (::poll(&waiting, 1, 5) > 0)
            {
                int program = 0;
                if (std::fscanf(in, "%d", &program) != 1)
                    break;
                tarn::test::programChange(*plugin, static_cast<uint8_t>(program));
                const Clock::time_point sent = Clock::now();
                plugin->processReplacing(nullptr, outputs, kBlock);
                // Blocks at about the pace of a real-time audio thread.
                while (plugin->midiWaitsForLibrary() && secondsSince(sent) < 5.0)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    plugin->processReplacing(nullptr, outputs, kBlock);
                }
                const std::string shown = currentPreset(*plugin);
                const bool own = std::fabs(plugin->getParameter(kSound) - soundOf(shown)) < 1e-4f;
                report(own ? shown : "bad-sound " + shown);
            }
            plugin->processReplacing(nullptr, outputs, kBlock);
            if (hostIdles && Clock::now() >= nextIdle)
            {
                plugin->dispatcher(vst::effIdle, 0, 0, nullptr, 0.0f);
                nextIdle = Clock::now() + std::chrono::milliseconds(20);
            }
        }
        std::fclose(in);
    }

    int commands[2] = {-1, -1};
    std::unique_ptr<ChildProcess> child;
};

int subBankIndex(const tarn::PresetTree& tree, int bank, const std::string& name)
{
    for (int s = 0; s < tree.getSubBankCount(bank); ++s)
        if (tree.getSubBankName(bank, s) == name)
            return s;
    return -1;
}

// Keys/Leads's presets as the library holds them.
std::vector<std::string> leadsIn(const tarn::PresetTree& tree)
{
    const int bank = tree.findBank("Keys");
    const int subBank = subBankIndex(tree, bank, "Leads");
    std::vector<std::string> names;
    for (int p = 0; p < tree.getPresetCount(bank, subBank); ++p)
        names.push_back(tree.getPresetName(bank, subBank, p));
    return names;
}

} // namespace

// The usual live set-up: this host plays Keys/Leads by MIDI program changes
// with its editor closed while another host saves a preset that sorts first
// in it, adds a bank that sorts first and renames a sub-bank to sort before
// it, each of which moves its folders. A program change from the lists
// before the change loads nothing; within about a second the lists are read
// again, whether or not the host calls the plug-in's idle, and from then on
// every program change loads the preset the library has at that number.
TEST(StaleLibraryList, WithoutAnEditorProgramChangesFollowTheLibraryWithinASecond)
{
    constexpr double kFollowSeconds = 1.0;
    constexpr double kPlayedSeconds = 1.6;
    struct Change
    {
        const char* what;
        std::function<void(LibraryInstance&)> make;
    };
    const Change changes[] = {
        {"a preset that sorts first saved into Leads", [](LibraryInstance& i) { saveNew(i, "Aa"); }},
        {"a bank that sorts first",
         [](LibraryInstance& i) {
             i.setCurrentNames("Aaa", "Pads", "Pa");
             ASSERT_EQ(i.writeTextPreset(), 0);
         }},
        {"a sub-bank renamed to sort before Leads",
         [](LibraryInstance& i) {
             const int bank = i.getTree()->findBank("Keys");
             ASSERT_EQ(i.selectPreset(bank, subBankIndex(*i.getTree(), bank, "Tails"), 0), 0);
             ASSERT_EQ(i.renameCurrent(Entry::subBank, "Arps"), 0);
         }},
    };
    double slowest = 0.0;
    for (const bool hostIdles : {true, false})
    {
        const char* const host = hostIdles ? "a host that calls idle" : "a host that never does";
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx", "Hx"}, {{"Tails", {"Tx"}}});
        LivePlayer player(hostIdles);
        LibraryInstance other;
        for (const Change& change : changes)
        {
            change.make(other);
            const Clock::time_point done = Clock::now();
            const std::vector<std::string> leads = leadsIn(*other.getTree());
            double lastWrong = -1.0;
            std::string wrong;
            for (int k = 0; secondsSince(done) < kPlayedSeconds; ++k)
            {
                const int program = k % static_cast<int>(leads.size());
                const std::string loaded = player.playProgram(program);
                if (loaded != leads[static_cast<std::size_t>(program)])
                {
                    lastWrong = secondsSince(done);
                    wrong = "program " + std::to_string(program) + " left " + loaded + " where the library has "
                            + leads[static_cast<std::size_t>(program)];
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            EXPECT_LT(lastWrong, kFollowSeconds)
                << host << ", " << change.what << ": " << lastWrong << " s after the change, " << wrong;
            slowest = std::max(slowest, lastWrong);
        }
    }
    std::cout << "the last program change from lists out of date came " << slowest << " s after the change\n";
}

// Another host changes Keys/Leads (a preset that sorts first saved, or one
// that sorts last, each deleted again) while this host plays it by MIDI
// program changes with its editor closed. A program change sent at any
// moment of the first half second after the change, while the lists may
// still be out of date, is never dropped and never takes the last preset of
// a list that ended too early: it ends on the preset the library has at
// that number.
TEST(StaleLibraryList, AProgramChangeAtAnyMomentAfterAnotherHostsChangeEndsOnTheLibrarysPreset)
{
    struct Change
    {
        const char* what;
        std::function<void(LibraryInstance&)> make;
        int program; // a number at which the lists before and after the change differ
    };
    const Change changes[] = {
        {"Aa saved, sorting first", [](LibraryInstance& i) { saveNew(i, "Aa"); }, 1},
        {"Aa deleted", [](LibraryInstance& i) { deleteIn(i, "Aa"); }, 1},
        {"Zz saved, sorting last", [](LibraryInstance& i) { saveNew(i, "Zz"); }, 4},
        {"Zz deleted", [](LibraryInstance& i) { deleteIn(i, "Zz"); }, 4},
    };
    constexpr int kLastMoment = 500;
    constexpr int kMomentStep = 25;
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx", "Hx"});
    LivePlayer player(false);
    LibraryInstance other;
    int wrong = 0;
    int rounds = 0;
    for (int moment = 0; moment <= kLastMoment; moment += kMomentStep, ++rounds)
    {
        const Change& change = changes[rounds % 4];
        change.make(other);
        const std::vector<std::string> leads = leadsIn(*other.getTree());
        const std::string expected = leads[std::min<std::size_t>(change.program, leads.size() - 1)];
        std::this_thread::sleep_for(std::chrono::milliseconds(moment));
        const std::string loaded = player.playProgram(change.program);
        if (loaded != expected)
            ++wrong;
        EXPECT_EQ(loaded, expected) << change.what << ", program " << change.program << " " << moment
                                    << " ms after the change";
    }
    std::cout << rounds << " program changes in the first " << kLastMoment << " ms after a change, " << wrong
              << " not ending on the library's preset\n";
}

namespace {

// The renaming host's side of a stopped rename: before each move of its
// change it reports "stop" and waits for a byte on `renameResumes` (set in
// the renaming process only).
const Report* renameReport = nullptr;
int renameResumes = -1;

void stopBeforeTheMove()
{
    (*renameReport)("stop");
    char c;
    static_cast<void>(::read(renameResumes, &c, 1));
}

// The names and the sound this host has loaded.
struct Loaded
{
    std::string bank;
    std::string subBank;
    std::string preset;
    float sound = 0.0f;
};

Loaded loadedIn(TarnBromV& plugin)
{
    char names[3][32];
    plugin.getCurrentNames(names[0], names[1], names[2]);
    return {names[0], names[1], names[2], plugin.getParameter(kSound)};
}

} // namespace

// Another host renames Keys/Leads/Dx, its sub-bank or its bank by a typed
// name with the sound being edited, and stops between every two moves of
// the change (as a host may be stopped, or slow, at any moment). At each
// stop this host sends the program changes of Bx's and Dx's numbers: it loads Dx's old
// names with its old sound, the new names with the new sound, or nothing
// (and keeps it for later), never one's names with the other's sound; once
// the rename is done, the program change kept ends on the preset the
// library then has at that number.
TEST(StaleLibraryList, AProgramChangeDuringAnotherHostsRenameNeverMixesNameAndSound)
{
    struct Rename
    {
        const char* what;
        Entry entry;
        const char* name;
        const char* after[3]; // Dx's bank, sub-bank and preset after the rename
    };
    // The preset and the sub-bank move in their sorted lists.
    const Rename renames[] = {
        {"the preset renamed", Entry::preset, "Gz", {"Keys", "Leads", "Gz"}},
        {"the sub-bank renamed", Entry::subBank, "Rhythm", {"Keys", "Rhythm", "Dx"}},
        {"the bank renamed", Entry::bank, "Keyz", {"Keyz", "Leads", "Dx"}},
    };
    const float edited = soundOf("edited");
    int mixes = 0;
    int stops = 0;
    for (const Rename& rename : renames)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"}, {{"Pads", {"Px"}}});
        int go[2];
        int resume[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(resume), 0);
        ChildProcess renamer([&](const Report& report) {
            ::close(go[1]);
            ::close(resume[1]);
            char c;
            if (::read(go[0], &c, 1) != 1)
                return;
            LibraryInstance instance;
            if (instance.selectPreset(0, 0, 1) != 0)
                return;
            instance.setParameter(kSound, edited);
            renameReport = &report;
            renameResumes = resume[0];
            tarn::StagedEntry::runBeforeEachMoveForTesting(&stopBeforeTheMove);
            const int renamed = instance.renameCurrent(rename.entry, rename.name, true);
            tarn::StagedEntry::runBeforeEachMoveForTesting(nullptr);
            report(renamed == 0 ? "done" : "failed");
        });
        ::close(go[0]);
        ::close(resume[0]);

        ThisHost self(0);
        self.plugin->dispatcher(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
        ASSERT_EQ(::write(go[1], "x", 1), 1);
        auto mixed = [&](const Loaded& l) {
            const bool before = l.bank == "Keys" && l.subBank == "Leads";
            const bool after = l.bank == rename.after[0] && l.subBank == rename.after[1];
            const bool oldSound = std::fabs(l.sound - soundOf(l.preset)) < 1e-4f;
            const bool newSound = std::fabs(l.sound - edited) < 1e-4f;
            const bool renamedPreset = l.preset == "Dx" || l.preset == rename.after[2];
            if (!renamedPreset)
                return !(before && oldSound); // Bx, where this host started, or Fx
            const bool oldOne = before && l.preset == "Dx" && oldSound;
            const bool newOne = after && l.preset == rename.after[2] && newSound;
            return !oldOne && !newOne;
        };
        std::string line;
        while (renamer.readLine(line) && line == "stop")
        {
            ++stops;
            // Bx first, so that Dx's number is a change of preset at every stop.
            for (const uint8_t program : {0, 1})
            {
                programChange(*self.plugin, program);
                processOneBlock(*self.plugin);
                const Loaded l = loadedIn(*self.plugin);
                if (mixed(l))
                {
                    ++mixes;
                    ADD_FAILURE() << rename.what << ", stop " << stops << ": " << l.bank << "/" << l.subBank << "/"
                                  << l.preset << " holds "
                                  << (std::fabs(l.sound - edited) < 1e-4f ? "the edited" : "its") << " sound";
                }
            }
            ASSERT_EQ(::write(resume[1], "x", 1), 1);
        }
        EXPECT_EQ(line, "done") << rename.what;
        ::close(go[1]);
        ::close(resume[1]);
        EXPECT_EQ(renamer.wait(), 0);
        // Kept, then played once the lists were read again: in the renamed
        // preset's sub-bank it ends on that preset; a sub-bank or bank
        // renamed away under this host leaves its position on no entry,
        // where a program change loads nothing.
        for (int block = 0; block < 5000 && self.plugin->midiWaitsForLibrary(); ++block)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            processOneBlock(*self.plugin);
        }
        const Loaded last = loadedIn(*self.plugin);
        EXPECT_FALSE(mixed(last)) << rename.what;
        if (rename.entry == Entry::preset)
        {
            EXPECT_EQ(last.preset, "Fx") << rename.what << ": the library's preset at that number now";
        }
        std::cout << rename.what << ": " << stops << " stops so far\n";
    }
    std::cout << stops << " stops in three renames, " << mixes << " loads of one name with another's sound\n";
}

// An export from an out-of-date list writes the preset of the name shown,
// and nothing when that preset went.
TEST(StaleLibraryList, AnExportWritesThePresetOfTheNameShown)
{
    struct Case
    {
        const char* what;
        std::function<void(LibraryInstance&)> other;
        int result;
    };
    const Case cases[] = {
        {"another preset sorted in before it", [](LibraryInstance& i) { saveNew(i, "Ax"); }, 0},
        {"it was deleted", [](LibraryInstance& i) { deleteIn(i, "Dx"); }, 1},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other(c.other);
        ThisHost self(1);
        other.changeNow();
        const std::string file = data.path("Dx.tarnbank").string();
        auto out = tarn::CCPFileIO::createFileIO(self.plugin->getStoragePaths());
        ASSERT_EQ(out->openAbsolute(file, "wb"), 0);
        EXPECT_EQ(self.plugin->exportPreset(out.get()), c.result) << c.what;
        out->close();
        const std::string bytes = data.readFile("Dx.tarnbank");
        if (c.result != 0)
        {
            EXPECT_EQ(bytes.find("PRST"), std::string::npos) << c.what << ": something was exported";
            continue;
        }
        EXPECT_NE(bytes.find("Dx"), std::string::npos) << c.what;
        EXPECT_NE(bytes.find(soundText("Dx")), std::string::npos) << c.what << ": not Dx's sound";
        EXPECT_EQ(bytes.find("Bx"), std::string::npos) << c.what << ": Bx was exported";
    }
}
