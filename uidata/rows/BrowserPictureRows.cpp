/*
 * Lists the preset browser's pictures for the artwork generator, one row each with its frame size,
 * frame count, key and alpha flags and the name of the drawing to make. Readers walk the rows
 * until the row whose id is 0, so the array carries no count of its own.
 */
#include "uidata/rows/BrowserPictureRows.h"

namespace tarn {

// Rows that leave out the last column get alpha false; only the morph cursor and the tool icon set
// it. No row is keyed. The two-frame rows are the buttons' normal and pressed frames. The id-0 row
// must stay last.
const BrowserPictureRow kBrowserPictureRows[] = {
    // id, frame w × h, frames, keyed, art, alpha
    {kMorphPadPicture, 512, 512, 1, false, "morph pad"},
    {kMorphCursorPicture, 16, 16, 1, false, "morph cursor", true},
    {kZoomOutPicture, 34, 23, 2, false, "zoom out"},
    {kZoomInPicture, 34, 23, 2, false, "zoom in"},
    {kZoomActualPicture, 34, 23, 2, false, "zoom actual"},
    {kZoomFitPicture, 34, 23, 2, false, "zoom fit"},
    {kBrowserBarPicture, 640, 30, 1, false, "bar"},
    {kSaveSnapshotWPicture, 38, 23, 2, false, "save W"},
    {kSaveSnapshotNPicture, 38, 23, 2, false, "save N"},
    {kSaveSnapshotSPicture, 38, 23, 2, false, "save S"},
    {kSaveSnapshotEPicture, 38, 23, 2, false, "save E"},
    {kRecallSnapshotWPicture, 38, 23, 2, false, "recall W"},
    {kRecallSnapshotNPicture, 38, 23, 2, false, "recall N"},
    {kRecallSnapshotSPicture, 38, 23, 2, false, "recall S"},
    {kRecallSnapshotEPicture, 38, 23, 2, false, "recall E"},
    {kPreviousPicture, 38, 23, 2, false, "previous"},
    {kNextPicture, 38, 23, 2, false, "next"},
    {kShowMapPicture, 38, 23, 2, false, "show map"},
    {kShowListPicture, 38, 23, 2, false, "show list"},
    {kShowMorpherPicture, 38, 23, 2, false, "show morpher"},
    {kAllTypesPicture, 38, 23, 2, false, "all types"},
    {kNoTypesPicture, 38, 23, 2, false, "no types"},
    {kToolPicture, 24, 24, 1, false, "tool", true},
    {0, 0, 0, 0, false, nullptr},
};

} // namespace tarn
