/*
 * Builds and runs the editor's top bar. It holds the preset name fields and menus, the export
 * menu, the section toggles, the voice menus (MIDI channel, polyphony, mode), the MIDI lamp, the
 * learn controls and the motion-record button, and keeps them in step with the instrument's
 * parameters. A control change goes through valueChanged and dispatch, which write parameters or
 * run preset, learn and page actions and then refresh the title. Parameter changes come back
 * through parameterChanged. idle does the deferred work: lamp timing, rebuilding stale preset
 * menus, switch-on requests, record blinking and at most one engine message per call. The bar is
 * also the MotionRecordLink host and the learn menu's listener.
 */
#include "editor/topbar/TarnBromVBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <vector>

#include "editor/interface/EditorPromptOwner.h"
#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "engine/queues/AKMessageQueue.h"
#include "platform/vstgui/controls/CKickButton.h"
#include "platform/vstgui/controls/CMovieBitmap.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/controls/CTextEdit.h"
#include "platform/vstgui/fonts/FontFaces.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/CTooltipSupport.h"
#include "plugin/host/TarnBromV.h"
#include "presets/prompts/PromptOwner.h"
#include "uidata/layout/PanelParameters.h"
#include "uidata/layout/TopBarLayout.h"
#include "widgets/services/BitmapCache.h"
#include "widgets/services/MillisecondClock.h"

using namespace VSTGUI;
using namespace tarn::panel;
using namespace tarn::topbar;
using tarn::TopBarRow;
using tarn::topBarRow;

namespace {

constexpr CColor kNameColour{231, 224, 214, 255};
constexpr CColor kMenuColour{203, 188, 169, 255};
// Before the preset's name while it differs from its stored version.
constexpr const char* kModifiedMark = "* ";

constexpr int kClosedPanelPicture = 150;
constexpr int kOpenPanelPicture = 151;
// The MIDI lamp has two frames, chosen by the values 0 (dark) and 1 (lit).
constexpr int kLampFrames = 2;

// The toggles the switch-on requests switch on, in the order the idle
// serves them (sectionRequest(0) onwards).
constexpr int kRequestedToggles[] = {ON_FORMANT_FILTER, ON_MOTION_RECORDER, TRAPPE_MODUL, ON_CHORUS, ON_DELAI};
// serveRequests indexes this array and its own toggle array with the same slot, so both must list
// formant, motion, matrix, chorus, delay in this order.
static_assert(std::size(kRequestedToggles) == kSectionRequests, "one toggle per switch-on request");
// Every parameter the bar registers for in buildContent; parameterChanged handles each of them.
constexpr int kReceptorIndices[] = {TRAPPE_MODUL,
                                    ON_DELAI,
                                    ON_CHORUS,
                                    REQUEST_FORMANT_ON,
                                    REQUEST_MOTION_RECORDER_ON,
                                    REQUEST_MATRIX_ON,
                                    REQUEST_CHORUS_ON,
                                    REQUEST_DELAY_ON,
                                    ON_FORMANT_FILTER,
                                    ON_MOTION_RECORDER,
                                    START_MOTION_RECORD,
                                    TOGGLE_SOUND_MAP,
                                    CANAL_MIDI,
                                    NBR_VOIES,
                                    MODE_ZONE};

// 17 is "All" plus channels 1-16.
constexpr int kChannelEntries = 17;
constexpr int kPolyphonyEntries = 10;
constexpr int kModeEntries = 3;

CRect rectOf(const TopBarRow& row) { return CRect(row.left, row.top, row.right, row.bottom); }

bool on(float value) { return value > 0.5f; }

// The whole part of a menu value, kept inside the menu's entries.
int32_t entryOf(float value, int entries)
{
    // NaN or infinity counts as 0, and the rest is truncated toward zero, then clamped. With 17
    // entries, 3.7 gives 3, -2 gives 0 and 40 gives 16.
    const float whole = std::isfinite(value) ? std::trunc(value) : 0.0f;
    return static_cast<int32_t>(std::clamp(whole, 0.0f, static_cast<float>(entries - 1)));
}

} // namespace

