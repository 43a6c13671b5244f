// The strip across the top of the editor window, 1016 x 31 pixels above the
// main panel, made of VSTGUI views.
//
// For now it shows only its background picture (164); the preset fields,
// menus, buttons and lamps, the browser link and the bar's periodic work
// are not built yet, so idle, markPresetsChanged and the browser calls do
// nothing.
//
// Threads: the UI thread only (the editor's idle applies what other threads
// left for it).
#pragma once

#include "platform/vstgui/CViewContainer.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
} // namespace VSTGUI
class TarnBromVGuiInterface;
class TarnBromVInterface;

class TarnBromVBar : public VSTGUI::CViewContainer
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 31;
    static constexpr int kBackgroundPicture = 164;

    // `background` (the editor passes picture 1001) gives way to picture 164.
    // The interfaces are not owned.
    TarnBromVBar(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                 TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface);
    ~TarnBromVBar() override;

    // The editor's idle tick.
    virtual void idle();
    // The preset changed elsewhere (a MIDI program change, the browser): the
    // preset names and menus are out of date.
    void markPresetsChanged();
    // The editor closes: hides and deletes the browser window, if any.
    void closeBrowserWindow();
    // The browser asked to close: deletes its window, if any.
    void deleteBrowserWindow();

    TarnBromVInterface* getInstrumentInterface() const { return instrument; }
    TarnBromVGuiInterface* getGuiInterface() const { return gui; }

private:
    TarnBromVInterface* instrument;
    TarnBromVGuiInterface* gui;
};
