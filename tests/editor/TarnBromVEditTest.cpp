// The editor object over a plug-in made directly: its rectangle, the library
// poll's rhythm, open and close (also for the host that keeps the interfaces
// across a close), and the hand-over of values, learn states, keys and
// flags from other threads to the idle. The suites that open the editor put
// a window on the X display (Xvfb) and are skipped without one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "editor/TarnBromVEdit.h"
#include "editor/handover/ParameterSlots.h"
#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "editor/panels/TarnBromVClosedControlPanel.h"
#include "editor/panels/TarnBromVpanel.h"
#include "editor/services/UiServices.h"
#include "editor/topbar/TarnBromVBar.h"
#include "platform/vstgui/controls/CTextEdit.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/mapsupport/PresetId.h"
#include "plugin/params/ParamId.h"
#include "presets/midilearn/ControlManager.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/ArtworkFolder.h"
#include "tools/testhost/EditorWindow.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AComponent.h"
#include "widgets/components/AFrame.h"
#include "widgets/controls/AButton.h"
#include "widgets/learn/AMidiLearnPanel.h"
#include "widgets/learn/AMidiLearnWindow.h"

namespace plugin_edit_test {

// Records every call in arrival order, so a test can compare the exact sequence one widget saw:
// parameter values as (index, value) pairs, learn states in a list of their own.
struct Receptor : AParameterReceptor
{
    void parameterChanged(int index, float value) override { values.emplace_back(index, value); }
    void learnStateChanged(float state) override { states.push_back(state); }
    std::vector<std::pair<int, float>> values;
    std::vector<float> states;
};

// A plug-in made directly, with its editor.
struct EditorRig
{
    // With `withLibrary`, the test library is written into `data` before the host creates the
    // plug-in, so creation already reads it. Because `data` is declared before `host` and
    // `plugin`, the folder exists first and is removed last: the plug-in goes first, then the
    // host, then the folder.
    explicit EditorRig(const char* vendor = "Tarn Test Host Vendor", bool withLibrary = false)
    {
        if (withLibrary)
            tarn::test::writeTestLibrary(data);
        testhost::HostConfig config;
        config.vendor = vendor;
        host = std::make_unique<tarn::test::DirectHost>(config);
        plugin = host->create(UiServices::forPlugin());
        // The cast gives null if the plug-in's editor is of another type; the tests that use
        // `editor` assert or dereference it without checking again.
        editor = dynamic_cast<TarnBromVEdit*>(plugin->getGuiEditor());
    }
    // Runs `call` on a thread of its own, as the audio thread calls the editor.
    template <typename Call>
    static void elsewhere(Call call)
    {
        // Joining before returning means everything the call stored on the other thread is visible
        // to the caller once `elsewhere` returns. The tests can then check at once what reached a
        // widget and what waits for the idle.
        std::thread other(call);
        other.join();
    }

