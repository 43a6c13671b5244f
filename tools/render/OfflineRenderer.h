// Renders timed MIDI events through a loaded plug-in, block by block, with
// each event at its frame offset inside the block; a release tail follows the
// last event. Reports duration, peak and RMS of the result.
#pragma once

#include <string>
#include <vector>

#include "tools/render/TimedMidiEvent.h"
#include "tools/testhost/LoadedPlugin.h"

struct RenderResult
{
    std::vector<float> left;
    std::vector<float> right;
    double seconds = 0.0;
    float peak = 0.0f; // absolute, over both channels
    double rms = 0.0;  // over both channels
};

class OfflineRenderer
{
public:
    static constexpr double kTailSeconds = 2.0;

    // Both rate and block size must be positive.
    static RenderResult render(testhost::LoadedPlugin& plugin, const std::vector<TimedMidiEvent>& events,
                               int sampleRate, int blockSize, double tailSeconds = kTailSeconds);
    static void measure(RenderResult& result, int sampleRate);
};
