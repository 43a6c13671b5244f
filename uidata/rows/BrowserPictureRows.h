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

// The browser's buttons: a normal and a pressed frame each (the tool icon
// has one, with alpha), and the bar's background (640 x 30).
inline constexpr int kZoomOutPicture = 20410; // 34 x 23
inline constexpr int kZoomInPicture = 20411;
inline constexpr int kZoomActualPicture = 20412;
inline constexpr int kZoomFitPicture = 20413;
inline constexpr int kBrowserBarPicture = 20420;
inline constexpr int kSaveSnapshotWPicture = 20421; // 38 x 23 from here on
inline constexpr int kSaveSnapshotNPicture = 20422;
inline constexpr int kSaveSnapshotSPicture = 20423;
inline constexpr int kSaveSnapshotEPicture = 20424;
inline constexpr int kRecallSnapshotWPicture = 20425;
inline constexpr int kRecallSnapshotNPicture = 20426;
inline constexpr int kRecallSnapshotSPicture = 20427;
inline constexpr int kRecallSnapshotEPicture = 20428;
inline constexpr int kPreviousPicture = 20430;
inline constexpr int kNextPicture = 20431;
inline constexpr int kShowMapPicture = 20432;
inline constexpr int kShowListPicture = 20433;
inline constexpr int kShowMorpherPicture = 20434;
inline constexpr int kAllTypesPicture = 20435;
inline constexpr int kNoTypesPicture = 20436;
inline constexpr int kToolPicture = 20437; // 24 x 24 with alpha

// Ends with a row of id 0.
extern const BrowserPictureRow kBrowserPictureRows[];

} // namespace tarn
