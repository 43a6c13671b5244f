// The top bar's link to the browser window under a display: the toggle
// creates, hides and shows the "Sound MAP" window, follows its close button,
// and the editor's close or the browser's own request takes it down; the
// preset browser in it.
#include <gtest/gtest.h>

#include <memory>

#include "browser/map/CPresetMapComponent.h"
#include "browser/map/MapBuilderSettings.h"
#include "browser/window/BrowserAction.h"
#include "browser/window/BrowserTooltips.h"
#include "browser/window/CPresetBrowser.h"
#include "browser/window/CPresetBrowserWindow.h"
#include "browser/window/SMToolbarSupport.h"
#include "editor/services/UiServices.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/JuceEnvironment.h"
#include "soundmap/SoundMapWeights.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"

// After JUCE: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

using tarn::BrowserTooltips;
using tarn::CPresetBrowserWindow;
using tarn::SMToolbarSupport;
using VSTGUI::COnOffButton;
using VSTGUI::CRect;

namespace {

// A plug-in's windows rely on the host for X error handling (JUCE installs no
// handler outside a standalone application); hosts ignore the errors a
// window manager's missing atoms cause, so does this one.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The bar's part of the link, with its Sound Map toggle.
class ToolbarLink : public SMToolbarSupport
{
public:
    ToolbarLink() { setToolbarButton(&toggle); }
    ~ToolbarLink() override { setToolbarButton(nullptr); }
    void browserWindowHook() override {}

    COnOffButton toggle{CRect(672, 0, 709, 24), nullptr, 243, nullptr};
};

class BrowserWindowLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (JuceEnvironment::isHeadless())
            GTEST_SKIP() << "needs a display";
        XSetErrorHandler(ignoreXErrors);
        plugin = host.create(UiServices::forPlugin());
        JuceEnvironment::startWindowing();
    }
    void TearDown() override
    {
        link.reset();
        plugin.reset();
    }
    static void pump() { JuceEnvironment::dispatchPendingMessages(); }
    float toggle() const { return link->toggle.getValue(); }

    tarn::test::TempDataFolder data;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    std::unique_ptr<ToolbarLink> link = std::make_unique<ToolbarLink>();
};

TEST_F(BrowserWindowLink, TheToggleCreatesHidesAndShowsOneWindow)
{
    EXPECT_EQ(link->getBrowserWindow(), nullptr) << "no window before the first toggle";
    link->toggleBrowserWindow(plugin.get());
    CPresetBrowserWindow* window = link->getBrowserWindow();
    ASSERT_NE(window, nullptr);
    pump();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_EQ(window->getName(), "Sound MAP");
    EXPECT_EQ(window->getBackgroundColour(), juce::Colours::white);
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_EQ(window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton,
              juce::ComponentPeer::windowHasCloseButton);
    EXPECT_EQ(window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_EQ(window->getPosition(), juce::Point<int>(20, 50));
    ASSERT_NE(window->getContentComponent(), nullptr);
    EXPECT_EQ(toggle(), 1.0f);

    link->toggleBrowserWindow(plugin.get());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(toggle(), 0.0f);
    link->toggleBrowserWindow(plugin.get());
    EXPECT_EQ(link->getBrowserWindow(), window) << "the same window again";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(toggle(), 1.0f);
}

TEST_F(BrowserWindowLink, TheCloseButtonHidesTheWindowAndTurnsTheToggleOff)
{
    link->toggleBrowserWindow(plugin.get());
    CPresetBrowserWindow* window = link->getBrowserWindow();
    ASSERT_NE(window, nullptr);
    window->closeButtonPressed();
    EXPECT_EQ(link->getBrowserWindow(), window) << "hidden, not deleted";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(toggle(), 0.0f);
    link->toggleBrowserWindow(plugin.get());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(BrowserWindowLink, JucesTooltipWindowLivesOnlyWhileTheWindowIsShown)
{
    // Its timers ask the X server for the pointer several times a second.
    EXPECT_FALSE(BrowserTooltips::exists()) << "an editor alone has no use for it";
    link->toggleBrowserWindow(plugin.get());
    EXPECT_TRUE(BrowserTooltips::exists());
    link->toggleBrowserWindow(plugin.get());
    EXPECT_FALSE(BrowserTooltips::exists()) << "hidden";
    link->toggleBrowserWindow(plugin.get());
    EXPECT_TRUE(BrowserTooltips::exists());
    link->closeBrowserWindow();
    EXPECT_FALSE(BrowserTooltips::exists());
}

TEST_F(BrowserWindowLink, ClosingTheEditorRemovesAShownWindow)
{
    link->toggleBrowserWindow(plugin.get());
    ASSERT_NE(link->getBrowserWindow(), nullptr);
    const int windows = juce::TopLevelWindow::getNumTopLevelWindows();
    link->closeBrowserWindow();
    EXPECT_EQ(link->getBrowserWindow(), nullptr);
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), windows - 1);
    EXPECT_EQ(toggle(), 0.0f);
    link->closeBrowserWindow(); // nothing left to close
    link->toggleBrowserWindow(plugin.get());
    EXPECT_NE(link->getBrowserWindow(), nullptr) << "a later toggle makes a new window";
}

