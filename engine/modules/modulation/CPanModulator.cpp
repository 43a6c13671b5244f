/*
 * Computes one pan curve per voice each block from the control ports attached to that voice.
 * attach and detach fill a fixed set of slots per voice, keyed by source id, and setVoiceState
 * marks which voices process works on. For each active voice, process sums the signed squares of
 * its ports' first values, clamps the sum and queues a ramp from last block's target to the new
 * one. The queued voices are then written four at a time into out, which output returns.
 */
#include "engine/modules/modulation/CPanModulator.h"

#include <algorithm>

namespace {
// Per-sample fraction of a block. The ramp's last sample lands one step short of the target, and
// the next block starts from that target.
constexpr float kRampStep = 1.0f / static_cast<float>(kBlockLength);
} // namespace

CPanModulator::CPanModulator()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
        voiceState[v] = VOICE_IDLE;
}

int32_t CPanModulator::attach(int32_t voice, SignalPort* port, int32_t sourceId)
{
    const int32_t v = clampVoice(voice);
    // If the source id is already attached, this returns 0 without storing the new port, so the
    // slots and count stay unchanged.
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (slot[v][s] != nullptr && slotId[v][s] == sourceId)
            return 0;
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (slot[v][s] == nullptr)
        {
            slot[v][s] = port;
            slotId[v][s] = sourceId;
            ++count[v];
            return 0;
        }
    return 1;
}

void CPanModulator::detach(int32_t voice, int32_t sourceId)
{
    const int32_t v = clampVoice(voice);
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (slot[v][s] != nullptr && slotId[v][s] == sourceId)
        {
            slot[v][s] = nullptr;
            slotId[v][s] = 0;
            count[v] = std::max(count[v] - 1, 0);
            return;
        }
}

void CPanModulator::setVoiceState(int32_t voice, int32_t state) { voiceState[clampVoice(voice)] = state; }

void CPanModulator::process(int32_t voiceCount)
{
    const int32_t n = std::min(voiceCount, kMaxVoices);
    // Each ramp is a running sum, one addition deep per sample: the sounding
    // voices' ramps advance side by side so their additions overlap.
    int32_t ramped[kMaxVoices];
    float position[kMaxVoices];
    float step[kMaxVoices];
    int32_t count = 0;
    for (int32_t v = 0; v < n; ++v)
    {
        if (voiceState[v] != VOICE_ACTIVE)
            continue;
        float sum = 0.0f;
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (slot[v][s] != nullptr)
            {
                const float x = slot[v][s]->first();
                // The signed square keeps the direction but shrinks small values: sources 0.5 and
                // -0.3 give 0.25 - 0.09 = 0.16.
                sum += x < 0.0f ? -x * x : x * x;
            }
        const float target = std::clamp(sum, -0.5f, 0.5f);
        const float from = panPrevious[v];
        const float rampStep = (target - from) * kRampStep;
        panPrevious[v] = target;
        // A ramp that does not move writes the block its last one wrote: the
        // output already holds it.
        if (rampStep == 0.0f && held[v] != 0 && heldAt[v] == from)
            continue;
        // Only a flat ramp is marked held, along with the position it wrote. A moving ramp clears
        // the mark, so a later flat block is written once more.
        held[v] = rampStep == 0.0f ? 1 : 0;
        heldAt[v] = from;
        ramped[count] = v;
        position[count] = from;
        step[count] = rampStep;
        ++count;
    }
    int32_t first = 0;
    for (; first + kRampLanes <= count; first += kRampLanes)
        ramp<kRampLanes>(ramped + first, position + first, step + first);
    // At most three voices remain after the groups of four. For example, seven queued voices run
    // as ramp<4> and then ramp<3>.
    switch (count - first)
    {
    case 1: ramp<1>(ramped + first, position + first, step + first); break;
    case 2: ramp<2>(ramped + first, position + first, step + first); break;
    case 3: ramp<3>(ramped + first, position + first, step + first); break;
    default: break;
    }
}

template <int32_t N>
void CPanModulator::ramp(const int32_t* voices, const float* from, const float* step)
{
    float* lane[N];
    float c[N];
    for (int32_t j = 0; j < N; ++j)
    {
        lane[j] = out[voices[j]];
        c[j] = from[j];
    }
    for (int32_t k = 0; k < kBlockLength; ++k)
        for (int32_t j = 0; j < N; ++j)
        {
            lane[j][k] = c[j] + 0.5f;
            c[j] += step[j];
        }
}
