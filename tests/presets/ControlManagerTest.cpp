/*
 * Tests ControlManager's MIDI learn, controller dispatch, glides and configuration files through
 * FakeInstrument, which feeds controllers the way the plug-in's intake does and records what the
 * glides send. Managers made within one test share a ControlMapRepository through
 * RefCountedSingleton, so they select the same map objects. The fixture checks that no repository
 * exists before or after each test. Learning has two sides: the controller call only queues a
 * request, and processLearnQueue, the idle step, applies it. Parameters move only when
 * glideParameters runs, one step per call.
 */
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlFolderLock.h"
#include "presets/midilearn/ControlMapAlreadyExists.h"
#include "presets/midilearn/ControlMapHandler.h"
#include "presets/midilearn/ControlMapNotFound.h"
#include "presets/nrpn/MidiNRPNListener.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/presets/ControlMapTestFolder.h"
#include "tests/support/library/ControlMapKinds.h"
#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/process/LockHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarn {
namespace {

using test::kCC;
using test::kNRPN;

using Repository = RefCountedSingleton<ControlMapRepository>;

// Stands in for the plug-in: routes controllers the way its MIDI intake does
// (parser first, then learn while learning, then dispatch) and records the
// glided values that reach its parameter road.
struct FakeInstrument : MidiNRPNListener, ControlMapHandler
{
    // Loads the folder and selects its default configuration when there is one. With no default,
    // the manager starts with no current map.
    explicit FakeInstrument(const juce::File& controlFolder)
    {
        manager.loadControlFolder(controlFolder);
        if (auto* map = manager.getDefaultMap())
            manager.selectMapByName(map->getName());
    }

    // handleController gets the first look, and only what it does not consume goes to route. The
    // NRPN test expects controllers 99, 98 and 6 to come back through nrpnReceived rather than as
    // three separate cc learns.
    void controller(int number, int value)
    {
        if (!manager.handleController(number, value))
            route(number, value);
    }

    void route(int number, int value)
    {
        // Values 0..127 become 0..1, so 127 arrives as exactly 1.0. Numbers from 128 up are NRPNs,
        // which nrpnReceived has already raised by 128.
        const float x = static_cast<float>(value) / 127.0f;
        const int type = number < 128 ? kCC : kNRPN;
        if (manager.isLearning())
            manager.learnFromController(type, number, x);
        manager.dispatchController(type, number, x);
    }

    void nrpnReceived(int number, int value) override { route(number + 128, value); }
    void pitchBendRangeReceived(int) override {}
    // Every value the glides send lands here in order, so a test can read a single step from sent.
    void applyControlValue(int parameter, float value) override { sent.push_back({parameter, value}); }

    // Render steps until nothing glides any more; the last value per parameter.
    std::map<int, float> glideToRest()
    {
        // Each step clears sent first, so an empty step means every glide has reached its target.
        // The 5000-step bound ends the loop even if a glide never settles.
        std::map<int, float> last;
        for (int step = 0; step < 5000; ++step)
        {
            sent.clear();
            manager.glideParameters(this);
            if (sent.empty())
                break;
            for (const auto& s : sent)
                last[s.parameter] = s.value;
        }
        return last;
    }

    struct Sent
    {
        int parameter;
        float value;
    };
    std::vector<Sent> sent;
    // manager is declared after sent, so the vector exists before the manager that reports into it
    // is built.
    ControlManager manager{this};
};

juce::String mapElement(const juce::String& name, int id, const juce::String& controls)
{
    // Builds a configuration file body: an outer map element carrying the name and id, and an
    // inner map named "map" holding the control elements.
    return "<map name=\"" + name + "\" id=\"" + juce::String(id) + "\"><map name=\"map\">" + controls + "</map></map>";
}

class ControlManagerTest : public ::testing::Test
{
protected:
    // A repository left over from an earlier test would carry state into this one, and one left
    // after a test means a manager was not released.
    void SetUp() override { ASSERT_FALSE(Repository::exists()); }
    void TearDown() override { EXPECT_FALSE(Repository::exists()); }

