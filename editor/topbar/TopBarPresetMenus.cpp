/*
 * Builds the top bar's whole tree of option menus from the library in one pass and answers which
 * bank or sub-bank a picked menu belongs to. build first calls release, then makes the bank and
 * Save-As menus and calls buildBank for each bank, which makes that bank's sub-bank menu and its
 * preset submenus and, for a user bank, a parallel Save-As tree. Every menu comes from make, which
 * records it in `made` so that release can drop one reference each. While building, the item index
 * of each entry is read back from the menu rather than computed. The lookups then find a picked
 * control by comparing pointers against banks and userBanks.
 */
#include "editor/topbar/TopBarPresetMenus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/interface/TarnBromVInterface.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "plugin/library/VstInstPresetInterface.h"
#include "widgets/services/BitmapCache.h"

using namespace VSTGUI;
using tarn::VstInstPresetInterface;

namespace {

constexpr CColor kPresetMenuFontColour{203, 188, 169, 255};

// The layout table's row of the menus shown in the bar; the Save-As
// submenus sit where the sub-bank and preset menus do (the sub-bank one
// without check marks).
struct MenuLook
{
    CRect rect;
    int32_t bitmap;
    int32_t openBitmap;
    int32_t style;
};

// Maps the Save-As tags onto the rows of the menus they appear over, so kSaveAsPresetTag gets the
// preset menu's rectangle and bitmaps. Only the Save-As sub-bank menu replaces the row's style.
MenuLook lookOf(int32_t tag)
{
    const bool saveAsSubBank = tag == TopBarPresetMenus::kSaveAsSubBankTag;
    const int32_t shownTag = saveAsSubBank                                ? TopBarPresetMenus::kSubBankTag
                             : tag == TopBarPresetMenus::kSaveAsPresetTag ? TopBarPresetMenus::kPresetTag
                                                                          : tag;
    const tarn::TopBarRow& row = tarn::topBarRow(shownTag);
    return {CRect(row.left, row.top, row.right, row.bottom),
            row.bitmap,
            row.secondBitmap,
            saveAsSubBank ? COptionMenu::kNoTextStyle : row.style};
}

// Each name reader starts from a zeroed buffer, so a library call that writes nothing yields an
// empty string. The argument orders differ: sub-bank names take (sub-bank, bank), and preset names
// take (preset, bank, sub-bank).
std::string bankName(TarnBromVInterface& library, int32_t bank)
{
    char name[VstInstPresetInterface::kNameBufferSize] = {};
    library.getBankName(name, bank);
    return name;
}

std::string subBankName(TarnBromVInterface& library, int32_t bank, int32_t subBank)
{
    char name[VstInstPresetInterface::kNameBufferSize] = {};
    library.getSubBankName(name, subBank, bank);
    return name;
}

std::string presetName(TarnBromVInterface& library, int32_t bank, int32_t subBank, int32_t preset)
{
    char name[VstInstPresetInterface::kNameBufferSize] = {};
    library.getPresetName(name, preset, bank, subBank);
    return name;
}

// A Delete item's text: the format with the name in double quotes.
std::string deleteText(const char* what, const std::string& name)
{
    return std::string("Delete ") + what + " \"" + name + "\"";
}

} // namespace

TopBarPresetMenus::~TopBarPresetMenus() { release(); }

// The reference this menu gets from construction is the one `made` holds; release calls forget on
// it once.
COptionMenu* TopBarPresetMenus::make(CControlListener* listener, int32_t tag)
{
    const MenuLook look = lookOf(tag);
    auto* menu = new COptionMenu(
        look.rect, listener, tag, getCachedBitmap(look.bitmap), getCachedBitmap(look.openBitmap), look.style);
    menu->setFont(kNormalFontSmall);
    menu->setFontColor(kPresetMenuFontColour);
    made.push_back(menu);
    return menu;
}

// Resets every pointer to null and every index to -1, so the getters and item lookups report
// "none" until the next build. factoryBanks must return to 0 because build counts it upward from
// its current value.
void TopBarPresetMenus::release()
{
    for (COptionMenu* menu : made)
        menu->forget();
    made.clear();
    banks.clear();
    userBanks.clear();
    saveAsMenu = bankMenu = shownSubBankMenu = shownPresetMenu = nullptr;
    factoryBanks = 0;
    bankNewItem = bankDeleteItem = saveAsNewItem = -1;
    currentBank = currentSubBank = currentPreset = -1;
}

