// Drawings of the preset browser's pictures, found by the name their row in
// the browser's picture table gives. A new picture adds a row there and a
// drawing here.
#pragma once

#include "uidata/rows/BrowserPictureRows.h"

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class BrowserArt
{
public:
    // The whole strip of `row`; an invalid image when no drawing has its name.
    static juce::Image draw(const BrowserPictureRow& row);
};

} // namespace tarn::art
