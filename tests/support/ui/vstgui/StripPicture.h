// Pictures for layer tests: film strips whose frames are each one colour,
// registered as resources, and bitmaps that are forgotten at scope end.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"

namespace tarn::test {

// frames.size() frames of width x height, frame k filled with frames[k].
juce::Image stripPicture(int width, int height, const std::vector<uint32_t>& frames);

struct ForgetBitmap
{
    void operator()(VSTGUI::CBitmap* bitmap) const
    {
        if (bitmap != nullptr)
            bitmap->forget();
    }
};
using BitmapRef = std::unique_ptr<VSTGUI::CBitmap, ForgetBitmap>;

// Registers the strip as resource `id` until the registrations are cleared.
void registerStrip(int id, int width, int height, const std::vector<uint32_t>& frames);

// Clears the test registrations when the scope ends.
struct ScopedResources
{
    ~ScopedResources();
};

} // namespace tarn::test
