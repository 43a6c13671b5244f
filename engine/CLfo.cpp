/*
 * Sets up one low-frequency oscillator shared by all voices, with a sine table, one output buffer
 * and per-voice rate and amplitude modulation slots, and keeps its settings, voice activity and
 * consumers up to date. The block step fills the output with zeros for now. init must run first,
 * because it allocates the buffer the port points into, and releaseBuffers undoes it.
 */
#include "engine/CLfo.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Size of the sine table built when the message supplies none; the built table holds one extra
// entry.
constexpr int32_t kTableSize = 8192;
int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }
} // namespace

CLfo::CLfo() = default;

CLfo::~CLfo() { releaseBuffers(); }

int32_t CLfo::init(ModuleMessage& message, int32_t, float rate)
{
    // init may run again on a live object, so earlier allocations are released first.
    releaseBuffers();
    blockLength = message.blockLength;
    historyLength = message.historyLength;
    bufferLength = historyLength + blockLength;
    voiceCount = std::clamp(message.count, 1, kMaxVoices);
    sampleRate = rate;
    if (message.sineTable != nullptr)
    {
        sineTable = message.sineTable;
        tableSize = message.sineTableSize;
    }
    else
    {
        ownedTable = new (std::nothrow) float[kTableSize + 1];
        if (ownedTable == nullptr)
            return 1;
        for (int32_t j = 0; j < kTableSize; ++j)
            ownedTable[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kTableSize));
        // The last entry repeats entry 0, closing the table at one full period so a read at index
        // kTableSize needs no wrap.
        ownedTable[kTableSize] = ownedTable[0];
        sineTable = ownedTable;
        tableSize = kTableSize;
    }
    // One zeroed buffer holds historyLength samples of history followed by the block, and the
    // port's data starts after the history.
    buffer = new (std::nothrow) float[bufferLength]();
    // On failure the self-built table is freed too, and a table borrowed from the message is
    // forgotten.
    if (buffer == nullptr)
        return releaseBuffers(), 1;
    port = SignalPort{};
    port.controlRate = 1;
    port.shared = 0;
    port.data = buffer + historyLength;
    port.historyLength = historyLength;
    port.blockLength = blockLength;
    wave = LFO_SINE;
    rate = frequency = 0.1f;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        for (int32_t s = 0; s < kInputSlots; ++s)
        {
            fmInput[v][s] = amInput[v][s] = nullptr;
            fmId[v][s] = amId[v][s] = -1;
        }
    return 0;
}

void CLfo::setSampleRate(float r) { sampleRate = r; }

int32_t CLfo::params(ModuleMessage& message, int32_t code)
{
    switch (code)
    {
    case 1:
        wave = message.wave;
        rate = message.rate;
        syncOn = message.syncOn;
        tempo = message.tempo;
        syncRatio = message.syncRatio;
        dirty = 1;
        break;
    case 4:
    {
        const int32_t v = clampVoice(message.voice);
        // activeVoices changes only when voiceActive actually flips, so repeating a voice's state
        // does not count it twice, and the count stays between 0 and voiceCount.
        if (message.state == VOICE_ACTIVE)
        {
            if (voiceActive[v] == 0)
            {
                voiceActive[v] = 1;
                activeVoices = std::min(activeVoices + 1, voiceCount);
            }
        }
        else if (voiceActive[v] != 0)
        {
            voiceActive[v] = 0;
            activeVoices = std::max(activeVoices - 1, 0);
        }
        break;
    }
    case 5: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    default: break;
    }
    return 0;
}

void CLfo::processBlock()
{
    // Placeholder: holds 0.
    if (buffer != nullptr)
        std::fill(buffer, buffer + bufferLength, 0.0f);
}

SignalPort* CLfo::outputPort(int32_t)
{
    // Each call counts one consumer, and active returns to 0 only after a matching releaseOutput
    // for each call.
    ++consumerCount;
    active = 1;
    return &port;
}

void CLfo::releaseOutput(int32_t)
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        active = 0;
    }
}

int32_t CLfo::connectModulation(int32_t kind, SignalPort* p, int32_t voice, int32_t sourceId)
{
    // dirty is raised even when the kind is refused.
    dirty = 1;
    if (kind != kModRate && kind != kModAmplitude)
        return 1;
    const int32_t v = clampVoice(voice);
    SignalPort** slots = kind == kModRate ? fmInput[v] : amInput[v];
    int32_t* ids = kind == kModRate ? fmId[v] : amId[v];
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (slots[s] == nullptr)
        {
            slots[s] = p;
            ids[s] = sourceId;
            return 0;
        }
    // Returns 1 for an unknown kind or when all kInputSlots slots of the voice are taken.
    return 1;
}

void CLfo::disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId)
{
    dirty = 1;
    if (kind != kModRate && kind != kModAmplitude)
        return;
    const int32_t v = clampVoice(voice);
    SignalPort** slots = kind == kModRate ? fmInput[v] : amInput[v];
    int32_t* ids = kind == kModRate ? fmId[v] : amId[v];
    // Every slot with a matching id is cleared, so a source attached twice goes in one call.
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (ids[s] == sourceId)
        {
            slots[s] = nullptr;
            ids[s] = -1;
        }
}

void CLfo::releaseBuffers()
{
    // Only the self-built table is deleted.
    delete[] ownedTable;
    ownedTable = nullptr;
    sineTable = nullptr;
    delete[] buffer;
    buffer = nullptr;
    port.data = nullptr;
}
