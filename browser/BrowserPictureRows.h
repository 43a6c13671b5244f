// The preset browser's pictures, which the artwork generator draws by name
// and embeds with the editor's. Ids 20000-20999 belong to the browser.
// Data only: the artwork generator compiles this file too.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct BrowserPictureRow
{
    int id;    // 20000-20999; 0 ends the table
    int width; // frame size
    int frameHeight;
    int frameCount;     // frames stacked vertically
    bool keyed;         // drawn over magenta, which the browser keys out
    const char* art;    // name of the generator's drawing for it
    bool alpha = false; // drawn over transparency and kept with its alpha channel
};

inline constexpr int kFirstBrowserPicture = 20000;
inline constexpr int kLastBrowserPicture = 20999;

// The morph pad's background (512 x 512) and the morph cursor (16 x 16 with
// alpha, its hot spot in the middle).
inline constexpr int kMorphPadPicture = 20400;
inline constexpr int kMorphCursorPicture = 20401;

// Ends with a row of id 0.
extern const BrowserPictureRow kBrowserPictureRows[];

} // namespace tarn
