#include "browser/BrowserPictureRows.h"

namespace tarn {

const BrowserPictureRow kBrowserPictureRows[] = {
    // id, frame w × h, frames, keyed, art
    {0, 0, 0, 0, false, nullptr},
};

}  // namespace tarn
