// The strip across the top of the editor window, 1016 x 31 pixels above the
// main panel, made of VSTGUI stock controls drawn from the library's
// pictures: Save and Save As; the bank, sub-bank and preset names, each
// with its arrow menu; preceding and next preset; Export and Import; the
// MIDI channel menu and activity lamp, Polyphony and Mode; the Sound Map
// toggle; the motion recorder's enable toggle and record lamp; the vocal
// filter, matrix, delay and chorus toggles; the MIDI-learn button and menu;
// the Open/Close Panel button. Tooltips show after 500 ms of rest. Each
// control's place and pictures come from the layout table (TopBarLayout);
// what the library's controls do is TopBarPresetActions'.
//
// The preset menus are rebuilt whole at the idle after anything may have
// changed the library; until then the bar draws nothing, so menus that no
// longer match the library are never shown, and no rebuild runs while a
// popup is open. The idle also blinks the lamps, serves the other panels'
// switch-on requests, keeps the browser's selection in step and takes at
// most one motion-record message from the engine.
//
// Threads: the UI thread only. Values changed on other threads reach
// parameterChanged through the editor's idle.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "browser/window/SMToolbarSupport.h"
#include "editor/interface/PageChangedListener.h"
#include "editor/interface/TarnBromVPresetModifListener.h"
#include "editor/topbar/LearnMenuSupport.h"
#include "editor/topbar/LearnMenuSupportListener.h"
#include "editor/topbar/MotionRecordLink.h"
#include "editor/topbar/TopBarPresetActions.h"
#include "editor/topbar/TopBarPresetMenus.h"
#include "platform/vstgui/views/CControlListener.h"
#include "platform/vstgui/views/CViewContainer.h"
#include "plugin/params/PseudoParamId.h"
#include "presets/library/PresetTreeListener.h"
#include "widgets/binding/AParameterReceptor.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
class CKickButton;
class CMovieBitmap;
class COnOffButton;
class COptionMenu;
class CTextEdit;
class CTooltipSupport;
} // namespace VSTGUI
class TarnBromVGuiInterface;
class TarnBromVInterface;

class TarnBromVBar : public VSTGUI::CViewContainer,
                     public VSTGUI::CControlListener,
                     public AParameterReceptor,
                     public tarn::PresetTreeListener,
                     public TarnBromVPresetModifListener,
                     public PageChangedListener,
                     public tarn::SMToolbarSupport,
                     public LearnMenuSupportListener,
                     private MotionRecordLink::Host,
                     private TopBarPresetActions::Host
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 31;
    static constexpr int kBackgroundPicture = 164;
    static constexpr int kTooltipDelayMs = 500;
    static constexpr int64_t kMidiLampMs = 500;
    // Bytes of a name buffer; names are cut to one less.
    static constexpr int kNameBytes = TopBarPresetActions::kNameBytes;

    // `background` (the editor passes picture 1001) gives way to picture 164.
    // The interfaces are not owned; a null one leaves its part out.
    TarnBromVBar(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                 TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface);
    ~TarnBromVBar() override;

    // ---- CViewContainer ----
    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void redrawChanged(VSTGUI::CDrawContext* context, std::vector<VSTGUI::CRect>& drawn) override;

    virtual int reservedQuery() { return 0; }
    // Draws `rect` as a container unless the preset menus are stale.
    virtual void drawIfSettled(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    // The editor's idle tick.
    virtual void idle();

    // ---- CControlListener: every control of the bar ----
    void valueChanged(VSTGUI::CControl* control) override;

    // ---- AParameterReceptor: the toggles, menus and pseudo-parameters ----
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float) override {}

    // ---- PresetTreeListener ----
    void banksChanged() override { menusStale = true; }
    void subBanksChanged() override { menusStale = true; }
    void presetsChanged() override { menusStale = true; }

    // ---- TarnBromVPresetModifListener ----
    void presetModified() override;
    void presetUnmodified() override;

    // ---- PageChangedListener ----
    void pageChanged(int page) override;

    // ---- SMToolbarSupport ----
    void browserWindowHook() override {}

    // ---- LearnMenuSupportListener ----
    void dismissLearnWindow() override;

    // The preset changed elsewhere (a MIDI program or bank change, the
    // browser): clears the modified mark; names and menus follow at the idle.
    void markPresetsChanged();
    // Shows the current names ("* " before the preset's while modified) and
    // hands the current preset to the browser link.
    void updateTitle();
    // Rebuilds the preset menus from the library and shows them.
    void buildPresetMenus();
    // Whether a new name may be used (TopBarPresetActions::validateName).
    static bool validateName(const std::string& name) { return TopBarPresetActions::validateName(name); }

    TarnBromVInterface* getInstrumentInterface() const { return instrument; }
    TarnBromVGuiInterface* getGuiInterface() const { return gui; }
    bool isModified() const { return modified; }
    bool arePresetMenusStale() const { return menusStale; }
    const TopBarPresetMenus& getPresetMenus() const { return presetMenus; }
    const MotionRecordLink& getMotionRecordLink() const { return motionRecord; }
    VSTGUI::CControl* getControl(int tag) const;
    VSTGUI::CTooltipSupport* getTooltipSupport() const { return tooltips.get(); }

