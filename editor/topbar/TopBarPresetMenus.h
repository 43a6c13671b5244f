// The top bar's preset menus, rebuilt whole from the library: the bank menu
// (factory banks, user banks, the aggregate bank, "New bank ..." and, for a
// current user bank beside another, its Delete item) with one submenu per
// bank of its sub-banks, each with one submenu of its presets (user ones
// with their New and Delete items), and the Save-As menu of the user banks.
// Check marks sit on the current bank, sub-bank and preset.
//
// The index of every New and Delete item, and of each bank's entry, is the
// one the entry was actually added at: a library without user banks has one
// separator fewer, and its New-bank item still works.
//
// Ownership: the set holds one reference on every menu it made; a parent
// menu holds its submenus; the bar holds the four menus it shows.
// Threads: the UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "uidata/layout/TopBarLayout.h"

namespace VSTGUI {
class CControl;
class CControlListener;
class COptionMenu;
} // namespace VSTGUI

class TarnBromVInterface;

class TopBarPresetMenus
{
public:
    static constexpr int32_t kSaveAsTag = tarn::topbar::kSaveAsTag;
    static constexpr int32_t kBankTag = tarn::topbar::kBankMenuTag;
    static constexpr int32_t kSubBankTag = tarn::topbar::kSubBankMenuTag;
    static constexpr int32_t kPresetTag = tarn::topbar::kPresetMenuTag;
    static constexpr int32_t kSaveAsSubBankTag = tarn::topbar::kSaveAsSubBankTag;
    static constexpr int32_t kSaveAsPresetTag = tarn::topbar::kSaveAsPresetTag;

    TopBarPresetMenus() = default;
    ~TopBarPresetMenus();
    TopBarPresetMenus(const TopBarPresetMenus&) = delete;
    TopBarPresetMenus& operator=(const TopBarPresetMenus&) = delete;

    // Forgets the menus made before and makes them again from the library.
    void build(TarnBromVInterface& library, VSTGUI::CControlListener* listener);
    // Forgets every menu (those still shown stay alive with their viewer).
    void release();

    // The four menus the bar shows (null before build, and the sub-bank and
    // preset menus when the current position names none).
    VSTGUI::COptionMenu* getSaveAsMenu() const { return saveAsMenu; }
    VSTGUI::COptionMenu* getBankMenu() const { return bankMenu; }
    VSTGUI::COptionMenu* getShownSubBankMenu() const { return shownSubBankMenu; }
    VSTGUI::COptionMenu* getShownPresetMenu() const { return shownPresetMenu; }

    // n (the aggregate bank included), F (leading banks that are not user
    // banks) and U.
    int32_t bankCount() const { return static_cast<int32_t>(banks.size()); }
    int32_t factoryBankCount() const { return factoryBanks; }
    int32_t userBankCount() const { return static_cast<int32_t>(userBanks.size()); }
    int32_t subBankCount(int32_t bank) const;
    int32_t presetCount(int32_t bank, int32_t subBank) const;

    // Indices of the bank menu's and the Save-As menu's items; -1 when absent.
    int32_t newBankItem() const { return bankNewItem; }
    int32_t deleteBankItem() const { return bankDeleteItem; }
    int32_t saveAsNewBankItem() const { return saveAsNewItem; }
    // The bank menu's entry of `bank`, -1 for none.
    int32_t bankItem(int32_t bank) const;

    // Which bank's sub-bank menu `menu` is (-1: none).
    int32_t bankOfSubBankMenu(const VSTGUI::CControl* menu) const;
    // Which (bank, sub-bank) owns the preset menu; false when none does.
    bool findPresetMenu(const VSTGUI::CControl* menu, int32_t& bank, int32_t& subBank) const;
    // Which user bank j (its bank is F + j) the Save-As sub-bank menu is of.
    int32_t userBankOfSaveAsMenu(const VSTGUI::CControl* menu) const;
    bool findSaveAsPresetMenu(const VSTGUI::CControl* menu, int32_t& userBank, int32_t& subBank) const;

private:
    struct SubBankMenus
    {
        VSTGUI::COptionMenu* presets = nullptr;
        int32_t presetCount = 0;
    };
    struct BankMenus
    {
        VSTGUI::COptionMenu* subBanks = nullptr;
        std::vector<SubBankMenus> subBankMenus;
        int32_t item = -1; // its entry in the bank menu
    };

    VSTGUI::COptionMenu* make(VSTGUI::CControlListener* listener, int32_t tag);
    void buildBank(TarnBromVInterface& library, VSTGUI::CControlListener* listener, int32_t bank, bool user,
                   bool current);

    std::vector<VSTGUI::COptionMenu*> made; // one reference each
    VSTGUI::COptionMenu* saveAsMenu = nullptr;
    VSTGUI::COptionMenu* bankMenu = nullptr;
    VSTGUI::COptionMenu* shownSubBankMenu = nullptr;
    VSTGUI::COptionMenu* shownPresetMenu = nullptr;
    std::vector<BankMenus> banks;
    std::vector<BankMenus> userBanks; // the Save-As menus of banks F, F + 1, ...
    int32_t factoryBanks = 0;
    int32_t bankNewItem = -1;
    int32_t bankDeleteItem = -1;
    int32_t saveAsNewItem = -1;
    int32_t currentBank = -1;
    int32_t currentSubBank = -1;
    int32_t currentPreset = -1;
};