TarnBromVBar::TarnBromVBar(const CRect& rect, CFrame* owner, CBitmap* background,
                           TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface)
    : CViewContainer(rect, owner, background),
      instrument(instrumentInterface),
      gui(guiInterface),
      frame(owner),
      learnMenu(this),
      motionRecord(*this)
{
    // Content is built before any listener registration, so callbacks that arrive later find the
    // controls in place.
    setBackground(getCachedBitmap(kBackgroundPicture));
    buildContent();
    if (instrument != nullptr)
        instrument->registerPresetTreeListener(this);
    if (gui != nullptr)
    {
        gui->setPresetModifListener(this);
        gui->setPageChangedListener(this);
    }
}

TarnBromVBar::~TarnBromVBar()
{
    // Unregistering comes first, so no preset-tree callback can reach controls that destroyContent
    // is freeing.
    if (instrument != nullptr)
        instrument->unregisterPresetTreeListener(this);
    destroyContent();
    if (gui != nullptr)
    {
        // The GUI interface may outlive the bar (a host that keeps it across
        // close and open): nothing of it may point here any more (the
        // receptor registrations leave with the receptor base).
        gui->setPresetModifListener(nullptr);
        gui->setPageChangedListener(nullptr);
    }
}

// ---- construction ---------------------------------------------------------

void TarnBromVBar::addControl(CControl* control, const char* tooltip)
{
    if (tooltip != nullptr)
        control->setAttribute(kCViewTooltipAttribute, static_cast<int32_t>(std::strlen(tooltip) + 1), tooltip);
    addView(control);
}

CKickButton* TarnBromVBar::makeKick(int tag, int bitmap)
{
    const TopBarRow& row = topBarRow(tag);
    // The bitmap is a separate argument because the panel button picks its picture by page instead
    // of by its row.
    auto* kick = new CKickButton(rectOf(row), this, tag, getCachedBitmap(bitmap));
    addControl(kick, row.tooltip);
    return kick;
}

COnOffButton* TarnBromVBar::makeToggle(int tag)
{
    const TopBarRow& row = topBarRow(tag);
    auto* toggle = new COnOffButton(rectOf(row), this, tag, getCachedBitmap(row.bitmap));
    addControl(toggle, row.tooltip);
    return toggle;
}

void TarnBromVBar::makeImage(const TopBarRow& row)
{
    // A purely decorative view: no listener, tag 0 and a single frame as tall as the row.
    addView(new CMovieBitmap(rectOf(row), nullptr, 0, 1, row.bottom - row.top, getCachedBitmap(row.bitmap)));
}

CTextEdit* TarnBromVBar::makeNameField(int tag, const char* text)
{
    const TopBarRow& row = topBarRow(tag);
    auto* field = new CTextEdit(rectOf(row), this, tag, text);
    field->setFont(kNormalFontSmall);
    field->setFontColor(kNameColour);
    field->setTransparency(true);
    addControl(field, row.tooltip);
    return field;
}

COptionMenu* TarnBromVBar::makeMenu(int tag, const std::vector<const char*>& entries)
{
    const TopBarRow& row = topBarRow(tag);
    auto* menu = new COptionMenu(
        rectOf(row), this, tag, getCachedBitmap(row.bitmap), getCachedBitmap(row.secondBitmap), row.style);
    // The export menu keeps the menu's default font and colour.
    if (tag != kExportTag)
    {
        menu->setFont(kNormalFontSmall);
        menu->setFontColor(kMenuColour);
    }
    for (const char* entry : entries)
        menu->addEntry(entry);
    addControl(menu, row.tooltip);
    return menu;
}

float TarnBromVBar::parameterValue(int index) const
{
    // Without an instrument every parameter reads 0, so toggles start off and menus start at their
    // first entry.
    return instrument != nullptr ? instrument->getParameter(index) : 0.0f;
}

