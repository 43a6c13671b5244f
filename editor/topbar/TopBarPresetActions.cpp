/*
 * TopBarPresetActions carries out the top bar's library controls. perform looks at a control's tag
 * and sends it to the matching handler: menu picks, Save As, Save, preceding and next preset,
 * Import and Export. rename handles a name typed into a field. Each handler asks the
 * TarnBromVInterface library to do the work. Most handlers then call host.presetMenusStale so the
 * bar rebuilds its menus at the next idle. Menu indices are compared with entry positions worked
 * out from the counts in TopBarPresetMenus. Failures are shown through PromptService boxes, and
 * the reason text comes from the library's last write problem or from the delete result.
 */
#include "editor/topbar/TopBarPresetActions.h"

#include <cstring>
#include <iterator>

#include "editor/interface/TarnBromVInterface.h"
#include "editor/topbar/TopBarPresetMenus.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptService.h"
#include "uidata/layout/TopBarLayout.h"

using namespace VSTGUI;
using namespace tarn::topbar;
using tarn::PromptService;

namespace {

// The Export menu's entries, found by the name the user picked.
struct ExportEntry
{
    // The entry's title, compared with the picked menu item's title.
    const char* name;
    // The library member that exportPicked calls, through this pointer, when the titles match.
    void (TarnBromVInterface::*run)();
};
// The order here is also the Export menu's order, and exportPicked reads entries 0 (Bank) and 2
// (Preset) by position, so reordering changes what the aggregate-bank check refuses.
constexpr ExportEntry kExportEntries[] = {
    {"Bank", &TarnBromVInterface::exportBank},
    {"Subbank", &TarnBromVInterface::exportSubBank},
    {"Preset", &TarnBromVInterface::exportPreset},
};

// A user sub-bank or preset menu ends in a separator, "New ..." and, where
// one may go, a separator and "Delete ...", after its `count` entries.
int32_t newItemAfter(int32_t count) { return count + 1; }
// With count entries at 0..count-1, the separator sits at count, "New ..." at count+1, a second
// separator at count+2 and "Delete ..." at count+3. For example, 4 presets put New at 5 and Delete
// at 7.
int32_t deleteItemAfter(int32_t count) { return count + 3; }

// A button acts only on a value above 0.5, so a value of 0.5 or less, as on release, does nothing
// and each press acts once.
bool pressedOn(float value) { return value > 0.5f; }

// Only ASCII letters, digits and the marks & ( ) + - . _ pass. For c of 0, strchr would find the
// terminator, so validateName tests for 0 before it calls this.
bool acceptedInName(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || std::strchr("&()+-._", c) != nullptr;
}

// Shows a warning titled "Unable to rename". It is shared by the invalid-name, name-taken and
// factory-rename texts.
void showRenameBox(const std::string& message) { PromptService::get().showWarning("Unable to rename", message); }

// The aggregate bank "All" is the last of the list.
bool isAggregateBank(TarnBromVInterface& library, int32_t bank) { return bank == library.countBanks() - 1; }

// Why a save or a rename failed, as the user reads it after a colon.
std::string reasonOf(TextPresetStore::WriteProblem problem)
{
    // lockFailed asks the file lock to describe its last failure. cannotWrite and none fall
    // through to the disk-full text after the switch.
    switch (problem)
    {
    case TextPresetStore::WriteProblem::libraryChanged:
        return "the library on disk no longer holds it (another program may have changed the library).";
    case TextPresetStore::WriteProblem::cannotOpen:
        return "its file could not be created (the library folder may be read-only).";
    case TextPresetStore::WriteProblem::libraryBusy: return "another program kept the library busy; try again.";
    case TextPresetStore::WriteProblem::folderReplaced:
        return "another program moved or replaced the library's folder meanwhile; try again.";
    case TextPresetStore::WriteProblem::lockFailed:
        return tarn::LibraryFileLock::describeFailure(tarn::LibraryFileLock::lastFailure());
    case TextPresetStore::WriteProblem::cannotWrite:
    case TextPresetStore::WriteProblem::none: break;
    }
    return "its file could not be written completely (the disk may be full).";
}

// Why the library refused a delete, as the user reads it after a colon.
std::string reasonOfDelete(int result)
{
    // Maps the library's delete codes onto the matching write-problem texts. Any other nonzero
    // result gets the read-only-folder text.
    if (result == tarn::PresetTree::kLibraryBusy)
        return reasonOf(TextPresetStore::WriteProblem::libraryBusy);
    if (result == tarn::PresetTree::kLibraryLockFailed)
        return reasonOf(TextPresetStore::WriteProblem::lockFailed);
    if (result == tarn::PresetTree::kErrorResult)
        return reasonOf(TextPresetStore::WriteProblem::libraryChanged);
    return "its folder could not be removed (the library folder may be read-only).";
}

// The kind word that the rename error message uses.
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

// These are the eleven tags that perform acts on. For any other tag, perform returns false.
bool TopBarPresetActions::handles(int tag)
{
    switch (tag)
    {
    case kBankMenuTag:
    case kSubBankMenuTag:
    case kPresetMenuTag:
    case kSaveAsTag:
    case kSaveAsSubBankTag:
    case kSaveAsPresetTag:
    case kSaveTag:
    case kPreviousTag:
    case kNextTag:
    case kImportTag:
    case kExportTag: return true;
    default: return false;
    }
}

// index truncates the control's float value to a menu entry index. The button cases return true
// whether or not they were pressed. The menu cases pass on the handler's result, which is false
// when TopBarPresetMenus does not know the menu.
bool TopBarPresetActions::perform(TarnBromVInterface& library, const TopBarPresetMenus& menus, CControl* control)
{
    const int tag = control->getTag();
    const float value = control->getValue();
    const auto index = static_cast<int32_t>(value);
    switch (tag)
    {
    case kSaveTag:
        if (pressedOn(value))
            save(library);
        return true;
    case kBankMenuTag: return pickBank(library, menus, index);
    case kSubBankMenuTag: return pickSubBank(library, menus, control, index);
    case kPresetMenuTag: return pickPreset(library, menus, control, index);
    case kSaveAsTag: return saveAsNewBank(library, menus, index);
    case kSaveAsSubBankTag: return saveAsSubBank(library, menus, control, index);
    case kSaveAsPresetTag: return saveAsPreset(library, menus, control, index);
    case kPreviousTag:
    case kNextTag:
        if (pressedOn(value))
            step(library, tag == kPreviousTag);
        return true;
    case kImportTag:
        if (pressedOn(value))
            library.importBank([this] { host.presetMenusStale(); });
        return true;
    case kExportTag: exportPicked(library, control, index); return true;
    default: return false;
    }
}

// Only the "New bank" and "Delete bank" entries act here. Any other index does nothing and still
// returns true.
bool TopBarPresetActions::pickBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, int32_t index)
{
    if (index == menus.newBankItem())
    {
        saveIntoMenus(library, library.saveAsNewBank());
    }
    else if (index == menus.deleteBankItem())
    {
        // Deletes the current bank, whatever the menu shows. The name is read first so the failure
        // message can still name the bank after a partial delete.
        const int32_t bank = library.getCurrentBankIndex();
        char name[kNameBytes] = {};
        library.getBankName(name, bank);
        sayIfNotDeleted("bank", name, library.deleteBank(bank));
        // Marked stale whether or not the delete succeeded, because the library may have changed
        // either way.
        host.presetMenusStale();
    }
    return true;
}

