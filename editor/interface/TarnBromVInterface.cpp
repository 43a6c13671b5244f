/*
 * Lets the editor's widgets, top bar and panels drive the plug-in. Most methods pass straight
 * through to the TarnBromV object, its ControlManager or the preset tree. A few do more than pass
 * through: they turn the learn-range pseudo-parameters into ControlManager lookups, guard deletes
 * and preset stepping, and call reportClean after library actions. The single MIDI-learn window
 * lives in learnWindow; a window closed while it is handling an event moves to closedLearnWindows
 * until deleteClosedLearnWindows runs at idle. Import and export open an asynchronous chooser
 * whose callback holds a shared_ptr to the file object, so the file outlives the call that opened
 * the chooser.
 */
#include "editor/interface/TarnBromVInterface.h"

#include <memory>
#include <string>

#include "editor/interface/TarnBromVGuiInterface.h"
#include "platform/vstgui/frame/AEffGUIEditor.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/autoload/BankAutoLoader.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Bank.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/PresetTree.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"
#include "widgets/learn/AMidiLearnWindow.h"

using tarn::VstInstPresetInterface;

namespace {

namespace param = tarn::param;

// The vocal pad's handles 1-10 are the vowels' x and y, from FORMANT_A_X on.
constexpr int kFirstVowelHandle = 1;
// Ten handles map onto ten consecutive parameters, for example handle 4 gives FORMANT_A_X + 3 and
// handle 10 gives FORMANT_A_X + 9.
constexpr int kLastVowelHandle = 10;
// In getFormantGridParameter, handle 12 selects FORMANT_LISTENER_Y.
constexpr int kCursorYHandle = 12;

} // namespace

// The owner goes to the base and is also kept as the typed `plugin` pointer, which every
// forwarding method below uses.
TarnBromVInterface::TarnBromVInterface(TarnBromV* owner) : InstrumentInterface(owner), plugin(owner) {}

TarnBromVInterface::~TarnBromVInterface() = default;

void TarnBromVInterface::reportClean()
{
    // If there is no GUI interface, or it is not a TarnBromVGuiInterface, the dynamic_cast yields
    // null and nothing is reported.
    if (auto* gui = dynamic_cast<TarnBromVGuiInterface*>(getGuiInterface()))
        gui->notifyPresetUnmodified();
}

// ---- InstrumentInterface ------------------------------------------------------

void TarnBromVInterface::setParameter(int index, float value)
{
    // Every index, the two learn pseudo-parameters included, goes through the automated setter
    // first, so listeners see the value; the learn range is set only after that.
    plugin->setParameterAutomated(index, value);
    if (index == param::LEARN_MIN)
        plugin->setLearnMin(value);
    if (index == param::LEARN_MAX)
        plugin->setLearnMax(value);
}

float TarnBromVInterface::getParameter(int index)
{
    // Ordinary indices read the plug-in directly. The two learn indices look up the parameter
    // selected for learning and its controller type and number, then ask for the range of that
    // assignment.
    if (index != param::LEARN_MIN && index != param::LEARN_MAX)
        return plugin->getParameter(index);
    const tarn::ControlManager& learn = plugin->getControlManager();
    const int selected = learn.getLearnParameter();
    const int type = learn.getControllerType(selected);
    const int number = learn.getControllerNumber(selected);
    return index == param::LEARN_MIN ? plugin->getLearnMin(type, number, selected)
                                     : plugin->getLearnMax(type, number, selected);
}

// Reads plugin->getParameter directly, so it skips the learn-range lookup that getParameter does;
// either output pointer may be null and is then left alone.
void TarnBromVInterface::getParameterValue(int index, float* value, bool* modulated)
{
    if (value != nullptr)
        *value = plugin->getParameter(index);
    if (modulated != nullptr)
        *modulated = false;
}

// The channel argument is ignored and -1 is always passed to the plug-in.
void TarnBromVInterface::noteOn(int note, int velocity, int) { plugin->playNote(note, velocity, -1); }

// A release is played as the same note with velocity 0.
void TarnBromVInterface::releaseNote(int note) { plugin->playNote(note, 0, -1); }

