/*
 * Produces one low-frequency modulation value per block, shared by all voices through a single
 * output port. init sizes the buffer and either takes the message's sine table or builds its own,
 * and setSampleRate derives the block-rate constants. params stores the wave, rate and sync
 * settings and counts active voices. Each block, processBlock advances a logistic-map chaos value,
 * averages rate and amplitude modulation over the active voices, and sets the frequency and, when
 * dirty, the ramp constants; waveValue then yields the value.
 */
#include "engine/modules/modulation/CLfo.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr int32_t kTableSize = 8192;
// Logistic map: keep the state off its fixed points 0 and 1.
constexpr double kChaosLow = 1e-6;
constexpr double kChaosHigh = 0.999999;
// Rate modulation: eight octaves per unit.
constexpr double kFmBase = 256.0;
// Sums beyond this already reach the frequency bound or silence; clamping
// keeps base x 256^x finite even for a base of 0.
constexpr float kMaxRateModulation = 32.0f;
constexpr float kSilentAmplitude = 1e-20f;
// Amplitude smoothing time constant in ms.
constexpr float kAmplitudeMs = 8.0f;

} // namespace

CLfo::CLfo() { frequency = 0.1f; }

CLfo::~CLfo() { releaseBuffers(); }

int32_t CLfo::init(ModuleMessage& message, Code, float newRate)
{
    releaseBuffers();
    // Block and history lengths are at least 1, because processBlock writes data[-1], the newest
    // history sample.
    blockLength = std::max(message.blockLength, 1);
    historyLength = std::max(message.historyLength, 1);
    bufferLength = historyLength + blockLength;
    voiceCount = std::clamp(message.count, 1, kMaxVoices);
    // A table supplied in the message is used as is and is never freed here.
    if (message.sineTable != nullptr && message.sineTableSize > 0)
    {
        sineTable = message.sineTable;
        tableSize = message.sineTableSize;
        ownsTable = 0;
    }
    else
    {
        // One guard entry equal to entry 0 follows the table, so interpolating at the last index
        // reads a valid i + 1.
        ownedTable = new (std::nothrow) float[kTableSize + 1];
        if (ownedTable == nullptr)
            return releaseBuffers(), 1;
        for (int32_t j = 0; j < kTableSize; ++j)
            ownedTable[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kTableSize));
        ownedTable[kTableSize] = ownedTable[0];
        sineTable = ownedTable;
        tableSize = kTableSize;
        ownsTable = 1;
    }
    tableMask = tableSize - 1;
    buffer = new (std::nothrow) float[static_cast<size_t>(bufferLength)]();
    if (buffer == nullptr)
        return releaseBuffers(), 1;
    port = SignalPort::signal(buffer + historyLength, historyLength, blockLength, 1);

    // Set first so that an invalid rate passed to setSampleRate still leaves sampleRate at 44100.
    sampleRate = 44100.0f;
    setSampleRate(newRate);
    wave = LFO_SINE;
    rate = frequency = 0.1f;
    period = holdPeriod = 1.0f / frequency;
    duty = 0.5f;
    chaos = static_cast<double>(0.1f);
    chaosGain = 0.9999999;
    sinePhase = 0.0f;
    ramp = triangle = 0.0;
    rising = 0;
    holdElapsed = 0.0f;
    held = 0.0f;
    holdPeriod = 0.1f;
    amplitude = 1.0f;
    amTarget = 1.0f;
    fmSum = 0.0f;
    activeVoices = 0;
    voiceWeight = 1.0f;
    needsClear = 0;
    // The ramp constants are computed on the first block.
    dirty = 1;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceActive[v] = 0;
        fmInput[v].clear();
        amInput[v].clear();
    }
    return 0;
}

void CLfo::setSampleRate(float r)
{
    if (!std::isfinite(r) || r <= 0.0f)
        return;
    sampleRate = r;
    samplesPerMs = r * 0.001f;
    samplePeriod = 1.0f / r;
    const int32_t block = blockLength > 0 ? blockLength : kBlockLength;
    blocksPerMs = r / (static_cast<float>(block) * 1000.0f);
    // This is the per-block coefficient of an 8 ms one-pole. At 48 kHz with 44-sample blocks it is
    // 1 - exp(-44/384) ≈ 0.108.
    amplitudeSmoothing = static_cast<float>(
        1.0 - std::exp(-static_cast<double>(block) / (kAmplitudeMs * static_cast<double>(samplesPerMs))));
}

float CLfo::getMaxFrequency() const
{
    const int32_t block = blockLength > 0 ? blockLength : kBlockLength;
    return kMaxFrequencyPerBlockRate * sampleRate / static_cast<float>(block);
}