    tarn::test::TempDataFolder data;
    std::unique_ptr<tarn::test::DirectHost> host;
    std::unique_ptr<TarnBromV> plugin;
    TarnBromVEdit* editor = nullptr;
};

// The size is asked before any open, as a host does to size the window it will hand the editor.
// 1016 x 743 is also the size `DirectEditorInHostWindow` gives its window.
TEST(TarnBromVEditShell, TheRectangleIsKnownBeforeOpen)
{
    EditorRig rig;
    ASSERT_NE(rig.editor, nullptr);
    EXPECT_EQ(rig.plugin->getEditorInterface(), static_cast<ITarnBromVEdit*>(rig.editor));
    vst::ERect* rect = nullptr;
    ASSERT_TRUE(rig.editor->getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, 1016);
    EXPECT_EQ(rect->bottom - rect->top, 743);
}

// The editor must not start a close, nor leave an interface or frame behind, when `open` never
// ran.
TEST(TarnBromVEditShell, ClosingANeverOpenedEditorChangesNothing)
{
    EditorRig rig;
    rig.editor->close();
    EXPECT_FALSE(rig.editor->isClosing());
    EXPECT_FALSE(rig.editor->isOpen());
    EXPECT_EQ(rig.editor->getGuiInterface(), nullptr);
    EXPECT_EQ(rig.editor->getInstrumentInterface(), nullptr);
    EXPECT_EQ(rig.editor->getFrame(), nullptr);
}

TEST(TarnBromVEditShell, OpenWithoutAWindowBuildsNothing)
{
    EditorRig rig;
    EXPECT_FALSE(rig.editor->open(nullptr));
    EXPECT_EQ(rig.editor->getGuiInterface(), nullptr);
    EXPECT_EQ(rig.editor->getFrame(), nullptr);
}

// Counting polls across 130 idles gives calls 2, 44, 86 and 128: the first poll on the second
// idle, then one every 42 calls (2 + 42 = 44, 44 + 42 = 86, 86 + 42 = 128). The next would be call
// 170, past the loop.
TEST(TarnBromVEditShell, TheLibraryIsPolledOnTheSecondIdleAndEvery42nd)
{
    EditorRig rig;
    std::vector<int> polledOn;
    for (int call = 1; call <= 130; ++call)
    {
        const int before = rig.editor->getLibraryPollCount();
        rig.editor->idle();
        if (rig.editor->getLibraryPollCount() != before)
            polledOn.push_back(call);
    }
    EXPECT_EQ(polledOn, (std::vector<int>{2, 44, 86, 128}));
}

// Every call here comes from another thread while no editor is open. Index 5 is left pending
// rather than shown, and the idle discards it because there is no widget to receive it.
TEST(TarnBromVEditShell, OtherThreadsOnlyStoreValues)
{
    EditorRig rig;
    EditorRig::elsewhere([&] {
        rig.editor->setParameter(5, 0.25f);
        rig.editor->setParameter(ParameterSlots::kSlots + 5, 0.25f);
        rig.editor->keyPressed(60);
        rig.editor->keyReleased(200);
        rig.editor->presetChanged();
        rig.editor->skinChanged();
        rig.editor->closeSoundMap();
    });
    EXPECT_TRUE(rig.editor->isValuePending(5));
    rig.editor->idle(); // closed: nothing to show it on, so it is dropped
    EXPECT_FALSE(rig.editor->isValuePending(5));
}

// ---- with a window ----------------------------------------------------------------

class DirectEditorInHostWindow : public ::testing::Test
{
protected:
    // An unset or empty DISPLAY skips the suite, since the X window below can't be made. `error`
    // carries the reason if creation fails.
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        std::string error;
        window = testhost::EditorWindow::create(1016, 743, 40, 40, &error);
        ASSERT_NE(window, nullptr) << error;
    }
    void makeRig(const char* vendor = "Tarn Test Host Vendor") { rig = std::make_unique<EditorRig>(vendor); }
    // The X window id is passed as the native parent handle, as a host hands its window to `open`.
    bool open() { return rig->editor->open(reinterpret_cast<void*>(window->window())); }
    void idles(int count)
    {
        // Runs the editor's idle `count` times through the window's event loop, so X events such
        // as XTest clicks are handled between idles.
        window->runIdles([this] { rig->editor->idle(); }, count, 2);
    }

    // A user's click (XTest) on the centre of `control` of the closed panel.
    void clickClosedPanel(const AComponent& control)
    {
        const TarnBromVClosedControlPanel* closed = rig->editor->getMainPanel()->getClosedPanel();
        // Closed-panel controls are placed relative to the panel, and the panel relative to the
        // toolkit frame. The frame starts below the top bar, so the bar's height is added to y; x
        // needs no such shift.
        window->click(closed->getX() + control.getX() + control.getWidth() / 2,
                      TarnBromVEdit::kBarHeight + closed->getY() + control.getY() + control.getHeight() / 2);
        idles(2);
    }
    // The closed panel's control of layout row `row`.
    AComponent& closedControl(int row) { return *rig->editor->getMainPanel()->getClosedPanel()->getChild(row); }

    std::unique_ptr<testhost::EditorWindow> window;
    std::unique_ptr<EditorRig> rig;
};