// The browser asks for its own deletion from inside a call of its content;
// the content is used again after the request returns, as a handler would.
class SelfClosingContent : public juce::Component
{
public:
    explicit SelfClosingContent(SMToolbarSupport& owner) : link(owner) {}
    void requestClose()
    {
        link.deleteBrowserWindow();
        setName("still here"); // runs on the live object
    }

private:
    SMToolbarSupport& link;
};

TEST_F(BrowserWindowLink, ADeletionAskedFromInsideTheContentWaitsForTheNextIdle)
{
    link->toggleBrowserWindow(plugin.get());
    CPresetBrowserWindow* window = link->getBrowserWindow();
    ASSERT_NE(window, nullptr);
    auto* content = new SelfClosingContent(*link);
    content->setSize(200, 100);
    window->setContentOwned(content, true);
    juce::Component::SafePointer<juce::Component> watch(window);

    content->requestClose();
    EXPECT_EQ(link->getBrowserWindow(), nullptr) << "forgotten at once";
    ASSERT_NE(watch.getComponent(), nullptr) << "but not yet deleted";
    EXPECT_FALSE(watch->isVisible()) << "hidden at once";
    EXPECT_EQ(toggle(), 0.0f);
    link->syncBrowserSelection(); // the next idle
    EXPECT_EQ(watch.getComponent(), nullptr);
    pump();
}

} // namespace

// The preset browser as the window's content, over a small map: the
// editor's preset reaches it at the idle, and its own close requests (the
// tool menu's "MDS", the map's "Rebuild map...") end with the window gone
// and nothing of the browser touched after its deletion.
namespace {

class BrowserWindowContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (JuceEnvironment::isHeadless())
            GTEST_SKIP() << "needs a display";
        XSetErrorHandler(ignoreXErrors);
        JuceEnvironment::startWindowing();
        for (int i = 0; i < 8; ++i)
            records.push_back(rig.addPreset(
                "P" + std::to_string(i + 1), i, static_cast<float>(100 + 100 * i), static_cast<float>(800 - 90 * i)));
        rig.writeCache(records);
        // The editor deletes the window when the browser asks, as its
        // closeSoundMap does.
        rig.support.onClose = [this] { link->deleteBrowserWindow(); };
        link->toggleBrowserWindow(&rig.support);
        pump();
    }
    void TearDown() override
    {
        tarn::MapBuilderSettings::setDialogRunnerForTest({});
        tarn::SoundMapWeights::shared().reset();
        link.reset();
    }
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); }
    tarn::CPresetBrowser* browser() const
    {
        CPresetBrowserWindow* window = link->getBrowserWindow();
        return window != nullptr ? dynamic_cast<tarn::CPresetBrowser*>(window->getContentComponent()) : nullptr;
    }

    tarn::test::SoundMapViewRig rig;
    std::vector<tarn::PresetMapRecord> records;
    std::unique_ptr<ToolbarLink> link = std::make_unique<ToolbarLink>();
    tarn::test::PopupRecorder popups;
};

} // namespace

