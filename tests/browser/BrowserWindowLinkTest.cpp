// The top bar's link to the browser window under a display: the toggle
// creates, hides and shows the "Sound MAP" window, follows its close button,
// and the editor's close or the browser's own request takes it down.
#include <gtest/gtest.h>

#include <memory>

#include "browser/CPresetBrowserWindow.h"
#include "browser/SMToolbarSupport.h"
#include "platform/vstgui/COnOffButton.h"
#include "plugin/host/JuceEnvironment.h"
#include "plugin/host/TarnBromV.h"
#include "tests/support/DirectHost.h"
#include "tests/support/TempDataFolder.h"

// After JUCE: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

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
        plugin = host.create();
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
    tarntest::DirectHost host;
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