const char* TarnBromVInterface::getParameterId(int index) { return InstrumentInterface::getParameterId(index); }

const char* TarnBromVInterface::getParameterDisplay(int index)
{
    return InstrumentInterface::getParameterDisplay(index);
}

void TarnBromVInterface::sizeWindow(int width, int height) { plugin->sizeWindow(width, height); }

void TarnBromVInterface::assignController(int type, int number, int index)
{
    plugin->getControlManager().assignController(type, number, index);
}

void TarnBromVInterface::unassignController(int index) { plugin->getControlManager().unassignController(index); }

int TarnBromVInterface::getControllerType(int index) { return plugin->getControlManager().getControllerType(index); }

int TarnBromVInterface::getControllerNumber(int index)
{
    return plugin->getControlManager().getControllerNumber(index);
}

// Any exception from the ControlManager is caught and discarded, so the caller always sees a
// normal return.
void TarnBromVInterface::setLearnMin(float value)
{
    try
    {
        plugin->getControlManager().setLearnMin(value);
    }
    catch (...)
    {}
}

// Handles exceptions the same way as setLearnMin.
void TarnBromVInterface::setLearnMax(float value)
{
    try
    {
        plugin->getControlManager().setLearnMax(value);
    }
    catch (...)
    {}
}

float TarnBromVInterface::getLearnMin(int type, int number, int index)
{
    return plugin->getControlManager().getLearnMin(type, number, index);
}

float TarnBromVInterface::getLearnMax(int type, int number, int index)
{
    return plugin->getControlManager().getLearnMax(type, number, index);
}

// The position and button arguments are ignored; the answer depends only on the plug-in's
// MIDI-learn flag.
bool TarnBromVInterface::isLearning(int, int, int) { return plugin->isMidiLearnActive(); }

void TarnBromVInterface::startLearning(int index)
{
    // The target is selected before learning is switched on, so learning never runs while the
    // previous selection is still in place.
    tarn::ControlManager& learn = plugin->getControlManager();
    learn.selectLearnParameter(index);
    learn.setLearning(true);
}

void TarnBromVInterface::stopLearning() { plugin->getControlManager().setLearning(false); }

void TarnBromVInterface::openLearnWindowAt(APanel* panel, const VSTGUI::CPoint& where, int index)
{
    // Closing first keeps at most one window. The old one may only be deferred to
    // closedLearnWindows if it is inside its own handler.
    closeLearnWindow();
    learnWindow = openMidiLearnWindowAt(this, panel, where, index, param::LEARN_MIN, param::LEARN_MAX);
}

void TarnBromVInterface::openLearnWindowBeside(AComponent* widget, int index)
{
    closeLearnWindow();
    learnWindow = openMidiLearnWindowBeside(this, widget, index, param::LEARN_MIN, param::LEARN_MAX);
}

void TarnBromVInterface::closeLearnWindow()
{
    if (learnWindow == nullptr)
        return;
    // close() hides the window, and retireLearnWindow then decides whether to delete it now or
    // later.
    learnWindow->close();
    retireLearnWindow(std::move(learnWindow));
}

// If the window is not handling an event, `window` is destroyed when this function returns,
// because the unique_ptr parameter goes out of scope; only a window that is busy is kept.
void TarnBromVInterface::retireLearnWindow(std::unique_ptr<AMidiLearnWindow> window)
{
    // While the window's own handler runs, deleting it would pull the object
    // from under that handler; otherwise it goes here and now.
    if (window->isHandlingEvent())
        closedLearnWindows.push_back(std::move(window));
}

void TarnBromVInterface::deleteClosedLearnWindows()
{
    // By now no handler is running inside the deferred windows, so clearing the vector deletes
    // them.
    closedLearnWindows.clear();
    // Closed by its own close box: hidden, no longer in a panel.
    if (learnWindow != nullptr && learnWindow->getParentPanel() == nullptr && !learnWindow->isHandlingEvent())
        learnWindow.reset();
}

void TarnBromVInterface::releaseLearnWindows()
{
    // Unlike closeLearnWindow, this destroys the deferred windows as well, including one that was
    // deferred just now.
    closeLearnWindow();
    closedLearnWindows.clear();
}

