// The editor's idle polls the preset library for another instance's changes:
// on the second call, then every 42nd, through the plug-in a host drives.
#include "editor/services/UiServices.h"
#include "platform/vst/VstApi.h"
#include "plugin/host/TarnBromV.h"
#include "presets/library/PresetTree.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"

#include <gtest/gtest.h>

using tarn::test::TempDataFolder;

TEST(PluginLibraryPoll, EditorIdlePollsForAnotherInstancesChangesOnTheSecondCallThenEvery42)
{
    TempDataFolder data;
    data.writeBank(0, "Keys FACTORY", {{"Leads", {"L0", "L1", "L2"}}, {"Spare", {}}, {"Pads", {"Warm"}}});
    data.writeBank(1, "Mine", {{"Nothing", {}}});
    data.writeBank(2, "Synths", {{"Basses2", {"Deep", "Sub"}}});
    // Two other instances are marked live, so this plug-in expects to take instance number 3, as
    // the first assertion checks.
    const tarn::test::LiveMarkers others(data, 2);
    tarn::test::DirectHost host;
    auto plugin = host.create(UiServices::forPlugin()); // the editor's idle polls
    tarn::PresetTree* tree = plugin->getTree();
    ASSERT_EQ(tree->getSync().getOwnInstanceNumber(), 3);
    ASSERT_EQ(tree->getBankCount(), 3);

    // A fourth bank appears on disk and a modified marker is written for instance 3; the first
    // idle call does not poll, and the second does.
    data.writeBank(3, "Zeta", {{"Pads", {"Air"}}});
    tree->getSync().writeModifiedMarker(3);
    plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(tree->getBankCount(), 3);
    plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(tree->getBankCount(), 4);
    EXPECT_EQ(plugin->getNextPresetId(3001002), 4001001);
    // The poll removes the marker, so the next change needs a marker of its own.
    EXPECT_FALSE(tree->getSync().modifiedMarkerExists(3));

    data.writeBank(4, "Omega", {{"Pads", {"Mist"}}});
    tree->getSync().writeModifiedMarker(3);
    // Calls 3 through 43 are 41 calls and none of them polls: the last poll was call 2, so the
    // next is call 2 + 42 = 44.
    for (int call = 3; call <= 43; ++call)
        plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(tree->getBankCount(), 4);
    plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f); // the 44th
    EXPECT_EQ(tree->getBankCount(), 5);
}
