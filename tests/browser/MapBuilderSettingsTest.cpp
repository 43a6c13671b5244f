// The "Generation settings" dialog: its children as built, the weights by
// key, and (under a display) the real dialog ended by OK or Escape.
#include "browser/map/MapBuilderSettings.h"
#include "browser/look/CMapLookAndFeel.h"
#include "plugin/process/JuceEnvironment.h"
#include "soundmap/SoundMapWeights.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarn;
using tarn::test::SoundMapViewRig;

namespace {

// Fixture for the tests that build MapBuilderSettings directly, with no display needed; the rig
// lives as long as each test, and TearDown resets the shared SoundMapWeights so weights stored by
// one test never reach the next.
class Settings : public ::testing::Test
{
protected:
    void TearDown() override { SoundMapWeights::shared().reset(); }
    SoundMapViewRig rig;
};

} // namespace

// Checks the dialog as constructed: nine children in a fixed order, four label and slider rows 24
// pixels apart, then the OK button. Row 2's label, for example, sits at y = 8 + 24 * 2 = 56.
TEST_F(Settings, ChildrenLookAndSize)
{
    MapBuilderSettings settings;
    EXPECT_EQ(settings.getBounds(), juce::Rectangle<int>(0, 0, 500, 220));
    // The four rows alternate a label and a slider, and the OK button comes last. Every label
    // shares the name "new label", so the row loop below reaches each one through getLabel rather
    // than by name.
    const char* names[9] = {"new label",
                            "slider inst",
                            "new label",
                            "slider attribs",
                            "new label",
                            "slider params",
                            "new label",
                            "slider matrix",
                            "new button"};
    ASSERT_EQ(settings.getNumChildComponents(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(settings.getChildComponent(i)->getName(), names[i]) << i;
    const char* texts[4] = {"Instrument Weight:", "Attributes Weight:", "Parameters Weight:", "Matrix Weight:"};
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        juce::Label& label = settings.getLabel(row);
        EXPECT_EQ(label.getText(), texts[row]);
        EXPECT_EQ(label.getFont().getHeight(), 15.0f);
        EXPECT_FALSE(label.getFont().isBold());
        EXPECT_EQ(label.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FALSE(label.isEditableOnSingleClick());
        EXPECT_FALSE(label.isEditableOnDoubleClick());
        EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(220, 224, 223));
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(8, 8 + 24 * row, 150, 24));
        juce::Slider& slider = settings.getSlider(row);
        EXPECT_EQ(slider.getMinimum(), 0.0);
        EXPECT_EQ(slider.getMaximum(), 10.0);
        EXPECT_EQ(slider.getInterval(), 0.0);
        EXPECT_EQ(slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
        // Asserts that the slider's text box is editable.
        EXPECT_FALSE(slider.isTextBoxEditable() == false);
        EXPECT_EQ(slider.getTextBoxWidth(), 80);
        EXPECT_EQ(slider.getTextBoxHeight(), 20);
        EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(184, 8 + 24 * row, 280, 24));
    }
    juce::TextButton& ok = settings.getOkButton();
    EXPECT_EQ(ok.getButtonText(), "OK");
    EXPECT_EQ(ok.getBounds(), juce::Rectangle<int>(209, 144, 150, 24));
    EXPECT_EQ(ok.findColour(juce::TextButton::buttonColourId), juce::Colour(41, 43, 42));
    EXPECT_EQ(ok.findColour(juce::TextButton::textColourOnId), juce::Colour(220, 224, 223));

    // The map look and feel is set only for the paint and cleared straight after it, so settings
    // holds no pointer to it once the paint is done.
    settings.setLookAndFeel(&getMapLookAndFeel());
    const juce::Image picture = SoundMapViewRig::paint(settings);
    settings.setLookAndFeel(nullptr);
    tarn::test::TestOutput::savePng(picture, "generation-settings");
    // The sample point lies right of every slider (they end at x 464) and below the OK button (it
    // ends at y 168). It must match the button's colour 41, 43, 42, which is 0x29, 0x2b, 0x2a in
    // hex.
    EXPECT_EQ(tarn::test::ImageProbe::rgbAt(picture, 490, 200), 0x292b2au);
}