void TarnBromVBar::buildContent()
{
    // Tooltips exist only when there is a frame; tooltips.reset() in destroyContent drops them.
    if (frame != nullptr)
        tooltips = std::make_unique<CTooltipSupport>(frame, kTooltipDelayMs, &millisecondClock);
    saveButton = makeKick(kSaveTag, topBarRow(kSaveTag).bitmap);
    makeImage(topBarRow(kBankFieldPicture));
    bankField = makeNameField(kBankFieldTag, "Bank");
    makeImage(topBarRow(kSubBankFieldPicture));
    subBankField = makeNameField(kSubBankFieldTag, "SubBank");
    makeImage(topBarRow(kPresetStepPicture));
    makeImage(topBarRow(kPresetFieldPicture));
    presetField = makeNameField(kPresetFieldTag, "Preset");
    buildPresetMenus();
    updateTitle();
    makeKick(kPreviousTag, topBarRow(kPreviousTag).bitmap);
    makeKick(kNextTag, topBarRow(kNextTag).bitmap);

    const TopBarRow& lampRow = topBarRow(kMidiLampTag);
    midiLamp = new CMovieBitmap(rectOf(lampRow),
                                this,
                                kMidiLampTag,
                                kLampFrames,
                                lampRow.bottom - lampRow.top,
                                getCachedBitmap(lampRow.bitmap));
    addView(midiLamp);
    midiLampLit = false;

    buildToggles();
    // Any page other than 0 counts as open here, matching the picture pageChanged would choose for
    // page 1.
    const bool openPage = gui != nullptr && gui->getPage() != 0;
    panelButton = makeKick(kPanelTag, openPage ? kOpenPanelPicture : kClosedPanelPicture);
    makeKick(kImportTag, topBarRow(kImportTag).bitmap);
    makeMenu(kExportTag, TopBarPresetActions::exportEntryNames());
    buildVoiceMenus();

    // The bar is both the listener and the container of the learn controls; the manager may be
    // null without an instrument.
    learnMenu.build(rectOf(topBarRow(LearnMenuSupport::kMenuTag)),
                    rectOf(topBarRow(LearnMenuSupport::kButtonTag)),
                    this,
                    this,
                    instrument != nullptr ? instrument->getControlManager() : nullptr);
    // Separators are added after all the controls.
    for (const TopBarRow& row : tarn::kTopBarRows)
        if (row.control == tarn::TopBarControl::Image && row.bitmap == tarn::kTopBarSeparator)
            makeImage(row);

    // Receptors are registered last, once every control pointer that parameterChanged uses has
    // been set.
    if (gui != nullptr)
        for (int index : kReceptorIndices)
            gui->registerReceptor(index, this);
}

void TarnBromVBar::buildToggles()
{
    const TopBarRow& matrixRow = topBarRow(TRAPPE_MODUL);
    const TopBarRow& chorusRow = topBarRow(ON_CHORUS);
    const TopBarRow& delayRow = topBarRow(ON_DELAI);
    // These three are built directly so their values are set from the parameters before they join
    // the container.
    matrixToggle = new COnOffButton(rectOf(matrixRow), this, TRAPPE_MODUL, getCachedBitmap(matrixRow.bitmap));
    chorusToggle = new COnOffButton(rectOf(chorusRow), this, ON_CHORUS, getCachedBitmap(chorusRow.bitmap));
    delayToggle = new COnOffButton(rectOf(delayRow), this, ON_DELAI, getCachedBitmap(delayRow.bitmap));
    for (COnOffButton* toggle : {matrixToggle, chorusToggle, delayToggle})
        toggle->setValue(on(parameterValue(toggle->getTag())) ? 1.0f : 0.0f);
    addControl(delayToggle, delayRow.tooltip);
    addControl(chorusToggle, chorusRow.tooltip);
    addControl(matrixToggle, matrixRow.tooltip);

    formantToggle = makeToggle(ON_FORMANT_FILTER);
    motionToggle = makeToggle(ON_MOTION_RECORDER);
    for (COnOffButton* toggle : {formantToggle, motionToggle})
        toggle->setValue(on(parameterValue(toggle->getTag())) ? 1.0f : 0.0f);
    recordButton = makeToggle(START_MOTION_RECORD);
    // The record button always starts off, matching the link's initial kIdle state.
    recordButton->setValue(0.0f);
    motionRecord.setButton(recordButton);
    COnOffButton* soundMapToggle = makeToggle(TOGGLE_SOUND_MAP);
    soundMapToggle->setValue(0.0f);
    setToolbarButton(soundMapToggle);
}