// The frame holds exactly two views, the toolkit frame first and the bar second, so the bar is
// drawn over it. The toolkit frame spans y 31 to 743 below the 31-pixel bar. The main panel is 743
// - 31 = 712 high. The two interfaces point at each other.
TEST_F(DirectEditorInHostWindow, OpenBuildsTheBarAboveTheToolkitFrameAndLinksTheInterfaces)
{
    makeRig();
    ASSERT_TRUE(open());
    TarnBromVEdit& editor = *rig->editor;
    ASSERT_NE(editor.getFrame(), nullptr);
    ASSERT_NE(editor.getToolkitFrame(), nullptr);
    ASSERT_NE(editor.getTopBar(), nullptr);
    ASSERT_NE(editor.getMainPanel(), nullptr);
    EXPECT_EQ(editor.getFrame()->getNbViews(), 2);
    EXPECT_EQ(editor.getFrame()->getView(0), editor.getToolkitFrame());
    EXPECT_EQ(editor.getFrame()->getView(1), editor.getTopBar());
    EXPECT_EQ(editor.getToolkitFrame()->getViewSize(), VSTGUI::CRect(0, 31, 1016, 743));
    EXPECT_EQ(editor.getTopBar()->getViewSize(), VSTGUI::CRect(0, 0, 1016, 31));
    EXPECT_EQ(editor.getToolkitFrame()->getRoot(), editor.getMainPanel());
    EXPECT_EQ(editor.getMainPanel()->getWidth(), 1016);
    EXPECT_EQ(editor.getMainPanel()->getHeight(), 712);
    EXPECT_EQ(editor.getGuiInterface()->getMainPanel(), editor.getMainPanel());
    EXPECT_EQ(editor.getGuiInterface()->getInstrumentInterface(), editor.getInstrumentInterface());
    EXPECT_EQ(editor.getInstrumentInterface()->getGuiInterface(), editor.getGuiInterface());
    editor.close();
}

// Points at y 40 and lower, down to the last pixel (1015, 742), must match background artwork 1000
// unchanged. Points in the top 31 rows match artwork 164, the bar's picture.
TEST_F(DirectEditorInHostWindow, ShowsTheSkinsBackgroundBelowTheBarsPicture)
{
    makeRig();
    ASSERT_TRUE(open());
    idles(4);
    const juce::Image& shown = rig->editor->getFrame()->getImage();
    const juce::Image background = tarn::test::loadArtwork(1000);
    const juce::Image bar = tarn::test::loadArtwork(164);
    ASSERT_TRUE(background.isValid());
    ASSERT_TRUE(bar.isValid());
    for (const auto& [x, y] : {std::pair{10, 40}, {500, 300}, {1010, 700}, {1015, 742}})
        EXPECT_EQ(shown.getPixelAt(x, y).getARGB(), background.getPixelAt(x, y).getARGB()) << x << "," << y;
    for (const auto& [x, y] : {std::pair{1014, 5}, {600, 28}, {1014, 30}})
        EXPECT_EQ(shown.getPixelAt(x, y).getARGB(), bar.getPixelAt(x, y).getARGB()) << x << "," << y;
    tarn::test::TestOutput::savePng(shown, "editor-shell-frame");
    rig->editor->close();
}

// The live count shows that each open builds one GUI interface and each close frees it. A reopen
// therefore builds new interfaces rather than keeping them for this vendor.
TEST_F(DirectEditorInHostWindow, ReopeningBuildsNewFrameContentAndInterfaces)
{
    makeRig();
    const int interfaces = TarnBromVGuiInterface::getLiveCount();
    ASSERT_TRUE(open());
    idles(2);
    EXPECT_EQ(TarnBromVGuiInterface::getLiveCount(), interfaces + 1);
    rig->editor->close();
    EXPECT_EQ(rig->editor->getFrame(), nullptr);
    EXPECT_EQ(rig->editor->getGuiInterface(), nullptr);
    EXPECT_EQ(rig->editor->getInstrumentInterface(), nullptr);
    EXPECT_EQ(rig->editor->getToolkitFrame(), nullptr);
    EXPECT_EQ(TarnBromVGuiInterface::getLiveCount(), interfaces);
    ASSERT_TRUE(open());
    EXPECT_NE(rig->editor->getGuiInterface(), nullptr);
    EXPECT_NE(rig->editor->getToolkitFrame(), nullptr);
    EXPECT_EQ(TarnBromVGuiInterface::getLiveCount(), interfaces + 1);
    rig->editor->close();
}

