// The top bar: its background strip and the pictures of its buttons, menus,
// fields, labels, lamp and separators, each drawn over the bar's own strip so
// it sits in the bar without a seam.
#pragma once

#include "uidata/layout/TopBarLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class TopBarArt
{
public:
    // The bar's background, 1016 × 31 (ARGB, opaque).
    static juce::Image barBackground();
    // The picture `bitmap` of `row` (its first or its second picture).
    static juce::Image picture(const TopBarRow& row, int bitmap);
    // Frames of the picture: two for buttons, toggles and the lamp.
    static int frames(const TopBarRow& row);
};

} // namespace tarn::art
