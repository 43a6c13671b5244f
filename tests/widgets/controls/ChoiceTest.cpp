// The choice: which item a parameter value selects, what a pick writes and
// reports, the menu's entries and columns, the frame it is shown in, and
// what the box paints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/IComponentOperationListener.h"
#include "widgets/controls/AChoice.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::PopupRecorder;
using tarn::test::WidgetScene;

namespace {

constexpr int kParameter = 140;
constexpr VSTGUI::CColor kEnabled = VSTGUI::MakeCColor(250, 250, 250);
constexpr VSTGUI::CColor kDisabled = VSTGUI::MakeCColor(128, 128, 128);

// Records every callback in arrival order so a test can compare the whole history at once: each
// pick as the choice and item index, each operation as the reporting widget's id and its parameter
// (for a bound choice, {17, kParameter}).
struct Picks : AChoiceListener, IComponentOperationListener
{
    void choiceChanged(AChoice* choice, int index) override { picks.push_back({choice, index}); }
    void componentOperation(int operation, int parameter) override { operations.push_back({operation, parameter}); }
    std::vector<std::pair<AChoice*, int>> picks;
    std::vector<std::pair<int, int>> operations;
};

// Items "Saw", "Square", "Noise" of values 0, 2 and 5.
struct WaveList : ChoiceItemList
{
    // The optional background bitmap goes straight to the list; only the background test passes
    // one, and there the caller keeps ownership and releases it afterwards.
    explicit WaveList(VSTGUI::CBitmap* background = nullptr)
        : ChoiceItemList(VSTGUI::kNormalFont, 12, VSTGUI::kBoldFace, kEnabled, kDisabled, background)
    {
        addItem("Saw", 0);
        addItem("Square", 2);
        addItem("Noise", 5);
    }
};

// Same font, size, face and colours as WaveList, but with no items and no background, so a test
// can fill it with its own labels and values.
ChoiceItemList emptyList()
{
    return ChoiceItemList(VSTGUI::kNormalFont, 12, VSTGUI::kBoldFace, kEnabled, kDisabled, nullptr);
}

// A choice bound to kParameter. The value is stored in the instrument before the choice is built,
// because the constructor reads it to pick its first selection. The 80 by 20 box placed at (50,
// 60) spans x 50 to 130 and y 60 to 80 in the scene, and id 17 is the number its operations
// report.
struct BoundChoice
{
    explicit BoundChoice(float value)
    {
        scene.instrument.values[kParameter] = value;
        choice = std::make_unique<AChoice>(&list, &scene.instrument, kParameter);
        choice->setBounds(0, 0, 80, 20);
        choice->setId(17);
        choice->setOperationListener(&picks);
        scene.add(choice.get(), 50, 60);
    }
    WidgetScene scene{400, 300, 31};
    WaveList list;
    Picks picks;
    std::unique_ptr<AChoice> choice;
};

} // namespace

// The value is truncated to an integer and looked up among the item values 0, 2 and 5. For
// example, 2.9 becomes 2, which selects "Square" at index 1, and 3.0 matches no item, so it falls
// back to index 0. Negative values, NaN and values far out of range also give index 0. The second
// choice starts at 5.0 (index 2), so each fallback through parameterChanged has to actually move
// the selection.
TEST(Choice, AParameterValueSelectsTheItemOfItsTruncatedValue)
{
    struct Case
    {
        float value;
        int selected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0.0f, 0}, {2.0f, 1}, {5.0f, 2}, {2.9f, 1}, {3.0f, 0}, {-1.0f, 0}, {nan, 0}, {1e30f, 0}};
    for (const Case& c : cases)
    {
        BoundChoice bound(c.value);
        EXPECT_EQ(bound.choice->getSelectedIndex(), c.selected) << "built at " << c.value;
        BoundChoice later(5.0f);
        later.choice->parameterChanged(kParameter, c.value);
        EXPECT_EQ(later.choice->getSelectedIndex(), c.selected) << "told " << c.value;
    }
    BoundChoice bound(2.0f);
    EXPECT_STREQ(bound.choice->getSelectedLabel(), "Square");
    // Exactly one receptor is registered, so the choice hears about the parameter once and not
    // twice.
    EXPECT_EQ(bound.scene.gui.countReceptors(kParameter), 1);
}

