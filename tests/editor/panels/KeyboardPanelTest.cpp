// The keyboard panel: its controls where the layout puts them, each one
// edited by a user's gesture through the frame, the pitch wheel's way back
// to the middle, the keys the plug-in plays, and the about box.
#include "editor/panels/TarnBromVKeyboardPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugin/params/ParamId.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/ui/editor/PanelGestures.h"
#include "tests/support/ui/editor/PanelRowsCheck.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "widgets/keyboard/ATarnBromKeyboard.h"
#include "widgets/knobs/AKnob.h"

namespace tarn {
namespace {

using test::PanelGestures;

// Builds the keyboard panel over the scene's instrument and gui, at the origin and at the scene's
// own 1016 x 288 size, so frame coordinates and panel coordinates coincide.
class KeyboardPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<TarnBromVKeyboardPanel>(&scene.instrument, &scene.gui);
        panel->setBounds(0, 0, 1016, 288);
        scene.add(panel.get(), 0, 0);
    }
    // Takes the panel out of the scene's root before destroying it, so the root never holds a
    // freed panel.
    void TearDown() override
    {
        scene.root->removeAll();
        panel.reset();
    }

    test::WidgetScene scene{1016, 288};
    std::shared_ptr<RecordingPromptService> prompts = std::make_shared<RecordingPromptService>();
    // Declared after prompts, so it is destroyed before the recorder it refers to; while it lives,
    // the prompts a test causes reach prompts.
    PromptScope promptScope{*prompts};
    std::unique_ptr<TarnBromVKeyboardPanel> panel;
};

// Child i must be widget i and be visible and enabled; child 9 is the keyboard.
TEST_F(KeyboardPanel, HoldsTheLayoutsControlsInItsOrderAndPlaces)
{
    test::expectBuiltFromRows(*panel, kKeyboardPanelRows, kKeyboardPanelRowCount);
    for (int i = 0; i < panel->getChildCount(); ++i)
    {
        EXPECT_EQ(panel->getChild(i), panel->getWidgets().at(i));
        EXPECT_TRUE(panel->getChild(i)->isVisible());
        EXPECT_TRUE(panel->getChild(i)->isEnabled());
    }
    EXPECT_EQ(panel->getChild(9), panel->getKeyboard());
}

// For each row that has a parameter, operates the control at the middle of its layout rectangle;
// the gesture must cause at least one setParameter, and every one of them must carry that row's
// parameter.
TEST_F(KeyboardPanel, EveryControlEditsItsParameterUnderTheMouse)
{
    test::PopupRecorder popups;
    for (int i = 0; i < kKeyboardPanelRowCount; ++i)
    {
        const PanelControlRow& row = kKeyboardPanelRows[i];
        if (row.parameter == kNoParameter)
            continue;
        SCOPED_TRACE("parameter " + std::to_string(row.parameter));
        scene.instrument.clearCalls();
        const VSTGUI::CRect rect = PanelGestures::rowRect(row);
        PanelGestures::operate(
            *scene.frame, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, panel->getChild(i), popups);
        const auto sets = scene.instrument.callsNamed("setParameter");
        ASSERT_FALSE(sets.empty());
        for (const auto& call : sets)
            EXPECT_EQ(call.index, row.parameter);
    }
}

// With learning on, a click at each control's middle sets nothing and asks the instrument exactly
// once to open the learn window for that parameter.
TEST_F(KeyboardPanel, WhileLearningAPressOpensTheLearnWindowInstead)
{
    scene.instrument.learning = true;
    test::PopupRecorder popups;
    for (int i = 0; i < kKeyboardPanelRowCount; ++i)
    {
        const PanelControlRow& row = kKeyboardPanelRows[i];
        if (row.parameter == kNoParameter)
            continue;
        scene.instrument.clearCalls();
        const VSTGUI::CRect rect = PanelGestures::rowRect(row);
        PanelGestures::click(*scene.frame, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        EXPECT_EQ(scene.instrument.count("setParameter"), 0) << row.parameter;
        const auto opened = scene.instrument.callsNamed("openLearnWindowBeside");
        ASSERT_EQ(opened.size(), 1u) << row.parameter;
        EXPECT_EQ(opened[0].index, row.parameter);
    }
}

TEST_F(KeyboardPanel, TheKeyboardPlaysAndTheAboutZoneShowsTheAboutBox)
{
    // Middle C's white key (key 24, an octave of 231 pixels right of key 12
    // at 132), low on the keyboard at (133, 76).
    PanelGestures::click(*scene.frame, 133 + 363 + 16, 76 + 160);
    // The click at (512, 236) gives a single noteOn for note 60 with x 64, its release gives the
    // noteOff, and no prompt shows.
    const auto notes = scene.instrument.callsNamed("noteOn");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].index, 60);
    EXPECT_EQ(notes[0].x, 64);
    EXPECT_EQ(scene.instrument.count("noteOff"), 1);
    EXPECT_TRUE(prompts->prompts().empty());

    // The middle of the about zone; the box must be a message with the info icon, one OK button,
    // the build's title and aboutText().
    PanelGestures::click(*scene.frame, 79 + 63, 5 + 27);
    const auto shown = prompts->prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "message");
    EXPECT_EQ(shown[0].icon, tarn::PromptService::Icon::info) << "information, not a warning";
    EXPECT_EQ(shown[0].buttons, "OK");
    EXPECT_EQ(shown[0].title, "Tarn V2");
    EXPECT_EQ(shown[0].message, TarnBromVKeyboardPanel::aboutText());
}

