// The top bar without a window, over a plug-in whose library lives in a
// temporary data folder: its controls in creation order, control events as
// calls on the instrument interface, the parameter mirror, the idle's lamps,
// requests and motion-record messages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/interface/TarnBromVInterface.h"
#include "editor/services/UiServices.h"
#include "editor/topbar/LearnMenuSupport.h"
#include "editor/topbar/TarnBromVBar.h"
#include "engine/queues/AKMessageQueue.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/controls/CKickButton.h"
#include "platform/vstgui/controls/CMovieBitmap.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/controls/CTextEdit.h"
#include "plugin/host/TarnBromV.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/ui/widgets/FrozenClock.h"

using namespace VSTGUI;
using tarn::test::FrozenClock;

namespace {

// The bar's instrument interface, recording every library action and
// parameter write it is asked for (the library actions are not carried
// out; the queries answer from the plug-in).
class RecordingBarInterface : public TarnBromVInterface
{
public:
    using TarnBromVInterface::TarnBromVInterface;

    // Every call, in the order it was made, formatted as "name(args)".
    std::vector<std::string> log;
    // Set by a test and cleared by takeMidiActivity, so each setting reports activity to exactly
    // one idle.
    bool midiActivity = false;
    // Hears every value written, as the editor's receptors do on the UI thread.
    AParameterReceptor* echo = nullptr;

    void note(const std::string& call) { log.push_back(call); }
    // A save, noted and answered as done.
    int noted(const std::string& call)
    {
        note(call);
        return 0;
    }
    // What the library answers the deletes.
    int deleteAnswer = 0;
    // Records the call and returns whatever result the test set in deleteAnswer.
    int deleted(const std::string& call)
    {
        note(call);
        return deleteAnswer;
    }
    // Formats the values as a parenthesised, comma-separated list, for example args({1, 0, 2})
    // gives "(1, 0, 2)". An empty list gives "()".
    static std::string args(std::initializer_list<int> values)
    {
        std::string text;
        for (int v : values)
            text += (text.empty() ? "" : ", ") + std::to_string(v);
        return "(" + text + ")";
    }

    // Unlike the library actions, a parameter write reaches the real interface after it is
    // recorded. The %g format prints 1.0 as "1" and 0.625 as "0.625", which is the form the
    // expected logs use.
    void setParameter(int index, float value) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "setParameter(%d, %g)", index, static_cast<double>(value));
        note(text);
        TarnBromVInterface::setParameter(index, value);
        if (echo != nullptr)
            echo->parameterChanged(index, value);
    }
    int savePreset() override { return noted("savePreset"); }
    int saveAsNewBank() override { return noted("saveAsNewBank"); }
    int saveAsNewSubBank(int b) override { return noted("saveAsNewSubBank" + args({b})); }
    int saveAsNewPreset(int b, int s) override { return noted("saveAsNewPreset" + args({b, s})); }
    int saveAsAt(int b, int s, int p) override { return noted("saveAsAt" + args({b, s, p})); }
    int selectPreset(int b, int s, int p) override { return noted("selectPreset" + args({b, s, p})); }
    int selectPreviousPreset() override { return noted("selectPreviousPreset"); }
    int selectNextPreset() override { return noted("selectNextPreset"); }
    int deleteBank(int b) override { return deleted("deleteBank" + args({b})); }
    int deleteSubBank(int b, int s) override { return deleted("deleteSubBank" + args({b, s})); }
    int deletePreset(int b, int s, int p) override { return deleted("deletePreset" + args({b, s, p})); }
    void importBank(std::function<void()>) override { note("importBank"); }
    void exportBank() override { note("exportBank"); }
    void exportSubBank() override { note("exportSubBank"); }
    void exportPreset() override { note("exportPreset"); }
    int saveCurrentPreset() override { return noted("saveCurrentPreset"); }
    void setCurrentNames(const char* b, const char* s, const char* p) override
    {
        note(std::string("setCurrentNames(") + b + ", " + s + ", " + p + ")");
    }
    // Returns the flag and resets it in one step.
    bool takeMidiActivity() override { return std::exchange(midiActivity, false); }
};