// 2.5 truncates to 2, which is the item already selected, so the choice stays up to date. The
// write of 5.0 through the instrument reaches the choice through its GUI receptor and moves it to
// index 2.
TEST(Choice, ANewValueOnlyMarksTheChoiceWhenTheSelectionMoves)
{
    BoundChoice bound(2.0f);
    bound.choice->setUpToDate(true);
    bound.choice->parameterChanged(kParameter, 2.5f);
    EXPECT_TRUE(bound.choice->isUpToDate());
    bound.scene.instrument.setParameter(kParameter, 5.0f);
    EXPECT_FALSE(bound.choice->isUpToDate()) << "the value came back through the GUI interface";
    EXPECT_EQ(bound.choice->getSelectedIndex(), 2);
}

TEST(Choice, APickWritesTheItemValueWithoutAnEditGestureAndLeavesTheFrame)
{
    BoundChoice bound(2.0f);
    PopupRecorder popups;
    popups.pick({"Noise"});
    bound.scene.instrument.clearCalls();
    // The press at (55, 65) in the window lands 5 pixels inside the choice, which is placed at
    // (50, 60). Picking "Noise" writes its item value 5 in a single setParameter call.
    EXPECT_TRUE(bound.scene.root->mouseDown(55, 65, VSTGUI::kLButton));
    EXPECT_EQ(popups.popups(), 1);
    EXPECT_EQ(bound.scene.instrument.getParameter(kParameter), 5.0f);
    EXPECT_EQ(bound.scene.instrument.count("setParameter"), 1);
    EXPECT_EQ(bound.scene.instrument.count("beginEdit"), 0);
    EXPECT_EQ(bound.scene.instrument.count("endEdit"), 0);
    EXPECT_EQ(bound.choice->getSelectedIndex(), 2);
    EXPECT_EQ(bound.picks.operations, (std::vector<std::pair<int, int>>{{17, kParameter}}));
    // After the pick the menu is neither a child of the frame nor its shown menu, and only the
    // choice still holds a reference to it.
    EXPECT_FALSE(bound.scene.cframe->isChild(bound.choice->getMenu()));
    EXPECT_EQ(bound.scene.frame->getShownMenu(), nullptr);
    EXPECT_EQ(bound.choice->getMenu()->getNbReference(), 1) << "the choice holds its menu alone";
    EXPECT_EQ(bound.choice->getMenu()->getViewSize(), VSTGUI::CRect(50, 91, 50, 91))
        << "an empty rectangle at the choice's place in the window";
}

// The choice is pressed directly in its own coordinates. A dismissed popup writes nothing and
// reports no operation, and the selection stays at "Square" (index 1), which came from the value
// 2.0.
TEST(Choice, ADismissedMenuChangesNothingAndLeavesTheFrameToo)
{
    BoundChoice bound(2.0f);
    PopupRecorder popups;
    popups.dismiss();
    bound.scene.instrument.clearCalls();
    EXPECT_TRUE(bound.choice->mouseDown(3, 3, VSTGUI::kLButton));
    EXPECT_EQ(popups.popups(), 1);
    EXPECT_EQ(bound.scene.instrument.count("setParameter"), 0);
    EXPECT_TRUE(bound.picks.operations.empty());
    EXPECT_EQ(bound.choice->getSelectedIndex(), 1);
    EXPECT_FALSE(bound.scene.cframe->isChild(bound.choice->getMenu()));
}

TEST(Choice, ADisabledChoiceConsumesThePressAndShowsNoMenu)
{
    BoundChoice bound(2.0f);
    PopupRecorder popups;
    bound.choice->setEnabled(false);
    // The press still returns true, so it does not fall through to views underneath, but no popup
    // is counted.
    EXPECT_TRUE(bound.choice->mouseDown(3, 3, VSTGUI::kLButton));
    EXPECT_EQ(popups.popups(), 0);
}

