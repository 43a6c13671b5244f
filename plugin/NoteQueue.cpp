/*
 * Resets and fills fixed-size note arrays; push writes at index count, so entries stay in arrival
 * order.
 */
#include "plugin/NoteQueue.h"

#include <algorithm>

void NoteQueue::clear() {
  std::fill(note, note + kCapacity, 0);
  std::fill(velocity, velocity + kCapacity, 0);
  std::fill(channel, channel + kCapacity, 0);
  std::fill(delta, delta + kCapacity, 0);
  count = 0;
  readIndex = 0;
}

bool NoteQueue::push(int32_t noteNumber, int32_t noteVelocity, int32_t noteChannel,
                     int32_t frameOffset) {
  // A full queue (128 entries) drops the note and returns false; a negative count refuses too.
  if (count < 0 || count >= kCapacity) return false;
  note[count] = noteNumber;
  velocity[count] = noteVelocity;
  channel[count] = noteChannel;
  delta[count] = frameOffset;
  ++count;
  return true;
}