int TarnBromVInterface::getKnobMode()
{
    // These hosts always get linear dragging, whatever the editor's own setting.
    if (plugin->isHostFxpansion() || plugin->isHostProTools() || plugin->isHostDigitalPerformer()
        || plugin->wantsEditorOffset() || plugin->isHostLogic() || plugin->isHostOwnAuWrapper())
        return kKnobLinear;
    // If the GUI editor is not an AEffGUIEditor, for example when it is null, circular mode is the
    // fallback.
    auto* editor = dynamic_cast<VSTGUI::AEffGUIEditor*>(plugin->getGuiEditor());
    return editor != nullptr ? editor->getKnobMode() : kKnobCircular;
}

tarn::ControlManager* TarnBromVInterface::getControlManager() { return &plugin->getControlManager(); }

// ---- ADragableFormantGridClient --------------------------------------------------

bool TarnBromVInterface::getFormantPoint(int index, float* x, float* y)
{
    // The zero-initialised locals let either output pointer be null; `found` is returned whether
    // or not the outputs were written.
    float px = 0.0f;
    float py = 0.0f;
    const bool found = plugin->getFormantPoint(index, px, py);
    if (x != nullptr)
        *x = px;
    if (y != nullptr)
        *y = py;
    return found;
}

bool TarnBromVInterface::getFormantRadius(float* radius)
{
    // Handles the output the same way as getFormantPoint: a null `radius` is skipped and the
    // plug-in's answer is still returned.
    float r = 0.0f;
    const bool found = plugin->getFormantRadius(r);
    if (radius != nullptr)
        *radius = r;
    return found;
}

int TarnBromVInterface::getFormantGridParameter(int handle)
{
    // Handles are checked in this order; an unmatched handle gives -1, which means no parameter.
    if (handle == kListenHandle)
        return param::FORMANT_PAD_REFRESH;
    if (handle >= kFirstVowelHandle && handle <= kLastVowelHandle)
        return param::FORMANT_A_X + handle - kFirstVowelHandle;
    if (handle == kCursorXHandle)
        return param::FORMANT_LISTENER_X;
    if (handle == kCursorYHandle)
        return param::FORMANT_LISTENER_Y;
    if (handle == kMoveHandle)
        return param::REQUEST_FORMANT_ON;
    return -1;
}

// ---- Preset selection and storage -------------------------------------------------

int TarnBromVInterface::selectPreset(int bank, int subBank, int preset)
{
    // The selection is reported clean whatever result the plug-in gives.
    const int result = plugin->selectPreset(bank, subBank, preset);
    reportClean();
    return result;
}

int TarnBromVInterface::selectPreviousPreset()
{
    const int current = plugin->getCurrentPresetIndex();
    // When current is 0, or -1 with no position, this returns 0 without loading or reporting, so
    // there is no wrap to the last preset.
    if (current <= 0)
        return 0;
    const int result = plugin->selectPresetIndex(current - 1);
    reportClean();
    return result;
}

int TarnBromVInterface::selectNextPreset()
{
    const int current = plugin->getCurrentPresetIndex();
    // With 5 presets and current 4, 4 + 1 >= 5 returns 0 and stays on the last preset.
    if (current + 1 >= plugin->getPresetCount())
        return 0;
    const int result = plugin->selectPresetIndex(current + 1);
    reportClean();
    return result;
}

int TarnBromVInterface::reportedSave(int result)
{
    // Only a zero result, meaning success, marks the preset clean; the result is passed on
    // unchanged.
    if (result == 0)
        reportClean();
    return result;
}

int TarnBromVInterface::saveCurrentPreset() { return reportedSave(plugin->writeTextPreset()); }
// Same as saveCurrentPreset.
int TarnBromVInterface::savePreset() { return saveCurrentPreset(); }
int TarnBromVInterface::saveAsNewBank() { return reportedSave(plugin->saveAsNewBank()); }
int TarnBromVInterface::saveAsNewSubBank(int bank) { return reportedSave(plugin->saveAsNewSubBank(bank)); }
int TarnBromVInterface::saveAsNewPreset(int bank, int subBank)
{
    return reportedSave(plugin->saveAsNewPreset(bank, subBank));
}