// A library of one factory bank and two user banks.
void writeLibrary(const tarn::test::TempDataFolder& data)
{
    data.writeBank(0, "Factory\nFACTORY", {{"Keys", {"Piano", "Organ"}}});
    data.writeBank(1, "Mine", {{"Pads", {"Warm", "Cold"}}, {"Bass", {"Deep"}}});
    data.writeBank(2, "Yours", {{"Leads", {"Saw"}}});
}

class TopBar : public ::testing::Test
{
protected:
    // The library is written first, then the plug-in is created, then the recording interface is
    // built over it with preset index 0 selected.
    void SetUp() override
    {
        writeLibrary(data);
        plugin = host.create(UiServices::forPlugin());
        instrument = std::make_unique<RecordingBarInterface>(plugin.get());
        instrument->selectPresetIndex(0);
    }
    // The echo pointer is cleared before the bar goes, so no write made during teardown reaches a
    // freed bar.
    void TearDown() override
    {
        if (instrument != nullptr)
            instrument->echo = nullptr;
        bar.reset();
        instrument.reset();
        plugin.reset();
    }
    void makeBar()
    {
        // No GUI interface is passed. The bar sees only the recording instrument interface.
        bar.reset(new TarnBromVBar(CRect(0, 0, 1016, 31), nullptr, nullptr, instrument.get(), nullptr));
        instrument->echo = bar.get();
        // The log is cleared after the bar is built, so calls made during construction do not
        // count in any test.
        instrument->log.clear();
    }
    // The menu a pick goes to, found again once stale menus are rebuilt.
    using Finder = COptionMenu* (*)(const TopBarPresetMenus&);
    static COptionMenu* shownPresets(const TopBarPresetMenus& m) { return m.getShownPresetMenu(); }
    static COptionMenu* shownSubBanks(const TopBarPresetMenus& m) { return m.getShownSubBankMenu(); }
    static COptionMenu* banks(const TopBarPresetMenus& m) { return m.getBankMenu(); }
    // A pick of entry `index` (-1: the New-bank item, -2: the Delete-bank
    // item) in the menu `find` finds after the bar's idle; that menu.
    COptionMenu* pick(Finder find, int32_t index)
    {
        bar->idle(); // rebuilds stale menus
        instrument->log.clear();
        const TopBarPresetMenus& menus = bar->getPresetMenus();
        COptionMenu* menu = find(menus);
        // For example, pick(banks, -2) sets the bank menu to deleteBankItem(). Any other value is
        // used as a plain entry index.
        menu->setCurrent(index == -1 ? menus.newBankItem() : index == -2 ? menus.deleteBankItem() : index);
        bar->valueChanged(menu);
        return menu;
    }
    // A user's change of the control with this tag.
    void change(int tag, float value)
    {
        CControl* control = bar->getControl(tag);
        // ASSERT in a void helper only leaves the helper, so the test goes on with its next step.
        ASSERT_NE(control, nullptr) << tag;
        control->setValue(value);
        bar->valueChanged(control);
    }

    struct Forget
    {
        void operator()(TarnBromVBar* b) const { b->forget(); }
    };
    // The frozen clock is declared first, so it exists before the bar is built and moves only when
    // a test advances it.
    FrozenClock clock{100000};
    tarn::test::TempDataFolder data;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
    std::unique_ptr<RecordingBarInterface> instrument;
    std::unique_ptr<TarnBromVBar, Forget> bar;
    std::shared_ptr<tarn::RecordingPromptService> prompts = std::make_shared<tarn::RecordingPromptService>();
    tarn::PromptScope promptScope{*prompts};
};

std::string kindOf(const CView* view)
{
    // The first cast that matches decides the kind. A view matching none of them gets "?".
    if (dynamic_cast<const CKickButton*>(view))
        return "kick";
    if (dynamic_cast<const COnOffButton*>(view))
        return "onoff";
    if (dynamic_cast<const COptionMenu*>(view))
        return "menu";
    if (dynamic_cast<const CTextEdit*>(view))
        return "edit";
    if (dynamic_cast<const CMovieBitmap*>(view))
        return "image";
    return "?";
}