void TarnBromVBar::buildVoiceMenus()
{
    makeImage(topBarRow(kMidiLabelPicture));
    channelMenu = makeMenu(
        CANAL_MIDI,
        {"All", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15", "16"});
    // The channel menu is set directly from its clamped entry, while the other two menus go
    // through setMenuFromParameter.
    channelMenu->setValue(static_cast<float>(entryOf(parameterValue(CANAL_MIDI), kChannelEntries)));
    makeImage(topBarRow(kPolyLabelPicture));
    polyphonyMenu = makeMenu(NBR_VOIES, {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"});
    setMenuFromParameter(NBR_VOIES, parameterValue(NBR_VOIES));
    makeImage(topBarRow(kModeLabelPicture));
    modeMenu = makeMenu(MODE_ZONE, {"Low", "High", "Last"});
    setMenuFromParameter(MODE_ZONE, parameterValue(MODE_ZONE));
}

void TarnBromVBar::destroyContent()
{
    // The shown menus leave the container through the bar's own references before the menu set is
    // released.
    hidePresetMenus();
    presetMenus.release();
    // Outside holders of child pointers are cleared before removeAll frees the children.
    setToolbarButton(nullptr);
    motionRecord.setButton(nullptr);
    removeAll(true);
    // Every pointer is nulled so the null checks in parameterChanged, idle and serveRequests skip
    // the freed controls.
    saveButton = nullptr;
    bankField = subBankField = presetField = nullptr;
    channelMenu = polyphonyMenu = modeMenu = nullptr;
    midiLamp = nullptr;
    delayToggle = chorusToggle = matrixToggle = formantToggle = motionToggle = recordButton = nullptr;
    panelButton = nullptr;
    tooltips.reset();
}

CControl* TarnBromVBar::getControl(int tag) const
{
    // The search runs from the last view added, so with duplicate tags the latest one wins; views
    // that are not controls are skipped, and null means no match.
    for (int32_t i = getNbViews() - 1; i >= 0; --i)
        if (auto* control = dynamic_cast<CControl*>(getView(i)); control != nullptr && control->getTag() == tag)
            return control;
    return nullptr;
}

// ---- drawing --------------------------------------------------------------

void TarnBromVBar::draw(CDrawContext* context) { drawIfSettled(context, size); }

void TarnBromVBar::drawRect(CDrawContext* context, const CRect& updateRect) { drawIfSettled(context, updateRect); }

void TarnBromVBar::drawIfSettled(CDrawContext* context, const CRect& rect)
{
    // While the menus are stale, nothing is drawn at all until idle has rebuilt them.
    if (!menusStale)
        CViewContainer::drawRect(context, rect);
}

void TarnBromVBar::redrawChanged(CDrawContext* context, std::vector<CRect>& drawn)
{
    if (!menusStale)
        CViewContainer::redrawChanged(context, drawn);
}

// ---- preset menus and names -----------------------------------------------

void TarnBromVBar::hidePresetMenus()
{
    for (COptionMenu*& menu : shownMenus)
    {
        if (menu != nullptr)
            removeView(menu, true);
        // Emptying each slot makes a second call do nothing.
        menu = nullptr;
    }
}

void TarnBromVBar::showPresetMenus()
{
    // Always four slots; a null menu (a sub-bank or preset menu not being shown) is skipped below
    // and in hidePresetMenus.
    shownMenus = {presetMenus.getSaveAsMenu(),
                  presetMenus.getBankMenu(),
                  presetMenus.getShownSubBankMenu(),
                  presetMenus.getShownPresetMenu()};
    for (COptionMenu* menu : shownMenus)
        if (menu != nullptr)
        {
            menu->remember(); // the bar's reference; the menu set keeps its own
            addView(menu);
        }
}

void TarnBromVBar::buildPresetMenus()
{
    // The old menus go even without an instrument, which then leaves the bar with none.
    hidePresetMenus();
    if (instrument == nullptr)
        return;
    presetMenus.build(*instrument, this);
    showPresetMenus();
}

void TarnBromVBar::updateTitle()
{
    if (instrument == nullptr)
        return;
    // The three buffers start zeroed.
    char names[3][kNameBytes] = {};
    instrument->getCurrentNames(names[0], names[1], names[2]);
    TopBarPresetActions::copyName(bankName, names[0]);
    TopBarPresetActions::copyName(subBankName, names[1]);
    TopBarPresetActions::copyName(presetName, names[2]);
    if (bankField != nullptr)
        bankField->setText(bankName);
    if (subBankField != nullptr)
        subBankField->setText(subBankName);
    // The mark is shown, not edited: an edit starts from the name.
    if (presetField != nullptr)
        presetField->setText(modified ? (std::string(kModifiedMark) + presetName).c_str() : presetName, presetName);
    // The map knows a preset of the aggregate bank by where it lies.
    setCurrentPresetId(instrument->getCurrentMapPresetId(), modified);
}

void TarnBromVBar::markPresetsChanged()
{
    // Only flags the change; the rebuild waits for idle, and drawing stops until then.
    modified = false;
    menusStale = true;
}

void TarnBromVBar::presetModified()
{
    // Only a change of state refreshes the title, so repeated notifications cost nothing.
    if (modified)
        return;
    modified = true;
    updateTitle();
}

void TarnBromVBar::presetUnmodified()
{
    if (!modified)
        return;
    modified = false;
    updateTitle();
}

// ---- control events -------------------------------------------------------

void TarnBromVBar::valueChanged(CControl* control)
{
    if (control == nullptr)
        return;
    // What the control opens belongs to this bar's editor, whichever
    // editor's call dispatched the event.
    const tarn::PromptOwner::Scope prompts(EditorPromptOwner::of(frame));
    // A control callback ends in the host: whatever an action refuses is
    // shown, never thrown on.
    try
    {
        dispatch(control);
    }
    catch (const std::exception& refused)
    {
        TopBarPresetActions::showErrorBox(refused.what());
    }
}

void TarnBromVBar::dispatch(CControl* control)
{
    const int tag = control->getTag();
    const float value = control->getValue();
    switch (tag)
    {
    case ON_CHORUS:
    case ON_DELAI:
    case TRAPPE_MODUL:
    case ON_FORMANT_FILTER:
    case ON_MOTION_RECORDER:
    case TOGGLE_SOUND_MAP:
    case MODE_ZONE:
    // Toggles and these two menus pass the control value through unchanged.
    case CANAL_MIDI: setParameter(tag, value); break;
    // The polyphony value is sent as a whole entry index, e.g. 8.6 as 8 (the "16" entry).
    case NBR_VOIES: setParameter(tag, std::trunc(value)); break;
    case START_MOTION_RECORD: motionRecord.recordClicked(millisecondClock()); break;
    case kPanelTag:
        // Only the press acts; the release returns before the title refresh.
        if (!on(value))
            return;
        if (gui != nullptr)
            gui->setPage(gui->getPage() == 0 ? 1 : 0);
        break;
    case kClosedPageTag:
    case kOpenPageTag:
        if (on(value) && gui != nullptr)
            gui->setPage(tag == kClosedPageTag ? 0 : 1);
        break;
    case kBankFieldTag:
    case kSubBankFieldTag:
    case kPresetFieldTag:
        // Without an instrument the rename is skipped, and so is the title refresh.
        if (instrument == nullptr)
            return;
        rename(tag, static_cast<CTextEdit*>(control)->getText());
        break;
    default:
        if (!TopBarPresetActions::handles(tag))
        {
            // Tags neither the bar nor the preset actions know go to the learn menu, which ignores
            // tags that are not its own.
            learnMenu.valueChanged(control, instrument != nullptr ? instrument->getControlManager() : nullptr);
            break;
        }
        // A refused or unhandled preset action returns before the title refresh.
        if (instrument == nullptr || !presetActions.perform(*instrument, presetMenus, control))
            return;
        break;
    }
    // Every change handled in the switch ends with the names and the modified mark redrawn.
    updateTitle();
}

void TarnBromVBar::rename(int tag, const char* typed)
{
    using Entry = TextPresetStore::Entry;
    // The final else serves the preset field, the only other tag dispatch sends here.
    if (tag == kBankFieldTag)
        presetActions.rename(*instrument, Entry::bank, typed, bankName);
    else if (tag == kSubBankFieldTag)
        presetActions.rename(*instrument, Entry::subBank, typed, subBankName);
    else
        presetActions.rename(*instrument, Entry::preset, typed, presetName);
}

// ---- parameters -----------------------------------------------------------

void TarnBromVBar::setMenuFromParameter(int index, float value)
{
    // Any index other than NBR_VOIES or MODE_ZONE falls to the channel menu; it is called only
    // with the three menu indices.
    COptionMenu* menu = index == NBR_VOIES ? polyphonyMenu : index == MODE_ZONE ? modeMenu : channelMenu;
    if (menu == nullptr)
        return;
    menu->invalid();
    // A negative or NaN mode leaves the menu with no entry selected, while other values clamp. A
    // polyphony value of 12 selects entry 9 ("32").
    if (index == MODE_ZONE && !(value >= 0.0f))
        menu->setCurrent(-1, false);
    else
        menu->setCurrent(entryOf(value, menu->getNbEntries()), true);
}

void TarnBromVBar::parameterChanged(int index, float value)
{
    // Shows a toggle as on when the value is over 0.5, and redraws it.
    auto show = [value](CControl* toggle) {
        if (toggle == nullptr)
            return;
        toggle->setValue(on(value) ? 1.0f : 0.0f);
        toggle->invalid();
    };
    switch (index)
    {
    case ON_CHORUS: show(chorusToggle); break;
    case ON_DELAI: show(delayToggle); break;
    case TRAPPE_MODUL: show(matrixToggle); break;
    case ON_FORMANT_FILTER: show(formantToggle); break;
    case ON_MOTION_RECORDER: show(motionToggle); break;
    case MODE_ZONE:
    case NBR_VOIES:
    case CANAL_MIDI: setMenuFromParameter(index, value); break;
    case START_MOTION_RECORD:
        // Every change repaints the button, but only a value over 0.5 arms a recording.
        show(recordButton);
        if (on(value))
            armMotionRecord();
        break;
    case TOGGLE_SOUND_MAP:
        // Any change of this parameter toggles the browser, whatever its value; without an
        // instrument or plugin object it gets null.
        toggleBrowserWindow(instrument != nullptr && instrument->getPluginObject() != nullptr
                                ? static_cast<tarn::ISoundMapSupport*>(instrument->getPluginObject())
                                : nullptr);
        break;
    default:
        // A switch-on request only sets its slot here; serveRequests acts on it at the next idle.
        // The request at sectionRequest(2) sets slot 2, the matrix.
        if (index >= sectionRequest(0) && index < sectionRequest(kSectionRequests))
            requests[static_cast<size_t>(index - sectionRequest(0))] = true;
        break;
    }
}

void TarnBromVBar::armMotionRecord()
{
    // The motion recorder is switched on first, both the parameter and the toggle, if it was off.
    if (motionToggle != nullptr && motionToggle->getValue() < 0.5f)
    {
        setParameter(ON_MOTION_RECORDER, 1.0f);
        motionToggle->setValue(1.0f);
    }
    TarnBromV* plugin = instrument != nullptr ? instrument->getPluginObject() : nullptr;
    // Every track already holds a curve: nothing is armed, the lamp stays off.
    if (plugin != nullptr && !plugin->startMotionRecord())
        motionRecord.setLampState(MotionRecordLink::kIdle, millisecondClock());
}

void TarnBromVBar::pageChanged(int page)
{
    // Pages other than 0 and 1 leave the picture as it was.
    if (panelButton == nullptr || (page != 0 && page != 1))
        return;
    panelButton->setBackground(getCachedBitmap(page == 0 ? kClosedPanelPicture : kOpenPanelPicture));
    panelButton->invalid();
}

void TarnBromVBar::dismissLearnWindow()
{
    if (instrument != nullptr)
        instrument->closeLearnWindow();
}

void TarnBromVBar::setParameter(int index, float value)
{
    if (instrument != nullptr)
        instrument->setParameter(index, value);
}

const float* TarnBromVBar::getCurveLoopPoints()
{
    return instrument != nullptr ? instrument->getCurveLoopPoints() : nullptr;
}

// ---- idle -----------------------------------------------------------------

void TarnBromVBar::serveRequests()
{
    // The order must match kRequestedToggles, since one index serves both.
    COnOffButton* toggles[] = {formantToggle, motionToggle, matrixToggle, chorusToggle, delayToggle};
    for (size_t i = 0; i < requests.size(); ++i)
    {
        if (!requests[i])
            continue;
        // The flag is cleared even when its toggle is missing or already on, so a request is
        // served at most once.
        requests[i] = false;
        if (toggles[i] == nullptr || toggles[i]->getValue() >= 0.5f)
            continue;
        setParameter(kRequestedToggles[i], 1.0f);
        toggles[i]->setValue(1.0f);
        toggles[i]->invalid();
    }
}

void TarnBromVBar::idle()
{
    // The modified mark first shows at the first edit; its glyphs are made
    // in the first idle, which reads the face for the bar's texts anyway
    // (not in the open, which stays short).
    if (!modifiedMarkPrepared && presetField != nullptr)
    {
        modifiedMarkPrepared = true;
        FontFaces::prepareGlyphs(presetField->getFont(), kModifiedMark);
    }
    // One clock reading serves the lamp, the blinking and the message in this idle.
    const int64_t now = millisecondClock();
    if (instrument != nullptr && midiLamp != nullptr)
    {
        // The lamp lights on activity, and its deadline is set only when it lights. It goes dark
        // at the first idle without activity once that deadline has passed.
        if (instrument->takeMidiActivity())
        {
            if (!midiLampLit)
            {
                midiLampLit = true;
                midiLampDarkAfter = now + kMidiLampMs;
                midiLamp->setValue(1.0f);
            }
        }
        else if (midiLampLit && now >= midiLampDarkAfter)
        {
            midiLampLit = false;
            midiLamp->setValue(0.0f);
        }
    }
    // Menus stay as they are while a popup shows them.
    if (menusStale && !COptionMenu::isAnyPopupOpen())
    {
        buildPresetMenus();
        updateTitle();
        // The flag is cleared only after the rebuild, and setDirty redraws the whole bar, since
        // drawing was held back while the menus were stale.
        menusStale = false;
        setDirty(true);
    }
    syncBrowserSelection();
    serveRequests();
    motionRecord.blink(now);
    TarnBromV* plugin = instrument != nullptr ? instrument->getPluginObject() : nullptr;
    int32_t message[AKMessageQueue::kMessageInts];
    // At most one engine message is taken per idle.
    if (plugin != nullptr && plugin->getMessageQueue().pop(message))
        motionRecord.handleMessage(message, now);
}