// Each key is tied to one slider row: setWeight moves that slider, and getWeight reads the same
// value back.
TEST_F(Settings, WeightsByKey)
{
    MapBuilderSettings settings;
    const struct
    {
        const char* key;
        float value;
        int row;
    } table[] = {{"Inst", 2.5f, 0}, {"Att", 0.0f, 1}, {"Par", 9.75f, 2}, {"Matx", 10.0f, 3}};
    for (const auto& row : table)
    {
        settings.setWeight(row.key, row.value);
        EXPECT_EQ(settings.getWeight(row.key), row.value) << row.key;
        EXPECT_EQ(settings.getSlider(row.row).getValue(), row.value) << row.key;
    }
    // A key that differs only in case, and an empty key, must change no row; Inst still reads 2.5
    // afterwards.
    settings.setWeight("inst", 7.0f);
    settings.setWeight("", 7.0f);
    EXPECT_EQ(settings.getWeight("Inst"), 2.5f) << "keys are exact";
    // A key that matches no row reads as 0.
    EXPECT_EQ(settings.getWeight("Other"), 0.0f);
    // Values beyond the range are held at its ends.
    settings.setWeight("Par", 12.0f);
    EXPECT_EQ(settings.getWeight("Par"), 10.0f);
    // Without a dialog around it, OK does nothing.
    settings.buttonClicked(&settings.getOkButton());
    // Pumping gives any message that the click might post a chance to run before the test ends.
    SoundMapViewRig::pump();
}

// The runner stands in for the modal dialog. The first runner returns 0, not the OK result, so its
// change to Matx must be dropped and the callback must not run. The second runner returns the OK
// result, so its change is stored.
TEST_F(Settings, EditingThroughTheRunnerStoresOnlyOnOk)
{
    // The asserted values are the ones the dialog was seeded with from the shared weights at the
    // start of the test.
    MapBuilderSettings::setDialogRunnerForTest([](MapBuilderSettings& s, juce::Component*) {
        EXPECT_EQ(s.getWeight("Inst"), 1.0f);
        EXPECT_EQ(s.getWeight("Att"), 10.0f);
        EXPECT_EQ(s.getWeight("Par"), 7.0f);
        EXPECT_EQ(s.getWeight("Matx"), 2.0f);
        s.setWeight("Matx", 0.0f);
        return 0;
    });
    int stored = 0;
    // The runner answers inside the call, so editMapWeights has no window left to return.
    EXPECT_EQ(editMapWeights(nullptr, [&stored] { ++stored; }), nullptr) << "answered before it returned";
    EXPECT_EQ(stored, 0);
    // Matx keeps the 2 it had before, because the first runner did not return the OK result.
    EXPECT_EQ(SoundMapWeights::shared().read().matx, 2.0f);
    MapBuilderSettings::setDialogRunnerForTest([](MapBuilderSettings& s, juce::Component*) {
        s.setWeight("Matx", 0.0f);
        return MapBuilderSettings::kMapWeightOkResult;
    });
    EXPECT_EQ(editMapWeights(nullptr, [&stored] { ++stored; }), nullptr);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(SoundMapWeights::shared().read().matx, 0.0f) << "0 is a weight too";
    // Clears the runner so that later tests reach the real dialog.
    MapBuilderSettings::setDialogRunnerForTest({});
}

namespace {

// The dialog window showing a MapBuilderSettings, or null.
juce::DialogWindow* settingsDialog()
{
    // Scans the top-level windows for a DialogWindow whose content is a MapBuilderSettings and
    // returns the first match.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (dynamic_cast<MapBuilderSettings*>(window->getContentComponent()) != nullptr)
                return window;
    return nullptr;
}

// Acts on the dialog once it is up, from JUCE's dispatch.
class DialogUser : public juce::Timer
{
public:
    // Polls every 20 ms from the message thread until the dialog appears.
    explicit DialogUser(std::function<void(juce::DialogWindow&, MapBuilderSettings&)> act) : action(std::move(act))
    {
        startTimer(20);
    }
    ~DialogUser() override { stopTimer(); }
    void timerCallback() override
    {
        if (juce::DialogWindow* window = settingsDialog())
        {
            // The timer stops before the action runs, so the action runs once, even if the dialog
            // is still up on a later tick.
            stopTimer();
            action(*window, *dynamic_cast<MapBuilderSettings*>(window->getContentComponent()));
        }
    }

private:
    std::function<void(juce::DialogWindow&, MapBuilderSettings&)> action;
};

// Fixture for the tests that need a real window; it skips without a display and resets the shared
// weights afterwards.
class GenerationSettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (JuceEnvironment::isHeadless())
            GTEST_SKIP() << "needs a display";
        JuceEnvironment::startWindowing();
    }
    void TearDown() override { SoundMapWeights::shared().reset(); }
    SoundMapViewRig rig;
};

} // namespace