// When the choice is built with a listener instead of an instrument, a pick goes to choiceChanged
// as the choice and the index picked. Nothing is written to the instrument, and no receptor is
// registered.
TEST(Choice, AnUnboundChoiceReportsPicksAndWritesNoParameter)
{
    WidgetScene scene;
    WaveList list;
    Picks picks;
    AChoice choice(&list, &picks);
    choice.setBounds(0, 0, 80, 20);
    scene.add(&choice, 10, 10);
    PopupRecorder popups;
    popups.pick({"Square"});
    choice.mouseDown(1, 1, VSTGUI::kLButton);
    ASSERT_EQ(picks.picks.size(), 1u);
    EXPECT_EQ(picks.picks[0], std::make_pair(&choice, 1));
    EXPECT_EQ(choice.getSelectedIndex(), 1);
    EXPECT_EQ(scene.instrument.count("setParameter"), 0);
    EXPECT_EQ(scene.gui.countReceptors(0), 0);
}

TEST(Choice, GreyedSectionTitlesAndColumnsOf24)
{
    WidgetScene scene;
    ChoiceItemList list = emptyList();
    // A leading "-G" makes an entry a greyed section title and is cut from the title shown:
    // "-GOscillators" shows as "Oscillators", and "-G" alone shows as an empty title. "Mid-Gain"
    // and "G-" do not start with "-G", so they stay enabled. With the 25 "Dest" items this gives
    // 30 entries.
    const std::vector<std::string> labels = {"-GOscillators", "Osc 1", "Mid-Gain", "-G", "G-"};
    for (size_t i = 0; i < labels.size(); ++i)
        list.addItem(labels[i].c_str(), static_cast<int>(i));
    for (int i = 0; i < 25; ++i)
        list.addItem(("Dest " + std::to_string(i)).c_str(), 100 + i);
    Picks picks;
    AChoice choice(&list, &picks);
    choice.setBounds(0, 0, 80, 20);
    scene.add(&choice, 10, 10);
    PopupRecorder popups;
    popups.pick({"Oscillators"});
    choice.mouseDown(1, 1, VSTGUI::kLButton);
    const std::vector<PopupRecorder::Entry>& entries = popups.lastPopup();
    ASSERT_EQ(entries.size(), 30u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Oscillators", false}, {"Osc 1", true}, {"Mid-Gain", true}, {"", false}, {"G-", true}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(entries[i].title, expected[i].first) << i;
        EXPECT_EQ(entries[i].enabled, expected[i].second) << i;
    }
    // With 30 entries, only entry 23 carries a column break, so the first column holds 24 entries.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].breakAfter, i == 23) << i;
    EXPECT_TRUE(picks.picks.empty()) << "a greyed entry cannot be picked";
}

TEST(Choice, AnEmptyListShowsNoLabelAndIgnoresPicks)
{
    WidgetScene scene;
    ChoiceItemList list = emptyList();
    Picks picks;
    AChoice choice(&list, &picks);
    choice.setBounds(0, 0, 80, 20);
    scene.add(&choice, 10, 10);
    const juce::Image& image = scene.paint();
    // The box {10, 10, 90, 30} covers the choice's whole 80 by 20 area; every pixel in it must
    // still be the scene background, so nothing is drawn.
    EXPECT_EQ(ImageProbe::count(image, {10, 10, 90, 30}, WidgetScene::kBackground), 80 * 20);
    // Setting the menu value and calling valueChanged by hand acts like a pick of entry 0, which
    // the empty list does not have; the choice must report nothing.
    choice.getMenu()->setValue(0.0f);
    choice.valueChanged(choice.getMenu());
    EXPECT_TRUE(picks.picks.empty());
    EXPECT_STREQ(choice.getSelectedLabel(), "");
}

