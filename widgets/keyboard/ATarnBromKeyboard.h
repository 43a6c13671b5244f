// The on-screen keyboard: 44 keys from F (note 41) to C (note 84) drawn from
// key pictures, played one note at a time with the mouse (a drag plays a
// legato line), and showing as pressed every key the plug-in plays.
//
// Keys are indexed k = note - 36, so key 0 is the C five semitones below the
// first F, which lies at the widget's left edge. White keys are 33 wide (the
// top C 32) and 190 tall; black keys are 115 tall and overlap their
// neighbours. Notes go straight to the plug-in at velocity 64 on channel 0,
// with no edit notifications for the host.
//
// Threads: the UI thread only. Notes the plug-in plays on the audio thread
// reach showKey through the editor's idle.
#pragma once

#include <array>

#include "widgets/components/AComponent.h"

class InstrumentInterface;

namespace VSTGUI {
class CBitmap;
}

class ATarnBromKeyboard : public AComponent
{
public:
    static constexpr int kKeyCount = 61;
    static constexpr int kNoteOffset = 36; // key k plays note k + 36
    static constexpr int kFirstPlayableKey = 5;
    static constexpr int kLastPlayableKey = 48;
    static constexpr int kVelocity = 64;
    static constexpr int kChannel = 0;

    // Loads the key pictures; no key held, every key up. The owner sets the
    // bounds (860 x 190 in the editor).
    explicit ATarnBromKeyboard(InstrumentInterface* instrument);
    // Releases a held key, so closing the editor mid-press leaves no note on.
    ~ATarnBromKeyboard() override;

    // The key under (x, y) (own coordinates), -1 for none: the gaps between
    // black keys above the white keys' lower part belong to no key.
    static int keyAt(int x, int y);
    static bool isPlayable(int key) { return key >= kFirstPlayableKey && key <= kLastPlayableKey; }

    // Plays key k and holds it; a key that is not playable holds none.
    void pressKey(int key);
    // Ends the held key's note; then no key is held.
    void releaseKey();
    // Shows a note the plug-in plays (down) or ended (up). Notes 41-84 only;
    // others are ignored. Marks the keyboard dirty on a change.
    void showKey(int note, bool down);

    // 1 while key k shows pressed; 0 outside the keys.
    int getKeyState(int key) const;
    int getHeldKey() const { return heldKey; }

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    bool mouseMoved(int x, int y) override;
    bool mouseExited() override;
    // Hiding the keyboard releases a held key.
    void setVisible(bool state) override;

private:
    // Whether the key shows down (0 or 1).
    int down(int key) const { return keyStates[static_cast<size_t>(key)] != 0 ? 1 : 0; }
    void drawWhiteKey(VSTGUI::CDrawContext* context, int x, int y, int key);
    void drawBlackKey(VSTGUI::CDrawContext* context, int x, int y, int key);

    InstrumentInterface* instrument;
    std::array<int, kKeyCount> keyStates{};
    std::array<VSTGUI::CBitmap*, 8> pictures{};
    int heldKey = -1;
};