TEST_F(KeyboardPanel, AboutTextsOfBothBuilds)
{
    EXPECT_EQ(TarnBromVKeyboardPanel::aboutTitle(false), "Tarn V2");
    EXPECT_EQ(TarnBromVKeyboardPanel::aboutTitle(true), "Tarn V2 EFX");
    const std::string text = TarnBromVKeyboardPanel::aboutText();
    // The text must start with the version and "build ". The marker "    64-bit\n" is 11
    // characters long, so bits + 11 is where the revision line starts, and that line must not be
    // empty.
    EXPECT_EQ(text.rfind("2.6.3 - build ", 0), 0u) << text;
    const size_t bits = text.find("    64-bit\n");
    ASSERT_NE(bits, std::string::npos) << text;
    const size_t revisionEnd = text.find('\n', bits + 11);
    ASSERT_NE(revisionEnd, std::string::npos);
    EXPECT_GT(revisionEnd, bits + 11) << "a revision, or \"unknown\"";
    // The line after the revision opens with "(", the text ends with ")", and " / " appears
    // somewhere in it.
    EXPECT_EQ(text.substr(revisionEnd + 1, 1), "(");
    EXPECT_EQ(text.back(), ')');
    EXPECT_NE(text.find(" / "), std::string::npos);
}

TEST_F(KeyboardPanel, ThePitchWheelGlidesBackToTheMiddleWithin200Ms)
{
    // The clock stays at 100000 ms until it is advanced, so each idle below sees exactly 20 ms
    // more.
    test::FrozenClock clock(100000);
    scene.instrument.values[param::PITCH_WHEEL_CONTROL] = 0.5f;
    const VSTGUI::CRect wheel = PanelGestures::rowRect(kKeyboardPanelRows[1]);
    ASSERT_EQ(kKeyboardPanelRows[1].parameter, param::PITCH_WHEEL_CONTROL);
    // Dragging 40 pixels up from the wheel's middle moves it from 0.5 to past 0.75.
    PanelGestures::drag(*scene.frame, (wheel.left + wheel.right) / 2, (wheel.top + wheel.bottom) / 2, 0, -40);
    EXPECT_GT(scene.instrument.values[param::PITCH_WHEEL_CONTROL], 0.75f);
    for (int ms = 0; ms < 200; ms += 20)
    {
        clock.advance(20);
        panel->idle();
    }
    // The ten idles cover 200 ms; one more, at 220 ms, must find the wheel back at exactly 0.5.
    clock.advance(20);
    panel->idle();
    EXPECT_FLOAT_EQ(scene.instrument.values[param::PITCH_WHEEL_CONTROL], 0.5f);
}

TEST_F(KeyboardPanel, ShowsOnlyTheNotesItsKeysCarry)
{
    ATarnBromKeyboard* keyboard = panel->getKeyboard();
    struct Case
    {
        int note;
        bool shown;
    };
    // The notes shown run from 41 to 84: 40 and 85, just outside, change no key, while 41 and 84
    // each light one.
    for (const Case& c : {Case{40, false}, Case{41, true}, Case{84, true}, Case{85, false}})
    {
        SCOPED_TRACE(c.note);
        // Sums every key's state before and after, so a shown note must turn on exactly one key
        // and no other.
        int before = 0;
        for (int key = 0; key < ATarnBromKeyboard::kKeyCount; ++key)
            before += keyboard->getKeyState(key);
        panel->showKeyDown(c.note);
        int after = 0;
        for (int key = 0; key < ATarnBromKeyboard::kKeyCount; ++key)
            after += keyboard->getKeyState(key);
        EXPECT_EQ(after - before, c.shown ? 1 : 0);
        if (c.shown)
        {
            // The lit key is the note minus kNoteOffset.
            EXPECT_EQ(keyboard->getKeyState(c.note - ATarnBromKeyboard::kNoteOffset), 1);
        }
        panel->showKeyUp(c.note);
        EXPECT_EQ(keyboard->getKeyState(c.note - ATarnBromKeyboard::kNoteOffset), 0);
    }
}

} // namespace
} // namespace tarn
