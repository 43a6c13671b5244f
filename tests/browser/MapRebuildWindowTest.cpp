// "Rebuild map..." as a user runs it under a display: the map view of the
// real plug-in over a generated library, the menu and the question answered,
// the real progress window running the rebuild on its worker, and the
// browser closing at the end; a cancel in the progress window during the
// walk, which changes no file and leaves the audio playing; the host's state
// asked during the walk, which is the user's sound; and a state the host
// restores and a parameter it automates during the walk, which stay.
#include "browser/look/CMapLookAndFeel.h"
#include "browser/map/CPresetMapComponent.h"
#include "browser/map/PresetMapBuilder.h"
#include "editor/services/UiServices.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "plugin/process/JuceEnvironment.h"
#include "soundmap/PresetCache.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/GeneratedLibrary.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/RecordingPresetSelector.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tarn;
using tarn::test::SoundMapViewRig;

namespace {

const char* const kCacheFile = "save/presetCache.dat";
const char* const kBackgroundFile = "save/mapBackground.png";

// The progress window while it is up, or null.
juce::AlertWindow* progressWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            return window;
    return nullptr;
}

// Runs `look` every few milliseconds on the message thread, which the test
// keeps turning while the progress window shows.
class Watcher : public juce::Timer
{
public:
    explicit Watcher(std::function<void()> lookAtTheScreen) : look(std::move(lookAtTheScreen)) { startTimer(5); }
    ~Watcher() override { stopTimer(); }
    void timerCallback() override { look(); }

private:
    std::function<void()> look;
};

class MapRebuildWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (JuceEnvironment::isHeadless())
            GTEST_SKIP() << "needs a display";
    }

    void makePlugin(int banks, int subBanks, int presets)
    {
        tarn::test::GeneratedLibrary::write(rig.data.root().string(), banks, subBanks, presets);
        plugin = host.create(UiServices::forPlugin());
        plugin->resume();
        // The browser opens from the editor, whose window starts JUCE's
        // windowing and with it the browser's look-and-feel.
        JuceEnvironment::startWindowing();
    }

    // The browser's part: a map view on the plug-in whose close request
    // deletes it, as closing the browser window does.
    void openMap()
    {
        view = std::make_unique<CPresetMapComponent>(plugin.get());
        view->setSelector(&selector);
        selector.onClose = [this] {
            promptsAtClose = rig.prompts->prompts().size();
            view.reset();
        };
    }

    // The right click returns while the progress window shows; JUCE's
    // dispatch then runs (as the host's idles do) until the browser closed.
    void rightClick()
    {
        CPresetMapComponent* map = view.get();
        map->mouseDown(SoundMapViewRig::mouseAt(*map, {300.0f, 300.0f}, juce::ModifierKeys::rightButtonModifier));
        returnedWhileShown = progressWindow() != nullptr && progressWindow()->isVisible();
        for (int wait = 0; wait < 6000 && view != nullptr; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    // The state the host saves with its session.
    std::string hostState()
    {
        void* data = nullptr;
        const int32_t size = plugin->getChunk(&data, false);
        return data != nullptr && size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                                           : std::string();
    }

    // Loudness of the plug-in's output over 4096 frames with a note held.
    double playedLevelDb()
    {
        plugin->playNote(60, 100, 0);
        std::vector<float> left(4096), right(4096);
        float* outputs[2] = {left.data(), right.data()};
        for (int block = 0; block < 4; ++block)
        {
            float* at[2] = {outputs[0] + block * 1024, outputs[1] + block * 1024};
            plugin->processReplacing(nullptr, at, 1024);
        }
        plugin->playNote(60, 0, 0);
        return audiomeasure::rmsDb(left, 1024);
    }

    SoundMapViewRig rig;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    tarn::test::RecordingPresetSelector selector;
    tarn::test::PopupRecorder popups;
    std::unique_ptr<CPresetMapComponent> view;
    std::size_t promptsAtClose = 0;
    bool returnedWhileShown = false;
};

} // namespace

TEST(PresetMapBuilderTexts, StepTextsAndProgress)
{
    EXPECT_STREQ(PresetMapBuilder::kSteps[0].status, "Analysing all presets (1-2 min.)...");
    EXPECT_STREQ(PresetMapBuilder::kSteps[1].status, "Placing presets on map (~10 min.)...");
    EXPECT_STREQ(PresetMapBuilder::kSteps[2].status, "Computing map background (~5 min.)...");
    EXPECT_STREQ(PresetMapBuilder::kSteps[3].status, "Completed !");
    for (int k = 0; k < SoundMapRebuild::stepCount; ++k)
        EXPECT_EQ(PresetMapBuilder::kSteps[k].progress, 0.25 * k);
}

