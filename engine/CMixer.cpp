/*
 * Runs kChannels mixer channels. Each channel has, for every voice, an output buffer and port, a
 * direct input, amplitude-modulation slots and a level target, plus one clipper per channel;
 * rendering is silence for now. init allocates everything and must come first. params, the attach
 * and detach calls and sourcePort/releasePort change the state that process reads, and freeBuffers
 * undoes init.
 */
#include "engine/CMixer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }
int32_t clampChannel(int32_t c) { return std::clamp(c, 0, CMixer::kChannels - 1); }
} // namespace

CMixer::CMixer() = default;

CMixer::~CMixer() { freeBuffers(); }

int32_t CMixer::init(ModuleMessage& message, int32_t code, float rate)
{
    freeBuffers();
    // Code 116 takes voices, block and history from the message, while any other code uses one
    // voice, kBlockLength and 12 history samples. Buffers are still made for all kMaxVoices
    // voices, so a later 116 can raise voiceCount without reallocating.
    voiceCount = code == 116 ? std::min(message.count, kMaxVoices) : 1;
    blockLength = code == 116 ? message.blockLength : kBlockLength;
    historyLength = code == 116 ? message.historyLength : 12;
    bufferLength = historyLength + blockLength;
    sampleRate = rate;
    // One-pole smoothing coefficient for a 2 ms time constant: at 48000 Hz, 0.002 * 48000 = 96 and
    // 1 - exp(-1/96) is about 0.0104.
    levelRate = static_cast<float>(1.0 - std::exp(-1.0 / (0.002 * rate)));
    for (int32_t c = 0; c < kChannels; ++c)
    {
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            buffer[c][v] = new (std::nothrow) float[bufferLength]();
            if (buffer[c][v] == nullptr)
                return freeBuffers(), 1;
            outputPort[c][v] = SignalPort{};
            outputPort[c][v].controlRate = 1;
            outputPort[c][v].data = buffer[c][v] + historyLength;
            outputPort[c][v].historyLength = historyLength;
            outputPort[c][v].blockLength = blockLength;
            input[c][v] = nullptr;
            voiceState[c][v] = VOICE_IDLE;
            levelTarget[c][v] = levelNow[c][v] = 0.0f;
            for (int32_t s = 0; s < kInputSlots; ++s)
            {
                amInput[c][v][s] = nullptr;
                amKey[c][v][s] = -1;
            }
        }
        // The flags and counters are zeroed per channel, and a failing clipper init fails the
        // whole mixer.
        chained[c] = softClip[c] = consumers[c] = clearRequest[c] = 0;
        if (clipper[c].init(rate) != 0)
            return freeBuffers(), 1;
    }
    freeRun = 0;
    return 0;
}

void CMixer::setSampleRate(float rate)
{
    sampleRate = rate;
    levelRate = static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * rate)));
}

int32_t CMixer::params(ModuleMessage& message, int32_t code)
{
    switch (code)
    {
    case 116: voiceCount = std::min(message.count, kMaxVoices); break;
    case 118:
    {
        const int32_t v = clampVoice(message.voice);
        for (int32_t c = 0; c < kChannels; ++c)
        {
            // When a voice goes from active to idle, every channel's buffer for it is zeroed,
            // history included, so no stale samples remain.
            if (voiceState[c][v] == VOICE_ACTIVE && message.state == VOICE_IDLE && buffer[c][v] != nullptr)
                std::fill(buffer[c][v], buffer[c][v] + bufferLength, 0.0f);
            voiceState[c][v] = message.state;
        }
        break;
    }
    // Only the target is set; levelNow is left as it is.
    case 119: levelTarget[clampChannel(message.channel)][clampVoice(message.voice)] = message.value; break;
    case 121:
        // Channel 0 never takes the chained flag; a higher channel is clamped to the last one
        // before the flag is stored.
        if (message.channel > 0)
            chained[clampChannel(message.channel)] = message.flag;
        break;
    case 128: softClip[clampChannel(message.channel)] = message.flag; break;
    case 129: freeRun = 1; break;
    case 130: freeRun = 0; break;
    default: break;
    }
    return 0;
}

int32_t CMixer::attachInput(int32_t channel, SignalPort* port, int32_t voice)
{
    input[clampChannel(channel)][clampVoice(voice)] = port;
    return 0;
}

void CMixer::detachInput(int32_t channel, int32_t voice) { input[clampChannel(channel)][clampVoice(voice)] = nullptr; }

void CMixer::attachAm(int32_t channel, SignalPort* port, int32_t voice, int32_t key)
{
    const int32_t c = clampChannel(channel);
    const int32_t v = clampVoice(voice);
    // If all kInputSlots slots are full, the port is dropped without notice.
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (amInput[c][v][s] == nullptr)
        {
            amInput[c][v][s] = port;
            amKey[c][v][s] = key;
            return;
        }
}

void CMixer::detachAm(int32_t channel, int32_t voice, int32_t key)
{
    const int32_t c = clampChannel(channel);
    const int32_t v = clampVoice(voice);
    // Every slot with the matching key is cleared.
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (amKey[c][v][s] == key)
        {
            amInput[c][v][s] = nullptr;
            amKey[c][v][s] = -1;
        }
}

SignalPort* CMixer::sourcePort(int32_t channel, int32_t voice)
{
    const int32_t c = clampChannel(channel);
    // Consumers are counted per channel, not per voice, and releasePort keeps the count from going
    // below 0.
    ++consumers[c];
    clearRequest[c] = 1;
    return &outputPort[c][clampVoice(voice)];
}

void CMixer::releasePort(int32_t channel)
{
    const int32_t c = clampChannel(channel);
    consumers[c] = std::max(consumers[c] - 1, 0);
}

int32_t CMixer::takeOverload()
{
    // Read-and-clear, so each overload report is returned once.
    const int32_t o = overload;
    overload = 0;
    return o;
}

// Only the first voiceCount voices are zeroed, history included.
void CMixer::process()
{
    // Placeholder: keeps every output silent.
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t v = 0; v < voiceCount; ++v)
            if (buffer[c][v] != nullptr)
                std::fill(buffer[c][v], buffer[c][v] + bufferLength, 0.0f);
}

void CMixer::freeBuffers()
{
    for (int32_t c = 0; c < kChannels; ++c)
    {
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            // Each pointer is nulled after delete, so freeBuffers can run again from the
            // destructor or a later init.
            delete[] buffer[c][v];
            buffer[c][v] = nullptr;
            outputPort[c][v].data = nullptr;
        }
        clipper[c].freeBuffers();
    }
}
