#include "tests/support/ui/vstgui/ArtworkFolder.h"

namespace tarn::test {

// The build keeps the pictures in bitmaps/ of its artwork folder.
std::string bitmapFolder() { return std::string(TARN_ARTWORK_DIR) + "/bitmaps"; }

juce::File artworkFile(int id, const std::string& folder)
{
    return juce::File(folder).getChildFile(juce::String(id & 0xFFFF) + ".png");
}

juce::Image loadArtwork(int id)
{
    const juce::File file = artworkFile(id);
    if (!file.existsAsFile())
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

} // namespace tarn::test