TEST_F(BrowserWindowContent, TheWindowShowsTheBrowserAndItFollowsTheEditorsPreset)
{
    CPresetBrowserWindow* window = link->getBrowserWindow();
    ASSERT_NE(window, nullptr);
    tarn::CPresetBrowser* shown = browser();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getName(), "Preset Browser");
    EXPECT_EQ(window->getContentComponent()->getBounds().getWidth(), 641);
    EXPECT_EQ(window->getContentComponent()->getBounds().getHeight(), 542);
    EXPECT_EQ(shown->getMap()->getButtons().size(), 8u);

    // The editor's preset changes while the window is hidden: it reaches
    // the browser at the first idle after the window shows again.
    link->toggleBrowserWindow(&rig.support);
    link->setCurrentPresetId(records[2].presetId);
    link->syncBrowserSelection();
    EXPECT_EQ(shown->getCurrent(), nullptr);
    link->toggleBrowserWindow(&rig.support);
    link->syncBrowserSelection();
    ASSERT_NE(shown->getCurrent(), nullptr);
    EXPECT_EQ(shown->getCurrent()->presetId, records[2].presetId);
    EXPECT_TRUE(rig.support.loads.empty()) << "the editor has it loaded already";
    link->setCurrentPresetId(987654); // not on the map
    link->syncBrowserSelection();
    EXPECT_EQ(shown->getCurrent()->presetId, records[2].presetId);

    juce::MessageManager::getInstance()->runDispatchLoopUntil(700); // the navigator's thumbnail
    tarn::test::TestOutput::savePng(window->createComponentSnapshot(window->getLocalBounds()), "browser-window");
}

TEST_F(BrowserWindowContent, MdsEndsWithTheWindowGone)
{
    juce::Component::SafePointer<juce::Component> watch(browser());
    ASSERT_NE(watch.getComponent(), nullptr);
    tarn::MapBuilderSettings::setDialogRunnerForTest(
        [](tarn::MapBuilderSettings&, juce::Component*) { return tarn::MapBuilderSettings::kMapWeightOkResult; });
    popups.pick({"MDS"});
    browser()->actionListenerCallback(tarn::BrowserAction::tool);
    EXPECT_EQ(rig.support.closeRequests, 1);
    EXPECT_EQ(link->getBrowserWindow(), nullptr) << "forgotten at once";
    link->syncBrowserSelection(); // the next idle deletes it
    EXPECT_EQ(watch.getComponent(), nullptr);
    pump();

    // The next opening shows the new map.
    link->toggleBrowserWindow(&rig.support);
    ASSERT_NE(browser(), nullptr);
    EXPECT_EQ(browser()->getMap()->getButtons().size(), 8u);
}

TEST_F(BrowserWindowContent, RebuildFromTheMapEndsWithTheWindowGone)
{
    juce::Component::SafePointer<juce::Component> watch(browser());
    tarn::CPresetMapComponent* map = browser()->getMap();
    popups.pick({"Rebuild map..."});
    rig.prompts->setQuestionAnswer(true);
    map->mouseDown(
        tarn::test::SoundMapViewRig::mouseAt(*map, {300.0f, 300.0f}, juce::ModifierKeys::rightButtonModifier));
    // The rebuild runs behind its window while JUCE's dispatch turns.
    for (int wait = 0; wait < 3000 && rig.support.closeRequests == 0; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(rig.support.closeRequests, 1);
    EXPECT_EQ(link->getBrowserWindow(), nullptr);
    link->syncBrowserSelection();
    EXPECT_EQ(watch.getComponent(), nullptr);
    pump();
}
