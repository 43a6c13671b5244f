// The instrument interface's forwarding slots against a real plug-in object
// driven by a recording host: automation only for host parameters, edit
// notifications, texts, notes, and host detection from the vendor string.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/TarnBromVEdit.h"
#include "editor/services/UiServices.h"
#include "tests/support/hosts/DirectHost.h"
#include "widgets/binding/InstrumentInterface.h"

namespace {

// The base slots, with the MIDI-learn slots the editor fills in left empty.
class PluginInstrument : public InstrumentInterface
{
public:
    using InstrumentInterface::InstrumentInterface;
    // The learn slots do nothing, so that the base forwarding slots can be tested on their own.
    void assignController(int, int, int) override {}
    void unassignController(int) override {}
    int getControllerType(int) override { return 0; }
    int getControllerNumber(int) override { return -1; }
    void setLearnMin(float) override {}
    void setLearnMax(float) override {}
    float getLearnMin(int, int, int) override { return 0.0f; }
    float getLearnMax(int, int, int) override { return 1.0f; }
    bool isLearning(int, int, int) override { return false; }
    void startLearning(int) override {}
    void stopLearning() override {}
    void openLearnWindowAt(APanel*, const VSTGUI::CPoint&, int) override {}
    void openLearnWindowBeside(AComponent*, int) override {}
    void closeLearnWindow() override {}
};

class InstrumentInterfaceOnPlugin : public ::testing::Test
{
protected:
    // The host builds the plug-in with the plug-in's UI services. The instrument wraps the raw
    // plug-in pointer, and the host calls made during setup are discarded.
    void SetUp() override
    {
        plugin = host.create(UiServices::forPlugin());
        ASSERT_NE(plugin, nullptr);
        instrument = std::make_unique<PluginInstrument>(plugin.get());
        clearCalls();
    }
    void clearCalls()
    {
        // host.calls is guarded by callsLock, so every read or clear takes the lock.
        const std::lock_guard<std::mutex> lock(host.callsLock);
        host.calls.clear();
    }
    // The (index, value) of every host call with this opcode.
    std::vector<testhost::HostCall> callsWith(int32_t opcode)
    {
        // The matches are copied out under the lock, so callers inspect them without holding it.
        const std::lock_guard<std::mutex> lock(host.callsLock);
        std::vector<testhost::HostCall> found;
        for (const auto& call : host.calls)
            if (call.opcode == opcode)
                found.push_back(call);
        return found;
    }

    tarn::test::DirectHost host;
    // Members are destroyed in reverse order: the instrument goes before the plug-in it points
    // into, and the plug-in goes before its host.
    std::unique_ptr<TarnBromV> plugin;
    std::unique_ptr<PluginInstrument> instrument;
};

TEST_F(InstrumentInterfaceOnPlugin, OnlyHostParametersAreAnnouncedAsAutomation)
{
    struct Case
    {
        int index;
        bool automated;
    };
    // Indices 0 through 47 are announced to the host with their index and value. From 48 upward
    // nothing is announced.
    for (const Case& c : {Case{0, true}, Case{47, true}, Case{48, false}, Case{100, false}, Case{150, false}})
    {
        clearCalls();
        instrument->setParameter(c.index, 0.25f);
        const auto automation = callsWith(vst::audioMasterAutomate);
        ASSERT_EQ(automation.size(), c.automated ? 1u : 0u) << c.index;
        if (c.automated)
        {
            EXPECT_EQ(automation[0].index, c.index);
            EXPECT_FLOAT_EQ(automation[0].opt, 0.25f);
        }
    }
    EXPECT_FLOAT_EQ(instrument->getParameter(0), 0.25f) << "stored by the plug-in";
    float value = -1.0f;
    bool modulated = true;
    // getParameterValue writes through both pointers, and here reports the stored 0.25 as not
    // modulated.
    instrument->getParameterValue(0, &value, &modulated);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FALSE(modulated);
    EXPECT_FLOAT_EQ(instrument->auxGetParameter(0), 0.0f);
    EXPECT_EQ(instrument->getLampState(3), 0);
}

TEST_F(InstrumentInterfaceOnPlugin, EditGesturesAndWindowSizeReachTheHost)
{
    instrument->beginEdit(7);
    instrument->endEdit(7);
    instrument->sizeWindow(1016, 800);
    const auto begins = callsWith(vst::audioMasterBeginEdit);
    const auto ends = callsWith(vst::audioMasterEndEdit);
    const auto sizes = callsWith(vst::audioMasterSizeWindow);
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(vst::audioMasterBeginEdit, 43);
    EXPECT_EQ(vst::audioMasterEndEdit, 44);
    EXPECT_EQ(begins[0].index, 7);
    EXPECT_EQ(ends[0].index, 7);
    // sizeWindow sends the width in the call's index and the height in its value.
    EXPECT_EQ(sizes[0].index, 1016);
    EXPECT_EQ(sizes[0].value, 800);
}

TEST_F(InstrumentInterfaceOnPlugin, TextsComeFromThePluginAndAreNeverNull)
{
    EXPECT_STRNE(instrument->getParameterId(0), "");
    const std::string id = instrument->getParameterId(0); // copied before the next call
    EXPECT_STRNE(instrument->getParameterDisplay(0), "");
    // An unknown index gives an empty string, not null.
    const char* missing = instrument->getParameterId(999);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, "");
    EXPECT_EQ(instrument->getParameterId(0), id);
}

