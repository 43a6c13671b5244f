// The plug-in meets its library through the test host, the way a VST host
// drives it: bank files dropped into "autoload" appear in the library, also
// in the tree of an instance already running, and program changes switch
// sounds; a control-map file moves its parameter with the glide, and only
// parameters MIDI learn may assign; preferences written through JUCE's timer
// reach the file when the host's editor idle runs the message loop; without
// TARN_DATA_DIR the data folder is the XDG one, a relative one is taken
// against the working directory.
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/services/UiServices.h"
#include "plugin/params/ParamId.h"
#include "plugin/vendor/VendorSpecificCalls.h"
#include "presets/files/CCPFileIO.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/process/ScopedEnvironment.h"
#include "tools/testhost/LoadedPlugin.h"

using tarn::jucePreferencesManagerImplementation;

namespace param = tarn::param;

using tarn::test::TempDataFolder;
using tarn::test::where;

TEST(TestHostLibrary, AutoloadedBanksAppearAndProgramChangesSwitchSounds)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    {
        // Keys goes to the autoload folder as a bank file and leaves the library.
        tarn::test::LibraryInstance library;
        data.makeFolder("autoload");
        ASSERT_EQ(library.selectPreset(0, 0, 0), 0);
        auto out = tarn::CCPFileIO::createFileIO(library.getStoragePaths());
        ASSERT_EQ(out->openAbsolute(data.path("autoload/Dropped.tarnbank").string(), "wb"), 0);
        ASSERT_EQ(library.exportBank(out.get()), 0);
        ASSERT_EQ(out->close(), 0);
        ASSERT_EQ(library.deleteBank(0), 0);
        ASSERT_EQ(library.countBanks(), 2);
    }
    auto plugin = tarn::test::loadStartedInstrument();
    ASSERT_NE(plugin, nullptr);
    // The start preset comes from the imported bank: All / Pads / P0.
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 0));
    char name[256] = {};
    plugin->dispatch(vst::effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "defaut");

    std::vector<float> left, right;
    plugin->sendMidi({{0, {0xC0, 2, 0}}});
    plugin->processReplacing(256, left, right);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 2));
    plugin->sendMidi({{0, {0xC0, 1, 0}}});
    plugin->processReplacing(256, left, right);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 1));
}