// For this vendor, close keeps both interfaces (same pointers after reopen) but drops the main
// panel and every registered receptor. Automation after the close, from either thread, therefore
// leaves the widget at its single earlier value. After reopen the host window has one child, so
// the old frame's window was destroyed.
TEST_F(DirectEditorInHostWindow, TheKeepingHostGetsTheSameInterfacesAndNoValueReachesAGoneWidget)
{
    makeRig("DigitalPerformer");
    ASSERT_TRUE(open());
    TarnBromVGuiInterface* gui = rig->editor->getGuiInterface();
    TarnBromVInterface* instrument = rig->editor->getInstrumentInterface();
    Receptor widget;
    gui->registerReceptor(0, &widget);
    rig->editor->setParameter(0, 0.5f);
    ASSERT_EQ(widget.values.size(), 1u);

    rig->editor->close();
    EXPECT_EQ(rig->editor->getGuiInterface(), gui);
    EXPECT_EQ(rig->editor->getInstrumentInterface(), instrument);
    EXPECT_EQ(rig->editor->getToolkitFrame(), nullptr);
    EXPECT_EQ(rig->editor->getMainPanel(), nullptr);
    EXPECT_EQ(gui->getMainPanel(), nullptr);
    EXPECT_EQ(gui->countReceptors(0), 0);
    // Automation after close, on this thread and from another.
    rig->plugin->setParameterAutomated(0, 0.25f);
    EditorRig::elsewhere([&] { rig->plugin->setParameterAutomated(0, 0.75f); });
    rig->editor->idle();
    EXPECT_EQ(widget.values.size(), 1u);

    ASSERT_TRUE(open());
    EXPECT_EQ(rig->editor->getGuiInterface(), gui);
    EXPECT_EQ(rig->editor->getInstrumentInterface(), instrument);
    EXPECT_EQ(gui->getMainPanel(), rig->editor->getMainPanel());
    EXPECT_EQ(rig->editor->getFrame()->getNbViews(), 2);
    idles(2);
    EXPECT_EQ(window->children().size(), 1u); // the old frame's window is gone
    rig->editor->close();
    rig.reset();
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

// An index of 100000 carries a learn state for parameter 0, not a value. On the UI thread it
// reaches the widget at once; from another thread it is held until the idle. Neither case adds
// anything to `values`.
TEST_F(DirectEditorInHostWindow, ALearnStateTravelsAbove100000)
{
    makeRig();
    ASSERT_TRUE(open());
    Receptor widget;
    rig->editor->getGuiInterface()->registerReceptor(0, &widget);
    rig->editor->setParameter(100000, 2.0f);
    EXPECT_EQ(widget.states, std::vector<float>{2.0f});
    EditorRig::elsewhere([&] { rig->editor->setParameter(100000, 1.0f); });
    EXPECT_EQ(widget.states.size(), 1u); // waits for the idle
    rig->editor->idle();
    EXPECT_EQ(widget.states, (std::vector<float>{2.0f, 1.0f}));
    EXPECT_TRUE(widget.values.empty());
    rig->editor->close();
}

// Foreign values are only stored. The UI-thread edit of 5 reaches the widget at once and
// supersedes the stored 0.2, which the idle then drops. The idle applies the rest in ascending
// index order: 3, 7, 9. Index 7 keeps only its last stored value, 0.7.
TEST_F(DirectEditorInHostWindow, TheIdleAppliesForeignValuesInIndexOrderAndNeverOverAnEdit)
{
    makeRig();
    ASSERT_TRUE(open());
    Receptor widget;
    TarnBromVGuiInterface* gui = rig->editor->getGuiInterface();
    for (int index : {3, 5, 7, 9})
        gui->registerReceptor(index, &widget);
    EditorRig::elsewhere([&] {
        rig->editor->setParameter(9, 0.9f);
        rig->editor->setParameter(7, 0.1f);
        rig->editor->setParameter(7, 0.7f); // the later value wins
        rig->editor->setParameter(3, 0.3f);
        rig->editor->setParameter(5, 0.2f);
    });
    EXPECT_TRUE(widget.values.empty());
    rig->editor->setParameter(5, 0.5f); // an edit on the UI thread, newer than 0.2
    ASSERT_EQ(widget.values.size(), 1u);
    rig->editor->idle();
    EXPECT_EQ(widget.values, (std::vector<std::pair<int, float>>{{5, 0.5f}, {3, 0.3f}, {7, 0.7f}, {9, 0.9f}}));
    rig->editor->close();
}

TEST_F(DirectEditorInHostWindow, AProgramChangeOverlappingAnIdleLeavesTheLoadedPresetClean)
{
    makeRig();
    ASSERT_TRUE(open());
    idles(2);
    TarnBromVBar* bar = rig->editor->getTopBar();
    ASSERT_FALSE(bar->isModified());
    // The audio thread loads a preset while the idle applies its first
    // values: the rest of them (an index the idle has passed) and the
    // preset-change notice come in between.
    struct LoadFinisher : AParameterReceptor
    {
        // `std::exchange` lets only the first value the idle applies fire the foreign load; later
        // calls, including those caused by the load itself, do nothing more.
        void parameterChanged(int, float) override
        {
            if (std::exchange(finish, false))
                EditorRig::elsewhere([this] {
                    editor->setParameter(tarn::param::CUT_OFF, 0.42f);
                    editor->presetChanged();
                });
        }
        void learnStateChanged(float) override {}
        TarnBromVEdit* editor = nullptr;
        bool finish = true;
    } finisher;
    finisher.editor = rig->editor;
    constexpr int kLateIndex = 200; // taken after CUT_OFF's word of slots
    rig->editor->getGuiInterface()->registerReceptor(kLateIndex, &finisher);
    // Storing a value for index 200 from another thread makes the next idle apply it, which
    // triggers the finisher partway through that idle's pass over the values.
    EditorRig::elsewhere([&] { rig->editor->setParameter(kLateIndex, 0.5f); });
    idles(3);
    EXPECT_FALSE(finisher.finish);
    EXPECT_FALSE(bar->isModified()) << "the loaded preset is clean";
    rig->editor->close();
}

// A press on the sound map loads its neighbours, then sets the blend: the top
// bar shows the preset it names as modified, whatever the loads' clean
// marks; a preset loaded after the blend is clean again.
TEST_F(DirectEditorInHostWindow, ABlendAfterItsLoadsShowsItsPresetModified)
{
    rig = std::make_unique<EditorRig>("Tarn Test Host Vendor", true);
    ASSERT_TRUE(open());
    idles(2);
    TarnBromVBar* bar = rig->editor->getTopBar();
    TarnBromV& plugin = *rig->plugin;
    auto presetField = [bar] { return std::string(static_cast<VSTGUI::CTextEdit*>(bar->getControl(5003))->getText()); };
    // Two loads of presets (0,0,1) and (0,0,0), then a changed cutoff and a modified mark. This
    // mirrors a map press that loads neighbours and sets a blend, which must leave preset (0,0,0)
    // shown as modified.
    auto blend = [&plugin] {
        plugin.loadPresetById(tarn::makePresetId(0, 0, 1));
        plugin.loadPresetById(tarn::makePresetId(0, 0, 0));
        tarn::PresetRecord mixed = plugin.getCurrentPreset();
        mixed.CUT_OFF = 0.123f;
        plugin.setCurrentPreset(mixed);
        plugin.markSoundModified();
    };

    blend();
    idles(3);
    // Zeroed 64-byte buffers for the three names the plug-in reports; the third is the preset
    // name, "L0".
    char names[3][64] = {};
    plugin.getCurrentNames(names[0], names[1], names[2]);
    EXPECT_TRUE(bar->isModified());
    EXPECT_EQ(std::string(names[2]), "L0");
    EXPECT_EQ(presetField(), "* L0");

    plugin.loadPresetById(tarn::makePresetId(0, 0, 1));
    idles(3);
    EXPECT_FALSE(bar->isModified()) << "a load after the blend is clean";

    // A load that follows a blend before the idle wins too.
    blend();
    // The load comes right after the blend, before any idle has shown the blend, and must still
    // leave the bar clean.
    plugin.loadPresetById(tarn::makePresetId(0, 0, 1));
    idles(3);
    EXPECT_FALSE(bar->isModified());
    rig->editor->close();
}

TEST_F(DirectEditorInHostWindow, AnAudioThreadHammeringTheEditorMeetsFiftyOpensAndCloses)
{
    makeRig();
    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    // Floods the editor interface from another thread for as long as the test runs. Each round
    // covers values for indices 0 to 259, learn states 100000 to 100259, note on and off for 36 to
    // 95, and a preset-change notice.
    std::thread audio([&] {
        ITarnBromVEdit* editor = rig->plugin->getEditorInterface();
        while (!stop.load())
        {
            for (int index = 0; index < 260; ++index)
            {
                editor->setParameter(index, static_cast<float>(index % 7) / 7.0f);
                editor->setParameter(100000 + index, 1.0f);
            }
            for (int note = 36; note < 96; ++note)
            {
                editor->keyPressed(note);
                editor->keyReleased(note);
            }
            editor->presetChanged();
            ++rounds;
        }
    });
    // The audio thread stops however the test ends: a thread still running
    // when an assertion below returns would abort the process, and with it
    // the report of what failed.
    struct StopAtExit
    {
        // Declared after `audio`, so this is destroyed first. It joins the thread before `audio`'s
        // destructor runs, which would end the process on a thread still joinable.
        ~StopAtExit()
        {
            stop = true;
            thread.join();
        }
        std::atomic<bool>& stop;
        std::thread& thread;
    } stopAtExit{stop, audio};
    // After every open, idle and close, the live component count must return to this figure. A
    // component leaked or freed twice under the concurrent calls shows up as a cycle number.
    const int components = AComponent::getLiveCount();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        ASSERT_TRUE(open()) << cycle;
        idles(3);
        rig->editor->close();
        ASSERT_EQ(AComponent::getLiveCount(), components) << cycle;
    }
    // A positive count shows the audio thread really ran alongside the cycles; the last check
    // shows no X window outlived them.
    EXPECT_GT(rounds.load(), 0);
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

// The close request is only recorded during the call; the window goes at the next idle. A request
// still pending when the editor closes must be dropped, or it would close the browser the new
// editor opens.
TEST_F(DirectEditorInHostWindow, TheBrowsersCloseRequestTakesItsWindowAtTheIdleAndNoLaterOne)
{
    makeRig();
    ASSERT_TRUE(open());
    TarnBromVBar* bar = rig->editor->getTopBar();
    ASSERT_NE(bar, nullptr);
    bar->toggleBrowserWindow(rig->plugin.get());
    ASSERT_NE(bar->getBrowserWindow(), nullptr);

    // The browser asks through the plug-in, from inside its own code: the
    // window goes at the editor's next idle.
    rig->plugin->closeSoundMapWindow();
    EXPECT_NE(bar->getBrowserWindow(), nullptr) << "not while the browser's call runs";
    idles(1);
    EXPECT_EQ(bar->getBrowserWindow(), nullptr);

    // A request that the editor's close overtook does not reach the window
    // the next editor's toggle makes.
    bar->toggleBrowserWindow(rig->plugin.get());
    rig->plugin->closeSoundMapWindow();
    rig->editor->close();
    ASSERT_TRUE(open());
    bar = rig->editor->getTopBar();
    bar->toggleBrowserWindow(rig->plugin.get());
    idles(2);
    EXPECT_NE(bar->getBrowserWindow(), nullptr);
    rig->editor->close();
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

TEST_F(DirectEditorInHostWindow, TheLearnWindowOpensFromAKnobOnceAndGoesWithItsCloseBoxOrTheEditor)
{
    constexpr int kTuneRow = 1;
    constexpr int kCutOffRow = 30;
    // These assertions pin the layout rows used below to TUNE and CUT_OFF, so a changed layout
    // fails here rather than clicking the wrong knob.
    ASSERT_EQ(tarn::kClosedPanelRows[kTuneRow].parameter, tarn::param::TUNE);
    ASSERT_EQ(tarn::kClosedPanelRows[kCutOffRow].parameter, tarn::param::CUT_OFF);
    makeRig();
    rig->plugin->setPanelState(0);
    const int components = AComponent::getLiveCount();
    ASSERT_TRUE(open());
    idles(3);
    const int openComponents = AComponent::getLiveCount();
    rig->plugin->getControlManager().setLearning(true);
    TarnBromVInterface* face = rig->editor->getInstrumentInterface();

    clickClosedPanel(closedControl(kTuneRow));
    ASSERT_NE(face->getLearnWindow(), nullptr);
    EXPECT_EQ(face->getLearnWindow()->getPanel()->getParameter(), tarn::param::TUNE);
    // Clicking a second knob while learning must reuse the one window for the new parameter: the
    // live count stays at this figure, and the window is the main panel's popup.
    const int withWindow = AComponent::getLiveCount();
    clickClosedPanel(closedControl(kCutOffRow));
    AMidiLearnWindow* learn = face->getLearnWindow();
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->getPanel()->getParameter(), tarn::param::CUT_OFF);
    EXPECT_EQ(rig->editor->getMainPanel()->getPopup(), learn);
    EXPECT_EQ(AComponent::getLiveCount(), withWindow) << "one learn window";
    idles(2);
    tarn::test::TestOutput::savePng(rig->editor->getFrame()->getImage(), "learn-window-in-editor");

    // Its close box: hidden by the click, deleted by the idle that handled it.
    window->click(learn->getX() + learn->getCloseButton()->getX() + AMidiLearnWindow::kCloseSize / 2,
                  TarnBromVEdit::kBarHeight + learn->getY() + learn->getCloseButton()->getY()
                      + AMidiLearnWindow::kCloseSize / 2);
    // The click only hides the window; the following idles delete it. The count returns to the
    // open editor's figure, and learning stays on.
    idles(2);
    EXPECT_EQ(face->getLearnWindow(), nullptr);
    EXPECT_EQ(rig->editor->getMainPanel()->getPopup(), nullptr);
    EXPECT_EQ(AComponent::getLiveCount(), openComponents);
    EXPECT_TRUE(rig->plugin->getControlManager().isLearning());

    // The editor closes with a window shown: nothing is left.
    clickClosedPanel(closedControl(kTuneRow));
    ASSERT_NE(face->getLearnWindow(), nullptr);
    // Closing with a learn window shown frees every component, back to the count before open. The
    // idle after it leaves no X window below the host's.
    rig->editor->close();
    EXPECT_EQ(AComponent::getLiveCount(), components);
    idles(1);
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

// For the interface-keeping vendor, the same interface survives the close without its learn
// window. A click after reopening makes a fresh one, and the next close removes it again.
TEST_F(DirectEditorInHostWindow, TheKeepingHostKeepsNoLearnWindowAcrossAClose)
{
    makeRig("DigitalPerformer");
    rig->plugin->setPanelState(0);
    ASSERT_TRUE(open());
    idles(3);
    rig->plugin->getControlManager().setLearning(true);
    TarnBromVInterface* face = rig->editor->getInstrumentInterface();
    clickClosedPanel(closedControl(30));
    ASSERT_NE(face->getLearnWindow(), nullptr);
    rig->editor->close();
    ASSERT_EQ(rig->editor->getInstrumentInterface(), face);
    EXPECT_EQ(face->getLearnWindow(), nullptr);
    // Automation and idles after the close reach no widget.
    rig->plugin->setParameterAutomated(tarn::param::CUT_OFF, 0.75f);
    EditorRig::elsewhere([&] { rig->plugin->setParameterAutomated(tarn::param::CUT_OFF, 0.25f); });
    rig->editor->idle();
    ASSERT_TRUE(open());
    idles(2);
    clickClosedPanel(closedControl(30));
    EXPECT_NE(face->getLearnWindow(), nullptr);
    rig->editor->close();
    EXPECT_EQ(face->getLearnWindow(), nullptr);
}

} // namespace plugin_edit_test