std::string describe(const CView* view)
{
    // Views that are not controls are shown with tag -1.
    const auto* control = dynamic_cast<const CControl*>(view);
    const CRect& r = view->getViewSize();
    std::string text = kindOf(view) + " " + std::to_string(control != nullptr ? control->getTag() : -1) + " ["
                       + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
                       + std::to_string(r.bottom) + "]";
    if (view->getBackground() != nullptr)
        text += " " + std::to_string(view->getBackground()->getResourceID());
    if (const auto* menu = dynamic_cast<const COptionMenu*>(view))
        text += " style " + std::to_string(menu->getStyle());
    // The zeroed buffer keeps the text terminated, and a view without a tooltip adds nothing.
    char tooltip[64] = {};
    int32_t size = 0;
    if (view->getAttribute(kCViewTooltipAttribute, sizeof tooltip, tooltip, size))
        text += std::string(" \"") + tooltip + "\"";
    return text;
}

TEST_F(TopBar, CreatesEveryControlInOrderWithItsTagRectanglePictureStyleAndTooltip)
{
    makeBar();
    std::vector<std::string> views;
    for (int32_t i = 0; i < bar->getNbViews(); ++i)
        views.push_back(describe(bar->getView(i)));
    const std::vector<std::string> expected{
        "kick 5000 [1,0,32,24] 129 \"Save\"",
        "image 0 [70,0,167,24] 162",
        "edit 5001 [81,0,163,24] \"Bank\"",
        "image 0 [168,0,265,24] 162",
        "edit 5002 [179,0,261,24] \"Sub-Bank\"",
        "image 0 [362,0,385,24] 169",
        "image 0 [266,0,362,24] 163",
        "edit 5003 [277,0,359,24] \"Preset\"",
        "menu 5009 [32,0,63,24] 130 style 2048 \"Save As\"",
        "menu 120 [74,3,81,20] 165 style 3073",
        "menu 121 [172,3,179,20] 165 style 3073",
        "menu 122 [270,3,277,20] 165 style 3073",
        "kick 5006 [366,3,381,12] 147 \"Preceding preset\"",
        "kick 5007 [366,12,381,20] 146 \"Next preset\"",
        "image 5012 [515,0,525,24] 148",
        "onoff 115 [850,0,887,24] 144 \"Delay\"",
        "onoff 113 [887,0,924,24] 145 \"Chorus\"",
        "onoff 119 [814,0,851,24] 149 \"Matrix\"",
        "onoff 166 [777,0,814,24] 155 \"Formant filter\"",
        "onoff 167 [715,0,752,24] 153 \"Enable Motion recorder\"",
        "onoff 242 [751,0,771,24] 154 \"Start/Stop Motion record\"",
        "onoff 243 [672,0,709,24] 152 \"Open Sound Map\"",
        "kick 5008 [976,0,1013,24] 150 \"Open/Close Panel\"",
        "kick 5013 [421,0,452,24] 139 \"Import presets\"",
        "menu 5014 [390,0,421,24] 140 style 2048 \"Export presets\"",
        "image 0 [460,0,481,24] 166",
        "menu 148 [481,0,512,24] 158 style 0 \"MIDI channel\"",
        "image 0 [531,0,554,24] 168",
        "menu 147 [554,0,585,24] 160 style 0 \"Polyphony\"",
        "image 0 [588,0,619,24] 167",
        "menu 143 [619,0,665,24] 159 style 0 \"Mode\"",
        "menu 99001 [961,0,973,24] 99100 style 3073 \"MIDI assignment menu\"",
        "onoff 99000 [927,0,961,24] 99102 \"Learn MIDI assignment\"",
        "image 0 [65,0,69,24] 161",
        "image 0 [386,0,390,24] 161",
        "image 0 [453,0,457,24] 161",
        "image 0 [526,0,530,24] 161",
        "image 0 [667,0,671,24] 161",
        "image 0 [711,0,715,24] 161",
        "image 0 [772,0,776,24] 161",
        "image 0 [924,0,928,24] 161",
        "image 0 [972,0,976,24] 161",
    };
    EXPECT_EQ(views, expected);
    EXPECT_EQ(bar->getBackground()->getResourceID(), 164);
    auto* field = static_cast<CTextEdit*>(bar->getControl(5001));
    EXPECT_EQ(field->getFont(), kNormalFontSmall);
    EXPECT_EQ(field->getFontColor(), MakeCColor(231, 224, 214));
    EXPECT_TRUE(field->getTransparency());
    auto* channel = static_cast<COptionMenu*>(bar->getControl(148));
    EXPECT_EQ(channel->getFont(), kNormalFontSmall);
    EXPECT_EQ(channel->getFontColor(), MakeCColor(203, 188, 169));
    // The channel menu holds "All" followed by channels 1 to 16, which is 17 entries. Entry 1 is "
    // 1", with a leading space.
    EXPECT_EQ(channel->getNbEntries(), 17);
    EXPECT_EQ(channel->getEntry(1)->getTitle(), " 1");
    EXPECT_EQ(static_cast<COptionMenu*>(bar->getControl(147))->getEntry(9)->getTitle(), "32");
    EXPECT_EQ(static_cast<COptionMenu*>(bar->getControl(143))->getEntry(2)->getTitle(), "Last");
    auto* exportMenu = static_cast<COptionMenu*>(bar->getControl(5014));
    EXPECT_EQ(exportMenu->getEntry(1)->getTitle(), "Subbank");
}