TEST_F(InstrumentInterfaceOnPlugin, NotesReachThePluginAndItsKeyboard)
{
    auto* editor = dynamic_cast<TarnBromVEdit*>(plugin->getEditor());
    ASSERT_NE(editor, nullptr);
    instrument->noteOn(60, 100, 0);
    EXPECT_TRUE(editor->isKeyDown(60));
    instrument->noteOff(60, 0);
    EXPECT_FALSE(editor->isKeyDown(60)) << "a note-on of velocity 0";
}

TEST_F(InstrumentInterfaceOnPlugin, TheHostIdComesFromTheVendorStringsStart)
{
    struct Case
    {
        const char* vendor;
        bool answered;
        int id;
    };
    // The id depends on how the vendor string begins. A string that merely starts a longer prefix
    // matches nothing, as the rows answering 0 show. An empty or unanswered vendor string also
    // gives 0.
    const Case cases[] = {
        {"VeltrixAudioUnit", true, 1},
        {"ProTools 12", true, 2},
        {"Image-Line Software", true, 3},
        {"FXpansion Audio", true, 4},
        {"DigitalPerformer", true, 5},
        {"Logic Pro X", true, 6},
        {"Logic", true, 6},
        {"Log", true, 0},
        {"Veltrix Quillon", true, 7},
        {"Veltrix", true, 0},
        {"", true, 0},
        {"Logic Pro X", false, 0},
    };
    for (const Case& c : cases)
    {
        // The configuration changes with each row, so getHostId must ask the host afresh on every
        // call.
        host.config.vendor = c.vendor;
        host.config.answerVendor = c.answered;
        EXPECT_EQ(instrument->getHostId(), c.id) << "'" << c.vendor << "' answered " << c.answered;
    }
    // The remaining queries return fixed defaults.
    EXPECT_EQ(instrument->getKnobMode(), InstrumentInterface::kKnobLinear);
    EXPECT_TRUE(instrument->wantsHoverPopup(0, 0, 0));
    EXPECT_TRUE(instrument->wantsClickPopup());
    EXPECT_FALSE(instrument->auxQuery());
}

TEST(InstrumentInterface, LinksAndUserDataAreKept)
{
    // With a null plug-in, setParameter has no effect, and getters return 0 or an empty string
    // rather than null.
    PluginInstrument instrument(nullptr);
    int data = 0;
    EXPECT_EQ(instrument.getGuiInterface(), nullptr);
    EXPECT_EQ(instrument.getUserData(), nullptr);
    instrument.setUserData(&data);
    EXPECT_EQ(instrument.getUserData(), &data);
    // Without a plug-in every forwarding slot is harmless.
    instrument.setParameter(3, 0.5f);
    EXPECT_FLOAT_EQ(instrument.getParameter(3), 0.0f);
    EXPECT_STREQ(instrument.getParameterDisplay(3), "");
    EXPECT_EQ(instrument.getHostId(), 0);
}

} // namespace