TEST(TestHostLibrary, EditorIdleRunsTheMessageLoopThatSavesPreferences)
{
    TempDataFolder data;
    tarn::test::DirectHost host;
    auto plugin = host.create(UiServices::forPlugin());
    jucePreferencesManagerImplementation::getInstance().setValue("skin", "5");
    // Only the host's editor idle runs JUCE's messages, the save timer's among them.
    bool saved = false;
    for (int i = 0; i < 500 && !saved; ++i)
    {
        plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
        saved = data.readFile("Tarn.prefs") == "skin:5\n";
        if (!saved)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(saved);
    EXPECT_FALSE(jucePreferencesManagerImplementation::getInstance().isDirty());
}

namespace test_host_library_test {

namespace {

constexpr int32_t kCutoff = 26;

float cutoffAfterBlocks(testhost::LoadedPlugin& plugin, int blocks)
{
    std::vector<float> left, right;
    for (int i = 0; i < blocks; ++i)
        plugin.processReplacing(44, left, right);
    return plugin.getParameter(kCutoff);
}

} // namespace

TEST(TestHostLibrary, AControlMapFileMovesTheCutoffWithItsGlide)
{
    TempDataFolder data;
    data.writeFile(
        "control/Filter.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Filter\" id=\"3\"><map name=\"map\">"
        "<control type=\"cc\" id=\"74\"><entry param=\"26\" min=\"0.2\" max=\"0.8\"/></control></map></map>\n");
    data.writeFile("control/configurations.props", "<PROPERTIES><VALUE name=\"default\" val=\"Filter\"/></PROPERTIES>");
    auto plugin = tarn::test::loadInstrument();
    ASSERT_NE(plugin, nullptr);
    plugin->start(44100.0f, 44);

    // cc74 at 127 aims at the top of the range, 0.8; the glide starts from its
    // table's 0.0 and takes one step per 44 samples.
    plugin->sendMidi({{0, {0xB0, 74, 127}}});
    const float first = cutoffAfterBlocks(*plugin, 1);
    EXPECT_NEAR(first, 0.8f * 0.0224f, 0.0005f);
    float last = first;
    int blocks = 1;
    while (last != 0.8f && blocks < 5000)
    {
        const float next = cutoffAfterBlocks(*plugin, 1);
        EXPECT_GE(next, last);
        last = next;
        ++blocks;
    }
    EXPECT_EQ(last, 0.8f);
    EXPECT_GT(blocks, 50); // a glide, not a jump
    // cc74 at 0 glides down to the bottom of the range.
    plugin->sendMidi({{0, {0xB0, 74, 0}}});
    EXPECT_LT(cutoffAfterBlocks(*plugin, 1), 0.8f);
    EXPECT_EQ(cutoffAfterBlocks(*plugin, 5000), 0.2f);
}

// A configuration file names parameters by index. Entries for those MIDI
// learn may not assign (the wheels, pseudo-parameters such as the learn
// range, indices without a parameter) are left out when it is read: their
// controllers move nothing, the rest of the file works, and the file is left
// as it was.
TEST(TestHostLibrary, AControlMapFileCannotDriveWhatLearnCannotAssign)
{
    TempDataFolder data;
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Wide\" id=\"1\"><map name=\"map\">"
        "<control type=\"cc\" id=\"20\"><entry param=\"12\" min=\"0\" max=\"1\"/>"
        "<entry param=\"26\" min=\"0\" max=\"1\"/><entry param=\"13\" min=\"0\" max=\"1\"/></control>"
        "<control type=\"cc\" id=\"21\"><entry param=\"253\" min=\"0\" max=\"1\"/>"
        "<entry param=\"254\" min=\"0\" max=\"1\"/><entry param=\"243\" min=\"0\" max=\"1\"/>"
        "<entry param=\"100026\" min=\"0\" max=\"1\"/></control></map></map>\n";
    data.writeFile("control/Wide.xml", file);
    data.writeFile("control/configurations.props", "<PROPERTIES><VALUE name=\"default\" val=\"Wide\"/></PROPERTIES>");
    {
        auto plugin = tarn::test::loadInstrument();
        ASSERT_NE(plugin, nullptr);
        plugin->start(44100.0f, 44);
        const float bend = plugin->getParameter(param::PITCH_WHEEL_CONTROL);
        const float modulation = plugin->getParameter(param::MODULATION_WHEEL_CONTROL);
        plugin->sendMidi({{0, {0xB0, 20, 127}}, {0, {0xB0, 21, 127}}});
        EXPECT_EQ(cutoffAfterBlocks(*plugin, 5000), 1.0f) << "the learnable entry works";
        EXPECT_EQ(plugin->getParameter(param::PITCH_WHEEL_CONTROL), bend);
        EXPECT_EQ(plugin->getParameter(param::MODULATION_WHEEL_CONTROL), modulation);
        plugin->sendMidi({{0, {0xB0, 20, 0}}, {0, {0xB0, 21, 0}}});
        EXPECT_EQ(cutoffAfterBlocks(*plugin, 5000), 0.0f);
        EXPECT_EQ(plugin->getParameter(param::PITCH_WHEEL_CONTROL), bend);
    }
    EXPECT_EQ(data.readFile("control/Wide.xml"), file) << "the file is not written over";
}

TEST(TestHostLibrary, AutoloadOfANewInstanceReachesTheTreeOfALiveOne)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    {
        // A bank file of Keys, made before any plug-in runs.
        tarn::test::LibraryInstance library;
        ASSERT_EQ(library.selectPreset(0, 0, 0), 0);
        auto out = tarn::CCPFileIO::createFileIO(library.getStoragePaths());
        ASSERT_EQ(out->openAbsolute(data.path("Dropped.tarnbank").string(), "wb"), 0);
        ASSERT_EQ(library.exportBank(out.get()), 0);
        ASSERT_EQ(out->close(), 0);
    }
    auto first = tarn::test::loadStartedInstrument();
    ASSERT_NE(first, nullptr);
    std::vector<float> left, right;
    // Banks Keys, Synths, All: Keys / Leads / L3.
    first->sendMidi({{0, {0xB0, 0, 1}}, {0, {0xB0, 32, 1}}, {0, {0xC0, 3, 0}}});
    first->processReplacing(256, left, right);
    EXPECT_FLOAT_EQ(first->getParameter(param::VOLUME), where(0, 0, 3));

    // Dropped into "autoload": the next instance imports it into the one tree
    // the live instance uses.
    data.makeFolder("autoload");
    boost::filesystem::rename(data.path("Dropped.tarnbank"), data.path("autoload/Dropped.tarnbank"));
    auto second = tarn::test::loadStartedInstrument();
    ASSERT_NE(second, nullptr);
    first->sendMidi({{0, {0xB0, 0, 2}}, {0, {0xB0, 32, 1}}, {0, {0xC0, 4, 0}}});
    first->processReplacing(256, left, right);
    // The second bank is the imported copy of Keys; without the import it
    // would be Synths, whose Bass holds only Sub.
    EXPECT_FLOAT_EQ(first->getParameter(param::VOLUME), where(0, 0, 4)) << "the imported copy of Leads plays L4";
}

TEST(TestHostLibrary, WithoutTarnDataDirTheLibraryLivesUnderXdgDataHome)
{
    TempDataFolder data;
    tarn::test::ScopedEnvironment environment;
    environment.unset("TARN_DATA_DIR");
    environment.set("XDG_DATA_HOME", data.path("xdg").string());
    const std::string folder = "xdg/Veltrix/Tarn V2/";
    {
        auto plugin = tarn::test::loadStartedInstrument();
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(data.exists(folder + "control"));
        EXPECT_EQ(plugin->dispatch(vst::effVendorSpecific,
                                   tarn::VendorSpecificCalls::kMakerSelector,
                                   200,
                                   nullptr,
                                   static_cast<float>(tarn::VendorSpecificCalls::kSwitchSkin)),
                  0);
    }
    EXPECT_EQ(data.readFile(folder + "Tarn.prefs"), "skin:200\n");
    EXPECT_TRUE(data.exists(folder + "ambt.dat"));
    {
        auto again = tarn::test::loadStartedInstrument();
    }
    EXPECT_EQ(data.readFile(folder + "Tarn.prefs"), "skin:200\n") << "preferences persist";
    EXPECT_FALSE(data.exists("Tarn.prefs"));
}

// A relative TARN_DATA_DIR names a folder of the host's working directory
// when the plug-in first looks, and stays that folder when the host moves on:
// the factory library is there, and program changes switch between its
// sounds (without it every program plays the default sound).
TEST(TestHostLibrary, ARelativeTarnDataDirHoldsTheWholeLibrary)
{
    TempDataFolder data;
    tarn::test::ScopedEnvironment environment;
    environment.set("TARN_DATA_DIR", "relative/data");
    data.makeFolder("elsewhere");
    const boost::filesystem::path before = boost::filesystem::current_path();
    boost::filesystem::current_path(data.root());
    auto first = tarn::test::loadStartedInstrument();
    boost::filesystem::current_path(data.path("elsewhere"));
    auto second = tarn::test::loadStartedInstrument();
    boost::filesystem::current_path(before);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    EXPECT_TRUE(data.exists("relative/data/save"));
    EXPECT_TRUE(data.exists("relative/data/control"));
    EXPECT_FALSE(data.exists("elsewhere/relative"));
    std::vector<float> cutoffs;
    std::vector<float> left, right;
    for (uint8_t program = 0; program < 8; ++program)
    {
        second->sendMidi({{0, {0xC0, program, 0}}});
        second->processReplacing(256, left, right);
        cutoffs.push_back(second->getParameter(kCutoff));
    }
    std::sort(cutoffs.begin(), cutoffs.end());
    EXPECT_GT(std::unique(cutoffs.begin(), cutoffs.end()) - cutoffs.begin(), 2) << "programs are different sounds";
}

TEST(TestHostLibrary, WithoutAnyDataFolderNothingIsWrittenAndTheInstrumentPlays)
{
    TempDataFolder data;
    tarn::test::ScopedEnvironment environment;
    environment.unset("TARN_DATA_DIR");
    environment.unset("XDG_DATA_HOME");
    environment.unset("HOME");
    const boost::filesystem::path before = boost::filesystem::current_path();
    boost::filesystem::current_path(data.root());
    {
        auto plugin = tarn::test::loadStartedInstrument();
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->dispatch(vst::effVendorSpecific,
                                   tarn::VendorSpecificCalls::kMakerSelector,
                                   100,
                                   nullptr,
                                   static_cast<float>(tarn::VendorSpecificCalls::kSwitchSkin)),
                  0);
        plugin->sendMidi({{0, {0x90, 60, 100}}});
        std::vector<float> left, right;
        plugin->processReplacing(4410, left, right);
        plugin->processReplacing(4410, left, right);
        float peak = 0.0f;
        for (float v : left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.001f) << "the default sound plays";
    }
    boost::filesystem::current_path(before);
    EXPECT_EQ(data.listing(), "") << "nothing in the working folder";
}

