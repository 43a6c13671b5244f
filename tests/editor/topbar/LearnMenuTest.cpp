// The top bar's MIDI-learn button and configuration menu over a control
// folder in a temporary data folder; every box goes through the recording
// prompt service, every popup through the popup recorder.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/topbar/LearnMenuSupport.h"
#include "editor/topbar/LearnMenuSupportListener.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/views/CViewContainer.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"

using namespace VSTGUI;
using tarn::PromptScope;
using tarn::PromptService;
using tarn::RecordingPromptService;
using tarn::test::PopupRecorder;

namespace {

// The bar's part: hands every control change to the learn support and
// counts the learn window's dismissals.
class LearnMenuTest : public ::testing::Test, public CControlListener, public LearnMenuSupportListener
{
protected:
    // The menu later shows Pads ticked, so the configuration created last is current when each
    // test starts.
    void SetUp() override
    {
        manager.loadControlFolder(juce::File(folder.path("control").string()));
        manager.createMap("Bass");
        manager.createMap("Pads");
    }

    // The menu sits at 961..973 and the button at 927..961 in the 1016-wide bar. This fixture is
    // the control listener, so each control change comes back through valueChanged below.
    void build() { support.build(CRect(961, 0, 973, 24), CRect(927, 0, 961, 24), this, bar.get(), &manager); }
    // Hands the change to the support together with the manager, as the bar would.
    void valueChanged(CControl* control) override { support.valueChanged(control, &manager); }
    // Tests compare this count before and after an action, so each dismissal must add exactly one.
    void dismissLearnWindow() override { ++dismissals; }

    // The menu's entries as the popup shows them, a "*" after checked ones.
    std::vector<std::string> shownEntries()
    {
        // The recorder is made before takeFocus so that it records the popup that call opens.
        PopupRecorder recorder;
        support.getMenu()->takeFocus();
        std::vector<std::string> titles;
        for (const PopupRecorder::Entry& e : recorder.lastPopup())
            titles.push_back(e.separator ? "-" : e.title + (e.ticked ? "*" : ""));
        return titles;
    }
    void choose(const std::string& entry)
    {
        PopupRecorder recorder;
        // Preloads the entry to pick. takeFocus must report true, or the chosen entry did not open
        // the menu.
        recorder.pick({entry});
        ASSERT_TRUE(support.getMenu()->takeFocus()) << entry;
    }
    void clickLearn()
    {
        COnOffButton* button = support.getLearnButton();
        // Flips the value across the 0.5 midpoint, so 1.0 becomes 0.0 and anything at or below 0.5
        // becomes 1.0. valueChanged then notifies the button's listener, as a click would.
        button->setValue(button->getValue() > 0.5f ? 0.0f : 1.0f);
        button->valueChanged();
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> seen;
        for (const RecordingPromptService::Prompt& p : prompts->prompts())
            seen.push_back(p.kind + ": " + p.title + " / " + p.message + " [" + p.buttons + "]");
        return seen;
    }
    std::string currentName() const
    {
        // Gives an empty name when the manager has no current map.
        const tarn::ControlMap* map = manager.getCurrentMap();
        return map != nullptr ? map->getName().toStdString() : "";
    }