private:
    void buildContent();
    void destroyContent();
    void addControl(VSTGUI::CControl* control, const char* tooltip);
    VSTGUI::CKickButton* makeKick(int tag, int bitmap);
    VSTGUI::COnOffButton* makeToggle(int tag);
    void makeImage(const tarn::TopBarRow& row);
    VSTGUI::CTextEdit* makeNameField(int tag, const char* text);
    VSTGUI::COptionMenu* makeMenu(int tag, const std::vector<const char*>& entries);
    void buildToggles();
    void buildVoiceMenus();
    // The parameter's value now (0 without an instrument).
    float parameterValue(int index) const;
    void showPresetMenus();
    void hidePresetMenus();

    void dispatch(VSTGUI::CControl* control);
    // A name typed into a field, for the current entry.
    void rename(int tag, const char* typed);
    void armMotionRecord();
    void serveRequests();
    void setMenuFromParameter(int index, float value);

    // MotionRecordLink::Host
    void setParameter(int index, float value) override;
    const float* getCurveLoopPoints() override;
    // TopBarPresetActions::Host
    void presetMenusStale() override { menusStale = true; }

    TarnBromVInterface* instrument;
    TarnBromVGuiInterface* gui;
    VSTGUI::CFrame* frame;
    std::unique_ptr<VSTGUI::CTooltipSupport> tooltips;
    LearnMenuSupport learnMenu;

    bool modified = false;
    // Set by the library's listeners on the thread that tells them.
    std::atomic<bool> menusStale{false};
    // The switch-on requests heard (param::sectionRequest): vocal filter,
    // motion recorder, matrix, chorus, delay.
    std::array<bool, tarn::param::kSectionRequests> requests{};
    char bankName[kNameBytes] = {};
    char subBankName[kNameBytes] = {};
    char presetName[kNameBytes] = {};

    VSTGUI::CKickButton* saveButton = nullptr;
    VSTGUI::CTextEdit* bankField = nullptr;
    VSTGUI::CTextEdit* subBankField = nullptr;
    VSTGUI::CTextEdit* presetField = nullptr;
    bool modifiedMarkPrepared = false;
    TopBarPresetMenus presetMenus;
    TopBarPresetActions presetActions{*this};
    std::array<VSTGUI::COptionMenu*, 4> shownMenus{}; // Save-As, bank, sub-bank, preset
    VSTGUI::COptionMenu* channelMenu = nullptr;
    VSTGUI::COptionMenu* polyphonyMenu = nullptr;
    VSTGUI::COptionMenu* modeMenu = nullptr;
    VSTGUI::CMovieBitmap* midiLamp = nullptr;
    bool midiLampLit = false;
    int64_t midiLampDarkAfter = 0;
    VSTGUI::COnOffButton* delayToggle = nullptr;
    VSTGUI::COnOffButton* chorusToggle = nullptr;
    VSTGUI::COnOffButton* matrixToggle = nullptr;
    VSTGUI::CKickButton* panelButton = nullptr;
    VSTGUI::COnOffButton* formantToggle = nullptr;
    VSTGUI::COnOffButton* motionToggle = nullptr;
    VSTGUI::COnOffButton* recordButton = nullptr;
    MotionRecordLink motionRecord;
};
