// The GUI interface: the receptor registry and its fan-outs, the descriptor
// tables built once by their build slots, and the learn state colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "widgets/binding/AParameterReceptor.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/binding/LearnState.h"

using tarn::test::RecordingInstrument;

namespace {

// One logged notification. index is -1 for learn-state changes, and value carries the info word
// converted to float for info changes.
struct Heard
{
    const char* who;
    int index;
    float value;
};

// Every receptor appends to one shared log, so the order of calls across receptors is preserved.
class Receptor : public AParameterReceptor
{
public:
    Receptor(const char* name, std::vector<Heard>& log) : name(name), log(log) {}
    void parameterChanged(int index, float value) override { log.push_back({name, index, value}); }
    void parameterInfoChanged(int index, unsigned info) override
    {
        log.push_back({name, index, static_cast<float>(info)});
    }
    void learnStateChanged(float state) override { log.push_back({name, -1, state}); }
    const char* name;
    std::vector<Heard>& log;
};

// The receptor names from the log, in call order.
std::vector<const char*> who(const std::vector<Heard>& log)
{
    std::vector<const char*> names;
    for (const Heard& h : log)
        names.push_back(h.who);
    return names;
}

// Receptors are kept per index in registration order, and duplicates are kept too. An index with
// no receptors is a silent no-op.
TEST(GuiRegistry, EveryReceptorOfTheIndexHearsItInRegistrationOrder)
{
    std::vector<Heard> log;
    Receptor first("first", log), second("second", log), other("other", log);
    GuiInterface gui;
    gui.registerReceptor(13, &first);
    gui.registerReceptor(14, &other);
    gui.registerReceptor(2, &other);
    gui.registerReceptor(13, &second);
    gui.registerReceptor(13, &first); // twice: told twice

    gui.parameterChanged(13, 0.5f);
    EXPECT_EQ(who(log), (std::vector<const char*>{"first", "second", "first"}));
    EXPECT_FLOAT_EQ(log[0].value, 0.5f);
    log.clear();
    gui.parameterChanged(15, 0.5f);
    EXPECT_TRUE(log.empty());

    // Each kind of notification reaches only the receptors of its own index: 14 and 2 both name
    // `other`, and the log gets one entry for each.
    gui.learnStateChanged(14, 2.0f);
    gui.parameterInfoChanged(2, 7u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FLOAT_EQ(log[0].value, 2.0f);
    EXPECT_FLOAT_EQ(log[1].value, 7.0f);
}

// From the list a, b, a for index 13, only the first `a` is removed, leaving b, a. An unknown pair
// or a null receptor changes nothing.
TEST(GuiRegistry, UnregisterRemovesTheFirstMatchingPairOnly)
{
    std::vector<Heard> log;
    Receptor a("a", log), b("b", log);
    GuiInterface gui;
    gui.registerReceptor(13, &a);
    gui.registerReceptor(13, &b);
    gui.registerReceptor(13, &a);
    gui.unregisterReceptor(13, &a);
    gui.unregisterReceptor(14, &b); // never registered: nothing changes
    gui.unregisterReceptor(13, nullptr);
    EXPECT_EQ(gui.countReceptors(13), 2);
    gui.parameterChanged(13, 1.0f);
    EXPECT_EQ(who(log), (std::vector<const char*>{"b", "a"}));
}

// Destroying a receptor removes it from every index it was registered under. Index 254 keeps only
// `stays`.
TEST(GuiRegistry, AReceptorThatGoesLeavesEveryIndexAndAGoneRegistryFreesItsReceptors)
{
    std::vector<Heard> log;
    GuiInterface gui;
    Receptor stays("stays", log);
    auto goes = std::make_unique<Receptor>("goes", log);
    gui.registerReceptor(253, goes.get());
    gui.registerReceptor(254, goes.get());
    gui.registerReceptor(254, &stays);
    goes.reset(); // a learn window's slider, deleted with its window
    EXPECT_EQ(gui.countReceptors(253), 0);
    EXPECT_EQ(gui.countReceptors(254), 1);
    gui.parameterChanged(254, 0.25f);
    EXPECT_EQ(who(log), (std::vector<const char*>{"stays"}));

    // Unregistered by hand first, then gone: nothing is left to remove.
    auto rebound = std::make_unique<Receptor>("rebound", log);
    gui.registerReceptor(7, rebound.get());
    gui.unregisterReceptor(7, rebound.get());
    rebound.reset();

    // The registry going first: its receptors go later without reaching it.
    auto early = std::make_unique<GuiInterface>();
    auto late = std::make_unique<Receptor>("late", log);
    early->registerReceptor(3, late.get());
    early.reset();
    late.reset();
}

// The instrument and the GUI interface are linked both ways, so setParameter reports back to the
// receptor synchronously: the log already holds the value when the call returns.
TEST(GuiRegistry, AWidgetsOwnChangeComesBackBeforeSetParameterReturns)
{
    std::vector<Heard> log;
    Receptor widget("widget", log);
    GuiInterface gui;
    RecordingInstrument instrument;
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
    EXPECT_EQ(gui.getInstrumentInterface(), &instrument);
    gui.registerReceptor(120, &widget);
    instrument.setParameter(120, 3.0f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FLOAT_EQ(log[0].value, 3.0f);
}

// A GUI interface that fills every table and counts its build slots.
class BuiltGui : public GuiInterface
{
public:
    // Call counts per build slot, in this order: slider, knob, switch, strip, button, display,
    // choice.
    int builds[7] = {};

protected:
    void buildSliderImages() override
    {
        ++builds[0];
        sliderImages.add(nullptr, nullptr, 20, 100, 20, 10, 0, 0, 90, 0, nullptr);
    }
    void buildKnobImages() override
    {
        ++builds[1];
        // Knob widths are 45, 46 and 47, so entry 2 reads 47.
        for (int i = 0; i < 3; ++i)
            knobImages.add(nullptr, 45 + i, 41, 64, true, nullptr);
    }
    void buildSwitchImages() override
    {
        ++builds[2];
        switchImages.add(nullptr, 20, 20, 2, true, nullptr);
    }
    // This slot adds nothing, leaving the strip table empty.
    void buildStripImages() override { ++builds[3]; }
    void buildButtonImages() override
    {
        ++builds[4];
        buttonImages.add(nullptr, 30, 15, nullptr, nullptr);
        buttonImages.add(nullptr, 40, 20, nullptr, nullptr);
    }
    void buildDisplayStyles() override
    {
        ++builds[5];
        displayStyles.add(nullptr, 100, 16, 11, VSTGUI::kWhiteCColor, VSTGUI::kCenterText, VSTGUI::kBoldFace);
    }
    void buildChoiceLists() override
    {
        ++builds[6];
        choiceLists.add(4, VSTGUI::kNormalFontSmall, 11, 0, VSTGUI::kWhiteCColor, VSTGUI::kBlackCColor, nullptr);
    }
};

// A table's slot runs on the first lookup into that table and never again. Pointers to its entries
// stay the same across lookups.
TEST(GuiTables, EachTableIsBuiltWholeOnItsFirstAccessOnce)
{
    BuiltGui gui;
    EXPECT_EQ(gui.builds[4], 0) << "nothing is built before it is asked for";
    ButtonImage* first = gui.getButtonImage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 30);
    EXPECT_EQ(gui.getButtonImage(1)->width, 40);
    EXPECT_EQ(gui.getButtonImage(0), first) << "entries stay where they are";
    EXPECT_EQ(gui.builds[4], 1);
    EXPECT_EQ(gui.builds[1], 0) << "other tables wait for their own first access";

    EXPECT_EQ(gui.getKnobImage(2)->width, 47);
    EXPECT_EQ(gui.getSliderImage(0)->travel, 90);
    EXPECT_EQ(gui.getSwitchImage(0)->frameCount, 2);
    EXPECT_EQ(gui.getDisplayStyle(0)->fontStyle, VSTGUI::kBoldFace);
    EXPECT_EQ(gui.getChoiceList(0)->getCount(), 4);
    gui.getKnobImage(0);
    gui.getChoiceList(0);
    for (int i : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(gui.builds[i], 1) << "table " << i;
}

#ifdef NDEBUG
// A lookup outside a table's range answers null. An empty table does not run its slot a second
// time. A plain GuiInterface's slots add nothing.
TEST(GuiTables, AnIndexOutsideTheTableAnswersNull)
{
    BuiltGui gui;
    EXPECT_EQ(gui.getButtonImage(2), nullptr);
    EXPECT_EQ(gui.getButtonImage(-1), nullptr);
    EXPECT_EQ(gui.getStripImage(0), nullptr) << "a table its build slot leaves empty";
    EXPECT_EQ(gui.builds[3], 1);
    EXPECT_EQ(gui.getStripImage(0), nullptr);
    EXPECT_EQ(gui.builds[3], 1) << "an empty table is not built again";
    GuiInterface plain;
    EXPECT_EQ(plain.getKnobImage(0), nullptr);
}
#endif

TEST(LearnStateColours, TheStateIsTruncatedTowardZero)
{
    struct Case
    {
        float state;
        LearnState::Value expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-1.0f, LearnState::kNone},
        {0.0f, LearnState::kRed},
        {-0.5f, LearnState::kRed},
        {1.0f, LearnState::kYellow},
        {2.7f, LearnState::kGreen},
        {3.0f, LearnState::kBlue},
        {4.0f, LearnState::kNone},
        {-1.5f, LearnState::kNone},
        {-2.0f, LearnState::kNone},
        {1e30f, LearnState::kNone},
        {-1e30f, LearnState::kNone},
        {nan, LearnState::kNone},
        {inf, LearnState::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LearnState::fromFloat(c.state), c.expected) << c.state;

    VSTGUI::CColor colour = VSTGUI::kBlackCColor;
    // outlineColour writes the colour and returns true for a coloured state. For none it returns
    // false and leaves the colour untouched.
    EXPECT_TRUE(LearnState::outlineColour(2.7f, colour));
    EXPECT_EQ(colour, VSTGUI::MakeCColor(0, 255, 0));
    EXPECT_TRUE(LearnState::outlineColour(1.0f, colour));
    EXPECT_EQ(colour, VSTGUI::MakeCColor(255, 255, 0));
    colour = VSTGUI::kBlackCColor;
    EXPECT_FALSE(LearnState::outlineColour(4.0f, colour));
    EXPECT_EQ(colour, VSTGUI::kBlackCColor);
}

} // namespace
