#pragma once

// Per-voice pan position from up to six control sources: the signed squares of
// their block values are summed, clamped to +-0.5 and ramped linearly across
// the block. Output 0 is hard left, 1 hard right, 0.5 centre.

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/SignalPort.h"

class CPanModulator
{
public:
    CPanModulator();

    // Routing, serialised with the block. 0 attached, 1 refused (all slots taken).
    int32_t attach(int32_t voice, SignalPort* port, int32_t sourceId);
    void detach(int32_t voice, int32_t sourceId);

    // Audio thread.
    void setVoiceState(int32_t voice, int32_t state);
    void process(int32_t voiceCount);
    const float* output(int32_t voice) const { return out[voice]; }
    int32_t sourceCount(int32_t voice) const { return count[voice]; }

private:
    // Voices whose ramps run side by side.
    static constexpr int32_t kRampLanes = 4;
    template <int32_t N>
    void ramp(const int32_t* voices, const float* from, const float* step);

    SignalPort* slot[kMaxVoices][kInputSlots] = {};
    int32_t slotId[kMaxVoices][kInputSlots] = {};
    int32_t count[kMaxVoices] = {};
    int32_t voiceState[kMaxVoices] = {};
    float panPrevious[kMaxVoices] = {};
    // Whether a voice's output holds one position over the whole block, and which.
    int32_t held[kMaxVoices] = {};
    float heldAt[kMaxVoices] = {};
    float out[kMaxVoices][kBlockLength] = {};
};