    // The configuration `name` as its file holds it, in the form the map writes.
    juce::String onDisk(const juce::String& name) const
    {
        // Loading the file into a throwaway map and writing it out again compares files in the
        // form createXml gives, not as raw text. A missing or unreadable file gives
        // "<unreadable>".
        ControlMap read(-1, {});
        if (!read.load(folder.control().getChildFile(name + ".xml")))
            return "<unreadable>";
        return read.createXml()->toString();
    }

    // The configuration Keys, made by `plugin` with cc 74 -> 20 and written:
    // its file.
    juce::String writeKeys(FakeInstrument& plugin) const
    {
        // The assignment writes Keys at once, so the returned text is what later failed writes
        // must leave in place.
        plugin.manager.createMap("Keys");
        plugin.manager.assignController(kCC, 74, 20);
        return onDisk("Keys");
    }

    // Bass (id 0, cc 1 -> 10), Keys (id 1, cc 2 -> 11), Pads (id 2, cc 3 -> 12 and 13), Keys the default.
    void writeThreeConfigurations() const
    {
        folder.write(
            "Bass.xml",
            mapElement("Bass", 0, "<control type=\"cc\" id=\"1\"><entry param=\"10\" min=\"0\" max=\"1\"/></control>"));
        folder.write(
            "Keys.xml",
            mapElement("Keys", 1, "<control type=\"cc\" id=\"2\"><entry param=\"11\" min=\"0\" max=\"1\"/></control>"));
        folder.write("Pads.xml",
                     mapElement("Pads",
                                2,
                                "<control type=\"cc\" id=\"3\"><entry param=\"12\" min=\"0\" max=\"1\"/>"
                                "<entry param=\"13\" min=\"1\" max=\"0\"/></control>"));
        // The props file names Keys as the default, which FakeInstrument's constructor then
        // selects.
        folder.write("configurations.props", "<PROPERTIES><VALUE name=\"default\" val=\"Keys\"/></PROPERTIES>");
    }

