// The editor's instrument interface over a plug-in object on a small test
// library: the learn-range pseudo-parameters, the knob mode per host, the
// vocal pad's handles, the guarded library actions, saving at a position,
// bank files through the choosers, and the motion loop points.
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "editor/interface/TarnBromVPresetModifListener.h"
#include "editor/services/UiServices.h"
#include "platform/vstgui/frame/AEffGUIEditor.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/FileSizeLimit.h"

namespace {

using tarn::test::PluginOnTestLibrary;

// Tests TarnBromVInterface against a plug-in made by a direct test host over a temporary data
// folder. Most tests use the InterfaceOnLibrary fixture, which links the interface to a GUI
// interface and counts its clean reports. Library actions are checked by comparing bank, sub-bank
// and preset counts before and after, and the clean count shows whether an action reported the
// sound as saved. Chooser-driven actions run inside a PromptScope over a RecordingPromptService,
// so the chosen files can be set and every message shown can be read back. The remaining tests
// check forwarding to the plug-in: call order, knob mode per host, formant handles, panel state
// and the loop point buffer.
struct CleanRecorder : TarnBromVPresetModifListener
{
    void presetModified() override {}
    // Only clean reports are counted; modified reports are ignored.
    void presetUnmodified() override { ++clean; }
    int clean = 0;
};

// The interface on the test library, linked to a GUI interface whose
// listener counts the "clean" reports.
struct InterfaceOnLibrary : PluginOnTestLibrary
{
    // The interface is built from the base fixture's plug-in, and gui and face are linked both
    // ways, so the clean listener is reached through gui.
    InterfaceOnLibrary() : face(plugin.get())
    {
        face.setGuiInterface(&gui);
        gui.setInstrumentInterface(&face);
        gui.setPresetModifListener(&clean);
    }
    // Returns -1 when no bank has the name, so callers can assert on the result before using it as
    // an index.
    int bankNamed(const char* name)
    {
        for (int b = 0; b < face.countBanks(); ++b)
        {
            char text[32];
            face.getBankName(text, b);
            if (std::strcmp(text, name) == 0)
                return b;
        }
        return -1;
    }
    // Only the preset name is kept; the bank and sub-bank names are read and dropped.
    std::string currentPresetName()
    {
        char bank[32], subBank[32], preset[32];
        face.getCurrentNames(bank, subBank, preset);
        return preset;
    }

