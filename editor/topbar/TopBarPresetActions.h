// What the top bar's library controls do: Save; the picks of the bank,
// sub-bank and preset menus (load, New, Delete) and of the Save-As menus;
// preceding and next preset; Import and Export; and the names typed into the
// bank, sub-bank and preset fields. Whatever fails or is refused is said in
// a box, with the reason.
//
// Threads: the UI thread only.
#pragma once

#include <string>
#include <vector>

#include "plugin/state/TextPresetStore.h"

namespace VSTGUI {
class CControl;
} // namespace VSTGUI
class TarnBromVInterface;
class TopBarPresetMenus;

class TopBarPresetActions
{
public:
    // Bytes of a name buffer; names are cut to one less.
    static constexpr int kNameBytes = 32;

    // The bar: told each time the library may have changed, so that its
    // preset menus are rebuilt.
    class Host
    {
    public:
        virtual void presetMenusStale() = 0;

    protected:
        ~Host() = default;
    };

    explicit TopBarPresetActions(Host& bar) : host(bar) {}

    // Whether the control with this tag is a library control other than a
    // name field.
    static bool handles(int tag);
    // Its action; false when the control named no menu of `menus` (the
    // names shown need no update then).
    bool perform(TarnBromVInterface& library, const TopBarPresetMenus& menus, VSTGUI::CControl* control);
    // A name typed for the current entry, while `shown` is shown: renames
    // the entry in place and stores the sound being edited under the new
    // names, as one change. Ending an edit without a change is no rename.
    void rename(TarnBromVInterface& library, TextPresetStore::Entry entry, const char* typed, const char* shown);

    // The Export menu's entries, in order.
    static std::vector<const char*> exportEntryNames();

    // Whether a new name may be used: 1 to 31 bytes of letters, digits and
    // & ( ) + - . _; shows "This name contains invalid characters" for an
    // empty name or another byte, refuses 32 bytes and more silently.
    static bool validateName(const std::string& name);
    static void showInvalidNameMessage();
    static void showNameTakenMessage();
    static void showFactoryRenameMessage();
    // The "Error" box with this message.
    static void showErrorBox(const std::string& message);
    // Copies at most kNameBytes - 1 bytes of `source` (null: none) and ends them.
    static void copyName(char* target, const char* source);

private:
    bool pickBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, int32_t index);
    bool pickSubBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, VSTGUI::CControl* menu,
                     int32_t index);
    bool pickPreset(TarnBromVInterface& library, const TopBarPresetMenus& menus, VSTGUI::CControl* menu, int32_t index);
    bool saveAsNewBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, int32_t index);
    bool saveAsSubBank(TarnBromVInterface& library, const TopBarPresetMenus& menus, VSTGUI::CControl* menu,
                       int32_t index);
    bool saveAsPreset(TarnBromVInterface& library, const TopBarPresetMenus& menus, VSTGUI::CControl* menu,
                      int32_t index);
    void step(TarnBromVInterface& library, bool previous);
    // The Save button: the current preset saved in the bank that holds it
    // (through "All" too); a factory preset is not, and a box says how to
    // keep the edit.
    static void save(TarnBromVInterface& library);
    // The box for a name typed outside a user bank: factory presets, or the
    // aggregate bank "All", which lists presets that live elsewhere.
    static void refuseRename(TarnBromVInterface& library, TextPresetStore::Entry entry);
    static void exportPicked(TarnBromVInterface& library, VSTGUI::CControl* menu, int32_t index);

    // The "Error" box for a save that failed (result not 0), with the
    // reason; for one that made the preset it stood on anew (another program
    // had deleted or renamed it), a box that says so.
    static void sayHowSaved(TarnBromVInterface& library, int result);
    // The "Error" box for a delete of the entry of `kind` ("bank", "sub-bank",
    // "preset") named `name` that the library refused (result not 0, as
    // TarnBromVInterface's deletes answer), with the reason.
    static void sayIfNotDeleted(const char* kind, const char* name, int result);
    // A save that adds or replaces a menu's entries: the box when it failed,
    // and the menus made again.
    void saveIntoMenus(TarnBromVInterface& library, int result);
    // After a pick from the list: says why `name` was not loaded when the
    // library changed under the list (or was busy).
    static void sayIfNotLoaded(TarnBromVInterface& library, int result, const char* name);

    Host& host;
};