bool TopBarPresetActions::pickSubBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, CControl* menu,
                                      int32_t index)
{
    // A negative bank means this is not a sub-bank menu that TopBarPresetMenus built, so the
    // caller gets false.
    const int32_t bank = menus.bankOfSubBankMenu(menu);
    if (bank < 0)
        return false;
    const int32_t count = menus.subBankCount(bank);
    if (index == newItemAfter(count))
    {
        saveIntoMenus(library, library.saveAsNewSubBank(bank));
    }
    else if (index == deleteItemAfter(count))
    {
        const int32_t subBank = library.getCurrentSubBankIndex();
        char name[kNameBytes] = {};
        library.getSubBankName(name, subBank, bank);
        sayIfNotDeleted("sub-bank", name, library.deleteSubBank(bank, subBank));
        host.presetMenusStale();
    }
    return true;
}

bool TopBarPresetActions::pickPreset(TarnBromVInterface& library, const TopBarPresetMenus& menus, CControl* menu,
                                     int32_t index)
{
    int32_t bank = -1;
    int32_t subBank = -1;
    if (!menus.findPresetMenu(menu, bank, subBank))
        return false;
    const int32_t currentPreset = library.getCurrentPresetIndex();
    const int32_t count = menus.presetCount(bank, subBank);
    // Entries 0..count-1 are presets. The checks after this one handle "New ..." and "Delete ..."
    // from the same count.
    if (index >= 0 && index < count)
    {
        if (bank == library.getCurrentBankIndex() && subBank == library.getCurrentSubBankIndex()
            && index == currentPreset)
        {
            // The pick toggled the entry's mark; the current preset keeps it.
            static_cast<COptionMenu*>(menu)->checkEntryAlone(index);
            return true;
        }
        // The picked name is read before selectPreset, so a failed load can still name the preset.
        char picked[kNameBytes] = {};
        library.getPresetName(picked, index, bank, subBank);
        sayIfNotLoaded(library, library.selectPreset(bank, subBank, index), picked);
        host.presetMenusStale();
    }
    else if (index == newItemAfter(count))
    {
        saveIntoMenus(library, library.saveAsNewPreset(bank, subBank));
    }
    else if (index == deleteItemAfter(count))
    {
        char name[kNameBytes] = {};
        library.getPresetName(name, currentPreset, bank, subBank);
        // Deletes the current preset index within the menu's bank and sub-bank.
        sayIfNotDeleted("preset", name, library.deletePreset(bank, subBank, currentPreset));
        host.presetMenusStale();
    }
    return true;
}