    tarn::test::TempDataFolder folder;
    // Members are built in declaration order. The service and its PromptScope therefore exist
    // before the manager and support, and they outlive both on destruction.
    std::shared_ptr<RecordingPromptService> prompts = std::make_shared<RecordingPromptService>();
    PromptScope promptScope{*prompts};
    tarn::ControlManager manager{nullptr};
    struct Forget
    {
        // The bar is released with VSTGUI's reference-counted forget() rather than with delete.
        void operator()(CViewContainer* c) const { c->forget(); }
    };
    std::unique_ptr<CViewContainer, Forget> bar{new CViewContainer(CRect(0, 0, 1016, 31))};
    // The fixture serves as the support's listener, which is how dismissLearnWindow above gets
    // called.
    LearnMenuSupport support{this};
    int dismissals = 0;
};

// The three actions, a separator, then the configurations in listed order, with the current one
// ticked.
const std::vector<std::string> kBassAndPads{
    "New Config", "Save Config As", "Delete Current Config", "-", "Bass", "Pads*"};

TEST_F(LearnMenuTest, BuildsTheMenuAndTheButtonIntoTheBar)
{
    build();
    COptionMenu* menu = support.getMenu();
    COnOffButton* button = support.getLearnButton();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(bar->getNbViews(), 2);
    EXPECT_EQ(bar->getView(0), menu) << "the menu first";
    EXPECT_EQ(menu->getTag(), 99001);
    EXPECT_EQ(menu->getStyle(), 3073);
    EXPECT_EQ(menu->getViewSize(), CRect(961, 0, 973, 24));
    EXPECT_EQ(button->getTag(), 99000);
    EXPECT_EQ(button->getViewSize(), CRect(927, 0, 961, 24));
    EXPECT_EQ(menu->getFont(), kNormalFontSmall);
    EXPECT_EQ(menu->getFontColor(), MakeCColor(203, 188, 169));
    EXPECT_EQ(menu->getBackground()->getResourceID(), 99100);
    EXPECT_EQ(menu->getBackgroundWhenClicked()->getResourceID(), 99101);
    EXPECT_EQ(button->getBackground()->getResourceID(), 99102);
    // One 64-byte buffer serves both tooltips. size receives the length that getAttribute reports.
    char tooltip[64] = {};
    int32_t size = 0;
    ASSERT_TRUE(menu->getAttribute(kCViewTooltipAttribute, sizeof tooltip, tooltip, size));
    EXPECT_STREQ(tooltip, "MIDI assignment menu");
    ASSERT_TRUE(button->getAttribute(kCViewTooltipAttribute, sizeof tooltip, tooltip, size));
    EXPECT_STREQ(tooltip, "Learn MIDI assignment");
    EXPECT_EQ(button->getValue(), 0.0f);
    // The menu keeps no current index, although its popup shows Pads ticked.
    EXPECT_EQ(menu->getCurrentIndex(true), -1) << "no entry current";
    EXPECT_EQ(shownEntries(), kBassAndPads);
}

TEST_F(LearnMenuTest, TheButtonShowsLearningFromTheStartAndTogglesIt)
{
    // Learning is set before build, so the button must pick up the state when it is created.
    manager.setLearning(true);
    build();
    EXPECT_EQ(support.getLearnButton()->getValue(), 1.0f) << "created showing the learn mode";
    clickLearn();
    EXPECT_FALSE(manager.isLearning());
    EXPECT_EQ(support.getLearnButton()->getValue(), 0.0f);
    EXPECT_EQ(dismissals, 1) << "switching learning off dismisses the learn window";
    clickLearn();
    EXPECT_TRUE(manager.isLearning());
    EXPECT_EQ(support.getLearnButton()->getValue(), 1.0f);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(LearnMenuTest, ChoosingAConfigurationEndsLearningAndSelectsIt)
{
    build();
    clickLearn();
    ASSERT_TRUE(manager.isLearning());
    choose("Bass");
    EXPECT_FALSE(manager.isLearning());
    EXPECT_EQ(support.getLearnButton()->getValue(), 0.0f);
    EXPECT_EQ(currentName(), "Bass");
    EXPECT_EQ(
        shownEntries(),
        (std::vector<std::string>{"New Config", "Save Config As", "Delete Current Config", "-", "Bass*", "Pads"}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(LearnMenuTest, NewAndSaveAsAskForANameAndShowRefusals)
{
    build();
    struct Case
    {
        const char* entry;
        bool confirm;
        const char* name;
        std::vector<std::string> names; // afterwards
        const char* current;
        const char* error; // the "Error" box's text, or nullptr
    };
    // Case one cancels and changes nothing. Case two names an existing configuration and case
    // three an invalid one, so each gets an Error box. Case four adds Leads, which lists between
    // Bass and Pads and becomes current.
    const Case cases[] = {
        {"New Config", false, "Leads", {"Bass", "Pads"}, "Pads", nullptr},
        {"Save Config As", true, "Pads", {"Bass", "Pads"}, "Pads", "could not add configuration, already exists"},
        {"Save Config As", true, "x/y", {"Bass", "Pads"}, "Pads", "could not add configuration, invalid name"},
        {"New Config", true, "Leads", {"Bass", "Leads", "Pads"}, "Leads", nullptr},
    };
    for (const Case& c : cases)
    {
        // Clearing per case makes seen[0] this case's own name prompt.
        prompts->clear();
        prompts->setTextAnswer(c.confirm, c.name);
        const int before = dismissals;
        choose(c.entry);
        const auto names = manager.getMapNames();
        std::vector<std::string> listed;
        for (const auto& n : names)
            listed.push_back(n.toStdString());
        EXPECT_EQ(listed, c.names) << c.entry << " " << c.name;
        EXPECT_EQ(currentName(), c.current) << c.entry << " " << c.name;
        // Every case dismisses the learn window once, even the one the user cancels.
        EXPECT_EQ(dismissals, before + 1) << "the prompt dismisses the learn window";
        const auto seen = prompts->prompts();
        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, "text");
        EXPECT_EQ(seen[0].title, "New configuration name");
        EXPECT_EQ(seen[0].message, "Please enter the name of the configuration being saved");
        // The recorded field carries New Config as its default text, which case four's Return
        // would keep.
        EXPECT_EQ(seen[0].field, "configName|Configuration name:|New Config");
        EXPECT_EQ(seen[0].buttons, "Save|Cancel");
        if (c.error == nullptr)
        {
            EXPECT_EQ(seen.size(), 1u);
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].kind, "message");
        EXPECT_EQ(seen[1].title, "Error");
        EXPECT_EQ(seen[1].message, c.error);
        EXPECT_EQ(seen[1].icon, PromptService::Icon::info);
    }
}

TEST_F(LearnMenuTest, NewConfigWithATakenNameEmptiesItOnlyWhenTheUserSaysSo)
{
    build();
    // getControllerNumber(26) below reads 20 while this assignment stands and -1 once replacing
    // has emptied Pads.
    manager.assignController(1, 20, 26); // Pads, the current configuration
    const std::string question =
        "question: Replace Pads? / A configuration named Pads exists already. Replacing it removes all its "
        "assignments. [Replace|Cancel]";
    // The count stays 2 and Pads stays current under both answers; only the assignment shows the
    // difference.
    for (const bool replace : {false, true})
    {
        prompts->clear();
        prompts->setTextAnswer(true, "Pads");
        prompts->setQuestionAnswer(replace);
        choose("New Config");
        const auto seen = boxes();
        ASSERT_EQ(seen.size(), 2u) << replace;
        EXPECT_EQ(seen[1], question);
        EXPECT_EQ(manager.getMapCount(), 2) << replace;
        EXPECT_EQ(currentName(), "Pads") << replace;
        EXPECT_EQ(manager.getControllerNumber(26), replace ? -1 : 20) << replace;
    }
}

TEST_F(LearnMenuTest, DeletingAsksFirstAndKeepsTheLastConfiguration)
{
    build();
    // A No answer must leave both configurations in place and record only the question.
    prompts->setQuestionAnswer(false);
    choose("Delete Current Config");
    EXPECT_EQ(manager.getMapCount(), 2) << "answered No";
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"question: Remove Pads? / Are you sure you want to remove Pads? [Yes|No]"}));