int TarnBromVInterface::saveAsAt(int bank, int subBank, int preset)
{
    // The checks run from outermost to innermost: with 3 banks, bank 3 makes a new bank and the
    // subBank and preset arguments are ignored.
    if (bank >= plugin->countBanks())
        return saveAsNewBank();
    if (subBank >= plugin->countSubBanks(bank))
        return saveAsNewSubBank(bank);
    if (preset >= plugin->countPresets(bank, subBank))
        return saveAsNewPreset(bank, subBank);
    // The edited sound is what the user saves: move there without loading
    // the stored preset, then write over it.
    if (const int moved = plugin->movePositionWithoutLoad(bank, subBank, preset); moved != 0)
        return moved;
    // The position is now the target, so the current-position write overwrites the stored preset
    // there.
    return saveCurrentPreset();
}

void TarnBromVInterface::setCurrentNames(const char* bank, const char* subBank, const char* preset)
{
    plugin->setCurrentNames(bank, subBank, preset);
}

int TarnBromVInterface::renameCurrent(TextPresetStore::Entry entry, const char* name, bool withSound)
{
    // A null name becomes the empty string; only the withSound form counts as a save and can
    // report clean.
    const int result = plugin->renameCurrentEntry(entry, name != nullptr ? name : "", withSound);
    return withSound ? reportedSave(result) : result;
}

TextPresetStore::WriteProblem TarnBromVInterface::getLastWriteProblem() { return plugin->getLastWriteProblem(); }

TextPresetStore::SaveNotice TarnBromVInterface::getLastSaveNotice() { return plugin->getLastSaveNotice(); }

int TarnBromVInterface::deleteBank(int bank)
{
    // Factory banks are never deleted.
    if (!plugin->isUserBank(bank))
        return 0;
    int userBanks = 0;
    const int banks = plugin->countBanks();
    // The count stops at 2, which is enough to know this bank is not the last user bank; with a
    // single user bank the loop ends at 1 and nothing is deleted.
    for (int b = 0; b < banks && userBanks < 2; ++b)
        if (plugin->isUserBank(b))
            ++userBanks;
    if (userBanks < 2)
        return 0;
    // reportClean follows whatever the plug-in returns, failure included.
    const int result = plugin->deleteBank(bank);
    reportClean();
    return result;
}

int TarnBromVInterface::deleteSubBank(int bank, int subBank)
{
    // A sub-bank is deleted only from a user bank that keeps at least one other sub-bank.
    if (!plugin->isUserBank(bank) || plugin->countSubBanks(bank) <= 1)
        return 0;
    const int result = plugin->deleteSubBank(bank, subBank);
    reportClean();
    return result;
}

int TarnBromVInterface::deletePreset(int bank, int subBank, int preset)
{
    // A preset is deleted only from a user sub-bank that keeps at least one other preset.
    if (!plugin->isUserBank(bank) || plugin->countPresets(bank, subBank) <= 1)
        return 0;
    const int result = plugin->deletePreset(bank, subBank, preset);
    reportClean();
    return result;
}

namespace {

// What the user is told when an import fails: the bank reader's own words for
// a file that is no bank file, else why the library did not take it.
void tellImportFailed(int result, bool readable)
{
    // A file the bank reader cannot read at all gets the bank loader's fixed failure text instead
    // of a reason.
    if (!readable)
    {
        tarn::PromptService::get().showWarning(tarn::BankAutoLoader::kFailureTitle,
                                               tarn::BankAutoLoader::kFailureMessage);
        return;
    }
    // Busy and lock codes have their own wording; every other code is reported as a write failure.
    const std::string reason =
        result == tarn::PresetTree::kLibraryBusy ? "another program kept the library busy; try again."
        : result == tarn::PresetTree::kLibraryLockFailed
            ? tarn::LibraryFileLock::describeFailure(tarn::LibraryFileLock::lastFailure())
            : "its files could not be written (the library folder may be read-only or the disk full).";
    tarn::PromptService::get().showMessage(
        "Error", "The bank could not be imported: " + reason, "OK", tarn::PromptService::Icon::info);
}

} // namespace

