// The editor skin: an offset (0, 100 or 200) added to the resource ids of
// the pictures that follow it (backgrounds, fold frames, the curve editor
// window). It comes from the preference "skin"; a value that is not a
// number, or names a skin whose pictures are not in the library (a
// hand-edited preferences file), gives skin 0, so the editor never shows a
// black panel.
// Threads: the UI thread (the preferences store and the bitmap cache).
#pragma once

#include <string>

class EditorSkin
{
public:
    // The preference's text as a number: leading blanks, an optional sign and
    // digits; anything else gives 0.
    static int parse(const std::string& text);
    // Whether the library holds the skin's backgrounds and fold pictures.
    static bool hasPictures(int skin);
    // The skin to show now (the preference, stored as "0" when missing).
    static int read();
};