void TopBarPresetMenus::build(TarnBromVInterface& library, CControlListener* listener)
{
    // Releasing first empties banks and userBanks, so no menu from the previous build remains to
    // be found by the lookups.
    release();
    bankMenu = make(listener, kBankTag);
    saveAsMenu = make(listener, kSaveAsTag);
    const char saveAsTooltip[] = "Save As";
    saveAsMenu->setAttribute(kCViewTooltipAttribute, sizeof saveAsTooltip, saveAsTooltip);

    const int32_t n = library.countBanks();
    currentBank = library.getCurrentBankIndex();
    currentSubBank = library.getCurrentSubBankIndex();
    currentPreset = library.getCurrentPresetIndex();
    // Counts only the leading run of non-user banks. For example, factory, factory, user, user,
    // aggregate gives 2, even when isUserBank is false for the last bank.
    while (factoryBanks < n && !library.isUserBank(factoryBanks))
        ++factoryBanks;

    // The max guards against a negative countBanks; with n at 0 or below the loop adds nothing,
    // and the bank menu holds only the separator and "New bank ...".
    banks.resize(static_cast<size_t>(std::max(0, n)));
    bool metUserBank = false;
    for (int32_t b = 0; b < n; ++b)
    {
        const bool user = library.isUserBank(b);
        // buildBank runs before the entry is added because it makes the submenu attached here. For
        // a user bank it also pushes the userBanks entry that the Save-As entry below reads
        // through back().
        buildBank(library, listener, b, user, b == currentBank);
        // The separator goes in only once a user bank appears, so with no user bank every later
        // index shifts down by one. This is why indices are read with getNbEntries.
        if (user && !metUserBank)
        {
            bankMenu->addSeparator(); // between the factory and the user banks
            metUserBank = true;
        }
        // The last bank gets a separator of its own. If that bank is also the first user bank, two
        // separators precede its entry.
        if (b == n - 1)
            bankMenu->addSeparator(); // before the aggregate bank
        const std::string name = bankName(library, b);
        // Read after any separators were added, so it is the index this bank's entry actually
        // takes.
        banks[static_cast<size_t>(b)].item = bankMenu->getNbEntries();
        bankMenu->addEntry(banks[static_cast<size_t>(b)].subBanks, name.c_str());
        if (user)
            saveAsMenu->addEntry(userBanks.back().subBanks, name.c_str());
    }

    bankMenu->addSeparator();
    bankNewItem = bankMenu->getNbEntries();
    bankMenu->addEntry("New bank ...");
    saveAsMenu->addSeparator();
    saveAsNewItem = saveAsMenu->getNbEntries();
    saveAsMenu->addEntry("New bank ...");
    // "Delete bank" appears only when the current bank is a user bank and at least two user banks
    // exist, so the only user bank is never offered for deletion.
    if (currentBank >= 0 && currentBank < n && library.isUserBank(currentBank) && userBankCount() >= 2)
    {
        bankMenu->addSeparator();
        bankDeleteItem = bankMenu->getNbEntries();
        bankMenu->addEntry(deleteText("bank", bankName(library, currentBank)).c_str());
    }

    bankMenu->checkEntryAlone(bankItem(currentBank));
    // With an out-of-range current bank or sub-bank, the shown sub-bank or preset menu stays null.
    // Otherwise the current indices serve directly as entry indices, because the names are added
    // from index 0 with nothing before them.
    if (currentBank >= 0 && currentBank < n)
    {
        const BankMenus& shown = banks[static_cast<size_t>(currentBank)];
        shownSubBankMenu = shown.subBanks;
        shownSubBankMenu->checkEntryAlone(currentSubBank);
        if (currentSubBank >= 0 && currentSubBank < static_cast<int32_t>(shown.subBankMenus.size()))
        {
            shownPresetMenu = shown.subBankMenus[static_cast<size_t>(currentSubBank)].presets;
            shownPresetMenu->checkEntryAlone(currentPreset);
        }
    }
}

