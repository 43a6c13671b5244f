// A film strip for widget tests whose frames are each one solid colour, so
// a pixel probe tells which frame was drawn. Holds the bitmap's reference.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/ui/vstgui/StripPicture.h"

namespace tarn::test {

class SolidStrip
{
public:
    SolidStrip(int width, int frameHeight, std::vector<uint32_t> frameColours)
        : colours(std::move(frameColours)), bitmap(new VSTGUI::CBitmap(stripPicture(width, frameHeight, colours)))
    {}

    VSTGUI::CBitmap* get() const { return bitmap.get(); }
    uint32_t colour(int frame) const { return colours.at(static_cast<size_t>(frame)); }

private:
    std::vector<uint32_t> colours;
    BitmapRef bitmap;
};

} // namespace tarn::test