TEST_F(TopBar, ControlEventsBecomeInterfaceCalls)
{
    // The base selectPreset is called, so the selection really happens and is not just recorded.
    // Mine is a user bank, so Save is allowed.
    instrument->TarnBromVInterface::selectPreset(1, 0, 0); // Mine / Pads / Warm, a user bank
    makeBar();
    struct Case
    {
        int tag;
        float value;
        std::vector<std::string> calls;
    };
    // A value of 0 on a kick button is a release and gives no call. On the Save-As menu, index 2
    // is the separator and index 3 is "New bank ...", which gives saveAsAt(4, 0, 0).
    const Case cases[] = {
        {5000, 1.0f, {"savePreset"}},
        {5000, 0.0f, {}},
        {113, 1.0f, {"setParameter(113, 1)"}},
        {166, 0.0f, {"setParameter(166, 0)"}},
        {148, 3.0f, {"setParameter(148, 3)"}},
        {147, 8.0f, {"setParameter(147, 8)"}},
        {143, 2.0f, {"setParameter(143, 2)"}},
        {5006, 1.0f, {"selectPreviousPreset"}},
        {5006, 0.0f, {}},
        {5007, 1.0f, {"selectNextPreset"}},
        {5013, 1.0f, {"importBank"}},
        {5014, 0.0f, {"exportBank"}},
        {5014, 1.0f, {"exportSubBank"}},
        {5014, 2.0f, {"exportPreset"}},
        {5009, 3.0f, {"saveAsAt(4, 0, 0)"}}, // Save-As: Mine, Yours, "-", "New bank ..."
        {5009, 2.0f, {}},
    };
    for (const Case& c : cases)
    {
        instrument->log.clear();
        change(c.tag, c.value);
        EXPECT_EQ(instrument->log, c.calls) << c.tag << " " << c.value;
    }
}

TEST_F(TopBar, PresetMenuPicksReachTheLibrary)
{
    instrument->TarnBromVInterface::selectPreset(1, 0, 0);
    makeBar();
    // The menus are rebuilt after each pick that may change the library:
    // each case finds its menu again.
    const Finder presets = shownPresets;
    const Finder subBanks = shownSubBanks;
    // Finds the first sub-bank menu of Yours, bank index 2, which is Leads with {Saw, -, New
    // preset ...}.
    const Finder other = [](const TopBarPresetMenus& m) {
        return m.getBankMenu()->getSubMenu(m.bankItem(2))->getSubMenu(0);
    };
    struct Case
    {
        Finder menu;
        int32_t index; // -1: the New-bank item, -2: the Delete-bank item
        std::vector<std::string> calls;
        bool stale;
    };
    // The recording interface carries out none of these actions, so each rebuild gives the same
    // menus and every index stays valid from case to case. Index 5 is Delete in both the preset
    // menu and the sub-bank menu. Index 2 of Leads is New preset.
    const Case cases[] = {
        {presets, 0, {}, false}, // the current preset
        {presets, 1, {"selectPreset(1, 0, 1)"}, true},
        {presets, 3, {"saveAsNewPreset(1, 0)"}, true},
        {presets, 5, {"deletePreset(1, 0, 0)"}, true},
        {other, 0, {"selectPreset(2, 0, 0)"}, true},
        {other, 2, {"saveAsNewPreset(2, 0)"}, true},
        {subBanks, 3, {"saveAsNewSubBank(1)"}, true},
        {subBanks, 5, {"deleteSubBank(1, 0)"}, true},
        {banks, -1, {"saveAsNewBank"}, true},
        {banks, -2, {"deleteBank(1)"}, true},
    };
    for (const Case& c : cases)
    {
        // Picking the preset that is already current changes nothing, so the menus are not marked
        // stale and still check entry 0.
        COptionMenu* menu = pick(c.menu, c.index);
        EXPECT_EQ(instrument->log, c.calls) << c.index;
        EXPECT_EQ(bar->arePresetMenusStale(), c.stale) << c.index;
        if (!c.stale)
        {
            EXPECT_TRUE(menu->isCheckEntry(0)) << "the current preset keeps its mark";
        }
    }
}

