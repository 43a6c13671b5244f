// The panel's widget factory: each operation builds its widget from the GUI
// interface's table, binds it to the panel's instrument, places it and makes
// it the topmost child; indexes outside the tables build nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/fonts/CFontDesc.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonListener.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ADisplay.h"
#include "widgets/controls/AKickButton.h"
#include "widgets/controls/ALamp.h"
#include "widgets/controls/ASwitch.h"
#include "widgets/factory/PanelFactory.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"
#include "widgets/services/BitmapCache.h"

using tarn::test::RecordingInstrument;
using VSTGUI::CRect;

namespace {

// Checks PanelFactory against a GUI interface whose tables each hold exactly one entry, all made
// from one registered 20 by 10 strip. The fixture registers that strip, links the instrument to
// the interface and gives the panel a child before any test runs, so a new widget must land above
// an existing one to count as topmost. The tests check the kind, parent, position and stacking of
// each built widget, its parameter binding and assignability, that a click reaches the newest of
// two overlapping buttons, how AChoice takes its size, that bad indexes or a panel without an
// interface build nothing, and what hasEntry answers per table.
constexpr int kStrip = 4100;

// One entry in each table, all drawn from one test strip.
class OneOfEach : public GuiInterface
{
protected:
    // Each builder adds one entry, so index 0 is valid and index 1 is out of range, which
    // AnIndexOutsideItsTableBuildsNothing relies on.
    void buildButtonImages() override { buttonImages.add(getCachedBitmap(kStrip), 20, 10, nullptr, nullptr); }
    void buildKnobImages() override { knobImages.add(getCachedBitmap(kStrip), 20, 10, 4, true, nullptr); }
    void buildSliderImages() override
    {
        // The same strip serves as both the slider's background and its handle.
        sliderImages.add(getCachedBitmap(kStrip), getCachedBitmap(kStrip), 20, 40, 16, 8, 2, 0, 32, 0, nullptr);
    }
    // This single switch entry is what both addSwitch and addKickButton read at index 0.
    void buildSwitchImages() override { switchImages.add(getCachedBitmap(kStrip), 20, 10, 2, true, nullptr); }
    void buildDisplayStyles() override
    {
        displayStyles.add(nullptr, 50, 14, 10, VSTGUI::MakeCColor(255, 255, 255), 0, 0);
    }
    void buildChoiceLists() override
    {
        ChoiceItemList& list = choiceLists.add(
            VSTGUI::kNormalFont, 10, 0, VSTGUI::MakeCColor(255, 255, 255), VSTGUI::MakeCColor(0, 0, 0), nullptr);
        // The items carry the values 1 and 2.
        list.addItem("one", 1);
        list.addItem("two", 2);
    }
};

// Records pressed buttons in order; releases are ignored, so the vector's size counts presses.
struct PressLog : AButtonListener
{
    void buttonPressed(AButton* button, int) override { pressed.push_back(button); }
    void buttonReleased(AButton*) override {}
    std::vector<AButton*> pressed;
};

class Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache is emptied before the strip is registered and again in TearDown, so no bitmap
        // cached by another test is reused under kStrip.
        clearBitmapCache();
        tarn::test::registerStrip(kStrip, 20, 10, {0x404040, 0x808080, 0xc0c0c0, 0xffffff});
        // The instrument is given this interface, the one the tests ask for receptor counts.
        instrument.setGuiInterface(&gui);
        panel.setBounds(0, 0, 400, 300);
        // The existing child makes "topmost" a real check: each new widget must be stacked above
        // it.
        panel.add(&bottom);
    }
    void TearDown() override
    {
        // bottom is a fixture member, so it is taken off the panel before deleteAll disposes of
        // the widgets the factory added.
        panel.remove(&bottom);
        panel.deleteAll();
        clearBitmapCache();
    }

    // Declared first, it is destroyed last, after every panel and the interface.
    tarn::test::ScopedResources resources;
    OneOfEach gui;
    RecordingInstrument instrument;
    // Both panels are built from gui and instrument, which are declared above them and so exist
    // first.
    APanel panel{&instrument, &gui};
    APanel bottom{&instrument, &gui}; // a child already there
};

} // namespace

