// The editor's GUI interface: the preset-modified rule, the page switch and
// its listener, the button pictures, and the shared resource tables' life.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/interface/GuiResourceTables.h"
#include "editor/interface/PageChangedListener.h"
#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVPresetModifListener.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/binding/AParameterReceptor.h"

namespace {

// Tests the editor's GUI interface with small recorders that count or store every callback they
// get. Each test builds a fresh TarnBromVGuiInterface and attaches recorders through its setters.
// It then drives parameterChanged, learnStateChanged, setPage or forgetWidgets and checks what the
// recorders saw. The static marksPresetModified rule is checked against the listener's own
// reaction, and the button image cache is checked for pointer identity across calls. The live
// count shows that the shared resource tables outlive every interface but the last.
struct ModifRecorder : TarnBromVPresetModifListener
{
    // Counts calls instead of logging them, so a test can tell one report from none or two.
    void presetModified() override { ++modified; }
    void presetUnmodified() override { ++unmodified; }
    int modified = 0;
    int unmodified = 0;
};

struct PageRecorder : PageChangedListener
{
    // Keeps every page in call order, so two identical calls give two entries.
    void pageChanged(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

struct ValueRecorder : AParameterReceptor
{
    // Stores the index and the value as a pair, so a test can check both arrived unchanged.
    void parameterChanged(int index, float value) override { values.emplace_back(index, value); }
    void learnStateChanged(float state) override { states.push_back(state); }
    std::vector<std::pair<int, float>> values;
    std::vector<float> states;
};

TEST(TarnBromVGuiInterface, TheModifiedRuleLooksOnlyAtTheIndex)
{
    struct Case
    {
        int parameter;
        bool marks;
    };
    // The value is always 0.5f, so only the index decides. Indices 0, 11, 100, 189 and 234 mark
    // the preset modified, and every other listed index does not.
    const Case cases[] = {{0, true},    {11, true},   {12, false},  {107, false}, {116, false}, {151, false},
                          {166, false}, {167, false}, {186, false}, {187, false}, {197, false}, {199, false},
                          {209, false}, {211, false}, {221, false}, {223, false}, {233, false}, {234, true},
                          {235, false}, {243, false}, {300, false}, {100, true},  {189, true}};
    for (const Case& c : cases)
    {
        // A fresh interface and listener per case keeps the count from one index out of the next.
        TarnBromVGuiInterface gui;
        ModifRecorder listener;
        gui.setPresetModifListener(&listener);
        gui.parameterChanged(c.parameter, 0.5f);
        EXPECT_EQ(listener.modified, c.marks ? 1 : 0) << c.parameter;
        // The static rule and the listener's reaction must agree for each index.
        EXPECT_EQ(TarnBromVGuiInterface::marksPresetModified(c.parameter), c.marks) << c.parameter;
    }
}

TEST(TarnBromVGuiInterface, ValuesAndLearnStatesReachTheReceptorsFirst)
{
    TarnBromVGuiInterface gui;
    ValueRecorder receptor;
    ModifRecorder listener;
    gui.registerReceptor(5, &receptor);
    gui.parameterChanged(5, 0.25f); // without a listener: routed, nothing else
    gui.setPresetModifListener(&listener);
    gui.parameterChanged(5, 0.75f);
    gui.learnStateChanged(5, 2.0f);
    // Both values arrive, so the call made before any listener was set still reached the receptor:
    // routing does not depend on the listener.
    ASSERT_EQ(receptor.values.size(), 2u);
    EXPECT_EQ(receptor.values[1], std::make_pair(5, 0.75f));
    EXPECT_EQ(receptor.states, std::vector<float>{2.0f});
    // Only the call made after the listener was set counts as a modification, and the learn state
    // change adds none.
    EXPECT_EQ(listener.modified, 1);
    gui.notifyPresetUnmodified();
    EXPECT_EQ(listener.unmodified, 1);
}

TEST(TarnBromVGuiInterface, SetPageTellsTheListenerEvenWithoutAChange)
{
    TarnBromVGuiInterface gui;
    PageRecorder pages;
    gui.setPage(1); // no listener, no panel: dropped
    gui.setPageChangedListener(&pages);
    // The same page twice gives two reports, so setPage does not compare against the current page
    // before telling the listener.
    gui.setPage(0);
    gui.setPage(0);
    EXPECT_EQ(pages.pages, (std::vector<int>{0, 0}));
    EXPECT_EQ(gui.getPage(), 0); // no main panel
}

TEST(TarnBromVGuiInterface, ForgettingTheWidgetsDropsReceptorsAndListeners)
{
    TarnBromVGuiInterface gui;
    ValueRecorder receptor;
    ModifRecorder listener;
    PageRecorder pages;
    gui.registerReceptor(3, &receptor);
    gui.setPresetModifListener(&listener);
    gui.setPageChangedListener(&pages);
    // After forgetWidgets the receptor, the modification listener and the page listener are all
    // detached, so none of the following calls reach a recorder.
    gui.forgetWidgets();
    gui.parameterChanged(3, 0.5f);
    gui.setPage(1);
    EXPECT_TRUE(receptor.values.empty());
    EXPECT_EQ(listener.modified, 0);
    EXPECT_TRUE(pages.pages.empty());
    EXPECT_EQ(gui.countReceptors(3), 0);
}

TEST(TarnBromVGuiInterface, ButtonImagesAreBuiltOnceFromTheirPictures)
{
    TarnBromVGuiInterface gui;
    // Index 17 is the last of the 18 button images walked at the end of this test.
    ButtonImage* last = gui.getButtonImage(17);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(gui.getButtonImage(17), last); // the same entry: built once
    EXPECT_EQ(last->width, 19);
    EXPECT_EQ(last->frameHeight, 19);
    EXPECT_EQ(last->frames, gui.getButtonImage(14)->frames); // one picture for the four track buttons
    ButtonImage* first = gui.getButtonImage(0);
    EXPECT_EQ(first->width, 0); // no picture 4500: draws nothing
    // Among 11, 12 and 13, only 12 and 13 get a disabled picture.
    EXPECT_NE(gui.getButtonImage(12)->disabled, nullptr);
    EXPECT_NE(gui.getButtonImage(13)->disabled, nullptr);
    EXPECT_EQ(gui.getButtonImage(11)->disabled, nullptr);
    // No button from 0 to 17 has an overlay.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(gui.getButtonImage(i)->overlay, nullptr) << i;
}

TEST(TarnBromVGuiInterface, TheLastLiveInterfaceFreesTheSharedTables)
{
    // Other interfaces may already be alive in the process, so every count here is relative to
    // this starting value.
    const int before = TarnBromVGuiInterface::getLiveCount();
    auto first = std::make_unique<TarnBromVGuiInterface>();
    auto second = std::make_unique<TarnBromVGuiInterface>();
    EXPECT_EQ(TarnBromVGuiInterface::getLiveCount(), before + 2);
    // Asking for a knob image while interfaces are alive makes sure the shared tables exist.
    ASSERT_NE(getKnobImage(0), nullptr);
    EXPECT_TRUE(guiResourceTablesExist());
    second.reset();
    // One live interface is enough to keep the tables.
    EXPECT_TRUE(guiResourceTablesExist());
    first.reset();
    EXPECT_EQ(TarnBromVGuiInterface::getLiveCount(), before);
    // The tables are freed only when no interface was alive before the test began.
    EXPECT_EQ(guiResourceTablesExist(), before > 0);
}

} // namespace