    TarnBromVGuiInterface gui;
    TarnBromVInterface face;
    CleanRecorder clean;
};

TEST(TarnBromVInterface, GridHandlesNameTheirParameters)
{
    // Declared before the host and plug-in, so the folder outlives both.
    tarn::test::TempDataFolder data;
    tarn::test::DirectHost host;
    auto plugin = host.create(UiServices::forPlugin());
    TarnBromVInterface face(plugin.get());
    // Handles outside 0 to 13 give -1, and the others give fixed parameter indices, for example
    // handle 10 gives 162 and handle 13 gives 244.
    const std::pair<int, int> cases[] = {
        {-1, -1}, {0, 186}, {1, 153}, {2, 154}, {10, 162}, {11, 44}, {12, 45}, {13, 244}, {14, -1}};
    for (const auto& [handle, parameter] : cases)
        EXPECT_EQ(face.getFormantGridParameter(handle), parameter) << handle;
}

TEST(TarnBromVInterface, KnobModeIsLinearInTheNamedHosts)
{
    struct Case
    {
        const char* vendor;
        const char* product;
        int hostMode;
        int expected;
    };
    // Mode 2 is expected for each named vendor, for an empty product name and for a named product.
    // Any other host keeps the mode set on the editor, 0 or 1. A vendor that only starts like a
    // named one keeps the editor's mode, so the vendor is matched as a whole string.
    const Case cases[] = {
        {"FXpansion Audio", "Any", 0, 2},
        {"ProTools", "Any", 1, 2},
        {"DigitalPerformer", "Any", 0, 2},
        {"VeltrixAudioUnit", "Any", 0, 2},
        {"Other", "", 0, 2},
        {"Other", "Logic Pro", 1, 2},
        {"Other", "Any", 0, 0},
        {"Other", "Any", 1, 1},
        {"FXpansion", "Any", 1, 1},
    };
    tarn::test::TempDataFolder data;
    for (const Case& c : cases)
    {
        testhost::HostConfig config;
        config.vendor = c.vendor;
        config.product = c.product;
        tarn::test::DirectHost host(config);
        auto plugin = host.create(UiServices::forPlugin());
        // The mode is set on the plug-in's own editor, and the interface built after it must
        // report the adjusted value.
        auto* editor = dynamic_cast<VSTGUI::AEffGUIEditor*>(plugin->getGuiEditor());
        ASSERT_NE(editor, nullptr);
        editor->setKnobMode(c.hostMode);
        TarnBromVInterface face(plugin.get());
        EXPECT_EQ(face.getKnobMode(), c.expected) << c.vendor << " / " << c.product;
    }
}

// Records the order of the plug-in calls behind the learn range.
class OrderProbe : public TarnBromV
{
public:
    using TarnBromV::TarnBromV;
    // Each override logs its call and then passes it on, so the plug-in behaves as usual while the
    // order is recorded.
    void setParameterAutomated(vst::VstInt32 index, float value) override
    {
        calls.push_back("automated " + std::to_string(index));
        TarnBromV::setParameterAutomated(index, value);
    }
    void setLearnMin(float value) override
    {
        calls.push_back("learnMin");
        TarnBromV::setLearnMin(value);
    }
    void setLearnMax(float value) override
    {
        calls.push_back("learnMax");
        TarnBromV::setLearnMax(value);
    }
    std::vector<std::string> calls;
};

TEST(TarnBromVInterface, TheLearnRangeIsSetAfterThePluginHeardThePseudoParameter)
{
    tarn::test::TempDataFolder data;
    tarn::test::DirectHost host;
    OrderProbe plugin(host.callback(), UiServices::forPlugin());
    plugin.getControlManager().createMap("Test map"); // the learn range lives in the current map
    TarnBromVInterface face(&plugin);
    face.setParameter(tarn::param::LEARN_MIN, 0.25f);
    face.setParameter(tarn::param::LEARN_MAX, 0.75f);
    face.setParameter(tarn::param::VOLUME, 0.5f);
    // Each pseudo-parameter reaches the plug-in as an automated parameter before its learn limit
    // is set. The ordinary parameter gives only the automation call.
    EXPECT_EQ(plugin.calls,
              (std::vector<std::string>{"automated 253", "learnMin", "automated 254", "learnMax", "automated 0"}));
    // No parameter selected: the pending limits come back.
    EXPECT_FLOAT_EQ(face.getParameter(tarn::param::LEARN_MIN), 0.25f);
    EXPECT_FLOAT_EQ(face.getParameter(tarn::param::LEARN_MAX), 0.75f);
    float value = -1.0f;
    bool modulated = true;
    // A value set through the interface reads back unchanged and not modulated.
    face.getParameterValue(tarn::param::VOLUME, &value, &modulated);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FALSE(modulated);
}

TEST(TarnBromVInterface, LearningSelectsTheParameterAndSwitchesTheFlag)
{
    InterfaceOnLibrary t;
    t.plugin->getControlManager().createMap("Test map");
    // The zero arguments are passed as they stand; the flag is off before startLearning and again
    // after stopLearning.
    EXPECT_FALSE(t.face.isLearning(0, 0, 0));
    t.face.startLearning(tarn::param::VOLUME);
    EXPECT_TRUE(t.face.isLearning(0, 0, 0));
    // startLearning also selects the parameter in the control manager's current map.
    EXPECT_EQ(t.plugin->getControlManager().getLearnParameter(), tarn::param::VOLUME);
    t.face.stopLearning();
    EXPECT_FALSE(t.face.isLearning(0, 0, 0));
}

TEST(TarnBromVInterface, PreviousAndNextStopAtTheEnds)
{
    InterfaceOnLibrary t;
    const int keys = t.bankNamed("Keys");
    t.face.selectPreset(keys, 0, 0);
    // Selecting a preset gives one clean report.
    EXPECT_EQ(t.clean.clean, 1);
    // At index 0, previous is a no-op: the index stays and no clean report is added.
    t.face.selectPreviousPreset();
    EXPECT_EQ(t.face.getCurrentPresetIndex(), 0);
    EXPECT_EQ(t.clean.clean, 1);
    // Next moves one step, loads preset L1 and reports clean again.
    t.face.selectNextPreset();
    EXPECT_EQ(t.face.getCurrentPresetIndex(), 1);
    EXPECT_EQ(t.currentPresetName(), "L1");
    EXPECT_EQ(t.clean.clean, 2);
    t.face.selectPreset(keys, 0, 4);
    const int reports = t.clean.clean;
    // From index 4, next is a no-op: the index stays and no report is added.
    t.face.selectNextPreset();
    EXPECT_EQ(t.face.getCurrentPresetIndex(), 4);
    EXPECT_EQ(t.clean.clean, reports);
    t.face.selectPreviousPreset();
    // Previous from index 4 lands on L3, one step back.
    EXPECT_EQ(t.currentPresetName(), "L3");
}

TEST(TarnBromVInterface, DeletesKeepTheLastUserEntryAndEveryFactoryEntry)
{
    struct Case
    {
        const char* what;
        const char* bank; // by name
        int subBank;
        int preset; // -1: delete the sub-bank (-1 both: the bank)
        bool deletes;
    };
    // A user entry can be deleted only while a sibling remains, and every entry of the bank
    // written with the FACTORY marker refuses deletion. A refused delete changes no count and
    // gives no clean report; a done delete gives exactly one.
    const Case cases[] = {
        {"a preset of a full sub-bank", "Keys", 0, 4, true},
        {"the only preset of a sub-bank", "Synths", 0, 0, false},
        {"a sub-bank of a bank with two", "Keys", 1, -1, true},
        {"the only sub-bank of a bank", "Synths", 0, -1, false},
        {"a user bank beside another", "Keys", -1, -1, true},
        {"a factory preset", "Factory", 0, 0, false},
        {"a factory sub-bank", "Factory", 0, -1, false},
        {"a factory bank", "Factory", -1, -1, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own folder and library, since the deletes change them.
        tarn::test::TempDataFolder data;
        tarn::test::writeTestLibrary(data);
        // Adds a third bank with two sub-banks; its file name text carries the factory marker, and
        // it is listed as Factory.
        data.writeBank(2, "Factory FACTORY", {{"Strings", {"F0", "F1"}}, {"Brass", {"F2"}}});
        tarn::test::DirectHost host;
        auto plugin = host.create(UiServices::forPlugin());
        TarnBromVGuiInterface gui;
        TarnBromVInterface face(plugin.get());
        CleanRecorder clean;
        face.setGuiInterface(&gui);
        gui.setPresetModifListener(&clean);
        int bank = -1;
        for (int b = 0; b < face.countBanks(); ++b)
        {
            char text[32];
            face.getBankName(text, b);
            if (std::strcmp(text, c.bank) == 0)
                bank = b;
        }
        ASSERT_GE(bank, 0) << c.what;
        const int banks = face.countBanks();
        const int subBanks = face.countSubBanks(bank);
        // For a bank delete, the preset count of sub-bank 0 is read but not checked.
        const int presets = face.countPresets(bank, c.subBank < 0 ? 0 : c.subBank);
        if (c.subBank < 0)
        {
            face.deleteBank(bank);
            EXPECT_EQ(face.countBanks(), c.deletes ? banks - 1 : banks) << c.what;
        }
        else if (c.preset < 0)
        {
            face.deleteSubBank(bank, c.subBank);
            EXPECT_EQ(face.countSubBanks(bank), c.deletes ? subBanks - 1 : subBanks) << c.what;
        }
        else
        {
            face.deletePreset(bank, c.subBank, c.preset);
            EXPECT_EQ(face.countPresets(bank, c.subBank), c.deletes ? presets - 1 : presets) << c.what;
        }
        EXPECT_EQ(clean.clean, c.deletes ? 1 : 0) << c.what;
    }
}

TEST(TarnBromVInterface, TheOnlyUserBankIsKept)
{
    InterfaceOnLibrary t;
    const int banks = t.face.countBanks();
    // Deleting Synths succeeds while Keys remains; Keys is then the last user bank, so its delete
    // is refused and the count stays.
    t.face.deleteBank(t.bankNamed("Synths"));
    ASSERT_EQ(t.face.countBanks(), banks - 1);
    t.face.deleteBank(t.bankNamed("Keys"));
    EXPECT_EQ(t.face.countBanks(), banks - 1);
    EXPECT_GE(t.bankNamed("Keys"), 0);
}

TEST(TarnBromVInterface, SaveAsAtMakesNewEntriesPastTheCounts)
{
    struct Case
    {
        const char* what;
        bool bankCount, subBankCount, presetCount; // which index is at its count
        int newBanks, newSubBanks, newPresets;     // in the library, and in Keys
    };
    // An index equal to its count creates a new entry there. The three cases give a new bank, a
    // new sub-bank holding the saved preset, or a preset appended to sub-bank 0 of Keys.
    const Case cases[] = {
        {"at the bank count", true, false, false, 1, 0, 0},
        {"at the sub-bank count", false, true, false, 0, 1, 1},
        {"at the preset count", false, false, true, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        InterfaceOnLibrary t;
        // Sums the presets over all sub-banks of Keys, looking the bank up by name on each call
        // since a save can shift bank indices.
        auto presetsInKeys = [&t] {
            const int keys = t.bankNamed("Keys");
            int total = 0;
            for (int s = 0; s < t.face.countSubBanks(keys); ++s)
                total += t.face.countPresets(keys, s);
            return total;
        };
        const int keys = t.bankNamed("Keys");
        const int banks = t.face.countBanks();
        const int subBanks = t.face.countSubBanks(keys);
        const int presets = presetsInKeys();
        // The other two levels get indices inside their counts, so only one level grows per case.
        t.face.saveAsAt(c.bankCount ? banks : keys,
                        c.subBankCount ? subBanks : 0,
                        c.presetCount ? t.face.countPresets(keys, 0) : 0);
        EXPECT_EQ(t.face.countBanks(), banks + c.newBanks) << c.what;
        // Keys is looked up again because a new bank may have moved its index.
        EXPECT_EQ(t.face.countSubBanks(t.bankNamed("Keys")), subBanks + c.newSubBanks) << c.what;
        EXPECT_EQ(presetsInKeys(), presets + c.newPresets) << c.what;
        EXPECT_GE(t.clean.clean, 1) << c.what;
    }
}

TEST(TarnBromVInterface, SaveAsAtAnExistingPresetWritesTheEditedSound)
{
    InterfaceOnLibrary t;
    const int keys = t.bankNamed("Keys");
    t.face.selectPreset(keys, 0, 0);
    t.face.setParameter(tarn::param::VOLUME, 0.875f); // the edit
    const int presets = t.face.countPresets(keys, 0);
    // Resetting the count leaves only the reports made by the save.
    t.clean.clean = 0;
    // Saving onto existing preset 3 overwrites it: the count stays, the selection moves to 3 and
    // the name stays L3.
    t.face.saveAsAt(keys, 0, 3);
    EXPECT_EQ(t.face.countPresets(keys, 0), presets);
    EXPECT_EQ(t.face.getCurrentPresetIndex(), 3);
    EXPECT_EQ(t.currentPresetName(), "L3");
    EXPECT_FLOAT_EQ(t.plugin->getParameter(tarn::param::VOLUME), 0.875f); // nothing was loaded
    EXPECT_GE(t.clean.clean, 1);
    // What is stored there now is the edited sound, under its old name.
    t.face.selectPreset(keys, 0, 0);
    // Loading preset 0 first makes this selection really load preset 3 from the library.
    t.face.selectPreset(keys, 0, 3);
    EXPECT_FLOAT_EQ(t.plugin->getParameter(tarn::param::VOLUME), 0.875f);
    EXPECT_EQ(t.currentPresetName(), "L3");
    // The preset that was loaded before keeps its own sound.
    t.face.selectPreset(keys, 0, 0);
    // Preset 0 still holds the value the test library gave it.
    EXPECT_FLOAT_EQ(t.plugin->getParameter(tarn::param::VOLUME), tarn::test::where(0, 0, 0));
}

TEST(TarnBromVInterface, NewNamesAreWhatTheNextSaveStores)
{
    InterfaceOnLibrary t;
    const int keys = t.bankNamed("Keys");
    t.face.selectPreset(keys, 0, 1);
    // Names longer than 31 bytes are cut to 31, which fits the 32-byte buffers used to read them
    // back.
    t.face.setCurrentNames("Keys", "Leads", "A name longer than thirty-one bytes");
    EXPECT_EQ(t.currentPresetName(), "A name longer than thirty-one b");
    // A return of 0 means success, and the preset is then stored under the cut name in Keys.
    ASSERT_EQ(t.face.saveCurrentPreset(), 0);
    EXPECT_TRUE(t.face.presetExists("A name longer than thirty-one b", t.bankNamed("Keys"), 0));
}

TEST(TarnBromVInterface, CancelledChoosersImportAndExportNothing)
{
    InterfaceOnLibrary t;
    auto prompts = std::make_shared<tarn::RecordingPromptService>();
    // The scope sends every prompt to the recorder for the rest of the test. With no choice set,
    // each chooser comes back cancelled.
    const tarn::PromptScope scope(*prompts);
    const int banks = t.face.countBanks();
    const std::string before = t.data.listing();
    t.face.importBank();
    t.face.exportBank();
    t.face.exportSubBank();
    t.face.exportPreset();
    EXPECT_EQ(t.face.countBanks(), banks);
    EXPECT_EQ(t.clean.clean, 0);
    // The folder listing is unchanged, so no export wrote a file.
    EXPECT_EQ(t.data.listing(), before);
    // One open chooser with the bank file pattern, then three save choosers whose start path holds
    // the current bank, sub-bank and preset name with the bank file extension.
    const auto recorded = prompts->prompts();
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].kind, "open");
    EXPECT_EQ(recorded[0].message, "*.tarnbank");
    char bank[32], subBank[32], preset[32];
    t.face.getCurrentNames(bank, subBank, preset);
    const std::string suggested[] = {bank, subBank, preset};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(recorded[1 + i].kind, "save");
        EXPECT_NE(recorded[1 + i].startFolder.find(suggested[i] + ".tarnbank"), std::string::npos)
            << recorded[1 + i].startFolder;
    }
}