TEST_F(Factory, EachOperationBuildsItsWidgetAsTheTopmostChild)
{
    struct Row
    {
        const char* what;
        std::function<AComponent*()> make;
        std::function<bool(AComponent*)> isKind;
        // A negative value skips the receptor check for that row.
        int parameter; // the parameter it is bound to, -1 for none
        // Only compared when the widget is an AAssignableComponent.
        bool assignable;
    };
    // Every row builds at (11, 12). The switch row rejects a kick button, so addSwitch must build
    // a plain switch; the two zero sizes on addChoice leave the choice its own size.
    const Row rows[] = {
        {"button",
         [&] { return PanelFactory(panel).addButton(0, 11, 12); },
         [](AComponent* c) { return dynamic_cast<AButton*>(c) != nullptr; },
         -1,
         false},
        {"knob",
         [&] { return PanelFactory(panel).addKnob(0, 101, 11, 12); },
         [](AComponent* c) { return dynamic_cast<AKnob*>(c) != nullptr; },
         101,
         true},
        {"slider",
         [&] { return PanelFactory(panel).addSlider(0, 102, 11, 12); },
         [](AComponent* c) { return dynamic_cast<ASlider*>(c) != nullptr; },
         102,
         true},
        {"switch",
         [&] { return PanelFactory(panel).addSwitch(0, 103, 11, 12); },
         [](AComponent* c) { return dynamic_cast<ASwitch*>(c) != nullptr && dynamic_cast<AKickButton*>(c) == nullptr; },
         103,
         true},
        {"kick button",
         [&] { return PanelFactory(panel).addKickButton(0, 104, 11, 12); },
         [](AComponent* c) { return dynamic_cast<AKickButton*>(c) != nullptr; },
         104,
         true},
        {"lamp",
         [&] { return PanelFactory(panel).addLamp(0, 3, 11, 12); },
         [](AComponent* c) { return dynamic_cast<ALamp*>(c) != nullptr; },
         -1,
         false},
        {"display",
         [&] { return PanelFactory(panel).addDisplay(0, "text", 11, 12); },
         [](AComponent* c) { return dynamic_cast<ADisplay*>(c) != nullptr; },
         -1,
         false},
        {"choice",
         [&] { return PanelFactory(panel).addChoice(0, 105, 11, 12, 0, 0); },
         [](AComponent* c) { return dynamic_cast<AChoice*>(c) != nullptr; },
         105,
         false},
        {"choice with listener",
         [&] { return PanelFactory(panel).addChoiceWithListener(0, nullptr, 11, 12); },
         [](AComponent* c) { return dynamic_cast<AChoice*>(c) != nullptr; },
         -1,
         false},
    };
    for (const Row& row : rows)
    {
        // The count is taken before building, so the check is one more than before, whatever
        // earlier rows bound.
        const int registered = row.parameter >= 0 ? gui.countReceptors(row.parameter) : 0;
        AComponent* widget = row.make();
        ASSERT_NE(widget, nullptr) << row.what;
        EXPECT_TRUE(row.isKind(widget)) << row.what;
        EXPECT_EQ(widget->getParent(), &panel) << row.what;
        EXPECT_EQ(widget->getX(), 11) << row.what;
        EXPECT_EQ(widget->getY(), 12) << row.what;
        // The last child in the panel's list is the topmost one.
        EXPECT_EQ(panel.getChild(panel.getChildCount() - 1), widget) << row.what << " is the topmost child";
        if (row.parameter >= 0)
        {
            EXPECT_EQ(gui.countReceptors(row.parameter), registered + 1) << row.what << " is bound";
        }
        if (auto* assignable = dynamic_cast<AAssignableComponent*>(widget))
        {
            EXPECT_EQ(assignable->isAssignable(), row.assignable) << row.what;
        }
    }
}

