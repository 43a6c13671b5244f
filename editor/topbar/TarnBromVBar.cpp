#include "editor/topbar/TarnBromVBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>

#include "editor/TarnBromVEdit.h"
#include "editor/TarnBromVGuiInterface.h"
#include "editor/TarnBromVInterface.h"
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
#include "presets/prompts/PromptService.h"
#include "uidata/layout/PanelParameters.h"
#include "uidata/layout/TopBarLayout.h"
#include "widgets/services/BitmapCache.h"
#include "widgets/services/MillisecondClock.h"

using namespace VSTGUI;
using namespace tarn::panel;
using tarn::PromptService;

namespace {

constexpr CColor kNameColour{231, 224, 214, 255};
constexpr CColor kMenuColour{203, 188, 169, 255};
// Before the preset's name while it differs from its stored version.
constexpr const char* kModifiedMark = "* ";

// Tags of the bar's own controls.
enum : int
{
    kSaveTag = 5000,
    kBankFieldTag = 5001,
    kSubBankFieldTag = 5002,
    kPresetFieldTag = 5003,
    kClosedPageTag = 5004,
    kOpenPageTag = 5005,
    kPreviousTag = 5006,
    kNextTag = 5007,
    kPanelTag = 5008,
    kMidiLampTag = 5012,
    kImportTag = 5013,
    kExportTag = 5014,
};
constexpr int kClosedPanelPicture = 150;
constexpr int kOpenPanelPicture = 151;
constexpr int kLampFrames = 2;

// The toggles the switch-on requests switch on, in the order the idle
// serves them (sectionRequest(0) onwards).
constexpr int kRequestedToggles[] = {ON_FORMANT_FILTER, ON_MOTION_RECORDER, TRAPPE_MODUL, ON_CHORUS, ON_DELAI};
static_assert(std::size(kRequestedToggles) == kSectionRequests, "one toggle per switch-on request");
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

constexpr int kChannelEntries = 17;
constexpr int kPolyphonyEntries = 10;
constexpr int kModeEntries = 3;

const tarn::TopBarRow& rowOf(int tag)
{
    for (const tarn::TopBarRow& row : tarn::kTopBarRows)
        if (row.tag == tag)
            return row;
    return tarn::kTopBarRows[0];
}

CRect rectOf(const tarn::TopBarRow& row) { return CRect(row.left, row.top, row.right, row.bottom); }

bool on(float value) { return value > 0.5f; }

// The whole part of a menu value, kept inside the menu's entries.
int32_t entryOf(float value, int entries)
{
    const float whole = std::isfinite(value) ? std::trunc(value) : 0.0f;
    return static_cast<int32_t>(std::clamp(whole, 0.0f, static_cast<float>(entries - 1)));
}

void copyName(char* target, const char* source)
{
    const size_t length = source != nullptr ? strnlen(source, TarnBromVBar::kNameBytes - 1) : 0;
    if (length > 0)
        std::memcpy(target, source, length);
    target[length] = '\0';
}

bool acceptedInName(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || std::strchr("&()+-._", c) != nullptr;
}

void showRenameBox(const char* message) { PromptService::get().showWarning("Unable to rename", message); }

void showErrorBox(const std::string& message)
{
    PromptService::get().showMessage("Error", message, "OK", PromptService::Icon::info);
}

// Why a save or a rename failed, as the user reads it after a colon.
const char* reasonOf(TextPresetStore::WriteProblem problem)
{
    switch (problem)
    {
    case TextPresetStore::WriteProblem::libraryChanged:
        return "the library on disk no longer holds it (another program may have changed the library).";
    case TextPresetStore::WriteProblem::cannotOpen:
        return "its file could not be created (the library folder may be read-only).";
    case TextPresetStore::WriteProblem::libraryBusy: return "another program kept the library busy; try again.";
    case TextPresetStore::WriteProblem::cannotWrite:
    case TextPresetStore::WriteProblem::none: break;
    }
    return "its file could not be written completely (the disk may be full).";
}

const char* kindOf(TextPresetStore::Entry entry)
{
    switch (entry)
    {
    case TextPresetStore::Entry::bank: return "bank";
    case TextPresetStore::Entry::subBank: return "sub-bank";
    case TextPresetStore::Entry::preset: break;
    }
    return "preset";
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
    const tarn::TopBarRow& row = rowOf(tag);
    auto* kick = new CKickButton(rectOf(row), this, tag, getCachedBitmap(bitmap));
    addControl(kick, row.tooltip);
    return kick;
}

COnOffButton* TarnBromVBar::makeToggle(int tag)
{
    const tarn::TopBarRow& row = rowOf(tag);
    auto* toggle = new COnOffButton(rectOf(row), this, tag, getCachedBitmap(row.bitmap));
    addControl(toggle, row.tooltip);
    return toggle;
}

CMovieBitmap* TarnBromVBar::makeImage(int left)
{
    for (const tarn::TopBarRow& row : tarn::kTopBarRows)
        if (row.control == tarn::TopBarControl::Image && row.left == left)
        {
            auto* image =
                new CMovieBitmap(rectOf(row), nullptr, 0, 1, row.bottom - row.top, getCachedBitmap(row.bitmap));
            addView(image);
            return image;
        }
    return nullptr;
}

CTextEdit* TarnBromVBar::makeNameField(int tag, const char* text)
{
    const tarn::TopBarRow& row = rowOf(tag);
    auto* field = new CTextEdit(rectOf(row), this, tag, text);
    field->setFont(kNormalFontSmall);
    field->setFontColor(kNameColour);
    field->setTransparency(true);
    addControl(field, row.tooltip);
    return field;
}

COptionMenu* TarnBromVBar::makeMenu(int tag, std::initializer_list<const char*> entries)
{
    const tarn::TopBarRow& row = rowOf(tag);
    auto* menu = new COptionMenu(
        rectOf(row), this, tag, getCachedBitmap(row.bitmap), getCachedBitmap(row.secondBitmap), row.style);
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

void TarnBromVBar::buildContent()
{
    if (frame != nullptr)
        tooltips = std::make_unique<CTooltipSupport>(frame, kTooltipDelayMs, &millisecondClock);
    saveButton = makeKick(kSaveTag, rowOf(kSaveTag).bitmap);
    makeImage(70);
    bankField = makeNameField(kBankFieldTag, "Bank");
    makeImage(168);
    subBankField = makeNameField(kSubBankFieldTag, "SubBank");
    makeImage(362);
    makeImage(266);
    presetField = makeNameField(kPresetFieldTag, "Preset");
    buildPresetMenus();
    updateTitle();
    makeKick(kPreviousTag, rowOf(kPreviousTag).bitmap);
    makeKick(kNextTag, rowOf(kNextTag).bitmap);

    const tarn::TopBarRow& lampRow = rowOf(kMidiLampTag);
    midiLamp = new CMovieBitmap(rectOf(lampRow),
                                this,
                                kMidiLampTag,
                                kLampFrames,
                                lampRow.bottom - lampRow.top,
                                getCachedBitmap(lampRow.bitmap));
    addView(midiLamp);
    midiLampLit = false;

    auto parameter = [this](int index) { return instrument != nullptr ? instrument->getParameter(index) : 0.0f; };
    const tarn::TopBarRow& matrixRow = rowOf(TRAPPE_MODUL);
    const tarn::TopBarRow& chorusRow = rowOf(ON_CHORUS);
    const tarn::TopBarRow& delayRow = rowOf(ON_DELAI);
    matrixToggle = new COnOffButton(rectOf(matrixRow), this, TRAPPE_MODUL, getCachedBitmap(matrixRow.bitmap));
    chorusToggle = new COnOffButton(rectOf(chorusRow), this, ON_CHORUS, getCachedBitmap(chorusRow.bitmap));
    delayToggle = new COnOffButton(rectOf(delayRow), this, ON_DELAI, getCachedBitmap(delayRow.bitmap));
    for (COnOffButton* toggle : {matrixToggle, chorusToggle, delayToggle})
        toggle->setValue(on(parameter(toggle->getTag())) ? 1.0f : 0.0f);
    addControl(delayToggle, delayRow.tooltip);
    addControl(chorusToggle, chorusRow.tooltip);
    addControl(matrixToggle, matrixRow.tooltip);

    formantToggle = makeToggle(ON_FORMANT_FILTER);
    motionToggle = makeToggle(ON_MOTION_RECORDER);
    for (COnOffButton* toggle : {formantToggle, motionToggle})
        toggle->setValue(on(parameter(toggle->getTag())) ? 1.0f : 0.0f);
    recordButton = makeToggle(START_MOTION_RECORD);
    recordButton->setValue(0.0f);
    motionRecord.setButton(recordButton);
    COnOffButton* soundMapToggle = makeToggle(TOGGLE_SOUND_MAP);
    soundMapToggle->setValue(0.0f);
    setToolbarButton(soundMapToggle);

    const bool openPage = gui != nullptr && gui->getPage() != 0;
    panelButton = makeKick(kPanelTag, openPage ? kOpenPanelPicture : kClosedPanelPicture);
    makeKick(kImportTag, rowOf(kImportTag).bitmap);
    makeMenu(kExportTag, {"Bank", "Subbank", "Preset"});

    makeImage(460);
    channelMenu = makeMenu(
        CANAL_MIDI,
        {"All", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15", "16"});
    channelMenu->setValue(static_cast<float>(entryOf(parameter(CANAL_MIDI), kChannelEntries)));
    makeImage(531);
    polyphonyMenu = makeMenu(NBR_VOIES, {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"});
    setMenuFromParameter(NBR_VOIES, parameter(NBR_VOIES));
    makeImage(588);
    modeMenu = makeMenu(MODE_ZONE, {"Low", "High", "Last"});
    setMenuFromParameter(MODE_ZONE, parameter(MODE_ZONE));

    learnMenu.build(rectOf(rowOf(LearnMenuSupport::kMenuTag)),
                    rectOf(rowOf(LearnMenuSupport::kButtonTag)),
                    this,
                    this,
                    instrument != nullptr ? instrument->getControlManager() : nullptr);
    for (const tarn::TopBarRow& row : tarn::kTopBarRows)
        if (row.control == tarn::TopBarControl::Image && row.bitmap == tarn::kTopBarSeparator)
            makeImage(row.left);

    if (gui != nullptr)
        for (int index : kReceptorIndices)
            gui->registerReceptor(index, this);
}

void TarnBromVBar::destroyContent()
{
    hidePresetMenus();
    presetMenus.release();
    setToolbarButton(nullptr);
    motionRecord.setButton(nullptr);
    removeAll(true);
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
        menu = nullptr;
    }
}

void TarnBromVBar::showPresetMenus()
{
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
    char names[3][kNameBytes] = {};
    instrument->getCurrentNames(names[0], names[1], names[2]);
    copyName(bankName, names[0]);
    copyName(subBankName, names[1]);
    copyName(presetName, names[2]);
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
    modified = false;
    menusStale = true;
}

void TarnBromVBar::presetModified()
{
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
    const tarn::PromptOwner::Scope prompts(TarnBromVEdit::promptOwnerOf(frame));
    // A control callback ends in the host: whatever an action refuses is
    // shown, never thrown on.
    try
    {
        dispatch(control);
    }
    catch (const std::exception& refused)
    {
        showErrorBox(refused.what());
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
    case CANAL_MIDI: setParameter(tag, value); break;
    case NBR_VOIES: setParameter(tag, std::trunc(value)); break;
    case START_MOTION_RECORD: motionRecord.recordClicked(millisecondClock()); break;
    case kPanelTag:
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
    case TopBarPresetMenus::kBankTag:
    case TopBarPresetMenus::kSubBankTag:
    case TopBarPresetMenus::kPresetTag:
    case TopBarPresetMenus::kSaveAsTag:
    case TopBarPresetMenus::kSaveAsSubBankTag:
    case TopBarPresetMenus::kSaveAsPresetTag:
    case kSaveTag:
    case kBankFieldTag:
    case kSubBankFieldTag:
    case kPresetFieldTag:
    case kPreviousTag:
    case kNextTag:
    case kImportTag:
    case kExportTag:
        if (!presetAction(control))
            return;
        break;
    default: learnMenu.valueChanged(control, instrument != nullptr ? instrument->getControlManager() : nullptr); break;
    }
    updateTitle();
}

bool TarnBromVBar::presetAction(CControl* control)
{
    if (instrument == nullptr)
        return false;
    TarnBromVInterface& library = *instrument;
    const int tag = control->getTag();
    const float value = control->getValue();
    const int32_t index = static_cast<int32_t>(value);
    const int32_t currentBank = library.getCurrentBankIndex();
    const int32_t currentSubBank = library.getCurrentSubBankIndex();
    const int32_t currentPreset = library.getCurrentPresetIndex();
    const TopBarPresetMenus& menus = presetMenus;
    int32_t bank = -1;
    int32_t subBank = -1;
    switch (tag)
    {
    case kSaveTag:
        if (on(value) && library.isUserBank(currentBank))
            sayIfNotSaved(library.savePreset());
        return true;
    case TopBarPresetMenus::kBankTag:
        if (index == menus.newBankItem())
        {
            sayIfNotSaved(library.saveAsNewBank());
            menusStale = true;
        }
        else if (index == menus.deleteBankItem())
        {
            library.deleteBank(currentBank);
            menusStale = true;
        }
        return true;
    case TopBarPresetMenus::kSubBankTag:
    {
        bank = menus.bankOfSubBankMenu(control);
        if (bank < 0)
            return false;
        const int32_t count = menus.subBankCount(bank);
        if (index == count + 1)
        {
            sayIfNotSaved(library.saveAsNewSubBank(bank));
            menusStale = true;
        }
        else if (index == count + 3)
        {
            library.deleteSubBank(bank, currentSubBank);
            menusStale = true;
        }
        return true;
    }
    case TopBarPresetMenus::kPresetTag:
    {
        if (!menus.findPresetMenu(control, bank, subBank))
            return false;
        const int32_t count = menus.presetCount(bank, subBank);
        if (index >= 0 && index < count)
        {
            if (bank == currentBank && subBank == currentSubBank && index == currentPreset)
            {
                // The pick toggled the entry's mark; the current preset keeps it.
                static_cast<COptionMenu*>(control)->checkEntryAlone(index);
                return true;
            }
            char picked[kNameBytes] = {};
            library.getPresetName(picked, index, bank, subBank);
            sayIfNotLoaded(library.selectPreset(bank, subBank, index), picked);
            menusStale = true;
        }
        else if (index == count + 1)
        {
            sayIfNotSaved(library.saveAsNewPreset(bank, subBank));
            menusStale = true;
        }
        else if (index == count + 3)
        {
            library.deletePreset(bank, subBank, currentPreset);
            menusStale = true;
        }
        return true;
    }
    case TopBarPresetMenus::kSaveAsTag:
        if (index == menus.saveAsNewBankItem())
        {
            sayIfNotSaved(library.saveAsAt(menus.bankCount(), 0, 0));
            menusStale = true;
        }
        return true;
    case TopBarPresetMenus::kSaveAsSubBankTag:
    {
        const int32_t user = menus.userBankOfSaveAsMenu(control);
        if (user < 0)
            return false;
        bank = menus.factoryBankCount() + user;
        const int32_t count = menus.subBankCount(bank);
        if (index == count + 1)
        {
            sayIfNotSaved(library.saveAsAt(bank, count, 0));
            menusStale = true;
        }
        return true;
    }
    case TopBarPresetMenus::kSaveAsPresetTag:
    {
        int32_t user = -1;
        if (!menus.findSaveAsPresetMenu(control, user, subBank))
            return false;
        bank = menus.factoryBankCount() + user;
        const int32_t count = menus.presetCount(bank, subBank);
        sayIfNotSaved(library.saveAsAt(bank, subBank, index == count + 1 ? count : index));
        menusStale = true;
        return true;
    }
    case kBankFieldTag:
    case kSubBankFieldTag:
    case kPresetFieldTag: rename(tag, static_cast<CTextEdit*>(control)->getText()); return true;
    case kPreviousTag:
    case kNextTag:
        if (on(value))
        {
            char next[kNameBytes] = {};
            library.getPresetName(next, currentPreset + (tag == kPreviousTag ? -1 : 1), -1, -1);
            sayIfNotLoaded(tag == kPreviousTag ? library.selectPreviousPreset() : library.selectNextPreset(), next);
            menusStale = true;
        }
        return true;
    case kImportTag:
        if (on(value))
            library.importBank([this] { menusStale = true; });
        return true;
    case kExportTag:
        if (index == 0)
            library.exportBank();
        else if (index == 1)
            library.exportSubBank();
        else if (index == 2)
            library.exportPreset();
        return true;
    default: return false;
    }
}

void TarnBromVBar::rename(int tag, const char* typed)
{
    char name[kNameBytes];
    copyName(name, typed);
    const char* shown = tag == kBankFieldTag ? bankName : tag == kSubBankFieldTag ? subBankName : presetName;
    // Ending an edit without a change is not a rename.
    if (std::strcmp(name, shown) == 0)
        return;
    TarnBromVInterface& library = *instrument;
    const int32_t bank = library.getCurrentBankIndex();
    const int32_t subBank = library.getCurrentSubBankIndex();
    if (!library.isUserBank(bank))
    {
        showFactoryRenameMessage();
        return;
    }
    const bool taken = tag == kBankFieldTag      ? library.bankExists(name)
                       : tag == kSubBankFieldTag ? library.subBankExists(name, bank)
                                                 : library.presetExists(name, bank, subBank);
    if (taken)
    {
        showNameTakenMessage();
        return;
    }
    if (!validateName(name))
        return;
    using Entry = TextPresetStore::Entry;
    const Entry entry = tag == kBankFieldTag ? Entry::bank : tag == kSubBankFieldTag ? Entry::subBank : Entry::preset;
    menusStale = true;
    if (library.renameCurrent(entry, name) != 0)
    {
        showErrorBox(std::string("The ") + kindOf(entry) + " could not be renamed to \"" + name
                     + "\": " + reasonOf(library.getLastWriteProblem()));
        return;
    }
    // The sound being edited is stored under the new names, as a save does.
    sayIfNotSaved(library.saveCurrentPreset());
}

void TarnBromVBar::sayIfNotSaved(int result)
{
    if (result == 0 || instrument == nullptr)
        return;
    char names[3][kNameBytes] = {};
    instrument->getCurrentNames(names[0], names[1], names[2]);
    showErrorBox(std::string("The preset \"") + names[2]
                 + "\" was not saved: " + reasonOf(instrument->getLastWriteProblem()));
}

void TarnBromVBar::sayIfNotLoaded(int result, const char* name)
{
    // A file that cannot be read leaves the sound as it was without a word,
    // as it always did; a library that changed under the list is said.
    if (result == 0 || instrument == nullptr
        || instrument->getLastWriteProblem() == TextPresetStore::WriteProblem::none)
        return;
    showErrorBox(std::string("The preset \"") + name
                 + "\" was not loaded: " + reasonOf(instrument->getLastWriteProblem()));
}

bool TarnBromVBar::validateName(const std::string& name)
{
    if (name.size() > static_cast<size_t>(kNameBytes))
        return false;
    for (size_t i = 0; i < static_cast<size_t>(kNameBytes); ++i)
    {
        const unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
        if (c == 0 && i > 0)
            return true;
        if (c == 0 || !acceptedInName(c))
        {
            showInvalidNameMessage();
            return false;
        }
    }
    return false; // 32 bytes without an end
}

void TarnBromVBar::showInvalidNameMessage() { showRenameBox("This name contains invalid characters"); }

void TarnBromVBar::showNameTakenMessage() { showRenameBox("This name is already taken. Please choose another one."); }

void TarnBromVBar::showFactoryRenameMessage() { showRenameBox("You cannot rename factory presets"); }

// ---- parameters -----------------------------------------------------------

void TarnBromVBar::setMenuFromParameter(int index, float value)
{
    COptionMenu* menu = index == NBR_VOIES ? polyphonyMenu : index == MODE_ZONE ? modeMenu : channelMenu;
    if (menu == nullptr)
        return;
    menu->invalid();
    if (index == MODE_ZONE && !(value >= 0.0f))
        menu->setCurrent(-1, false);
    else
        menu->setCurrent(entryOf(value, menu->getNbEntries()), true);
}

void TarnBromVBar::parameterChanged(int index, float value)
{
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
        show(recordButton);
        if (on(value))
            armMotionRecord();
        break;
    case TOGGLE_SOUND_MAP:
        toggleBrowserWindow(instrument != nullptr && instrument->getPluginObject() != nullptr
                                ? static_cast<tarn::ISoundMapSupport*>(instrument->getPluginObject())
                                : nullptr);
        break;
    default:
        if (index >= sectionRequest(0) && index < sectionRequest(kSectionRequests))
            requests[static_cast<size_t>(index - sectionRequest(0))] = true;
        break;
    }
}

void TarnBromVBar::armMotionRecord()
{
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
    COnOffButton* toggles[] = {formantToggle, motionToggle, matrixToggle, chorusToggle, delayToggle};
    for (size_t i = 0; i < requests.size(); ++i)
    {
        if (!requests[i])
            continue;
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
    const int64_t now = millisecondClock();
    if (instrument != nullptr && midiLamp != nullptr)
    {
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
        menusStale = false;
        setDirty(true);
    }
    syncBrowserSelection();
    serveRequests();
    motionRecord.blink(now);
    TarnBromV* plugin = instrument != nullptr ? instrument->getPluginObject() : nullptr;
    int32_t message[AKMessageQueue::kMessageInts];
    if (plugin != nullptr && plugin->getMessageQueue().pop(message))
        motionRecord.handleMessage(message, now);
}
