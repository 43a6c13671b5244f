// The main panel over a plug-in object, headless: the page from the plug-in,
// the fold between the control panels stepped by the idle on the test clock,
// the background and fold pictures it draws, the skin and the keys.
#include "editor/panels/TarnBromVpanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/panels/TarnBromVClosedControlPanel.h"
#include "editor/panels/TarnBromVKeyboardPanel.h"
#include "editor/panels/TarnBromVOpenControlPanel.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "plugin/host/TarnBromV.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/editor/PanelRig.h"
#include "tests/support/ui/vstgui/ArtworkFolder.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "widgets/keyboard/ATarnBromKeyboard.h"

using tarn::jucePreferencesManagerImplementation;

namespace tarn {
namespace {

using test::ImageProbe;
using test::PanelRig;

// The panel's child panels in list order.
std::vector<const AComponent*> childrenOf(const TarnBromVpanel& root)
{
    // Copies the root's children into a vector, so a whole list, order included, can be compared
    // in one check.
    return std::vector<const AComponent*>(root.getChildren().begin(), root.getChildren().end());
}

TEST(MainPanel, ShowsThePageThePluginHolds)
{
    // Page 0 shows the closed panel, at fold step 0 with background 1000; any other page, such as
    // 1 or 7, shows the open panel at step 11 with background 1001. The keyboard panel always
    // follows the control panel.
    for (int page : {0, 1, 7})
    {
        PanelRig rig(page);
        const AComponent* control = page == 0 ? static_cast<const AComponent*>(rig.root->getClosedPanel())
                                              : static_cast<const AComponent*>(rig.root->getOpenPanel());
        EXPECT_EQ(childrenOf(*rig.root), (std::vector<const AComponent*>{control, rig.root->getKeyboardPanel()}));
        EXPECT_EQ(rig.root->getTransitionIndex(), page == 0 ? 0 : 11);
        EXPECT_EQ(rig.root->getCurrentBackground()->getResourceID(), page == 0 ? 1000 : 1001);
        // The keyboard's 288 rows sit below the 433 rows the control panels take, and the open
        // panel keeps its bounds even when it is not shown.
        EXPECT_EQ(rig.root->getKeyboardPanel()->getBounds(), VSTGUI::CRect(0, 433, 1016, 721));
        EXPECT_EQ(rig.root->getOpenPanel()->getBounds(), VSTGUI::CRect(0, 0, 1016, 433));
        EXPECT_EQ(rig.gui.getMainPanel(), rig.root);
        EXPECT_EQ(rig.gui.getPage(), page);
    }
}

TEST(MainPanel, TheStoredPageStartsNoFold)
{
    // Asking for the page already shown sets no direction, and an idle leaves the painted picture
    // as it was.
    PanelRig rig(0);
    rig.root->setPage(0);
    EXPECT_EQ(rig.root->getTransitionDirection(), 0);
    EXPECT_TRUE(rig.root->contains(rig.root->getClosedPanel()));
    const juce::Image before = rig.paint().createCopy();
    rig.idle();
    EXPECT_EQ(ImageProbe::rgbAt(rig.paint(), 500, 100), ImageProbe::rgbAt(before, 500, 100));
}

TEST(MainPanel, TheFirstIdleArmsThenAFrameEverySixtyMsAtThirtyMsIdles)
{
    test::FrozenClock clock(50000);
    PanelRig rig(0);
    // Switching page removes the closed panel at once, leaves only the keyboard during the fold,
    // stores the page in the plug-in, and leaves the start time unset until an idle.
    rig.root->setPage(1);
    EXPECT_EQ(rig.root->getTransitionDirection(), 1);
    EXPECT_EQ(rig.root->getTransitionTime(), TarnBromVpanel::kNotStarted);
    EXPECT_EQ(childrenOf(*rig.root), std::vector<const AComponent*>{rig.root->getKeyboardPanel()});
    EXPECT_EQ(rig.plugin->getPanelState(), 1);
    // The first idle takes the clock's 50000 ms as the fold's start and stays at step 0.
    rig.idle();
    EXPECT_EQ(rig.root->getTransitionTime(), 50000);
    EXPECT_EQ(rig.root->getTransitionIndex(), 0);
    std::vector<int> indices;
    for (int tick = 0; tick < 20; ++tick)
    {
        clock.advance(30);
        rig.idle();
        indices.push_back(rig.root->getTransitionIndex());
    }
    // With idles every 30 ms, the step rises by one every 60 ms: 30 ms gives 0, 60 ms gives 1, and
    // 600 ms gives 10.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10}));
    EXPECT_EQ(childrenOf(*rig.root), std::vector<const AComponent*>{rig.root->getKeyboardPanel()});
    // Two more idles reach 660 ms and step 11, which ends the fold: direction 0, the open panel
    // added after the keyboard, and its background shown.
    clock.advance(30);
    rig.idle();
    clock.advance(30);
    rig.idle();
    EXPECT_EQ(rig.root->getTransitionIndex(), 11);
    EXPECT_EQ(rig.root->getTransitionDirection(), 0);
    EXPECT_EQ(childrenOf(*rig.root),
              (std::vector<const AComponent*>{rig.root->getKeyboardPanel(), rig.root->getOpenPanel()}));
    EXPECT_EQ(rig.root->getCurrentBackground()->getResourceID(), 1001);
}

TEST(MainPanel, ASlowIdleEndsTheFoldAtOnce)
{
    test::FrozenClock clock(1000);
    PanelRig rig(0);
    rig.root->setPage(1);
    rig.idle();
    // A single idle 1200 ms after the start jumps straight to step 11 and finishes the fold.
    clock.advance(1200);
    rig.idle();
    EXPECT_EQ(rig.root->getTransitionIndex(), 11);
    EXPECT_EQ(rig.root->getTransitionDirection(), 0);
    EXPECT_TRUE(rig.root->contains(rig.root->getOpenPanel()));
    EXPECT_FALSE(rig.root->contains(rig.root->getClosedPanel()));
}

TEST(MainPanel, TurningBackMidwayReversesFromTheFrameOnScreen)
{
    test::FrozenClock clock(1000);
    PanelRig rig(0);
    rig.root->setPage(1);
    rig.idle();
    clock.advance(450);
    rig.idle();
    ASSERT_EQ(rig.root->getTransitionIndex(), 5);
    // Turning back keeps step 5 and runs down from there, with the keyboard alone in the panel
    // until the fold ends.
    rig.root->setPage(0);
    EXPECT_EQ(rig.root->getTransitionIndex(), 5);
    EXPECT_EQ(rig.root->getTransitionDirection(), -1);
    EXPECT_EQ(childrenOf(*rig.root), std::vector<const AComponent*>{rig.root->getKeyboardPanel()});
    // This idle restarts the timing; 100 ms later the step is 4, and 400 ms more reach 0, where
    // the closed panel and its background come back.
    rig.idle();
    clock.advance(100);
    rig.idle();
    EXPECT_EQ(rig.root->getTransitionIndex(), 4);
    clock.advance(400);
    rig.idle();
    EXPECT_EQ(rig.root->getTransitionIndex(), 0);
    EXPECT_TRUE(rig.root->contains(rig.root->getClosedPanel()));
    EXPECT_EQ(rig.root->getCurrentBackground()->getResourceID(), 1000);
}

TEST(MainPanel, DrawsTheBackgroundBelowTheBarAndTheFoldPictureFourRowsUp)
{
    test::FrozenClock clock(1000);
    PanelRig rig(0);
    const juce::Image closed = tarn::test::loadArtwork(1000);
    ASSERT_TRUE(closed.isValid());
    // The panel shows the background from the picture's row 31 down, so paint pixel (x, y) equals
    // picture pixel (x, y + 31) with the alpha masked off.
    const juce::Image& page0 = rig.paint();
    // Top-left corner and a point between controls show the picture from row 31 on.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{600, 150}, std::pair{20, 430}})
        EXPECT_EQ(ImageProbe::rgbAt(page0, x, y), closed.getPixelAt(x, y + 31).getARGB() & 0xffffff) << x << "," << y;
    test::TestOutput::savePng(page0, "main-panel-page0");

    rig.root->setPage(1);
    rig.idle();
    clock.advance(500);
    rig.idle();
    ASSERT_EQ(rig.root->getTransitionIndex(), 5);
    // At step 5, fold picture 4004 is drawn four rows up: paint pixel (x, y) equals its pixel (x,
    // y + 4).
    const juce::Image frame = tarn::test::loadArtwork(4004);
    ASSERT_TRUE(frame.isValid());
    const juce::Image& middle = rig.paint();
    for (const auto& [x, y] : {std::pair{2, 0}, std::pair{500, 200}, std::pair{1000, 408}})
        EXPECT_EQ(ImageProbe::rgbAt(middle, x, y), frame.getPixelAt(x, y + 4).getARGB() & 0xffffff) << x << "," << y;
    // Below the frame, the page left behind.
    EXPECT_EQ(ImageProbe::rgbAt(middle, 20, 420), closed.getPixelAt(20, 420 + 31).getARGB() & 0xffffff);
    test::TestOutput::savePng(middle, "main-panel-transition5");
}

TEST(MainPanel, ReloadingTheSkinSwapsThePicturesOnly)
{
    PanelRig rig(0);
    TarnBromVClosedControlPanel* closed = rig.root->getClosedPanel();
    // Keeps the child panel and its first control, to check that the reload swaps pictures only
    // and not widgets.
    const AComponent* firstControl = closed->getChild(0);
    jucePreferencesManagerImplementation::getInstance().setValue("skin", "100");
    rig.root->reloadSkin();
    EXPECT_EQ(rig.root->getSkin(), 100);
    EXPECT_EQ(rig.root->getCurrentBackground()->getResourceID(), 1100);
    // Each of the kFrameCount fold frames moves to skin 100's numbers, 4100 + i.
    for (int i = 0; i < TarnBromVpanel::kFrameCount; ++i)
        EXPECT_EQ(rig.root->getTransitionFrame(i)->getResourceID(), 4100 + i);
    EXPECT_EQ(rig.root->getClosedPanel(), closed);
    EXPECT_EQ(closed->getChild(0), firstControl);
    const juce::Image skinned = tarn::test::loadArtwork(1100);
    // Skin 100's background keeps the 31-row offset: paint pixel (2, 2) equals its pixel (2, 33).
    EXPECT_EQ(ImageProbe::rgbAt(rig.paint(), 2, 2), skinned.getPixelAt(2, 33).getARGB() & 0xffffff);

    // A hand-edited skin without pictures shows skin 0, not a black panel.
    jucePreferencesManagerImplementation::getInstance().setValue("skin", "300");
    rig.root->reloadSkin();
    EXPECT_EQ(rig.root->getSkin(), 0);
    EXPECT_EQ(rig.root->getCurrentBackground()->getResourceID(), 1000);
    // Puts the preference back to 0, so later tests start with skin 0.
    jucePreferencesManagerImplementation::getInstance().setValue("skin", "0");
}

TEST(MainPanel, KeysReachTheKeyboardForItsNotesOnly)
{
    PanelRig rig(0);
    const ATarnBromKeyboard* keyboard = rig.root->getKeyboardPanel()->getKeyboard();
    auto down = [&] {
        int count = 0;
        for (int key = 0; key < ATarnBromKeyboard::kKeyCount; ++key)
            count += keyboard->getKeyState(key);
        return count;
    };
    // Notes 40 and 85 lie outside the keyboard and press no key; 41 and 84 press one key each, and
    // releasing 41 leaves one key down.
    rig.root->showKeyDown(40);
    rig.root->showKeyDown(85);
    EXPECT_EQ(down(), 0);
    rig.root->showKeyDown(41);
    rig.root->showKeyDown(84);
    EXPECT_EQ(down(), 2);
    rig.root->showKeyUp(41);
    EXPECT_EQ(down(), 1);
}

} // namespace
} // namespace tarn
