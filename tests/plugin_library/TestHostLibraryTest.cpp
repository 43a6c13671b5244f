// The plug-in meets its library through the test host, the way a VST host
// drives it: bank files dropped into "autoload" appear in the library and
// program changes switch sounds; and preferences written through JUCE's
// timer reach the file when the host's editor idle runs the message loop.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "presets/CCPFileIO.h"
#include "presets/jucePreferencesManagerImplementation.h"
#include "tests/support/DirectHost.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/plugin_library/TestLibrary.h"
#include "tests/support/PluginPaths.h"
#include "tools/testhost/LoadedPlugin.h"

using tarn::test::TempDataFolder;
using tarn::test::where;

namespace {

std::unique_ptr<testhost::LoadedPlugin> loadInstrument() {
  std::string error;
  auto plugin = testhost::LoadedPlugin::load(TARN_INSTRUMENT_PATH, testhost::HostConfig(), &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin) plugin->start(44100.0f, 256);
  return plugin;
}

}  // namespace

TEST(TestHostLibrary, AutoloadedBanksAppearAndProgramChangesSwitchSounds) {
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
  auto plugin = loadInstrument();
  ASSERT_NE(plugin, nullptr);
  // The start preset comes from the imported bank: All / Pads / P0.
  EXPECT_FLOAT_EQ(plugin->getParameter(0), where(0, 1, 0));
  char name[256] = {};
  plugin->dispatch(vst::effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "defaut");

  std::vector<float> left, right;
  plugin->sendMidi({{0, {0xC0, 2, 0}}});
  plugin->processReplacing(256, left, right);
  EXPECT_FLOAT_EQ(plugin->getParameter(0), where(0, 1, 2));
  plugin->sendMidi({{0, {0xC0, 1, 0}}});
  plugin->processReplacing(256, left, right);
  EXPECT_FLOAT_EQ(plugin->getParameter(0), where(0, 1, 1));
}

TEST(TestHostLibrary, EditorIdleRunsTheMessageLoopThatSavesPreferences) {
  TempDataFolder data;
  tarntest::DirectHost host;
  auto plugin = host.create();
  jucePreferencesManagerImplementation::getInstance().setValue("skin", "5");
  // Only the host's editor idle runs JUCE's messages, the save timer's among them.
  bool saved = false;
  for (int i = 0; i < 500 && !saved; ++i) {
    plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
    saved = data.readFile("Tarn.prefs") == "skin:5\n";
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(saved);
  EXPECT_FALSE(jucePreferencesManagerImplementation::getInstance().isDirty());
}
