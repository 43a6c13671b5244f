// Two hosts on one data folder at once, each from lists the other keeps
// putting out of date: one renames, inserts and deletes in a sub-bank while
// the other loads, program-changes, saves and renames in it, and every preset
// keeps the sound last saved under its name; a save and an edit or a load on
// two threads of one process do not stall each other; a pick from a library
// another host keeps locked waits only briefly, with the sound playing; and a
// live set-up with its editor closed follows the library's changes by MIDI
// program change within a second, whether or not the host calls idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/vst/VstApi.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/ProcessLockImpl.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/PresetTree.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/plugin_library/StaleLibraryHosts.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/SecondsSince.h"

namespace stale_library_list_live_test {

using namespace tarn::test::stale_list;
using tarn::test::ChildProcess;
using tarn::test::LibraryInstance;
using tarn::test::programChange;
using tarn::test::secondsSince;
using tarn::test::TempDataFolder;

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

namespace {

// This host as a live set-up has it: switched on, no editor, playing blocks
// and taking each MIDI program change it is sent before the next one; with
// `hostIdles` the host also calls the plug-in's idle, 50 times a second.
// Each program change is answered with the preset then loaded ("bad-sound"
// before it when its sound is another preset's).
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
                plugin->processReplacing(nullptr, outputs, kBlock);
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

} // namespace stale_library_list_live_test
