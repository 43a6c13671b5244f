// One entry of an option menu: a title, and whether it is a separator,
// disabled or checked, or opens a submenu (which the holding menu keeps a
// reference to). Threads: the UI thread.
#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI {

class COptionMenu;

class CMenuItem
{
public:
    enum Flags : int32_t
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kChecked = 1 << 1,
        kSeparator = 1 << 2
    };

    CMenuItem(const std::string& title, int32_t flags = kNoFlags, COptionMenu* submenu = nullptr);

    const std::string& getTitle() const { return title; }
    void setTitle(const std::string& newTitle) { title = newTitle; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    bool isEnabled() const { return (flags & kDisabled) == 0; }
    void setEnabled(bool state) { setFlag(kDisabled, !state); }
    bool isChecked() const { return (flags & kChecked) != 0; }
    void setChecked(bool state) { setFlag(kChecked, state); }
    COptionMenu* getSubmenu() const { return submenu; }

private:
    void setFlag(int32_t flag, bool state) { flags = state ? (flags | flag) : (flags & ~flag); }

    std::string title;
    int32_t flags;
    COptionMenu* submenu;
};

} // namespace VSTGUI