bool TopBarPresetActions::saveAsNewBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, int32_t index)
{
    if (index == menus.saveAsNewBankItem())
    {
        // bankCount is one past the last bank, so the save makes a new bank. For example, with 5
        // banks it saves at bank 5, sub-bank 0, preset 0.
        saveIntoMenus(library, library.saveAsAt(menus.bankCount(), 0, 0));
    }
    return true;
}

bool TopBarPresetActions::saveAsSubBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, CControl* menu,
                                        int32_t index)
{
    const int32_t user = menus.userBankOfSaveAsMenu(menu);
    if (user < 0)
        return false;
    // Save As menus count user banks from 0, after the factory banks. For example, with 3 factory
    // banks, user 1 is library bank 4.
    const int32_t bank = menus.factoryBankCount() + user;
    const int32_t count = menus.subBankCount(bank);
    if (index == newItemAfter(count))
    {
        // Passing count as the sub-bank index puts the new sub-bank after the existing ones.
        saveIntoMenus(library, library.saveAsAt(bank, count, 0));
    }
    return true;
}

bool TopBarPresetActions::saveAsPreset(TarnBromVInterface& library, const TopBarPresetMenus& menus, CControl* menu,
                                       int32_t index)
{
    int32_t user = -1;
    int32_t subBank = -1;
    if (!menus.findSaveAsPresetMenu(menu, user, subBank))
        return false;
    const int32_t bank = menus.factoryBankCount() + user;
    const int32_t count = menus.presetCount(bank, subBank);
    // A preset's entry saves over it; "New preset ..." after the last.
    saveIntoMenus(library, library.saveAsAt(bank, subBank, index == newItemAfter(count) ? count : index));
    return true;
}

void TopBarPresetActions::step(TarnBromVInterface& library, bool previous)
{
    char next[kNameBytes] = {};
    // The neighbour's name is read before the step, with -1 for bank and sub-bank, so a failed
    // load can name it.
    library.getPresetName(next, library.getCurrentPresetIndex() + (previous ? -1 : 1), -1, -1);
    sayIfNotLoaded(library, previous ? library.selectPreviousPreset() : library.selectNextPreset(), next);
    host.presetMenusStale();
}

// Built from kExportEntries in order, which keeps the menu's positions in step with the table.
std::vector<const char*> TopBarPresetActions::exportEntryNames()
{
    std::vector<const char*> names;
    for (const ExportEntry& entry : kExportEntries)
        names.push_back(entry.name);
    return names;
}

