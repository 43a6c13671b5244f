#pragma once

#include <cstdint>

// Settings and position of the arpeggiator, kept by the engine.
struct ArpeggiatorState
{
    static constexpr int32_t kListSize = 128;
    static constexpr int32_t kMaxNotes = 127;

    int32_t arpOn = 0;
    int32_t arpHold = 0; // 0 none, 1 latch every note, 2 latch the chord
    float arpPeriodMs = 500.0f;
    float msPerBlock = 1.0f;
    float stepAccumulator = 0.0f;
    int32_t arpOctaves = 0;
    int32_t currentOctave = 0;
    int32_t arpRepeats = 0;
    int32_t currentRepeat = 0;
    int32_t sortedNotes[kListSize] = {}; // ascending by magnitude; released notes negated
    int32_t playedNotes[kListSize] = {}; // in the order played
    int32_t arpNoteCount = 0;
    int32_t sortedVelocities[kListSize] = {};
    int32_t playedVelocities[kListSize] = {};
    int32_t arpMode = 0; // 0 up, 1 down, 2 up-down, 3 random, 4 as played
    int32_t latchedMode = 0;
    int32_t arpStep = 0;
    int32_t descending = 0;
    int32_t pressedCount = 0;
    int32_t restartPending = 1;

    void clearLists()
    {
        arpNoteCount = 0;
        for (int32_t i = 0; i < kListSize; ++i)
            sortedNotes[i] = playedNotes[i] = sortedVelocities[i] = playedVelocities[i] = -1;
    }
};
