// Drawings of the preset browser's buttons and bar: the zoom buttons, the
// snapshot save and recall buttons, back and forward, the three view
// buttons, "all" and "none", the tool icon and the bar's background. Each
// button picture has two frames, normal and pressed (sunk, its glyph one
// pixel lower and to the right).
#pragma once

#include "uidata/rows/BrowserPictureRows.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace tarn::art {

class BrowserButtonArt
{
public:
    using Drawing = std::function<juce::Image(const BrowserPictureRow&, int frame)>;
    struct Named
    {
        const char* name;
        Drawing frame;
    };
    // The drawings by the names the browser's picture table gives.
    static const std::vector<Named>& drawings();
};

} // namespace tarn::art