// Launches the dialog directly, bypassing editMapWeights. The content is non-owned, so the window
// never deletes the stack object. The attached callback records the modal result, and 200 ms of
// dispatch lets the click's exit reach it.
TEST_F(GenerationSettingsWindow, OkEndsAnAsynchronousDialogWith1234)
{
    MapBuilderSettings settings;
    int result = -1;
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned(&settings);
    options.dialogTitle = MapBuilderSettings::kTitle;
    juce::DialogWindow* window = options.launchAsync();
    ASSERT_NE(window, nullptr);
    juce::ModalComponentManager::getInstance()->attachCallback(
        window, juce::ModalCallbackFunction::create([&](int r) { result = r; }));
    settings.getOkButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_EQ(result, MapBuilderSettings::kMapWeightOkResult);
}

// Opens the dialog and lets JUCE's dispatch run (as the host's idles do)
// until it has gone; true when `stored` ran.
bool editAndAnswer(juce::Component& around)
{
    bool stored = false;
    // The answer arrives later from the dispatch loop; the lambda captures the local stored, so it
    // must run before this function returns.
    juce::Component* shown = editMapWeights(&around, [&stored] { stored = true; });
    EXPECT_NE(shown, nullptr) << "the dialog shows when the call returns";
    EXPECT_EQ(shown, settingsDialog());
    // Pumps at most 200 times while the dialog is up; the DialogUser timer fires during these
    // pumps and answers the dialog.
    for (int wait = 0; wait < 200 && settingsDialog() != nullptr; ++wait)
        SoundMapViewRig::pump();
    EXPECT_EQ(settingsDialog(), nullptr) << "answered";
    delete settingsDialog(); // drops the answer, which would reach `stored`
    return stored;
}

// Two openings share the shared weights: the first one stores on OK, and the second must show
// those values and keep them when Escape is pressed.
TEST_F(GenerationSettingsWindow, TheDialogStoresOnOkAndKeepsOnEscape)
{
    juce::Component around;
    around.setBounds(100, 100, 641, 542);
    juce::String title;
    bool centred = false;
    {
        DialogUser user([&](juce::DialogWindow& window, MapBuilderSettings& settings) {
            title = window.getName();
            // The two-pixel tolerance absorbs the rounding of centring when the widths of the
            // dialog and the parent differ by an odd amount.
            centred = std::abs(window.getBounds().getCentreX() - around.getBounds().getCentreX()) <= 2;
            tarn::test::TestOutput::savePng(window.createComponentSnapshot(window.getLocalBounds()),
                                            "generation-settings-window");
            settings.setWeight("Inst", 0.0f);
            settings.setWeight("Par", 3.5f);
            settings.getOkButton().triggerClick();
        });
        EXPECT_TRUE(editAndAnswer(around));
    }
    EXPECT_EQ(title, "Generation settings");
    EXPECT_TRUE(centred);
    EXPECT_EQ(SoundMapWeights::shared().read().inst, 0.0f);
    EXPECT_EQ(SoundMapWeights::shared().read().par, 3.5f);
    EXPECT_EQ(settingsDialog(), nullptr);

    // A second opening shows the first one's values; Escape keeps them.
    float shownPar = -1.0f;
    {
        DialogUser user([&](juce::DialogWindow& window, MapBuilderSettings& settings) {
            shownPar = settings.getWeight("Par");
            settings.setWeight("Par", 9.0f);
            // The call goes through Component, where keyPressed is public; virtual dispatch still
            // reaches the dialog's own key handling.
            static_cast<juce::Component&>(window).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        });
        EXPECT_FALSE(editAndAnswer(around));
    }
    // 3.5 shows that the second dialog was seeded from the stored weights; par is still 3.5
    // because Escape discards the 9.
    EXPECT_EQ(shownPar, 3.5f);
    EXPECT_EQ(SoundMapWeights::shared().read().par, 3.5f);
    EXPECT_EQ(settingsDialog(), nullptr);
}