TEST_F(Factory, TheNewestWidgetGetsThePressFirst)
{
    PressLog log;
    // Both buttons sit at (50, 60), so the press at (55, 65) lies on both 20 by 10 buttons.
    AButton* first = PanelFactory(panel).addButton(0, 50, 60);
    AButton* second = PanelFactory(panel).addButton(0, 50, 60);
    first->setListener(&log);
    second->setListener(&log);
    panel.mouseDown(55, 65, 2);
    // Exactly one press: the newer, upper button takes it and the one below never hears of it.
    ASSERT_EQ(log.pressed.size(), 1u);
    EXPECT_EQ(log.pressed[0], second);
}

TEST_F(Factory, AChoiceGetsItsBoundsOnlyWhenGivenASize)
{
    // Zero width and height keep the choice's own size and move it only.
    AChoice* placed = PanelFactory(panel).addChoice(0, 105, 30, 40, 0, 0);
    ASSERT_NE(placed, nullptr);
    const int keptWidth = placed->getWidth();
    const int keptHeight = placed->getHeight();
    EXPECT_EQ(placed->getX(), 30);
    EXPECT_EQ(placed->getY(), 40);
    // Width 1 and height 0 still set the bounds: the right edge is 30 + 1 = 31 and the bottom
    // stays at 40.
    AChoice* sized = PanelFactory(panel).addChoice(0, 105, 30, 40, 1, 0);
    EXPECT_EQ(sized->getBounds(), CRect(30, 40, 31, 40));
    // 5 plus -5 makes 0, so only the position is set.
    AChoice* negative = PanelFactory(panel).addChoice(0, 105, 30, 40, 5, -5);
    EXPECT_EQ(negative->getWidth(), keptWidth) << "width + height below 1: the position only";
    EXPECT_EQ(negative->getHeight(), keptHeight);
    // 30 + 91 = 121 and 40 + 21 = 61.
    AChoice* big = PanelFactory(panel).addChoice(0, 105, 30, 40, 91, 21);
    EXPECT_EQ(big->getBounds(), CRect(30, 40, 121, 61));
}

TEST_F(Factory, AnIndexOutsideItsTableBuildsNothing)
{
    const int before = panel.getChildCount();
    // One below the table, one just past its single entry, and one far past it.
    for (int index : {-1, 1, 1000})
    {
        EXPECT_EQ(PanelFactory(panel).addButton(index, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addKnob(index, 101, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addSlider(index, 102, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addSwitch(index, 103, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addKickButton(index, 104, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addLamp(index, 0, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addDisplay(index, "", 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addChoice(index, 105, 0, 0, 0, 0), nullptr) << index;
        EXPECT_EQ(PanelFactory(panel).addChoiceWithListener(index, nullptr, 0, 0), nullptr) << index;
    }
    // A refused index adds no child and registers no receptor.
    EXPECT_EQ(panel.getChildCount(), before);
    EXPECT_EQ(gui.countReceptors(101), 0);

    // Without an interface even index 0, valid for the tables above, builds nothing.
    APanel bare(&instrument, nullptr);
    EXPECT_EQ(PanelFactory(bare).addButton(0, 0, 0), nullptr) << "a panel without GUI interface";
}

TEST_F(Factory, TheTablesAnswerWhetherTheyHoldAnEntry)
{
    // All six tables answer true at index 0 and false at 1 and -1.
    for (GuiInterface::Table table : {GuiInterface::kSliderImages,
                                      GuiInterface::kKnobImages,
                                      GuiInterface::kSwitchImages,
                                      GuiInterface::kButtonImages,
                                      GuiInterface::kDisplayStyles,
                                      GuiInterface::kChoiceLists})
    {
        EXPECT_TRUE(gui.hasEntry(table, 0)) << table;
        EXPECT_FALSE(gui.hasEntry(table, 1)) << table;
        EXPECT_FALSE(gui.hasEntry(table, -1)) << table;
    }
    // OneOfEach fills no strip table, so even index 0 is false there.
    EXPECT_FALSE(gui.hasEntry(GuiInterface::kStripImages, 0)) << "a table its slot leaves empty";
}