// A delete that the library refuses says why, as a save that fails does; one
// that went says nothing.
TEST_F(TopBar, ARefusedDeleteSaysWhy)
{
    instrument->TarnBromVInterface::selectPreset(1, 0, 0);
    makeBar();
    struct Case
    {
        Finder menu;
        int32_t index; // -2: the Delete-bank item
        int answer;
        std::vector<std::string> boxes;
    };
    // Each result code has its own reason text, naming the entry that was current. A result of 0
    // means the delete went through, and no box is shown.
    const Case cases[] = {
        {shownPresets,
         5,
         tarn::PresetTree::kLibraryBusy,
         {"message: Error / The preset \"Warm\" was not deleted: another program kept the library busy; try again."}},
        {shownSubBanks,
         5,
         tarn::PresetTree::kErrorResult,
         {"message: Error / The sub-bank \"Pads\" was not deleted: the library on disk no longer holds it (another "
          "program may have changed the library)."}},
        {banks,
         -2,
         tarn::CCPFileIO::kFailed,
         {"message: Error / The bank \"Mine\" was not deleted: its folder could not be removed (the library folder "
          "may be read-only)."}},
        {shownPresets, 5, 0, {}},
    };
    for (const Case& c : cases)
    {
        prompts->clear();
        // The recorded delete returns this answer as the library's result.
        instrument->deleteAnswer = c.answer;
        pick(c.menu, c.index);
        std::vector<std::string> boxes;
        for (const auto& p : prompts->prompts())
            boxes.push_back(p.kind + ": " + p.title + " / " + p.message);
        EXPECT_EQ(boxes, c.boxes) << c.answer;
    }
}

TEST_F(TopBar, MirrorsParametersIntoItsControls)
{
    makeBar();
    struct Case
    {
        int index;
        float value;
        int tag;
        float shown; // value, or the menu's current entry (separators counted)
    };
    // Toggles switch on only above 0.5: 0.5 shows 0, while 0.51 shows 1. Channel values are
    // clamped to the menu, so 17 shows index 16 and -1 shows 0. Polyphony 12 shows the last entry,
    // 9, and 3.9 truncates to 3. Mode 7 shows 2, but -1 is expected to show index -1.
    const Case cases[] = {
        {113, 0.5f, 113, 0.0f},
        {113, 0.51f, 113, 1.0f},
        {115, 1.0f, 115, 1.0f},
        {119, 0.7f, 119, 1.0f},
        {166, 0.9f, 166, 1.0f},
        {167, 0.2f, 167, 0.0f},
        {148, 17.0f, 148, 16.0f},
        {148, -1.0f, 148, 0.0f},
        {148, 5.0f, 148, 5.0f},
        {147, 12.0f, 147, 9.0f},
        {147, 3.9f, 147, 3.0f},
        {143, 1.0f, 143, 1.0f},
        {143, -1.0f, 143, -1.0f},
        {143, 7.0f, 143, 2.0f},
    };
    for (const Case& c : cases)
    {
        bar->parameterChanged(c.index, c.value);
        CControl* control = bar->getControl(c.tag);
        if (auto* menu = dynamic_cast<COptionMenu*>(control))
            EXPECT_EQ(menu->getCurrentIndex(true), static_cast<int32_t>(c.shown)) << c.index << " " << c.value;
        else
            EXPECT_EQ(control->getValue(), c.shown) << c.index << " " << c.value;
    }
    auto* channel = static_cast<COptionMenu*>(bar->getControl(148));
    // Index 16 is the last entry, "16". A channel of -1 shows "All", at entry 0.
    bar->parameterChanged(148, 17.0f);
    EXPECT_EQ(channel->getCurrent()->getTitle(), "16");
    bar->parameterChanged(148, -1.0f);
    EXPECT_EQ(channel->getCurrent()->getTitle(), "All");
    auto* poly = static_cast<COptionMenu*>(bar->getControl(147));
    bar->parameterChanged(147, 12.0f);
    EXPECT_EQ(poly->getCurrent()->getTitle(), "32");
}