TEST(TarnBromVInterface, AnExportedBankComesBackAsANewBank)
{
    InterfaceOnLibrary t;
    auto prompts = std::make_shared<tarn::RecordingPromptService>();
    const tarn::PromptScope scope(*prompts);
    t.face.selectPreset(t.bankNamed("Keys"), 0, 0);
    const std::string file = t.data.path("keys.tarnbank").string();
    // The save chooser answers with this file, so the export writes it.
    prompts->setSaveChoice(file);
    t.face.exportBank();
    ASSERT_TRUE(t.data.exists("keys.tarnbank"));
    const int banks = t.face.countBanks();
    prompts->setOpenChoice(file);
    t.face.importBank();
    EXPECT_EQ(t.face.countBanks(), banks + 1);
    // The imported bank's name is already taken by Keys, so it comes in as Keys0.
    EXPECT_GE(t.bankNamed("Keys0"), 0);
    EXPECT_EQ(t.clean.clean, 1) << "the selection only: an import leaves the edited sound's mark alone";
}

// An import that fails says why, as a failed save does: a full disk, and a
// file that is no bank file (the bank reader's own box, once).
TEST(TarnBromVInterface, AFailedImportSaysWhy)
{
    InterfaceOnLibrary t;
    auto prompts = std::make_shared<tarn::RecordingPromptService>();
    const tarn::PromptScope scope(*prompts);
    t.face.selectPreset(t.bankNamed("Keys"), 0, 0);
    const std::string file = t.data.path("keys.tarnbank").string();
    prompts->setSaveChoice(file);
    t.face.exportBank();
    t.data.writeFile("junk.tarnbank", "this is no bank file");
    struct Case
    {
        const char* what;
        std::string file;
        // A POSIX resource limit value, with RLIM_INFINITY meaning no limit.
        rlim_t fileSizeLimit;
        std::string expected;
    };
    // A 16-byte file size limit makes writing the imported files fail. The junk file fails in the
    // bank reader, which shows its own message, and the import then adds no second one.
    const Case cases[] = {
        {"a full disk",
         file,
         16,
         "The bank could not be imported: its files could not be written (the library folder may be read-only or "
         "the disk full)."},
        {"no bank file", t.data.path("junk.tarnbank").string(), RLIM_INFINITY, "Your file seems to be corrupted !"},
    };
    for (const Case& c : cases)
    {
        const int banks = t.face.countBanks();
        const std::string before = t.data.storeListing();
        // Clearing the prompts keeps each case's messages apart.
        prompts->clear();
        prompts->setOpenChoice(c.file);
        {
            // The limit is scoped to the import alone, so the listings and the next case run
            // without it.
            const tarn::test::FileSizeLimit limit(c.fileSizeLimit);
            t.face.importBank();
        }
        EXPECT_EQ(t.face.countBanks(), banks) << c.what;
        // A failed import leaves the store listing as it was, so nothing half-written remains.
        EXPECT_EQ(t.data.storeListing(), before) << c.what;
        std::vector<std::string> said;
        // The open chooser is skipped, and exactly one message must remain.
        for (const auto& prompt : prompts->prompts())
            if (prompt.kind != "open")
                said.push_back(prompt.message);
        EXPECT_EQ(said, std::vector<std::string>{c.expected}) << c.what;
    }
}