void TopBarPresetActions::exportPicked(TarnBromVInterface& library, CControl* menu, int32_t index)
{
    // An index with no entry does nothing.
    const CMenuItem* item = static_cast<COptionMenu*>(menu)->getEntry(index);
    if (item == nullptr)
        return;
    // "All" and its sub-banks only list presets that live in other banks:
    // said before a file is chosen. A preset of "All" exports from its bank.
    const int32_t bank = library.getCurrentBankIndex();
    // In the aggregate bank, Bank and Subbank are refused before any export runs. Preset goes on
    // to the loop below.
    if (isAggregateBank(library, bank) && item->getTitle() != kExportEntries[2].name)
    {
        char names[3][kNameBytes] = {};
        library.getCurrentNames(names[0], names[1], names[2]);
        const bool whole = item->getTitle() == kExportEntries[0].name;
        showErrorBox(std::string(whole ? "The bank \"" : "The sub-bank \"") + names[whole ? 0 : 1]
                     + "\" could not be exported: it only lists presets of the other banks; export those.");
        return;
    }
    // Runs the library member whose title matches the picked item. An unknown title runs nothing.
    for (const ExportEntry& entry : kExportEntries)
        if (item->getTitle() == entry.name)
            (library.*entry.run)();
}

// typed is cut to kNameBytes-1 bytes. An unchanged name returns silently. A refused bank, a taken
// name or an invalid name each stop the rename before the library changes.
void TopBarPresetActions::rename(TarnBromVInterface& library, TextPresetStore::Entry entry, const char* typed,
                                 const char* shown)
{
    using Entry = TextPresetStore::Entry;
    char name[kNameBytes];
    copyName(name, typed);
    if (std::strcmp(name, shown) == 0)
        return;
    const int32_t bank = library.getCurrentBankIndex();
    const int32_t subBank = library.getCurrentSubBankIndex();
    if (!library.isUserBank(bank))
    {
        refuseRename(library, entry);
        return;
    }
    // Name clashes are checked within the current bank for a sub-bank, and within the current
    // sub-bank for a preset.
    const bool taken = entry == Entry::bank      ? library.bankExists(name)
                       : entry == Entry::subBank ? library.subBankExists(name, bank)
                                                 : library.presetExists(name, bank, subBank);
    if (taken)
    {
        showNameTakenMessage();
        return;
    }
    // validateName shows its own message on invalid characters. Over-long names are refused with
    // no message.
    if (!validateName(name))
        return;
    // Marked stale before renaming, so the menus are rebuilt even when the rename fails.
    host.presetMenusStale();
    // The sound being edited is stored under the new names, as a save does,
    // in the same change: a crash never leaves the new name on the old sound.
    if (library.renameCurrent(entry, name, true) != 0)
        showErrorBox(std::string("The ") + kindOf(entry) + " could not be renamed to \"" + name
                     + "\": " + reasonOf(library.getLastWriteProblem()));
}

void TopBarPresetActions::save(TarnBromVInterface& library)
{
    // A negative home means the current preset has no bank of its own to save in.
    const int home = library.getCurrentPresetHomeBank();
    if (home < 0 && isAggregateBank(library, library.getCurrentBankIndex()))
    {
        // In "All", a preset another program deleted or renamed: no bank to
        // save it in.
        char names[3][kNameBytes] = {};
        library.getCurrentNames(names[0], names[1], names[2]);
        showErrorBox(std::string("The preset \"") + names[2]
                     + "\" was not saved: " + reasonOf(TextPresetStore::WriteProblem::libraryChanged));
        return;
    }
    // The preset's home bank is a factory bank, so overwriting it is refused.
    if (home >= 0 && !library.isUserBank(home))
    {
        PromptService::get().showWarning("Unable to save",
                                         "You cannot overwrite factory presets. To keep your edit, pick one of "
                                         "your banks or \"New bank ...\" in the Save As menu.");
        return;
    }
    // A preset of the user's reached through "All" is saved in its own
    // bank; one another program took away is made anew, and said.
    sayHowSaved(library, library.savePreset());
}