TEST_F(MapRebuildWindow, RebuildRunsBehindTheProgressWindowAndClosesTheBrowser)
{
    makePlugin(1, 4, 5);
    openMap();
    popups.pick({"Rebuild map..."});
    rig.prompts->setQuestionAnswer(true);

    bool sawWindow = false;
    bool sawMapLook = false;
    Watcher watcher([&] {
        if (juce::AlertWindow* window = progressWindow(); window != nullptr && !sawWindow)
        {
            sawWindow = true;
            sawMapLook = dynamic_cast<CMapLookAndFeel*>(&window->getLookAndFeel()) != nullptr;
            tarn::test::TestOutput::savePng(window->createComponentSnapshot(window->getLocalBounds()),
                                            "map-rebuild-from-the-map");
        }
    });
    rightClick();

    EXPECT_TRUE(returnedWhileShown) << "the click returned while the window showed";
    EXPECT_TRUE(sawWindow) << "the progress window came";
    EXPECT_TRUE(sawMapLook) << "in the browser's colours";
    EXPECT_EQ(progressWindow(), nullptr) << "and went";
    EXPECT_EQ(view, nullptr) << "the browser closed";
    EXPECT_EQ(selector.closeRequests, 1);
    EXPECT_EQ(selector.calls, std::vector<std::string>{"close"});

    const auto prompts = rig.prompts->prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].title, "Rebuild Preset Map");
    EXPECT_EQ(prompts[1].kind, "message");
    EXPECT_EQ(prompts[1].title, "Rebuild complete");
    EXPECT_EQ(prompts[1].message,
              "The Preset Map window will close now, and the updated map will be available next "
              "time you open the Preset Map.");
    EXPECT_EQ(prompts[1].buttons, "OK");
    EXPECT_EQ(prompts[1].icon, PromptService::Icon::none);
    EXPECT_EQ(promptsAtClose, 2u) << "the close request came last";

    std::vector<PresetMapRecord> records;
    ASSERT_TRUE(readPresetCache(records, plugin->getPresetCachePath(), plugin->getStoragePaths()));
    EXPECT_EQ(records.size(), 20u);
    EXPECT_TRUE(rig.data.exists(kBackgroundFile));
    EXPECT_EQ(plugin->getProcessLock()->getCount(), 0);

    // The next browser shows the new map.
    openMap();
    EXPECT_EQ(view->getButtons().size(), 20u);
    EXPECT_TRUE(view->getBackground().isValid());
}

TEST_F(MapRebuildWindow, CancelDuringTheWalkChangesNoFileAndLeavesTheAudioPlaying)
{
    // A library large enough that the walk is still going when the window
    // has been seen.
    makePlugin(2, 6, 25);
    rig.data.writeFile(kCacheFile, "old cache");
    rig.data.writeFile(kBackgroundFile, "old background");
    openMap();
    popups.pick({"Rebuild map..."});
    rig.prompts->setQuestionAnswer(true);

    // The user presses Cancel while the walk holds the process lock.
    bool pressed = false;
    Watcher watcher([&] {
        juce::AlertWindow* window = progressWindow();
        if (pressed || window == nullptr || plugin->getProcessLock()->getCount() == 0)
            return;
        for (juce::Component* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child);
                button != nullptr && button->getButtonText() == "Cancel")
            {
                button->triggerClick();
                pressed = true;
            }
    });
    rightClick();

    ASSERT_TRUE(pressed);
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(rig.data.readFile(kCacheFile), "old cache");
    EXPECT_EQ(rig.data.readFile(kBackgroundFile), "old background");
    const auto prompts = rig.prompts->prompts();
    ASSERT_EQ(prompts.size(), 1u) << "no \"Rebuild complete\"";
    EXPECT_EQ(selector.closeRequests, 1) << "the browser closes all the same";
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(plugin->getProcessLock()->getCount(), 0);
    EXPECT_GT(playedLevelDb(), -60.0);
}

// The host saves its session while the walk loads one preset after another
// into the plug-in (the host is not held up by the progress window): the
// state it is given is the sound the user had, an edit not saved included.
TEST_F(MapRebuildWindow, TheHostsStateDuringTheWalkIsTheUsersSound)
{
    makePlugin(2, 6, 25);
    plugin->setParameter(tarn::param::CUT_OFF, 0.123f);
    const std::string before = hostState();
    ASSERT_FALSE(before.empty());
    openMap();
    popups.pick({"Rebuild map..."});
    rig.prompts->setQuestionAnswer(true);

    int asked = 0;
    int other = 0;
    Watcher watcher([&] {
        if (view == nullptr || plugin->getProcessLock()->getCount() == 0)
            return;
        ++asked;
        if (hostState() != before)
            ++other;
    });
    rightClick();

    ASSERT_GT(asked, 0) << "the state was asked during the walk";
    EXPECT_EQ(other, 0) << other << " of " << asked << " states asked during the walk held another sound";
    EXPECT_EQ(hostState(), before) << "the walk gave the sound back";
}

// The host restores a state (a session reopened, an undo) and then automates
// a parameter while the walk loads one preset after another: when the walk
// ends the plug-in plays what the host set last, not the sound it had before
// the walk, and the host's state says so.
TEST_F(MapRebuildWindow, AHostRestoreAndAutomationDuringTheWalkStayAfterIt)
{
    makePlugin(2, 6, 25);
    plugin->setParameter(tarn::param::CUT_OFF, 0.777f);
    const std::string restored = hostState();
    plugin->setParameter(tarn::param::CUT_OFF, 0.123f); // the user's sound before the walk
    openMap();
    popups.pick({"Rebuild map..."});
    rig.prompts->setQuestionAnswer(true);

    bool setDuringTheWalk = false;
    Watcher watcher([&] {
        if (setDuringTheWalk || view == nullptr || plugin->getProcessLock()->getCount() == 0)
            return;
        setDuringTheWalk = true;
        std::vector<char> chunk(restored.begin(), restored.end());
        plugin->setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false);
        plugin->setParameter(tarn::param::VOLUME, 0.42f);
    });
    rightClick();

    ASSERT_TRUE(setDuringTheWalk);
    EXPECT_NEAR(plugin->getParameter(tarn::param::CUT_OFF), 0.777f, 1e-6f) << "the host's restore stays";
    EXPECT_NEAR(plugin->getParameter(tarn::param::VOLUME), 0.42f, 1e-6f) << "the host's automation stays";
    // The same restore and automation without a walk give the same state.
    const std::string after = hostState();
    std::vector<char> chunk(restored.begin(), restored.end());
    plugin->setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false);
    plugin->setParameter(tarn::param::VOLUME, 0.42f);
    EXPECT_TRUE(after == hostState()) << "the host's state after the walk is the state it set";
}
