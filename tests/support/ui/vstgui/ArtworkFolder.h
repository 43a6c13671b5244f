// The pictures the build drew, as the plug-ins embed them: <id AND 0xFFFF>.png
// in the build's picture folder.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace tarn::test {

// The build's picture folder.
std::string bitmapFolder();
// The file of picture `id` in `folder` (the build's by default).
juce::File artworkFile(int id, const std::string& folder = bitmapFolder());
// The picture `id`, or an invalid image when there is none.
juce::Image loadArtwork(int id);

} // namespace tarn::test