    ControlMapTestFolder folder;
};

TEST_F(ControlManagerTest, LearnedControllerIsAssignedAtTheNextIdleAndGlides)
{
    FakeInstrument plugin(folder.control());
    plugin.manager.createMap("Keys");
    plugin.manager.setLearning(true);
    plugin.manager.selectLearnParameter(20);

    // 64 is the learning value: it picks the controller but must not move parameter 20.
    plugin.controller(74, 64);
    auto* map = plugin.manager.getCurrentMap();
    EXPECT_FALSE(map->isAssignedTo(kCC, 74, 20)) << "the audio thread only queues the request";

    // The idle step turns the queued request into an assignment with the full 0..1 range and a
    // glide for the parameter.
    plugin.manager.processLearnQueue();
    EXPECT_TRUE(map->isAssignedTo(kCC, 74, 20));
    EXPECT_EQ(map->getLearnMin(kCC, 74, 20), 0.0f);
    EXPECT_EQ(map->getLearnMax(kCC, 74, 20), 1.0f);
    EXPECT_TRUE(plugin.manager.getGlides().contains(20));
    EXPECT_TRUE(plugin.glideToRest().empty()) << "the new parameter does not move to the learning value";

    plugin.controller(74, 127);
    plugin.manager.glideParameters(&plugin);
    ASSERT_EQ(plugin.sent.size(), 1u);
    // The first step after cc 74 jumps to 127 moves only a small part of the way. glideToRest then
    // carries it to exactly 1.0.
    EXPECT_NEAR(plugin.sent[0].value, 0.0224206f, 1e-6f);
    EXPECT_EQ(plugin.glideToRest()[20], 1.0f);
}

TEST_F(ControlManagerTest, RepeatedValuesOfOneControllerQueueOneRequest)
{
    FakeInstrument plugin(folder.control());
    plugin.manager.createMap("Keys");
    plugin.manager.setLearning(true);
    plugin.manager.selectLearnParameter(20);

    // Had every cc 74 value queued a request, the ring would be full and
    // cc 75 dropped.
    for (int i = 0; i < 40; ++i)
        plugin.controller(74, i);
    // The forty cc 74 values took one slot, so this request still finds room.
    plugin.controller(75, 10);
    plugin.manager.processLearnQueue();

    EXPECT_TRUE(plugin.manager.getCurrentMap()->isAssignedTo(kCC, 75, 20)) << "the last request wins";
    EXPECT_EQ(plugin.manager.getControllerNumber(20), 75);
}

TEST_F(ControlManagerTest, TheParametersOwnControllerQueuesNothing)
{
    FakeInstrument plugin(folder.control());
    plugin.manager.createMap("Keys");
    plugin.manager.assignController(kCC, 74, 20);
    plugin.manager.setLearning(true);
    plugin.manager.selectLearnParameter(20);

    plugin.controller(75, 1); // queued: parameter 20 still on cc 74 until the idle
    plugin.controller(74, 1); // parameter 20's own controller: nothing queued
    plugin.manager.processLearnQueue();
    // Only cc 75's request reached the idle step, so parameter 20 moves from cc 74 to cc 75.
    EXPECT_EQ(plugin.manager.getControllerNumber(20), 75);
}

TEST_F(ControlManagerTest, WithoutALearnParameterControllersStillDispatch)
{
    FakeInstrument plugin(folder.control());
    plugin.manager.createMap("Keys");
    plugin.manager.assignController(kCC, 74, 20);
    // No learn parameter is selected, so learning mode only dispatches: cc 80 assigns nothing, and
    // cc 74 still drives parameter 20.
    plugin.manager.setLearnMin(0.5f);
    plugin.manager.setLearning(true);

    plugin.controller(80, 127);
    plugin.controller(74, 0);
    plugin.manager.processLearnQueue();
    EXPECT_EQ(plugin.manager.getCurrentMap()->getAssignmentCount(), 1);
    EXPECT_EQ(plugin.glideToRest()[20], 0.5f) << "cc 74 at 0 sends the range's low end";
}

TEST_F(ControlManagerTest, LearnedNrpnIsTypeTwoNumberRaisedBy128)
{
    FakeInstrument plugin(folder.control());
    plugin.manager.createMap("Keys");
    plugin.manager.setLearning(true);
    plugin.manager.selectLearnParameter(20);

    // cc 99 and cc 98 carry the NRPN number's high and low parts, 2 and 10, and cc 6 carries the
    // value. 2 × 128 + 10 = 266, and nrpnReceived adds 128 to give 394.
    plugin.controller(99, 2);
    plugin.controller(98, 10);
    plugin.controller(6, 64);
    plugin.manager.processLearnQueue();

    EXPECT_EQ(plugin.manager.getControllerType(20), kNRPN);
    EXPECT_EQ(plugin.manager.getControllerNumber(20), 394);
}

TEST_F(ControlManagerTest, PendingRangeAnswersUntilAControllerIsLearned)
{
    FakeInstrument plugin(folder.control());
    plugin.manager.createMap("Keys");
    plugin.manager.selectLearnParameter(20);
    plugin.manager.setLearnMin(0.3f);
    // A NaN upper end is not taken. With no controller learned yet, the pending range answers 0.3
    // and 1.0 for type 0, number -1.
    plugin.manager.setLearnMax(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(plugin.manager.getLearnMin(0, -1, 20), 0.3f);
    EXPECT_EQ(plugin.manager.getLearnMax(0, -1, 20), 1.0f);

    plugin.manager.setLearning(true);
    plugin.controller(74, 100);
    // The learned assignment starts at 0..1; the pending 0.3 is not carried over.
    plugin.manager.processLearnQueue();
    EXPECT_EQ(plugin.manager.getLearnMin(kCC, 74, 20), 0.0f);
    EXPECT_EQ(plugin.manager.getLearnMax(kCC, 74, 20), 1.0f);

    plugin.manager.setLearnMax(0.6f);
    EXPECT_EQ(plugin.manager.getLearnMax(kCC, 74, 20), 0.6f);
    // Unassigning resets the type to 0 and drops the parameter's glide.
    plugin.manager.unassignController(20);
    EXPECT_EQ(plugin.manager.getControllerType(20), 0);
    EXPECT_FALSE(plugin.manager.getGlides().contains(20));
}

TEST_F(ControlManagerTest, WithoutAMapEverythingAnswersDefaults)
{
    FakeInstrument plugin(folder.control());
    // The empty folder has no default, so nothing is selected and every call below finds no map.
    ASSERT_EQ(plugin.manager.getCurrentMap(), nullptr);
    plugin.manager.assignController(kCC, 74, 20);
    plugin.manager.setLearnMin(0.4f);
    plugin.manager.selectLearnParameter(20);
    // With no current map, deleteCurrentMap returns here without throwing.
    plugin.manager.deleteCurrentMap();
    plugin.controller(74, 127);
    plugin.manager.processLearnQueue();

    EXPECT_EQ(plugin.manager.getControllerType(20), 0);
    EXPECT_EQ(plugin.manager.getControllerNumber(20), -1);
    EXPECT_EQ(plugin.manager.getLearnMin(kCC, 74, 20), 0.0f);
    EXPECT_EQ(plugin.manager.getCurrentMapId(), -1);
    EXPECT_TRUE(plugin.glideToRest().empty());
}

TEST_F(ControlManagerTest, SelectingAnUnknownIdSelectsTheEmptyMap)
{
    writeThreeConfigurations();
    FakeInstrument plugin(folder.control());
    EXPECT_EQ(plugin.manager.getCurrentMap()->getName(), "Keys") << "the default configuration";
    EXPECT_EQ(plugin.manager.getCurrentMapId(), 1);

    plugin.manager.selectMapById(2);
    EXPECT_EQ(plugin.manager.getCurrentMap()->getName(), "Pads");
    // Pads has two entries on cc 3, so there are two glides, for parameters 12 and 13.
    EXPECT_EQ(plugin.manager.getGlides().size(), 2);

    // No map has id 5, so the manager falls back to an empty map with id -1. That map controls
    // nothing, so cc 3 below moves no parameter.
    plugin.manager.selectMapById(5);
    EXPECT_EQ(plugin.manager.getCurrentMap()->id, -1);
    // findMap of an unknown name is expected to give something that isCurrentMap accepts while the
    // empty map is current.
    EXPECT_TRUE(plugin.manager.isCurrentMap(plugin.manager.findMap("NoSuchName")));
    EXPECT_FALSE(plugin.manager.isCurrentMap(plugin.manager.findMap("Pads")));
    plugin.controller(3, 127);
    EXPECT_TRUE(plugin.glideToRest().empty());
}

TEST_F(ControlManagerTest, AStateRoundTripCarriesTheMap)
{
    writeThreeConfigurations();
    FakeInstrument first(folder.control());
    FakeInstrument second(folder.control());
    first.manager.selectMapByName("Pads");

    // Only the id passes between the instances. Because the repository is shared, the same map
    // object is selected.
    second.manager.selectMapById(first.manager.getCurrentMapId());
    EXPECT_EQ(second.manager.getCurrentMap(), first.manager.getCurrentMap());
    second.controller(3, 127);
    const auto moved = second.glideToRest();
    // Entry 13's range runs from 1 down to 0, so value 127 drives it to 0.0 while entry 12 goes to
    // 1.0.
    EXPECT_EQ(moved.at(12), 1.0f);
    EXPECT_EQ(moved.at(13), 0.0f);
}

TEST_F(ControlManagerTest, DeletingTheCurrentMapMovesToTheNext)
{
    writeThreeConfigurations();
    {
        FakeInstrument plugin(folder.control());
        // Deleting Keys out of Bass, Keys and Pads selects Pads, the next name, and loads its
        // glides.
        plugin.manager.deleteCurrentMap();
        EXPECT_EQ(plugin.manager.getCurrentMap()->getName(), "Pads");
        EXPECT_TRUE(plugin.manager.getGlides().contains(12));
        EXPECT_TRUE(plugin.manager.getGlides().contains(13));
        EXPECT_EQ(plugin.manager.getMapNames(), (juce::StringArray{"Bass", "Pads"}));
        EXPECT_FALSE(folder.control().getChildFile("Keys.xml").exists()) << "deleted at once";

        plugin.manager.selectMapById(9);
        // The empty fallback map for id 9 is not in the repository, so deleting it throws
        // ControlMapNotFound and removes nothing.
        EXPECT_THROW(plugin.manager.deleteCurrentMap(), ControlMapNotFound);
        EXPECT_EQ(plugin.manager.getMapCount(), 2);

        // The control lock was released on the way out.
        auto other = std::async(std::launch::async, [] {
            // The check runs on another thread because juce::CriticalSection is re-entrant: a
            // tryEnter on this thread would succeed even while the lock was still held.
            const bool taken = ControlManager::getControlLock().tryEnter();
            if (taken)
                ControlManager::getControlLock().exit();
            return taken;
        });
        EXPECT_TRUE(other.get());
    }
    // After the manager goes, Keys stays deleted and Pads is still on disk.
    EXPECT_FALSE(folder.control().getChildFile("Keys.xml").exists());
    EXPECT_TRUE(folder.control().getChildFile("Pads.xml").exists());
}

TEST_F(ControlManagerTest, CreateAndSaveAsSelectTheirConfiguration)
{
    FakeInstrument plugin(folder.control());
    // With no current map, save-as makes an empty Keys and selects it.
    plugin.manager.saveCurrentMapAs("Keys");
    EXPECT_EQ(plugin.manager.getCurrentMap()->getName(), "Keys");
    EXPECT_EQ(plugin.manager.getCurrentMap()->getAssignmentCount(), 0);

    plugin.manager.assignController(kCC, 74, 20);
    // Save-as copies the assignments into a new map with its own id, selects it and sets up its
    // glides.
    plugin.manager.saveCurrentMapAs("Keys copy");
    auto* copy = plugin.manager.getCurrentMap();
    EXPECT_EQ(copy->getName(), "Keys copy");
    EXPECT_NE(copy->id, plugin.manager.findMap("Keys")->id);
    EXPECT_TRUE(copy->isAssignedTo(kCC, 74, 20));
    EXPECT_TRUE(plugin.manager.getGlides().contains(20));

    // A name already taken throws ControlMapAlreadyExists and leaves the copy selected.
    EXPECT_THROW(plugin.manager.saveCurrentMapAs("Keys"), ControlMapAlreadyExists);
    EXPECT_EQ(plugin.manager.getCurrentMap(), copy);

    // createMap on an existing name makes no second map: it selects that map and clears its
    // assignments and glides.
    plugin.manager.createMap("Keys copy");
    EXPECT_EQ(plugin.manager.getCurrentMap(), copy) << "an existing name is selected";
    EXPECT_EQ(copy->getAssignmentCount(), 0) << "and emptied";
    EXPECT_EQ(plugin.manager.getGlides().size(), 0);

    // Empty, dot-dot, slash and backslash names are refused by both calls with invalid_argument,
    // and the map count stays at 2.
    for (const char* name : {"", "..", "a/b", "x\\y"})
    {
        EXPECT_THROW(plugin.manager.createMap(name), std::invalid_argument) << name;
        EXPECT_THROW(plugin.manager.saveCurrentMapAs(name), std::invalid_argument) << name;
    }
    EXPECT_EQ(plugin.manager.getMapCount(), 2);
    EXPECT_EQ(plugin.manager.getCurrentMap(), copy);
}

// The audio side never waits: a busy lock makes it skip a learn request and
// a glide step, but a controller's value is kept (the latest per controller)
// and reaches the glides at the next step that finds the locks free, so a
// parameter never stops on a stale value.
TEST_F(ControlManagerTest, ABusyLockDefersTheAudioSideAndKeepsTheLatestValue)
{
    struct Case
    {
        const char* busy;
        const juce::CriticalSection& lock;
    };
    // Each lock is held in turn while the audio-side calls run.
    const Case cases[] = {{"control lock", ControlManager::getControlLock()}, {"map lock", ControlMap::getMapLock()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.busy);
        FakeInstrument plugin(folder.control());
        plugin.manager.createMap("Keys");
        plugin.manager.assignController(kCC, 74, 20);
        plugin.manager.assignController(kCC, 75, 22);
        plugin.manager.setLearning(true);
        plugin.manager.selectLearnParameter(21);
        {
            test::LockHolder holder(c.lock);
            plugin.controller(76, 64); // learn skipped
            plugin.controller(74, 30);
            plugin.controller(75, 127);
            plugin.controller(74, 127);              // the sweep's last value
            plugin.manager.glideParameters(&plugin); // glide step skipped
            EXPECT_TRUE(plugin.sent.empty());
            plugin.manager.setLearning(false);
        }
        plugin.manager.processLearnQueue();
        EXPECT_EQ(plugin.manager.getControllerNumber(21), -1) << "the learn request was dropped";
        // Both parameters end at 1.0: cc 74's 127 replaced its 30, and cc 75's 127 passes through
        // a 0..1 range.
        const auto rest = plugin.glideToRest();
        EXPECT_EQ(rest.at(20), 1.0f);
        EXPECT_EQ(rest.at(22), 1.0f);
    }
}

TEST_F(ControlManagerTest, AnotherInstanceDeletingOurMapLeavesUsOnTheEmptyMap)
{
    writeThreeConfigurations();
    FakeInstrument first(folder.control());
    FakeInstrument second(folder.control());
    ASSERT_EQ(first.manager.getCurrentMap(), second.manager.getCurrentMap());

    // first deletes the shared Keys map, which second also has selected.
    first.manager.deleteCurrentMap();
    EXPECT_EQ(first.manager.getCurrentMap()->getName(), "Pads");

    // Nothing of the freed map is touched (AddressSanitizer checks this).
    auto* left = second.manager.getCurrentMap();
    // second now sits on the empty map with id -1 and no glides, and cannot delete it.
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->id, -1);
    EXPECT_EQ(second.manager.getGlides().size(), 0);
    EXPECT_THROW(second.manager.deleteCurrentMap(), ControlMapNotFound);

    // What it learns now goes into a configuration of its own.
    second.manager.setLearning(true);
    second.manager.selectLearnParameter(11);
    // cc 2 was Keys' controller for parameter 11. Learning it now lands in a new configuration
    // named "New Config", not in the empty map.
    second.controller(2, 127);
    second.manager.processLearnQueue();
    EXPECT_TRUE(second.glideToRest().empty()) << "the learning value moves nothing";
    EXPECT_EQ(second.manager.getCurrentMap()->getName(), "New Config");
    EXPECT_EQ(second.manager.getControllerNumber(11), 2);
    EXPECT_EQ(first.manager.getCurrentMap()->getName(), "Pads") << "the other instance keeps its configuration";
    EXPECT_EQ(second.manager.findMap({})->getAssignmentCount(), 0) << "the unnamed map stays empty";
}

TEST_F(ControlManagerTest, TheLastInstanceSavesWhatWasNotWrittenYet)
{
    auto first = std::make_unique<FakeInstrument>(folder.control());
    auto second = std::make_unique<FakeInstrument>(folder.control());
    // first makes and assigns Keys. second, made just before, still holds the repository after
    // first is reset, so only resetting second releases it.
    first->manager.createMap("Keys");
    first->manager.assignController(kCC, 74, 20);
    // Written at once, not only when the last instance goes.
    EXPECT_EQ(onDisk("Keys"), first->manager.getCurrentMap()->createXml()->toString());

    // A change that could not be written at once (a full disk)...
    {
        // While fullDisk lives, writing the Keys file fails, so the cc 75 change stays only in
        // memory.
        const tarn::test::FileSizeLimit fullDisk(16);
        first->manager.assignController(kCC, 75, 21);
    }
    EXPECT_EQ(onDisk("Keys").indexOf("\"75\""), -1) << onDisk("Keys");
    first.reset();
    second.reset();
    // ...is written when the last instance goes.
    EXPECT_NE(onDisk("Keys").indexOf("\"75\""), -1) << onDisk("Keys");

    // A fresh instance reads the folder back and selects Keys, with cc 74 still on parameter 20.
    FakeInstrument third(folder.control());
    EXPECT_EQ(third.manager.getCurrentMap()->getName(), "Keys");
    EXPECT_EQ(third.manager.getControllerNumber(20), 74);
}

// Every change of a configuration is on disk as soon as the call that made it
// returns, from a fresh data folder on: the first learnt controller makes a
// configuration to hold it.
TEST_F(ControlManagerTest, EveryChangeIsWrittenAtOnce)
{
    RecordingPromptService prompts;
    PromptScope scope(prompts);
    FakeInstrument plugin(folder.control());
    ASSERT_EQ(plugin.manager.getMapCount(), 0) << "a fresh data folder";
    plugin.manager.selectMapByName({}); // what the plug-in starts with: the unnamed map

    struct Step
    {
        const char* what;
        std::function<void(FakeInstrument&)> change;
        juce::StringArray files;
    };
    // The first learn, with only the unnamed map current, makes "New Config" and writes both its
    // file and the props file. Each later change rewrites only the file of the map it touched.
    // Deleting the current map, Pads, removes its file.
    const Step steps[] = {
        {"a learn completes",
         [](FakeInstrument& p) {
             p.manager.setLearning(true);
             p.manager.selectLearnParameter(20);
             p.controller(74, 64);
             p.manager.processLearnQueue();
         },
         {"New Config.xml", "configurations.props"}},
        {"the range's upper end", [](FakeInstrument& p) { p.manager.setLearnMax(0.6f); }, {"New Config.xml"}},
        {"the range's lower end", [](FakeInstrument& p) { p.manager.setLearnMin(0.2f); }, {"New Config.xml"}},
        {"Use NRPN", [](FakeInstrument& p) { p.manager.assignController(kNRPN, 74 + 128, 20); }, {"New Config.xml"}},
        {"a clear", [](FakeInstrument& p) { p.manager.unassignController(20); }, {"New Config.xml"}},
        {"an assign", [](FakeInstrument& p) { p.manager.assignController(kCC, 7, 21); }, {"New Config.xml"}},
        {"Save Config As", [](FakeInstrument& p) { p.manager.saveCurrentMapAs("Keys"); }, {"Keys.xml"}},
        {"New Config", [](FakeInstrument& p) { p.manager.createMap("Pads"); }, {"Pads.xml"}},
        {"Delete Current Config", [](FakeInstrument& p) { p.manager.deleteCurrentMap(); }, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Each file the step should write is set one second into the past. A later modification
        // time then proves the step wrote it before returning.
        const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds(1.0);
        for (const auto& file : step.files)
            folder.control().getChildFile(file).setLastModificationTime(before);
        step.change(plugin);

        for (const auto& file : step.files)
            EXPECT_GT(folder.control().getChildFile(file).getLastModificationTime(), before) << file << " written";
        // What is on disk is what the repository holds, map for map.
        juce::StringArray files;
        for (const auto& file : folder.control().findChildFiles(juce::File::findFiles, false, "*.xml"))
            files.add(file.getFileNameWithoutExtension());
        // The sorted list must equal getMapNames element for element, order included.
        files.sort(false);
        EXPECT_EQ(files, plugin.manager.getMapNames());
        for (const auto& name : plugin.manager.getMapNames())
            EXPECT_EQ(onDisk(name), plugin.manager.findMap(name)->createXml()->toString()) << name;
    }
    // Pads was made and then deleted, so Keys and New Config remain.
    EXPECT_EQ(plugin.manager.getMapNames(), (juce::StringArray{"Keys", "New Config"}));
    EXPECT_TRUE(prompts.prompts().empty());
    EXPECT_FALSE(folder.control().getChildFile("Pads.xml").exists());
}

// A write that fails keeps the old file and tells the user, as a failed
// preset save does: once for a run of failures, again after a write that
// worked.
TEST_F(ControlManagerTest, AFailedWriteTellsTheUserOnce)
{
    RecordingPromptService prompts;
    PromptScope scope(prompts);
    FakeInstrument plugin(folder.control());
    // kept is the Keys file as it was written before the failures.
    const juce::String kept = writeKeys(plugin);
    {
        // Four changes fail to write under the limit, but the user is told only once.
        test::FileSizeLimit full(16);
        plugin.manager.assignController(kCC, 75, 21);
        plugin.manager.selectLearnParameter(21);
        plugin.manager.setLearnMax(0.5f);
        plugin.manager.setLearnMax(0.4f);
    }
    EXPECT_EQ(onDisk("Keys"), kept) << "the old file is left whole";
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].kind, "message");
    EXPECT_EQ(prompts.prompts()[0].title, "Error");
    EXPECT_EQ(prompts.prompts()[0].message,
              "The MIDI configuration \"Keys\" was not saved: its file could not be written (the control folder may "
              "be read-only or the disk full).");