TEST(TestHostLibrary, TwoBuildsInOneHostNeverOverwriteEachOthersBanks)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    {
        tarn::test::LibraryInstance library;
        // First holds Synths, Second Keys.
        for (int bank : {1, 0})
        {
            ASSERT_EQ(library.selectPreset(bank, 0, 0), 0);
            auto out = tarn::CCPFileIO::createFileIO(library.getStoragePaths());
            ASSERT_EQ(out->openAbsolute(data.path(bank == 1 ? "First.tarnbank" : "Second.tarnbank").string(), "wb"), 0);
            ASSERT_EQ(library.exportBank(out.get()), 0);
            ASSERT_EQ(out->close(), 0);
        }
    }
    data.makeFolder("autoload");
    std::string error;
    auto instrument = tarn::test::loadStartedInstrument();
    ASSERT_NE(instrument, nullptr);
    // The effect build has a tree of its own; it imports First behind the
    // instrument's back.
    boost::filesystem::rename(data.path("First.tarnbank"), data.path("autoload/First.tarnbank"));
    auto effect = testhost::LoadedPlugin::load(TARN_EFFECT_PATH, testhost::HostConfig(), &error);
    ASSERT_NE(effect, nullptr) << error;
    // A second instrument imports Second into the instrument's tree, which
    // does not know of the effect's import.
    boost::filesystem::rename(data.path("Second.tarnbank"), data.path("autoload/Second.tarnbank"));
    auto another = tarn::test::loadStartedInstrument();
    ASSERT_NE(another, nullptr);
    another.reset();
    effect.reset();
    instrument.reset();

    // The refused import of Second is tried again by the next start.
    auto later = tarn::test::loadStartedInstrument();
    ASSERT_NE(later, nullptr);
    later.reset();

    tarn::test::LibraryInstance library;
    std::vector<std::string> names;
    for (int b = 0; b < library.countBanks(); ++b)
    {
        char name[32] = {};
        library.getBankName(name, b);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Keys", "Keys0", "Synths", "Synths0", "All"}));
    for (int a = 0; a < 4; ++a)
    {
        const std::string bank = "save/P" + std::to_string(a);
        EXPECT_EQ(data.readFile(bank + "/NomPreset"), names[static_cast<size_t>(a)]) << a;
        EXPECT_TRUE(data.exists(bank + "/B0/I0/Parametres")) << a;
    }
    EXPECT_FALSE(data.exists("save/P4"));
}

} // namespace test_host_library_test
