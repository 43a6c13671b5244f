// The notes of one processing call, in arrival order, with their frame
// offsets; block processing plays them between engine render steps and
// empties the queue at the end of each call.
// Threads: audio thread only (filled by event intake, read by processing).
#pragma once

#include <cstdint>

class NoteQueue {
 public:
  static constexpr int32_t kCapacity = 128;

  NoteQueue() { clear(); }

  // Zeroes the four arrays and the counters.
  void clear();
  // Appends one entry; false when the queue is full.
  bool push(int32_t noteNumber, int32_t noteVelocity, int32_t noteChannel, int32_t frameOffset);
  // Whether the channel filter lets an event on `midiChannel` (0-15) through.
  bool accepts(int32_t midiChannel) const {
    return channelFilter <= 0 || midiChannel + 1 == channelFilter;
  }

  int32_t note[kCapacity];
  int32_t velocity[kCapacity];
  int32_t channel[kCapacity];
  int32_t delta[kCapacity];
  int32_t count = 0;
  int32_t readIndex = 0;
  int32_t channelFilter = 0;  // 0 or negative: all channels; 1-16: only that channel
};
