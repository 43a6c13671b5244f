#include "browser/BrowserPictureRows.h"

namespace tarn {

const BrowserPictureRow kBrowserPictureRows[] = {
    // id, frame w × h, frames, keyed, art, alpha
    {kMorphPadPicture, 512, 512, 1, false, "morph pad"},
    {kMorphCursorPicture, 16, 16, 1, false, "morph cursor", true},
    {0, 0, 0, 0, false, nullptr},
};

} // namespace tarn
