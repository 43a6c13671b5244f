// The library reload another instance asks for with a "modified" marker.
#include "presets/library/PresetTree.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace {

using Calls = std::vector<std::string>;

// Two other live instances hold running1 and running2: this tree gets number 3.
using Others = tarn::test::LiveMarkers;

} // namespace

TEST(PollForChanges, ReloadsWhatAnotherInstanceChanged)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
    Others others(data, 2);
    TreeSession session;
    ASSERT_EQ(session->getSync().getOwnInstanceNumber(), 3);
    const std::string before = session.outline();

    // Without a marker for this instance nothing happens.
    session->pollForChanges();
    data.writeFile("modified1", "");
    session->pollForChanges();
    EXPECT_EQ(session.outline(), before);
    EXPECT_TRUE(session.listener.calls.empty());

    // Another instance adds a bank and a preset, then marks this one.
    data.writeBank(1, "Synths", {{"Leads", {"Acid"}}, {"Bass", {"Sub"}}});
    data.writeFile("save/P0/B0/I1/NomInstrument", "Sync");
    data.writeFile("save/P0/B0/I1/Parametres", "");
    session->getSync().writeModifiedMarker(3);
    EXPECT_TRUE(session->getSync().modifiedMarkerExists(3));
    session->pollForChanges();

    EXPECT_EQ(session.outline(), "Keys\n  Leads\n    Solo\n    Sync\nSynths\n  Leads\n    Acid\n  Bass\n    Sub\n");
    EXPECT_EQ(session.listener.calls, (Calls{"banks", "subBanks", "presets"}));
    EXPECT_FALSE(session->getSync().modifiedMarkerExists(3));
    EXPECT_TRUE(data.exists("modified1")); // another instance's marker stays
    // The aggregate bank follows: Leads now lists Solo, Sync and Acid.
    EXPECT_EQ(session->getBankName(2), "All");
    EXPECT_EQ(session->getPresetCount(2, 0), 3);
    EXPECT_EQ(session->getPresetName(2, 0, 2), "Acid");
    // The name index was rewritten from the folders.
    EXPECT_NE(data.readFile("ambt.dat").find("Synths"), std::string::npos);

    // Once done, the next poll does nothing.
    session.listener.calls.clear();
    session->pollForChanges();
    EXPECT_TRUE(session.listener.calls.empty());
}

TEST(PollForChanges, ReloadsEvenWhenTheNameIndexIsGone)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
    Others others(data, 2);
    TreeSession session;
    boost::filesystem::remove(data.path("ambt.dat"));
    data.writeBank(1, "More", {{"Pads", {"Warm"}}});
    session->getSync().writeModifiedMarker(3);
    session->pollForChanges();
    EXPECT_EQ(session->getBankCount(), 2);
    EXPECT_TRUE(data.exists("ambt.dat"));
}

TEST(PollForChanges, DoesNothingWhileThisProcessRunsAlone)
{
    for (int markers : {0, 1})
    {
        TempDataFolder data;
        data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
        for (int i = 1; i <= markers; ++i)
            data.writeFile("Tarn V2/running" + std::to_string(i), "");
        TreeSession session;
        session.listener.calls.clear();
        const int own = session->getSync().getOwnInstanceNumber();
        data.writeBank(1, "More", {{"Pads", {"Warm"}}});
        session->getSync().writeModifiedMarker(own);
        session->pollForChanges();
        EXPECT_EQ(session->getBankCount(), 1) << markers;
        EXPECT_TRUE(session.listener.calls.empty()) << markers;
        EXPECT_TRUE(session->getSync().modifiedMarkerExists(own)) << markers;
    }
}

TEST(PollForChanges, EditsMarkTheOtherInstancesWhichThenReload)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
    Others others(data, 2);
    TreeSession session;
    std::string name = "Fresh";
    ASSERT_EQ(session->createPreset(name, 0, 0), 0);
    EXPECT_TRUE(data.exists("modified1"));
    EXPECT_TRUE(data.exists("modified2"));
    EXPECT_FALSE(session->getSync().modifiedMarkerExists(3));
    session->getSync().deleteModifiedMarker(1);
    EXPECT_FALSE(data.exists("modified1"));
}
