// Tempo from MIDI timing clock (24 messages per beat), measured in host
// samples between consecutive messages, each placed at its frame offset in
// the processing call it came with.
// Threads: audio thread only.
#pragma once

#include <cstdint>

class MidiClock
{
public:
    static constexpr int32_t kClocksPerBeat = 24;
    static constexpr double kSlowestTempo = 1.0;
    static constexpr double kFastestTempo = 350.0;

    // Back to the start of the host's timeline.
    void reset();
    // A processing call of `frames` samples has ended.
    void advance(int32_t frames);
    // A clock message `deltaFrames` into the coming processing call: the tempo
    // it implies with the previous message, limited to 1..350 beats per minute
    // (350 for two messages at the same sample).
    double tick(int32_t deltaFrames, double samplePeriod);

private:
    int64_t elapsed = 0;  // samples of the processing calls so far
    int64_t lastTick = 0; // sample position of the previous message
};