    prompts->clear();
    prompts->setQuestionAnswer(true);
    choose("Delete Current Config");
    EXPECT_EQ(manager.getMapCount(), 1);
    EXPECT_NE(currentName(), "Pads");
    std::vector<std::string> entries = shownEntries();
    ASSERT_EQ(entries.size(), 5u);
    // Index 4 is the first entry after the three actions and the separator. Only four characters
    // are compared because Bass may carry the "*" tick.
    EXPECT_EQ(entries[4].substr(0, 4), "Bass");

    prompts->clear();
    // With one configuration left, the only box is the refusal message, and nothing is deleted.
    choose("Delete Current Config");
    EXPECT_EQ(manager.getMapCount(), 1);
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"message: Cannot remove the last configuration / There must be one "
                                        "configuration at least [OK]"}));
}

TEST_F(LearnMenuTest, DeletingAConfigurationOutsideTheRepositoryShowsTheError)
{
    build();
    manager.selectMapById(12345); // no configuration has it: the empty map
    prompts->setQuestionAnswer(true);
    choose("Delete Current Config");
    // The delete fails, so both configurations remain and the last box is the error.
    EXPECT_EQ(manager.getMapCount(), 2);
    const auto seen = prompts->prompts();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().title, "Error");
    EXPECT_EQ(seen.back().message, "could not remove configuration, does not exists");
}

TEST_F(LearnMenuTest, OtherTagsAreIgnored)
{
    build();
    // Tag 4242 belongs to neither control, and a null control is passed as well. Neither may start
    // learning or show a box.
    COnOffButton other(CRect(0, 0, 10, 10), nullptr, 4242, nullptr);
    support.valueChanged(&other, &manager);
    support.valueChanged(nullptr, &manager);
    EXPECT_FALSE(manager.isLearning());
    EXPECT_TRUE(boxes().empty());
}

} // namespace
