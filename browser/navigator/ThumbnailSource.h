// A component that draws its own small picture for a viewport navigator,
// much faster than a scaled snapshot of itself and its children would be
// (the sound map's thousands of buttons). The navigator uses it when the
// viewed component offers it, and a scaled snapshot otherwise.
// Threads: the message thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn {

class ThumbnailSource
{
public:
    // The whole component at `scale` (0 < scale <= 1): an image of
    // roundToInt(scale x width) by roundToInt(scale x height) pixels that
    // looks like the component's snapshot at that scale.
    virtual juce::Image createThumbnail(float scale) = 0;

protected:
    ~ThumbnailSource() = default;
};

} // namespace tarn
