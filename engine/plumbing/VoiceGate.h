#pragma once

#include <cstdint>

// Gate flags of one voice. The envelopes and motion tracks read them through
// the voice's gate port; the engine clears the one-block flags after each block.
struct VoiceGate
{
    int32_t gate = 0;      // 1 while the voice is gated on
    int32_t retrigger = 0; // 1 for the block of a gate-on over an open (or just closed) gate
    int32_t legato = 0;    // 1 for the block of a note that did not start from a free voice
    int32_t release = 0;   // 1 for the block in which the voice was gated off
};