    // The next write that succeeds writes the whole current state and ends the run of failures.
    // That is why the failure after it prompts again.
    plugin.manager.setLearnMax(0.3f);
    EXPECT_EQ(onDisk("Keys"), plugin.manager.getCurrentMap()->createXml()->toString()) << "the next change writes all";
    {
        test::FileSizeLimit full(16);
        plugin.manager.unassignController(21);
    }
    EXPECT_EQ(prompts.prompts().size(), 2u) << "a new failure after a good write is told again";
}

// Another program keeps the control folder busy: no change waits for it
// longer than a moment, none is lost, and the user is told the true reason,
// once for each configuration that waits, and again when a later write fails
// for another reason (a full disk). The next write that can writes them all.
TEST_F(ControlManagerTest, UnwrittenChangesAreKeptAndTheirTrueReasonIsTold)
{
    RecordingPromptService prompts;
    PromptScope scope(prompts);
    FakeInstrument plugin(folder.control());
    const juce::String kept = writeKeys(plugin);
    double slowest = 0.0;
    {
        // Takes the folder lock the way another program would, holding it for the changes inside
        // this scope.
        const ControlFolderLock otherProgram(folder.control(), 0);
        ASSERT_TRUE(otherProgram.owns());
        const std::function<void()> changes[] = {
            [&] { plugin.manager.assignController(kCC, 75, 21); },
            [&] { plugin.manager.selectLearnParameter(21); },
            [&] { plugin.manager.setLearnMax(0.5f); },
            [&] { plugin.manager.setLearnMax(0.4f); },
            [&] { plugin.manager.createMap("Pads"); },
            [&] { plugin.manager.assignController(kCC, 76, 22); },
        };
        for (const auto& change : changes)
        {
            // Each change is timed, and none may wait on the busy folder for half a second or
            // more.
            const auto start = std::chrono::steady_clock::now();
            change();
            slowest =
                std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    EXPECT_LT(slowest, 0.5) << "a change waited " << slowest << " s for the folder";
    EXPECT_EQ(onDisk("Keys"), kept);
    // Pads was made while the folder was busy, so it exists only in memory and its file has not
    // appeared.
    EXPECT_FALSE(folder.control().getChildFile("Pads.xml").exists());
    {
        // A full-disk failure after the busy run prompts again, this time naming both waiting
        // configurations in one message.
        test::FileSizeLimit full(16);
        plugin.manager.assignController(kCC, 77, 23);
    }
    const std::string busy = "another program kept the control folder busy; it will be saved when it is free.";
    std::vector<std::string> messages;
    for (const auto& prompt : prompts.prompts())
        messages.push_back(prompt.message);
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "The MIDI configuration \"Keys\" was not saved yet: " + busy,
                  "The MIDI configuration \"Pads\" was not saved yet: " + busy,
                  "The MIDI configurations \"Keys\", \"Pads\" were not saved: their files could not be written (the "
                  "control folder may be read-only or the disk full)."}));

    // After a short wait the idle step writes both pending configurations, with Keys' last upper
    // end of 0.4. The prompt count staying at three shows that a successful write tells the user
    // nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plugin.manager.processLearnQueue(); // the next idle after a moment writes all
    for (const char* name : {"Keys", "Pads"})
        EXPECT_EQ(onDisk(name), plugin.manager.findMap(name)->createXml()->toString()) << name;
    EXPECT_EQ(plugin.manager.findMap("Keys")->getLearnMax(kCC, 75, 21), 0.4f);
    EXPECT_EQ(prompts.prompts().size(), 3u);
}

} // namespace
} // namespace tarn
