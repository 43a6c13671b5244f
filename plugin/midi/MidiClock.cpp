/*
 * Counts samples across processing calls and turns the gap between each clock message and the one
 * before into a tempo.
 */
#include "plugin/midi/MidiClock.h"

#include <cmath>

void MidiClock::reset()
{
    elapsed = 0;
    lastTick = 0;
}

void MidiClock::advance(int32_t frames)
{
    if (frames > 0)
        elapsed += frames;
}

double MidiClock::tick(int32_t deltaFrames, double samplePeriod)
{
    const int64_t position = elapsed + (deltaFrames > 0 ? deltaFrames : 0);
    const int64_t interval = position - lastTick;
    lastTick = position;
    // Example: 920 samples at 1/44100 s per sample, times 24 clocks, is about 0.5 s per beat,
    // which gives about 120 bpm.
    const double seconds = static_cast<double>(interval) * samplePeriod * kClocksPerBeat;
    if (!(seconds > 0.0))
        return kFastestTempo;
    const double bpm = 60.0 / seconds;
    if (bpm < kSlowestTempo)
        return kSlowestTempo;
    return bpm > kFastestTempo ? kFastestTempo : bpm;
}