void TarnBromVInterface::importBank(std::function<void()> imported)
{
    // If no file object can be made, nothing happens and `imported` is never called.
    std::shared_ptr<tarn::CCPFileIO> file = tarn::CCPFileIO::createFileIO(plugin->getStoragePaths());
    if (file == nullptr)
        return;
    // The answer holds the file object until it has run.
    tarn::CCPFileIO* const chooser = file.get();
    chooser->openImportFile(plugin->getStoragePaths()->getBankExtension().c_str(),
                            [this, file, imported = std::move(imported)](int result) {
                                // A nonzero result from the chooser, such as a cancel, returns
                                // before `imported` runs.
                                if (result != 0)
                                    return;
                                int imports = 0;
                                bool readable = true;
                                {
                                    // The bank reader's own box is shown below, once.
                                    tarn::RecordingPromptService heldBack;
                                    // For this block, prompts from the import go to heldBack
                                    // instead of the screen; the scope ends at the closing brace.
                                    const tarn::PromptScope hold(heldBack);
                                    imports = plugin->importBankChecked(file.get());
                                    // Why it failed: the file read again.
                                    if (imports != 0 && imports != tarn::PresetTree::kLibraryBusy
                                        && imports != tarn::PresetTree::kLibraryLockFailed)
                                    {
                                        // The probe reads the same file again from offset 0; only
                                        // a failed seek or read marks the file unreadable and
                                        // selects the loader's text.
                                        tarn::Bank probe(plugin->getStoragePaths());
                                        readable = file->seek(0) == tarn::CCPFileIO::kOk
                                                   && probe.readBankFile(file.get()) == 0;
                                    }
                                }
                                // The file is closed before any message box appears.
                                file->close();
                                if (imports != 0)
                                    tellImportFailed(imports, readable);
                                // `imported` runs after every chosen file, failed imports
                                // included.
                                if (imported)
                                    imported();
                            });
}

namespace {

// What the user is told when an export wrote nothing because of another
// program; `what` names the entry ("bank", "sub-bank", "preset").
void tellExportFailed(int result, const char* what)
{
    // Codes other than these three give an empty reason.
    const std::string reason = result == VstInstPresetInterface::kEntryGone ? "another program renamed or deleted it."
                               : result == tarn::PresetTree::kLibraryBusy
                                   ? "another program kept the library busy; try again."
                               : result == tarn::PresetTree::kLibraryLockFailed
                                   ? tarn::LibraryFileLock::describeFailure(tarn::LibraryFileLock::lastFailure())
                                   : std::string();
    // An empty reason shows nothing, so a cancelled chooser or an error from the file layer stays
    // silent.
    if (reason.empty())
        return;
    tarn::PromptService::get().showMessage("Error",
                                           std::string("The ") + what + " could not be exported: " + reason,
                                           "OK",
                                           tarn::PromptService::Icon::info);
}

// Exports the current entry of `kind` into a file the user picks; `name` is
// the suggested file name, `what` names the entry for the user.
void exportThroughChooser(TarnBromV& plugin, const char* name, int kind, const char* what)
{
    // The callback captures `plugin` by reference and `what` as a pointer, so both must outlive
    // the chooser's answer; the callers pass string literals for `what`.
    std::shared_ptr<tarn::CCPFileIO> file = tarn::CCPFileIO::createFileIO(plugin.getStoragePaths());
    if (file == nullptr)
        return;
    tarn::CCPFileIO* const chooser = file.get();
    chooser->openExportFile(
        name, plugin.getStoragePaths()->getBankExtension().c_str(), [&plugin, file, kind, what](int result) {
            // A result other than 0 from the chooser skips the export and gives 0, so nothing is
            // told.
            const int exported = result == 0 ? plugin.exportChecked(file.get(), kind) : 0;
            file->close();
            if (exported != 0)
                tellExportFailed(exported, what);
        });
}

} // namespace

void TarnBromVInterface::exportBank()
{
    // The zero-filled buffer is the suggested file name handed to the chooser.
    char name[VstInstPresetInterface::kNameBufferSize] = {};
    plugin->getBankName(name, plugin->getCurrentBankIndex());
    exportThroughChooser(*plugin, name, tarn::Bank::kExportBank, "bank");
}