// Another program deleted the preset since the list was read: its export
// writes nothing and says why.
TEST(TarnBromVInterface, AnExportOfAPresetThatWentSaysWhy)
{
    InterfaceOnLibrary t;
    auto prompts = std::make_shared<tarn::RecordingPromptService>();
    const tarn::PromptScope scope(*prompts);
    t.face.selectPreset(t.bankNamed("Keys"), 1, 2);
    ASSERT_EQ(t.currentPresetName(), "P2");
    // The other program's change: P2's folder goes, and the library's change
    // token moves.
    boost::filesystem::remove_all(t.data.path("save/P0/B1/I2"));
    t.data.writeFile("library.lock", "0123456789abcdef");
    // The save chooser names a target, so only the vanished preset can stop the export.
    prompts->setSaveChoice(t.data.path("P2.tarnbank").string());
    t.face.exportPreset();
    std::vector<std::string> said;
    for (const auto& prompt : prompts->prompts())
        if (prompt.kind != "save")
            said.push_back(prompt.message);
    EXPECT_EQ(said,
              std::vector<std::string>{"The preset could not be exported: another program renamed or deleted it."});
    // The file may be absent or empty; either way no preset data was written.
    EXPECT_TRUE(!t.data.exists("P2.tarnbank") || t.data.readFile("P2.tarnbank").empty());
}