TEST_F(TopBar, PageChangesSwitchThePanelButtonOnlyForPagesZeroAndOne)
{
    makeBar();
    CControl* panel = bar->getControl(5008);
    // Page 1 shows background 151 and page 0 shows 150. Page 2 leaves whatever page 1 set.
    bar->pageChanged(1);
    EXPECT_EQ(panel->getBackground()->getResourceID(), 151);
    bar->pageChanged(2);
    EXPECT_EQ(panel->getBackground()->getResourceID(), 151) << "page 2 changes nothing";
    bar->pageChanged(0);
    EXPECT_EQ(panel->getBackground()->getResourceID(), 150);
}

TEST_F(TopBar, UnknownTagsReachTheLearnMenu)
{
    makeBar();
    // The learn button's tag is not one of the bar's own tags, yet it switches learning on in the
    // plug-in's control manager, and a 0 switches it off.
    change(LearnMenuSupport::kButtonTag, 1.0f);
    EXPECT_TRUE(plugin->getControlManager().isLearning());
    change(LearnMenuSupport::kButtonTag, 0.0f);
    EXPECT_FALSE(plugin->getControlManager().isLearning());
}

TEST_F(TopBar, TheRecordLampBlinksWhileArmedAndFollowsTheEngine)
{
    makeBar();
    CControl* record = bar->getControl(242);
    // Arming lights the lamp and writes parameter 242. It also switches on toggle 167.
    change(242, 1.0f);
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kArmedLit);
    EXPECT_EQ(instrument->log.front(), "setParameter(242, 1)");
    EXPECT_EQ(bar->getControl(167)->getValue(), 1.0f) << "arming switches the motion recorder on";
    // After 301 ticks of the frozen clock the lamp goes dark and the switch shows 0. After 201
    // more it is lit again.
    clock.advance(301);
    bar->idle();
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kArmedDark);
    EXPECT_EQ(record->getValue(), 0.0f);
    clock.advance(201);
    bar->idle();
    EXPECT_EQ(record->getValue(), 1.0f);

    // A message whose first value is 0 puts the lamp into the recording state at the next idle.
    const int32_t started[4] = {0, 1, 0, 0};
    plugin->getMessageQueue().push(started);
    bar->idle();
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kRecording);
    instrument->log.clear();
    // A click while recording puts the lamp out and writes no parameter.
    change(242, 0.0f); // clicked while recording
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kIdle);
    EXPECT_TRUE(instrument->log.empty()) << "nothing is sent while recording";
}

TEST_F(TopBar, ArmingWithoutAnEmptyTrackPutsTheLampOut)
{
    tarn::PresetRecord& record = plugin->getRecord();
    // A non-zero first point on every curve leaves no curve empty, so arming is refused. The lamp
    // stays out and the switch goes back to 0.
    for (auto& curve : record.curves)
        curve.points[0] = 0.25f;
    makeBar();
    change(242, 1.0f);
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kIdle);
    EXPECT_EQ(bar->getControl(242)->getValue(), 0.0f);
}

