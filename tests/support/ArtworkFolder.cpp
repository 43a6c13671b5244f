/*
 * Locates and loads PNG pictures in a folder's bitmaps/ subfolder, named by the id's low 16 bits.
 */
#include "tests/support/ArtworkFolder.h"

namespace tarntest {

std::string artworkFolder() { return TARN_ARTWORK_DIR; }

juce::File artworkFile(int id, const std::string& folder) {
  // Id 0x10005 maps to 5.png.
  return juce::File(folder).getChildFile("bitmaps").getChildFile(juce::String(id & 0xFFFF) + ".png");
}

juce::Image loadArtwork(int id) {
  const juce::File file = artworkFile(id);
  if (!file.existsAsFile()) return {};
  return juce::ImageFileFormat::loadFrom(file);
}

}  // namespace tarntest