int32_t CLfo::params(ModuleMessage& message, Code code)
{
    switch (code)
    {
    case kSettings:
        wave = message.wave;
        rate = message.rate;
        syncOn = message.syncOn;
        tempo = message.tempo;
        syncRatio = message.syncRatio;
        dirty = 1;
        break;
    case kVoiceState:
    {
        const int32_t v = clampVoice(message.voice);
        // Each voice is counted once however often its state repeats, and any state other than
        // VOICE_ACTIVE counts as inactive. With four active voices, voiceWeight is 0.25, which
        // averages the modulation sums.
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
        voiceWeight = activeVoices > 0 ? 1.0f / static_cast<float>(activeVoices) : 1.0f;
        break;
    }
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    default: break;
    }
    return 0;
}

float CLfo::modulationSum(const InputSlots (&inputs)[kMaxVoices]) const
{
    float sum = 0.0f;
    for (int32_t v = 0; v < voiceCount; ++v)
        sum = inputs[v].sum(sum);
    return std::isfinite(sum) ? sum : 0.0f;
}

// Free rate, or the tempo times the ratio (a negative ratio counts beats per cycle).
float CLfo::baseFrequency() const
{
    float f = rate;
    if (syncOn != 0)
        f = syncRatio >= 0.0f ? tempo * syncRatio / 60.0f : tempo / (60.0f * std::fabs(syncRatio));
    return std::isfinite(f) && f > 0.0f ? f : 0.0f;
}

float CLfo::waveValue(float dt)
{
    switch (wave)
    {
    case LFO_SINE:
    {
        // The phase moves tableSize × dt × frequency entries per block. At 1 Hz with 44-sample
        // blocks at 44.1 kHz, that is about 8.2 entries per block.
        sinePhase += static_cast<float>(tableSize) * dt * frequency;
        // One wrap for any increment: the loop count never depends on the frequency.
        if (sinePhase > static_cast<float>(tableMask))
            sinePhase -= static_cast<float>(tableSize) * std::floor(sinePhase / static_cast<float>(tableSize));
        if (!(sinePhase >= 0.0f && sinePhase < static_cast<float>(tableSize)))
            sinePhase = 0.0f;
        const int32_t i = static_cast<int32_t>(sinePhase);
        const float f = sinePhase - static_cast<float>(i);
        return ((1.0f - f) * sineTable[i] + f * sineTable[i + 1]) * amplitude;
    }
    case LFO_NOISE: return static_cast<float>(chaos) * amplitude;
    case LFO_RANDOM_SH:
        // At rate 0 the held value stays.
        if (frequency > 0.0f)
        {
            holdElapsed += dt;
            // A new chaos value is captured once more than holdPeriod has passed since the last
            // capture.
            if (holdElapsed > holdPeriod)
            {
                held = static_cast<float>(chaos);
                holdElapsed = 0.0f;
            }
        }
        return held * amplitude;
    case LFO_SQUARE:
    case LFO_SAW_UP:
    case LFO_SAW_DOWN:
    case LFO_TRIANGLE:
    {
        // While falling, the triangle follows the ramp; at -1 the ramp jumps up by 2 and the
        // rising half begins. There the triangle climbs at riseSlope until the ramp passes
        // riseEnd. With duty 0.5, both slopes are 4 × frequency and riseEnd is -1, so each half
        // lasts half a period.
        ramp -= static_cast<double>(dt) * fallSlope;
        if (rising == 0)
        {
            triangle = ramp;
            if (ramp < fallEnd)
            {
                ramp += 2.0;
                rising = 1;
            }
        }
        else
        {
            triangle += static_cast<double>(dt) * riseSlope;
            if (ramp < riseEnd)
            {
                rising = 0;
                ramp = triangle = ramp + 1.0 - riseEnd;
            }
        }
        if (!std::isfinite(ramp) || !std::isfinite(triangle))
            ramp = triangle = 0.0;
        if (wave == LFO_SQUARE)
            return static_cast<float>(rising) * amplitude;
        if (wave == LFO_SAW_UP)
            return static_cast<float>(-ramp) * amplitude;
        if (wave == LFO_SAW_DOWN)
            return static_cast<float>(ramp) * amplitude;
        // The triangle turns one block late, so it can overshoot by one step;
        // its output stays inside its range.
        return static_cast<float>(std::clamp(triangle, -1.0, 1.0)) * amplitude;
    }
    default: return 0.0f;
    }
}