TEST_F(TopBar, AStoppedRecordingSetsTheTracksParameters)
{
    makeBar();
    float* loop = instrument->getCurveLoopPoints();
    // Loop point 6 is the value expected in setParameter(214, 0.625).
    loop[6] = 0.625f;
    struct Case
    {
        int32_t track;
        int32_t parameter;
        std::vector<std::string> calls;
    };
    // A message starting with 1 stops the recording. Tracks 2 and 6 give the same four writes.
    // Parameter 150 gives only the first three, without setParameter(212, 11).
    const Case cases[] = {
        {2, 26, {"setParameter(221, 0)", "setParameter(220, 1)", "setParameter(214, 0.625)", "setParameter(212, 11)"}},
        {6, 26, {"setParameter(221, 0)", "setParameter(220, 1)", "setParameter(214, 0.625)", "setParameter(212, 11)"}},
        {2, 150, {"setParameter(221, 0)", "setParameter(220, 1)", "setParameter(214, 0.625)"}},
    };
    for (const Case& c : cases)
    {
        instrument->log.clear();
        const int32_t stopped[4] = {1, c.track, c.parameter, 0};
        plugin->getMessageQueue().push(stopped);
        bar->idle();
        EXPECT_EQ(instrument->log, c.calls) << c.track << " " << c.parameter;
        EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kIdle);
    }

    // Two messages are queued together. The first idle takes only the start, and the second takes
    // the stop.
    const int32_t first[4] = {0, 0, 0, 0};
    const int32_t second[4] = {1, 0, 26, 0};
    plugin->getMessageQueue().push(first);
    plugin->getMessageQueue().push(second);
    bar->idle();
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kRecording) << "one message per idle";
    bar->idle();
    EXPECT_EQ(bar->getMotionRecordLink().getLampState(), MotionRecordLink::kIdle);
}

TEST_F(TopBar, TheMidiLampStaysLitWhileActivityGoesOn)
{
    makeBar();
    CControl* lamp = bar->getControl(5012);
    // The first activity lights the lamp at the next idle.
    instrument->midiActivity = true;
    bar->idle();
    EXPECT_EQ(lamp->getValue(), 1.0f);
    // Activity reported every 100 ms keeps the lamp lit.
    for (int step = 0; step < 4; ++step)
    {
        clock.advance(100);
        instrument->midiActivity = true;
        bar->idle();
    }
    clock.advance(99); // 499 ms after it lit
    instrument->midiActivity = true;
    bar->idle();
    EXPECT_EQ(lamp->getValue(), 1.0f);
    clock.advance(1);
    bar->idle();
    EXPECT_EQ(lamp->getValue(), 0.0f) << "dark at the first idle without activity, 500 ms on";
}

TEST_F(TopBar, SeveralLibraryChangesRebuildTheMenusOnce)
{
    makeBar();
    // The bank menu's pointer is kept, so a rebuild shows up as a new menu object.
    const COptionMenu* before = bar->getPresetMenus().getBankMenu();
    // Three notices of change only mark the menus stale. Nothing is rebuilt until the idle.
    bar->banksChanged();
    bar->presetsChanged();
    bar->markPresetsChanged();
    EXPECT_TRUE(bar->arePresetMenusStale());
    bar->idle();
    EXPECT_FALSE(bar->arePresetMenusStale());
    EXPECT_NE(bar->getPresetMenus().getBankMenu(), before);
    const COptionMenu* rebuilt = bar->getPresetMenus().getBankMenu();
    // A second idle with nothing new keeps the same menu object.
    bar->idle();
    EXPECT_EQ(bar->getPresetMenus().getBankMenu(), rebuilt) << "one rebuild";
}

TEST_F(TopBar, SwitchOnRequestsSendOnlyForTogglesThatAreOff)
{
    makeBar();
    // Four toggles are set off and the matrix, 119, is set on.
    for (int toggle : {166, 167, 113, 115})
        bar->parameterChanged(toggle, 0.0f);
    bar->parameterChanged(119, 1.0f); // the matrix is on already
    instrument->log.clear();
    // Five switch-on requests arrive as parameter changes. Nothing is written until the idle.
    for (int request = 244; request <= 248; ++request)
        bar->parameterChanged(request, 1.0f);
    bar->idle();
    // Only the four toggles that were off are written to 1, in this order. The matrix, already on,
    // gets no write.
    EXPECT_EQ(instrument->log,
              (std::vector<std::string>{
                  "setParameter(166, 1)", "setParameter(167, 1)", "setParameter(113, 1)", "setParameter(115, 1)"}));
    instrument->log.clear();
    bar->idle();
    EXPECT_TRUE(instrument->log.empty()) << "requests are one-shot";
}

} // namespace
