/*
 * Holds one envelope per voice, each writing a control-rate port over a buffer of history plus one
 * block. processBlock reads each voice's gate port to move its stage, then fills the block with
 * that stage's level. Modulation inputs live in four slot tables, one per kind, chosen by
 * modIndex. outputPort and releaseOutput count consumers, and getStage reports EG_IDLE whenever no
 * consumer holds an output.
 */
#include "engine/CEnvelope.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }

// Maps the four modulation kinds to rows 0 to 3 of modPort, modId and modCount. Any other kind
// gives -1, which connectModulation answers with 1 and disconnectModulation ignores.
int32_t modIndex(int32_t kind)
{
    switch (kind)
    {
    case CEnvelope::kModSustain: return 0;
    case CEnvelope::kModAttack: return 1;
    case CEnvelope::kModDecay: return 2;
    case CEnvelope::kModLevel: return 3;
    default: return -1;
    }
}
} // namespace

CEnvelope::CEnvelope() = default;

CEnvelope::~CEnvelope() { releaseBuffers(); }

int32_t CEnvelope::init(ModuleMessage& message, int32_t, float rate)
{
    releaseBuffers();
    // The voice count is clamped to at least 1, and buffers are made for all kMaxVoices voices. A
    // failed allocation frees every buffer and returns 1; the code argument is not read.
    voiceCount = std::clamp(message.count, 1, kMaxVoices);
    blockLength = message.blockLength;
    historyLength = message.historyLength;
    bufferLength = historyLength + blockLength;
    envelopeNumber = message.envelopeNumber;
    sampleRate = rate;
    releaseSwitch = 1;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        buffer[v] = new (std::nothrow) float[bufferLength]();
        if (buffer[v] == nullptr)
            return releaseBuffers(), 1;
        port[v] = SignalPort{};
        port[v].controlRate = 1;
        port[v].data = buffer[v] + historyLength;
        port[v].historyLength = historyLength;
        port[v].blockLength = blockLength;
        stage[v] = EG_IDLE;
        level[v] = 0.0;
        lastGate[v] = keyDown[v] = holdFlag[v] = 0;
        sustainParam[v] = 0.0f;
        attackTime[v] = decayTime[v] = 1.0f;
        gatePort[v] = nullptr;
        for (int32_t m = 0; m < 4; ++m)
        {
            modCount[m][v] = 0;
            for (int32_t s = 0; s < kInputSlots; ++s)
            {
                modPort[m][v][s] = nullptr;
                modId[m][v][s] = -1;
            }
        }
    }
    return 0;
}

void CEnvelope::setSampleRate(float rate) { sampleRate = rate; }

int32_t CEnvelope::params(ModuleMessage& message, int32_t code)
{
    switch (code)
    {
    case 52: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case 53:
    {
        const int32_t v = clampVoice(message.voice);
        stage[v] = EG_IDLE;
        lastGate[v] = 0;
        break;
    }
    case 54:
    {
        const int32_t v = clampVoice(message.voice);
        // Only values 0, 1, 2 and 5 are read: attack, decay, a hold flag set by any negative
        // value, and the sustain value.
        attackTime[v] = message.values[0];
        decayTime[v] = message.values[1];
        holdFlag[v] = message.values[2] < 0.0f ? 1 : 0;
        sustainParam[v] = message.values[5];
        break;
    }
    default: break;
    }
    return 0;
}

void CEnvelope::processBlock()
{
    // Placeholder contour: full level while the gate is open, one block of
    // release after it closes.
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        if (buffer[v] == nullptr)
            continue;
        // A port whose kind is not kGate counts as a closed gate.
        const VoiceGate* g = (gatePort[v] != nullptr && gatePort[v]->kind == SignalPort::kGate) ? gatePort[v]->gate : nullptr;
        const int32_t gate = g != nullptr ? g->gate : 0;
        const int32_t retrigger = g != nullptr ? g->retrigger : 0;
        // As traced per voice: a gate opening sets sustain with level 1. The next block with the
        // gate closed gives release with level 0, and the block after gives finished. A retrigger
        // while the gate stays open re-enters sustain.
        if (gate != 0 && (lastGate[v] == 0 || retrigger != 0))
            stage[v] = EG_SUSTAIN;
        else if (gate == 0 && (stage[v] == EG_SUSTAIN || stage[v] == EG_ATTACK || stage[v] == EG_DECAY))
            stage[v] = EG_RELEASE;
        else if (gate == 0 && stage[v] == EG_RELEASE)
            stage[v] = EG_FINISHED;
        lastGate[v] = gate;
        level[v] = stage[v] == EG_SUSTAIN ? 1.0 : 0.0;
        // Shifts the history forward, then writes the stage's level into every sample of the new
        // block.
        std::memmove(buffer[v], buffer[v] + blockLength, sizeof(float) * historyLength);
        std::fill(buffer[v] + historyLength, buffer[v] + bufferLength, static_cast<float>(level[v]));
    }
}

int32_t CEnvelope::getStage(int32_t voice) const { return active != 0 ? stage[clampVoice(voice)] : EG_IDLE; }

void CEnvelope::setReleaseSwitch(int32_t on)
{
    // Changing the switch clears keyDown on every voice; setting the same value again leaves them
    // as they are.
    if (on != releaseSwitch)
        for (int32_t v = 0; v < kMaxVoices; ++v)
            keyDown[v] = 0;
    releaseSwitch = on;
}

SignalPort* CEnvelope::outputPort(int32_t voice)
{
    // Every call counts a consumer and asks for a clear, so each call must be matched by one
    // releaseOutput.
    ++consumerCount;
    active = 1;
    needsClear = 1;
    return &port[clampVoice(voice)];
}

void CEnvelope::releaseOutput()
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        active = 0;
    }
}

int32_t CEnvelope::connectGate(int32_t kind, SignalPort* p, int32_t voice)
{
    if (kind == kGate)
        gatePort[clampVoice(voice)] = p;
    return 0;
}

void CEnvelope::disconnectGate(int32_t kind, int32_t voice)
{
    if (kind == kGate)
        gatePort[clampVoice(voice)] = nullptr;
}

int32_t CEnvelope::connectModulation(int32_t kind, SignalPort* p, int32_t voice, int32_t sourceId)
{
    const int32_t m = modIndex(kind);
    if (m < 0)
        return 1;
    const int32_t v = clampVoice(voice);
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (modPort[m][v][s] == nullptr)
        {
            modPort[m][v][s] = p;
            modId[m][v][s] = sourceId;
            ++modCount[m][v];
            return 0;
        }
    return 1;
}

void CEnvelope::disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId)
{
    const int32_t m = modIndex(kind);
    if (m < 0)
        return;
    const int32_t v = clampVoice(voice);
    // Each matching slot is cleared and lowers the count, which is kept at 0 or above.
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (modId[m][v][s] == sourceId)
        {
            modPort[m][v][s] = nullptr;
            modId[m][v][s] = -1;
            modCount[m][v] = std::max(modCount[m][v] - 1, 0);
        }
}

void CEnvelope::releaseBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // Nulls the buffer and the port's data, so a second call deletes nothing.
        delete[] buffer[v];
        buffer[v] = nullptr;
        port[v].data = nullptr;
    }
}