void CLfo::processBlock()
{
    if (buffer == nullptr)
        return;
    if (active == 0)
    {
        if (needsClear != 0)
        {
            needsClear = 0;
            std::fill(buffer, buffer + bufferLength, 0.0f);
        }
        return;
    }
    const float dt = static_cast<float>(blockLength) * samplePeriod;

    // The logistic map's gain is recomputed from the duty when dirty: 0.999999 at duty 0.5 and
    // 0.749999 at the saws' duty 0.
    chaos = 4.0 * chaosGain * chaos * (1.0 - chaos);
    if (chaos <= 0.0 || !std::isfinite(chaos))
        chaos = kChaosLow;
    else if (chaos >= 1.0)
        chaos = kChaosHigh;

    fmSum = std::clamp(voiceWeight * modulationSum(fmInput), -kMaxRateModulation, kMaxRateModulation);
    const float amSum =
        std::clamp(voiceWeight * modulationSum(amInput), -kMaxAmplitudeModulation, kMaxAmplitudeModulation);
    // Each unit of averaged amplitude modulation is 60 dB, so +1 gives ×1000. The amplitude then
    // glides toward that target once per block.
    amTarget = amSum == 0.0f ? 1.0f : static_cast<float>(std::pow(10.0, 3.0 * amSum));
    amplitude += (amTarget - amplitude) * amplitudeSmoothing;
    if (amplitude < kSilentAmplitude)
        amplitude = 0.0f;

    const float maxFrequency = getMaxFrequency();
    if (fmSum != 0.0f)
    {
        // Each eighth of a unit is one octave, so base 1 Hz with fmSum 0.5 gives 16 Hz, capped at
        // the maximum. dirty makes the ramp constants follow the modulated frequency in this
        // block.
        const double f = static_cast<double>(baseFrequency()) * std::pow(kFmBase, static_cast<double>(fmSum));
        frequency = static_cast<float>(std::min(f, static_cast<double>(maxFrequency)));
        dirty = 1;
    }
    else if (dirty != 0)
    {
        frequency = std::min(baseFrequency(), maxFrequency);
    }
    // At 0 Hz the periods are 0 instead of infinite.
    period = holdPeriod = frequency > 0.0f ? 1.0f / frequency : 0.0f;

    if (dirty != 0)
    {
        duty = (wave == LFO_SAW_UP || wave == LFO_SAW_DOWN) ? 0.0f : 0.5f;
        const double d = duty;
        const double f = frequency;
        fallEnd = -1.0;
        // With duty 0 the rise is instantaneous (the rising state lasts one block
        // and moves nothing), so its slope is never used.
        riseSlope = d > 0.0 ? 2.0 * f / d : 0.0;
        fallSlope = 2.0 * f / (1.0 - d);
        // 1 - fallSlope x period x duty, independent of the frequency (and finite at 0 Hz).
        riseEnd = 1.0 - 2.0 * d / (1.0 - d);
        chaosGain = 0.749999 + 0.5 * d;
        dirty = 0;
    }

    // Only the block's first sample is written, after the previous value is copied into the newest
    // history slot.
    port.data[-1] = port.data[0];
    port.data[0] = waveValue(dt);
}

SignalPort* CLfo::outputPort(int32_t)
{
    ++consumerCount;
    active = 1;
    // One port serves every voice; the voice argument is ignored.
    return &port;
}

void CLfo::releaseOutput(int32_t)
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        // Going inactive makes the next block zero the buffer once.
        if (active != 0)
            needsClear = 1;
        active = 0;
    }
}

int32_t CLfo::connectModulation(int32_t kind, SignalPort* p, int32_t voice, int32_t sourceId)
{
    // dirty is set even for a rejected kind, and the attach result is returned as is.
    dirty = 1;
    if (kind != kModRate && kind != kModAmplitude)
        return 1;
    const int32_t v = clampVoice(voice);
    InputSlots& inputs = kind == kModRate ? fmInput[v] : amInput[v];
    return inputs.attach(p, sourceId);
}

void CLfo::disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId)
{
    dirty = 1;
    if (kind != kModRate && kind != kModAmplitude)
        return;
    const int32_t v = clampVoice(voice);
    InputSlots& inputs = kind == kModRate ? fmInput[v] : amInput[v];
    inputs.detach(sourceId);
}

void CLfo::releaseBuffers()
{
    // Only an owned table is deleted; a table from the message is just dropped.
    delete[] ownedTable;
    ownedTable = nullptr;
    ownsTable = 0;
    sineTable = nullptr;
    delete[] buffer;
    buffer = nullptr;
    port.data = nullptr;
}
