/*
 * Sets up per-voice audio and sync buffers and ports for one oscillator and stores its pitch,
 * waveform, drift and routing settings. For now it renders silence while keeping the ports valid.
 * init must come first. params and the attach and detach calls fill per-voice fields, and
 * sourcePort/releasePort count users per port type and voice, clearing buffers when users leave.
 * process shifts the history forward every block for each voice below voiceCount.
 */
#include "engine/COscillator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Value that every sync buffer holds after a reset or when its last user leaves.
constexpr int32_t kNoSync = -300000;
constexpr int32_t kSineSize = 8192;
// Entry i of the self-built semitone table is 2^((i-120)/12), so index 120 is 1.0, 132 is 2.0 and
// 108 is 0.5, covering 120 semitones each way.
constexpr int32_t kSemitoneSize = 241;

int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }
} // namespace

COscillator::COscillator() = default;

COscillator::~COscillator() { freeBuffers(); }

int32_t COscillator::init(ModuleMessage& message, float rate, int32_t number)
{
    freeBuffers();
    oscillatorNumber = number;
    blockLength = kBlockLength;
    voiceCount = kMaxVoices;
    unipolarPulse = message.unipolarPulse;
    setSampleRate(rate);
    // History of the output ports: a quarter of the step table's taps plus one.
    historyLength = 9;
    bufferLength = historyLength + blockLength;

    sineTable = message.sineTable;
    sineTableLength = message.sineTableSize;
    if (sineTable == nullptr)
    {
        ownedSine = new (std::nothrow) float[kSineSize + 1];
        if (ownedSine == nullptr)
            return freeBuffers(), 1;
        for (int32_t k = 0; k < kSineSize; ++k)
            ownedSine[k] = static_cast<float>(std::sin(2.0 * M_PI * k / kSineSize));
        // The extra entry repeats entry 0, so the table closes at one full period.
        ownedSine[kSineSize] = ownedSine[0];
        sineTable = ownedSine;
        sineTableLength = kSineSize;
    }
    semitoneTable = message.semitoneTable;
    semitoneTableLength = message.semitoneTableSize;
    if (semitoneTable == nullptr)
    {
        ownedSemitone = new (std::nothrow) float[kSemitoneSize];
        if (ownedSemitone == nullptr)
            return freeBuffers(), 1;
        for (int32_t i = 0; i < kSemitoneSize; ++i)
            ownedSemitone[i] = static_cast<float>(std::pow(2.0, (i - 120) / 12.0));
        semitoneTable = ownedSemitone;
        semitoneTableLength = kSemitoneSize;
    }

    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        audioBuffer[v] = new (std::nothrow) float[bufferLength]();
        // Sync buffers are not zero-initialised; the fill below sets them to kNoSync.
        syncBuffer[v] = new (std::nothrow) int32_t[bufferLength];
        if (audioBuffer[v] == nullptr || syncBuffer[v] == nullptr)
            return freeBuffers(), 1;
        std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
        audioPort[v] = SignalPort{};
        audioPort[v].controlRate = 0;
        audioPort[v].data = audioBuffer[v] + historyLength;
        audioPort[v].historyLength = historyLength;
        audioPort[v].blockLength = blockLength;
        // The sync port copies the audio port's history and block sizes, then drops the float data
        // and points syncData into the integer sync buffer.
        syncPort[v] = audioPort[v];
        syncPort[v].data = nullptr;
        syncPort[v].kind = SignalPort::kSync;
        syncPort[v].syncData = syncBuffer[v] + historyLength;
        syncPort[v].syncFrequency = 1.0f;
        syncPort[v].syncInverse = 1.0f;
        voiceState[v] = VOICE_IDLE;
        baseWidth[v] = 0.1f;
        for (int32_t s = 0; s < kInputSlots; ++s)
            fmKey[v][s] = pwmKey[v][s] = -1;
    }
    bendRange = 12;
    driftRate = 2e-6f;
    driftDepth = 1.0f;
    return 0;
}

void COscillator::setSampleRate(float rate) { sampleRate = rate; }

int32_t COscillator::params(ModuleMessage& message, int32_t code)
{
    // The voice is read and clamped for every code, including codes that do not use it.
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case 3:
        voiceState[v] = message.state;
        frequencyTarget[v] = std::clamp(message.frequency, 1e-6f, 20000.0f);
        baseWidth[v] = message.width;
        syncModeParam[v] = message.sync;
        break;
    case 6:
        driftRate = message.driftRate;
        driftDepth = message.driftDepth;
        break;
    case 10:
        sawLevelTarget[v] = message.sawOn ? 1.0f : 0.0f;
        pulseLevelTarget[v] = message.pulseOn ? 1.0f : 0.0f;
        triLevelTarget[v] = message.triangleOn ? 1.0f : 0.0f;
        triSaw[v] = message.triSaw;
        invertSaw[v] = message.invert;
        break;
    case 11: voiceCount = std::min(message.count, kMaxVoices); break;
    // Bend is scaled to semitones and rounded by adding 0.5 before truncation: bend 1.0 gives
    // 12.5, so 12, and 0.5 gives 6.5, so 6. This is the only code that returns something other
    // than 0.
    case 13: bendRange = static_cast<int32_t>(message.bend * 12.0f + 0.5f); return bendRange;
    // The depth is stored scaled by -18, so 0.5 becomes -9.
    case 14: modDepth[v] = -18.0f * message.modDepth; break;
    case 15: mono = message.mono; break;
    case 16: freeRun = 1; break;
    case 17: freeRun = 0; break;
    default: break;
    }
    return 0;
}