// Picks the message for a rename in a bank that is not the user's. Bank or sub-bank in All gets
// the gather text; outside All or with a factory home, the factory text; a preset in All with no
// home, the generic text; otherwise the home bank is named.
void TopBarPresetActions::refuseRename(TarnBromVInterface& library, TextPresetStore::Entry entry)
{
    const int32_t bank = library.getCurrentBankIndex();
    if (isAggregateBank(library, bank) && entry != TextPresetStore::Entry::preset)
    {
        showRenameBox("You cannot rename the bank All or its sub-banks: they gather the presets of every bank");
        return;
    }
    const int home = library.getCurrentPresetHomeBank();
    // Reached only from rename, for a bank the library does not count as a user bank. Outside All,
    // that means a factory bank.
    if (!isAggregateBank(library, bank) || (home >= 0 && !library.isUserBank(home)))
    {
        showFactoryRenameMessage();
        return;
    }
    if (home < 0)
    {
        showRenameBox("You cannot rename presets in the bank All: rename them in their own bank");
        return;
    }
    char preset[kNameBytes] = {};
    char homeName[kNameBytes] = {};
    library.getPresetName(preset, library.getCurrentPresetIndex(), bank, library.getCurrentSubBankIndex());
    library.getBankName(homeName, home);
    showRenameBox(std::string("You cannot rename presets in the bank All: rename \"") + preset + "\" in its own bank, "
                  + homeName);
}

// Plain success says nothing. Success that the library reports as savedAsNew gets an information
// box. A nonzero result gets an error with the last write problem.
void TopBarPresetActions::sayHowSaved(TarnBromVInterface& library, int result)
{
    const bool madeAnew = library.getLastSaveNotice() == TextPresetStore::SaveNotice::savedAsNew;
    if (result == 0 && !madeAnew)
        return;
    char names[3][kNameBytes] = {};
    library.getCurrentNames(names[0], names[1], names[2]);
    if (result == 0)
        PromptService::get().showMessage("Saved",
                                         std::string("The preset \"") + names[2]
                                             + "\" was deleted or renamed by another program; saved as a new preset",
                                         "OK",
                                         PromptService::Icon::info);
    else
        showErrorBox(std::string("The preset \"") + names[2]
                     + "\" was not saved: " + reasonOf(library.getLastWriteProblem()));
}

// Zero means the delete succeeded, and nothing is shown.
void TopBarPresetActions::sayIfNotDeleted(const char* kind, const char* name, int result)
{
    if (result == 0)
        return;
    showErrorBox(std::string("The ") + kind + " \"" + name + "\" was not deleted: " + reasonOfDelete(result));
}

// A save reached from a menu both reports its outcome and marks the menus stale.
void TopBarPresetActions::saveIntoMenus(TarnBromVInterface& library, int result)
{
    sayHowSaved(library, result);
    host.presetMenusStale();
}

void TopBarPresetActions::sayIfNotLoaded(TarnBromVInterface& library, int result, const char* name)
{
    // A file that cannot be read leaves the sound as it was without a word,
    // as it always did; a library that changed under the list is said.
    if (result == 0 || library.getLastWriteProblem() == TextPresetStore::WriteProblem::none)
        return;
    showErrorBox(std::string("The preset \"") + name + "\" was not loaded: " + reasonOf(library.getLastWriteProblem()));
}

// Returns true at the first terminator after at least one accepted byte, so the longest name
// allowed is kNameBytes-1. For example, "Pad-1" hits 0 at i=5 and passes. An empty name fails at
// i=0 with the invalid message.
bool TopBarPresetActions::validateName(const std::string& name)
{
    // A name longer than the buffer fails here without a message. A name of exactly kNameBytes
    // bytes fails after the loop.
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

void TopBarPresetActions::showInvalidNameMessage() { showRenameBox("This name contains invalid characters"); }

void TopBarPresetActions::showNameTakenMessage()
{
    showRenameBox("This name is already taken. Please choose another one.");
}

void TopBarPresetActions::showFactoryRenameMessage() { showRenameBox("You cannot rename factory presets"); }

// Error boxes use the title "Error", one OK button and the information icon.
void TopBarPresetActions::showErrorBox(const std::string& message)
{
    PromptService::get().showMessage("Error", message, "OK", PromptService::Icon::info);
}

// Copies at most kNameBytes-1 bytes and always ends with a terminator, so target must hold
// kNameBytes. A null source gives an empty name.
void TopBarPresetActions::copyName(char* target, const char* source)
{
    const size_t length = source != nullptr ? strnlen(source, kNameBytes - 1) : 0;
    if (length > 0)
        std::memcpy(target, source, length);
    target[length] = '\0';
}
