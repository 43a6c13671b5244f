// A stretch of a loaded plug-in's output, rendered block by block with MIDI
// events sent at the frames they name, as a host's sequencer sends them.
// Threads: the test's.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

class MidiRender
{
public:
    struct Event
    {
        int64_t frame; // from the stretch's start
        uint8_t bytes[3];
    };

    // Renders `frames` samples in blocks of up to `block`, playing `events`
    // (sorted by frame; one before the stretch plays at its start) and, where
    // given, `input` as the effect edition's input from the stretch's start.
    static void render(testhost::LoadedPlugin& plugin, int64_t frames, int32_t block, const std::vector<Event>& events,
                       std::vector<float>& left, std::vector<float>& right, const std::vector<float>* input = nullptr);
};

} // namespace tarn::test
