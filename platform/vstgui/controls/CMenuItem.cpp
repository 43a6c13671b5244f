/*
 * Stores the entry's title, flag bits and submenu pointer as given.
 */
#include "platform/vstgui/controls/CMenuItem.h"

namespace VSTGUI {

CMenuItem::CMenuItem(const std::string& itemTitle, int32_t itemFlags, COptionMenu* itemSubmenu)
    : title(itemTitle), flags(itemFlags), submenu(itemSubmenu)
{}

} // namespace VSTGUI
