// The pictures the build drew into its artwork folder, as the plug-ins embed
// them: <id AND 0xFFFF>.png in artwork/bitmaps/.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace tarntest {

// The build's artwork folder (holding bitmaps/ and the review pictures).
std::string artworkFolder();
// The file of picture `id` in `folder`'s bitmaps/ (the build's by default).
juce::File artworkFile(int id, const std::string& folder = artworkFolder());
// The picture `id`, or an invalid image when there is none.
juce::Image loadArtwork(int id);

}  // namespace tarntest