TEST(TarnBromVInterface, LoopPointsStayThePluginsOwn)
{
    InterfaceOnLibrary t;
    // The buffer belongs to the plug-in, and setting the points copies eight values into it
    // instead of keeping the caller's pointer.
    float* own = t.face.getCurveLoopPoints();
    ASSERT_NE(own, nullptr);
    float mine[8] = {-0.5f, -0.4f, -0.3f, -0.2f, 0.2f, 0.3f, 0.4f, 0.5f};
    t.face.setCurveLoopPoints(mine);
    EXPECT_EQ(t.face.getCurveLoopPoints(), own);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(own[i], mine[i]) << i;
    mine[0] = 0.9f; // the caller's array may go: nothing points at it
    EXPECT_FLOAT_EQ(own[0], -0.5f);
    // A null pointer leaves the stored points as they were.
    t.face.setCurveLoopPoints(nullptr);
    EXPECT_FLOAT_EQ(own[0], -0.5f);
}

TEST(TarnBromVInterface, TheFormantPadAndThePageForwardToThePlugin)
{
    InterfaceOnLibrary t;
    float x = -1.0f;
    float y = -1.0f;
    // Handle 0 gives a point with x between 0 and 1.
    EXPECT_TRUE(t.face.getFormantPoint(0, &x, &y));
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 1.0f);
    float radius = -1.0f;
    EXPECT_TRUE(t.face.getFormantRadius(&radius));
    EXPECT_GE(radius, 0.0f);
    // The panel state is forwarded to the plug-in and read back from it.
    t.face.setPanelState(1);
    EXPECT_EQ(t.plugin->getPanelState(), 1);
    EXPECT_EQ(t.face.getPanelState(), 1);
    int number = 0, kind = 0, base = 0;
    // Index 150 splits into base 100 plus number 50, with kind 3.
    TarnBromVInterface::splitParameterIndex(150, &number, &kind, &base);
    EXPECT_EQ(number, 50);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(base, 100);
    EXPECT_EQ(t.face.getCurveLength(), 384);
}

} // namespace
