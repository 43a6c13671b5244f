// Pictures for people, not for the plug-in: a contact sheet of every picture
// with its number, size and frame count, strips unrolled at 1:1, and mocks of
// each page and skin with every control's first frame in its place.
#pragma once

#include "resources/PictureCatalog.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace tarn::art {

class ReviewSheets
{
public:
    using Drawn = std::map<int, juce::Image>;

    static juce::Image contactSheet(const std::vector<Picture>& pictures, const Drawn& images);
    static juce::Image mock(int page, int skinOffset, const Drawn& images);
};

} // namespace tarn::art