// For a user bank, one Save-As copy of each menu is built alongside the shown one. The copies get
// the same names and "New" trailers but never a Delete item. A Delete item goes only into the
// current bank's menus, and only when more than one sibling exists.
void TopBarPresetMenus::buildBank(TarnBromVInterface& library, CControlListener* listener, int32_t b, bool user,
                                  bool current)
{
    BankMenus& menus = banks[static_cast<size_t>(b)];
    menus.subBanks = make(listener, kSubBankTag);
    BankMenus* saveAs = nullptr;
    if (user)
    {
        userBanks.emplace_back();
        saveAs = &userBanks.back();
        saveAs->subBanks = make(listener, kSaveAsSubBankTag);
    }
    const int32_t subBanks = std::max(0, library.countSubBanks(b));
    for (int32_t s = 0; s < subBanks; ++s)
    {
        // The stored count is the clamped one, so a negative countPresets becomes 0. The Save-As
        // copy shares the count, and its menu is null for a non-user bank.
        SubBankMenus presets{make(listener, kPresetTag), std::max(0, library.countPresets(b, s))};
        SubBankMenus saveAsPresets{user ? make(listener, kSaveAsPresetTag) : nullptr, presets.presetCount};
        for (int32_t p = 0; p < presets.presetCount; ++p)
        {
            const std::string name = presetName(library, b, s, p);
            presets.presets->addEntry(name.c_str());
            if (user)
                saveAsPresets.presets->addEntry(name.c_str());
        }
        if (user)
        {
            // Separators count as entries, so with 3 presets the names sit at 0 to 2, a separator
            // at 3 and "New preset ..." at 4. In the shown menu, a Delete item would follow at 6
            // after another separator.
            for (COptionMenu* menu : {presets.presets, saveAsPresets.presets})
            {
                menu->addSeparator();
                menu->addEntry("New preset ...");
            }
            if (current && s == currentSubBank && presets.presetCount > 1)
            {
                presets.presets->addSeparator();
                presets.presets->addEntry(deleteText("preset", presetName(library, b, s, currentPreset)).c_str());
            }
        }
        const std::string name = subBankName(library, b, s);
        menus.subBanks->addEntry(presets.presets, name.c_str());
        menus.subBankMenus.push_back(presets);
        if (user)
        {
            saveAs->subBanks->addEntry(saveAsPresets.presets, name.c_str());
            saveAs->subBankMenus.push_back(saveAsPresets);
        }
    }
    // This return is required for non-user banks, because saveAs is null for them and the loop
    // below would dereference it. Their sub-bank menus therefore hold only names.
    if (!user)
        return;
    for (COptionMenu* menu : {menus.subBanks, saveAs->subBanks})
    {
        menu->addSeparator();
        menu->addEntry("New subbank ...");
    }
    if (current && subBanks > 1)
    {
        menus.subBanks->addSeparator();
        menus.subBanks->addEntry(deleteText("sub bank", subBankName(library, b, currentSubBank)).c_str());
    }
}

int32_t TopBarPresetMenus::subBankCount(int32_t bank) const
{
    // Returns 0 for a bank outside the last build, and presetCount relies on this to validate the
    // bank before indexing banks.
    return bank >= 0 && bank < bankCount() ? static_cast<int32_t>(banks[static_cast<size_t>(bank)].subBankMenus.size())
                                           : 0;
}

int32_t TopBarPresetMenus::presetCount(int32_t bank, int32_t subBank) const
{
    if (subBank < 0 || subBank >= subBankCount(bank))
        return 0;
    return banks[static_cast<size_t>(bank)].subBankMenus[static_cast<size_t>(subBank)].presetCount;
}

int32_t TopBarPresetMenus::bankItem(int32_t bank) const
{
    return bank >= 0 && bank < bankCount() ? banks[static_cast<size_t>(bank)].item : -1;
}

// Matches by pointer against the menus of the last build only, so a control from an earlier build
// yields -1 or false.
int32_t TopBarPresetMenus::bankOfSubBankMenu(const CControl* menu) const
{
    for (size_t b = 0; b < banks.size(); ++b)
        if (banks[b].subBanks == menu)
            return static_cast<int32_t>(b);
    return -1;
}

bool TopBarPresetMenus::findPresetMenu(const CControl* menu, int32_t& bank, int32_t& subBank) const
{
    for (size_t b = 0; b < banks.size(); ++b)
        for (size_t s = 0; s < banks[b].subBankMenus.size(); ++s)
            if (banks[b].subBankMenus[s].presets == menu)
            {
                bank = static_cast<int32_t>(b);
                subBank = static_cast<int32_t>(s);
                return true;
            }
    return false;
}

int32_t TopBarPresetMenus::userBankOfSaveAsMenu(const CControl* menu) const
{
    // The result is the position among user banks, not a bank index.
    for (size_t j = 0; j < userBanks.size(); ++j)
        if (userBanks[j].subBanks == menu)
            return static_cast<int32_t>(j);
    return -1;
}

bool TopBarPresetMenus::findSaveAsPresetMenu(const CControl* menu, int32_t& userBank, int32_t& subBank) const
{
    for (size_t j = 0; j < userBanks.size(); ++j)
        for (size_t s = 0; s < userBanks[j].subBankMenus.size(); ++s)
            if (userBanks[j].subBankMenus[s].presets == menu)
            {
                userBank = static_cast<int32_t>(j);
                subBank = static_cast<int32_t>(s);
                return true;
            }
    return false;
}