void TarnBromVInterface::exportSubBank()
{
    char name[VstInstPresetInterface::kNameBufferSize] = {};
    // Note the argument order here: sub-bank before bank.
    plugin->getSubBankName(name, plugin->getCurrentSubBankIndex(), plugin->getCurrentBankIndex());
    exportThroughChooser(*plugin, name, tarn::Bank::kExportSubBank, "sub-bank");
}

void TarnBromVInterface::exportPreset()
{
    char name[VstInstPresetInterface::kNameBufferSize] = {};
    // The arguments go preset, bank, sub-bank, which differs from getSubBankName.
    plugin->getPresetName(
        name, plugin->getCurrentPresetIndex(), plugin->getCurrentBankIndex(), plugin->getCurrentSubBankIndex());
    exportThroughChooser(*plugin, name, tarn::Bank::kExportPreset, "preset");
}

void TarnBromVInterface::storeAsNewBank() { plugin->saveAsNewBank(); }
void TarnBromVInterface::storeAsNewSubBank(int bank) { plugin->saveAsNewSubBank(bank); }
void TarnBromVInterface::storeAsNewPreset(int bank, int subBank) { plugin->saveAsNewPreset(bank, subBank); }
void TarnBromVInterface::selectBank(int bank) { plugin->selectBank(bank); }
void TarnBromVInterface::selectSubBank(int subBank) { plugin->selectSubBank(subBank); }
void TarnBromVInterface::selectPresetIndex(int preset) { plugin->selectPresetIndex(preset); }
void TarnBromVInterface::reloadPreset() { plugin->readTextPreset(); }
// Unlike deleteBank, this calls the plug-in with no user-bank or last-entry check and no report.
void TarnBromVInterface::removeBank(int bank) { plugin->deleteBank(bank); }
void TarnBromVInterface::removeSubBank(int bank, int subBank) { plugin->deleteSubBank(bank, subBank); }
void TarnBromVInterface::removePreset(int bank, int subBank, int preset)
{
    plugin->deletePreset(bank, subBank, preset);
}

// ---- Library queries -------------------------------------------------------------

int TarnBromVInterface::getCurrentBankIndex() { return plugin->getCurrentBankIndex(); }
int TarnBromVInterface::getCurrentSubBankIndex() { return plugin->getCurrentSubBankIndex(); }
int TarnBromVInterface::getCurrentPresetIndex() { return plugin->getCurrentPresetIndex(); }
int TarnBromVInterface::getBankCount() { return plugin->getBankCount(); }
int TarnBromVInterface::getSubBankCount() { return plugin->getSubBankCount(); }
int TarnBromVInterface::getPresetCount() { return plugin->getPresetCount(); }
int TarnBromVInterface::countBanks() { return plugin->countBanks(); }
int TarnBromVInterface::countSubBanks(int bank) { return plugin->countSubBanks(bank); }
int TarnBromVInterface::countPresets(int bank, int subBank) { return plugin->countPresets(bank, subBank); }
bool TarnBromVInterface::isUserBank(int bank) { return plugin->isUserBank(bank); }

int TarnBromVInterface::getCurrentPresetHomeBank()
{
    // If the tree is missing, or the position is a real bank, home.bank is returned as it is.
    tarn::PresetPosition home = plugin->getPosition();
    const tarn::PresetTree* tree = plugin->getTree();
    // A bank index equal to the tree's bank count is one past the real banks, the aggregate "All";
    // with 4 banks, bank 4 is "All".
    if (tree == nullptr || home.bank != tree->getBankCount())
        return home.bank;
    // toSource rewrites `home` to the bank the entry comes from; if it fails the answer is -1.
    return home.toSource(*tree) ? home.bank : -1;
}
void TarnBromVInterface::getBankName(char* buffer, int bank) { plugin->getBankName(buffer, bank); }
void TarnBromVInterface::getSubBankName(char* buffer, int subBank, int bank)
{
    plugin->getSubBankName(buffer, subBank, bank);
}
void TarnBromVInterface::getPresetName(char* buffer, int preset, int bank, int subBank)
{
    plugin->getPresetName(buffer, preset, bank, subBank);
}
void TarnBromVInterface::getCurrentNames(char* bank, char* subBank, char* preset)
{
    plugin->getCurrentNames(bank, subBank, preset);
}