int32_t COscillator::attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputSync:
        // Only a port of kind kSync is kept. Any other port, or null, empties the sync input and
        // still returns 0.
        syncInput[v] = (port != nullptr && port->kind == SignalPort::kSync) ? port : nullptr;
        return 0;
    case kInputPitchMod: modInput[v] = port; return 0;
    case kInputBend: bendInput[v] = port; return 0;
    case kInputFm:
    case kInputWidth:
    {
        SignalPort** slots = code == kInputFm ? fmInput[v] : pwmInput[v];
        int32_t* keys = code == kInputFm ? fmKey[v] : pwmKey[v];
        // Returns 1 when all kInputSlots slots for this input and voice are taken.
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (slots[s] == nullptr)
            {
                slots[s] = port;
                keys[s] = key;
                return 0;
            }
        return 1;
    }
    default: return 1;
    }
}

void COscillator::detachInput(int32_t code, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputSync: syncInput[v] = nullptr; break;
    case kInputPitchMod: modInput[v] = nullptr; break;
    case kInputBend: bendInput[v] = nullptr; break;
    case kInputFm:
    case kInputWidth:
    {
        SignalPort** slots = code == kInputFm ? fmInput[v] : pwmInput[v];
        int32_t* keys = code == kInputFm ? fmKey[v] : pwmKey[v];
        // Every slot with a matching key is cleared, so a key attached more than once goes in one
        // call.
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (keys[s] == key)
            {
                slots[s] = nullptr;
                keys[s] = -1;
            }
        break;
    }
    default: break;
    }
}

SignalPort* COscillator::sourcePort(int32_t type, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    // consumerCount and hasConsumer rise before the type is checked, while audioPortUsers and
    // syncPortUsers count users per voice and port type.
    ++consumerCount;
    hasConsumer = 1;
    clearRequest = 1;
    if (type == kPortAudio)
    {
        ++audioPortUsers[v];
        return &audioPort[v];
    }
    if (type == kPortSync)
    {
        ++syncPortUsers[v];
        return &syncPort[v];
    }
    return nullptr;
}

void COscillator::releasePort(int32_t type, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    // The per-voice count never goes below 0. When the last user of a port leaves, its buffer is
    // cleared: audio to 0, sync to kNoSync.
    if (type == kPortAudio && audioPortUsers[v] > 0 && --audioPortUsers[v] == 0 && audioBuffer[v] != nullptr)
        std::fill(audioBuffer[v], audioBuffer[v] + bufferLength, 0.0f);
    if (type == kPortSync && syncPortUsers[v] > 0 && --syncPortUsers[v] == 0 && syncBuffer[v] != nullptr)
        std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
    // When no consumer remains, every voice is reset and hasConsumer drops, so process then does
    // only its one-time reset.
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
        for (int32_t i = 0; i < kMaxVoices; ++i)
            resetVoice(i);
    }
}

void COscillator::process()
{
    // Placeholder generator: keeps the ports valid and silent.
    if (audioBuffer[0] == nullptr)
        return;
    if (hasConsumer == 0)
    {
        // After the last consumer leaves, voices are reset once on the next block and then left
        // alone.
        if (clearRequest != 0)
        {
            clearRequest = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
                resetVoice(v);
        }
        return;
    }
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        // The last historyLength samples of the previous block become the new history: with 9
        // history samples and a block of B, indices B to B+8 move to 0 to 8, and then the block
        // area is zeroed.
        std::memmove(audioBuffer[v], audioBuffer[v] + blockLength, sizeof(float) * historyLength);
        std::fill(audioBuffer[v] + historyLength, audioBuffer[v] + bufferLength, 0.0f);
    }
}

void COscillator::resetVoice(int32_t v)
{
    if (audioBuffer[v] != nullptr)
        std::fill(audioBuffer[v], audioBuffer[v] + bufferLength, 0.0f);
    if (syncBuffer[v] != nullptr)
        std::fill(syncBuffer[v], syncBuffer[v] + bufferLength, kNoSync);
}

void COscillator::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] audioBuffer[v];
        delete[] syncBuffer[v];
        audioBuffer[v] = nullptr;
        syncBuffer[v] = nullptr;
        audioPort[v].data = nullptr;
        syncPort[v].syncData = nullptr;
    }
    // Tables supplied by the message are only forgotten, not deleted.
    delete[] ownedSine;
    delete[] ownedSemitone;
    ownedSine = nullptr;
    ownedSemitone = nullptr;
    sineTable = nullptr;
    semitoneTable = nullptr;
}
