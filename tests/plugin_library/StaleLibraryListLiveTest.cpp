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
#include "presets/files/StagedEntry.h"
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

} // namespace stale_library_list_live_test