tarn::PresetId TarnBromVInterface::getCurrentMapPresetId() { return plugin->getCurrentMapPresetId(); }
// The explicit qualification calls VstInstPresetInterface's version, not an override TarnBromV may
// declare.
bool TarnBromVInterface::bankExists(const char* name) { return plugin->VstInstPresetInterface::bankExists(name); }
bool TarnBromVInterface::subBankExists(const char* name, int bank) { return plugin->subBankExists(name, bank); }
bool TarnBromVInterface::presetExists(const char* name, int bank, int subBank)
{
    return plugin->presetExists(name, bank, subBank);
}

void TarnBromVInterface::registerPresetTreeListener(tarn::PresetTreeListener* listener)
{
    // If the plug-in has no tree, the listener is quietly not registered; unregistering behaves
    // the same way.
    if (tarn::PresetTree* tree = plugin->getTree())
        tree->addListener(listener);
}

void TarnBromVInterface::unregisterPresetTreeListener(tarn::PresetTreeListener* listener)
{
    if (tarn::PresetTree* tree = plugin->getTree())
        tree->removeListener(listener);
}

// ---- Engine and display state ------------------------------------------------------

int TarnBromVInterface::getMotionRecordState(int track) { return plugin->getMotionRecordState(track); }
// The plug-in's quantize value is converted to int for the widgets.
int TarnBromVInterface::getMotionQuantize(int track) { return static_cast<int>(plugin->getMotionQuantize(track)); }
float* TarnBromVInterface::getStoredCurve(int track) { return plugin->getStoredCurve(track); }
void TarnBromVInterface::setStoredCurve(int track, const float* points) { plugin->setStoredCurve(track, points); }
int TarnBromVInterface::getCurveLength() { return plugin->getCurveLength(); }
const float* TarnBromVInterface::getMotionPlayheads(int track) { return plugin->getMotionPlayheads(track); }
float* TarnBromVInterface::getCurveLoopPoints() { return plugin->getCurveLoopPoints(); }

void TarnBromVInterface::setCurveLoopPoints(const float* points)
{
    // A null array is ignored.
    if (points == nullptr)
        return;
    float* own = plugin->getCurveLoopPoints();
    // Copying the plug-in's own array onto itself is skipped.
    if (own == points)
        return;
    // `points` must hold at least kLoopPointCount values.
    for (int i = 0; i < ParameterRouter::kLoopPointCount; ++i)
        own[i] = points[i];
}

// The plug-in's integer answer is turned into a bool: any nonzero value gives true.
bool TarnBromVInterface::takeOverload() { return plugin->takeOverload() != 0; }
bool TarnBromVInterface::takeMidiActivity() { return plugin->takeMidiActivity() != 0; }
int TarnBromVInterface::getPanelState() { return plugin->getPanelState(); }
void TarnBromVInterface::setPanelState(int page) { plugin->setPanelState(page); }
int TarnBromVInterface::getVoiceGate(int voice) { return plugin->getVoiceGate(voice); }

void TarnBromVInterface::splitParameterIndex(int index, int* number, int* kind, int* base)
{
    // The plug-in fills int32_t temporaries, which are then copied into the optional int outputs;
    // any null pointer is skipped.
    int32_t n = 0;
    int32_t k = 0;
    int32_t b = 0;
    TarnBromV::splitParameterIndex(index, n, k, b);
    if (number != nullptr)
        *number = n;
    if (kind != nullptr)
        *kind = k;
    if (base != nullptr)
        *base = b;
}

bool TarnBromVInterface::querySpareFlag() { return plugin->querySpareFlag(); }
float TarnBromVInterface::querySpareLevel() { return plugin->querySpareLevel(); }
bool TarnBromVInterface::isHostFxpansion() { return plugin->isHostFxpansion(); }
bool TarnBromVInterface::wantsEditorOffset() { return plugin->wantsEditorOffset(); }

// Deliberately empty here.
void TarnBromVInterface::postMiddleClick() {}