TEST(Choice, TheLabelIsCentredInTheListsColourOverTheParentsBackground)
{
    BoundChoice bound(2.0f);
    // These are kEnabled and kDisabled written as RGB, the form that ImageProbe compares against.
    const uint32_t enabled = 0xfafafa;
    const uint32_t disabled = 0x808080;
    const PixelBox box{50, 60, 130, 80};
    const juce::Image& image = bound.scene.paint();
    const PixelBox ink = ImageProbe::inkBounds(image, box, WidgetScene::kBackground);
    ASSERT_FALSE(ink.empty());
    // The choice's box centre is (90, 70). The vertical tolerance is wider than the horizontal
    // one, because glyph ink is not centred on the line box.
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 90.0, 1.5);
    EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 70.0, 2.5);
    EXPECT_GT(ImageProbe::count(image, box, enabled), 0);
    bound.choice->setEnabled(false);
    const juce::Image& greyed = bound.scene.paint();
    EXPECT_EQ(ImageProbe::count(greyed, box, enabled), 0);
    EXPECT_GT(ImageProbe::count(greyed, box, disabled), 0);
}

TEST(Choice, TheListsBackgroundIsDrawnOpaqueFromTheClipsOffset)
{
    WidgetScene scene;
    // Top half red, bottom half green.
    juce::Image picture = ImageProbe::filled(80, 20, 0xc00000);
    picture.clear({0, 10, 80, 10}, juce::Colour(0xff00c000));
    // The bitmap is made with new and released by forget() only after the block ends, so the list
    // and choice inside the block are destroyed while it is still alive.
    auto* background = new VSTGUI::CBitmap(picture);
    {
        WaveList withPicture(background);
        AChoice choice(&withPicture, nullptr);
        choice.setBounds(0, 0, 80, 20);
        scene.add(&choice, 100, 100);
        choice.selectValue(0);
        // Only the lower half asked for: it must come from the picture's lower half.
        scene.context.setClipRect(VSTGUI::CRect(100, 110, 180, 120));
        choice.drawClipped(&scene.context, 100, 100, VSTGUI::CRect(100, 110, 180, 120));
        EXPECT_EQ(scene.pixel(101, 111), 0x00c000u);
        EXPECT_EQ(scene.pixel(101, 105), 0x000000u) << "above the clip nothing was drawn";
    }
    background->forget();
}

TEST(Choice, ANewListKeepsTheSelectionWhereItFitsAndRebindingFollowsTheNewParameter)
{
    // The value 5.0 selects index 2. The one-item list cannot hold index 2, so the selection falls
    // to 0 and the menu is rebuilt with a single entry. Going back to the three-item list rebuilds
    // it with 3 entries.
    BoundChoice bound(5.0f);
    ChoiceItemList shorter = emptyList();
    shorter.addItem("Only", 0);
    bound.choice->setChoiceList(&shorter);
    EXPECT_EQ(bound.choice->getSelectedIndex(), 0);
    EXPECT_EQ(bound.choice->getMenu()->getNbEntries(), 1);
    bound.choice->setChoiceList(&bound.list);
    EXPECT_EQ(bound.choice->getMenu()->getNbEntries(), 3);

    bound.scene.instrument.values[kParameter + 1] = 5.0f;
    // rebind reads the new parameter's value (5.0, index 2) and moves the receptor from kParameter
    // to kParameter + 1. refreshFromPlugin then reads the changed value 0.0 again, which gives
    // index 0.
    bound.choice->rebind(kParameter + 1);
    EXPECT_EQ(bound.choice->getSelectedIndex(), 2);
    EXPECT_EQ(bound.scene.gui.countReceptors(kParameter), 0);
    EXPECT_EQ(bound.scene.gui.countReceptors(kParameter + 1), 1);
    bound.scene.instrument.values[kParameter + 1] = 0.0f;
    bound.choice->refreshFromPlugin();
    EXPECT_EQ(bound.choice->getSelectedIndex(), 0);
}
