#pragma once

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/SignalPort.h"

// One summing module input of one voice: up to Slots ports, each held with
// the key of the route that attached it, so that route can detach it again.
// Routing calls are serialised with the block; the audio thread reads.
template <int32_t Slots>
struct InputSlotsOf
{
    static constexpr int32_t kNoKey = -1;

    SignalPort* port[Slots] = {};
    int32_t key[Slots] = {};

    // Empties every slot.
    void clear()
    {
        for (int32_t s = 0; s < Slots; ++s)
        {
            port[s] = nullptr;
            key[s] = kNoKey;
        }
    }

    // Puts the port into the first empty slot. 0 attached, 1 refused (all slots taken).
    int32_t attach(SignalPort* p, int32_t k)
    {
        for (int32_t s = 0; s < Slots; ++s)
            if (port[s] == nullptr)
            {
                port[s] = p;
                key[s] = k;
                return 0;
            }
        return 1;
    }

    // Empties every slot held with the key; returns how many of them held a port.
    int32_t detach(int32_t k)
    {
        int32_t detached = 0;
        for (int32_t s = 0; s < Slots; ++s)
            if (key[s] == k)
            {
                if (port[s] != nullptr)
                    ++detached;
                port[s] = nullptr;
                key[s] = kNoKey;
            }
        return detached;
    }

    bool any() const
    {
        for (const SignalPort* p : port)
            if (p != nullptr)
                return true;
        return false;
    }

    // The block values of the attached ports added onto total, slot by slot.
    float sum(float total = 0.0f) const
    {
        for (const SignalPort* p : port)
            if (p != nullptr)
                total += p->first();
        return total;
    }
};

// The summing inputs of the voice-chain modules.
using InputSlots = InputSlotsOf<kInputSlots>;
