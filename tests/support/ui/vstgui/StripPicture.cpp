/*
 * Builds film-strip images whose frames are stacked bands of one solid colour each, and registers
 * them as bitmap resources for tests. ScopedResources clears all test registrations when it is
 * destroyed.
 */
#include "tests/support/ui/vstgui/StripPicture.h"

#include "platform/vstgui/bitmaps/BitmapResources.h"

namespace tarn::test {

juce::Image stripPicture(int width, int height, const std::vector<uint32_t>& frames)
{
    juce::Image image(
        juce::Image::ARGB, width, height * static_cast<int>(frames.size()), false, juce::SoftwareImageType());
    for (size_t k = 0; k < frames.size(); ++k)
        image.clear({0, static_cast<int>(k) * height, width, height}, juce::Colour(0xff000000u | frames[k]));
    return image;
}

void registerStrip(int id, int width, int height, const std::vector<uint32_t>& frames)
{
    VSTGUI::BitmapResources::registerForTest(id, stripPicture(width, height, frames));
}

ScopedResources::~ScopedResources() { VSTGUI::BitmapResources::clearTestRegistrations(); }

} // namespace tarn::test
