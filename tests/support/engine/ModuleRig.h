#pragma once

// Small drivers for the voice-chain module tests: a signal port with its own
// buffer, and an oscillator playing one voice the way the engine drives it.

#include <cmath>
#include <vector>

#include "engine/modules/oscillators/COscillator.h"
#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

namespace modulerig {
constexpr int32_t kHistory = 9;

// A message carrying the voice chain's sizes: all voices, one engine block, kHistory.
inline ModuleMessage sizedMessage()
{
    ModuleMessage m;
    m.count = kMaxVoices;
    m.blockLength = kBlockLength;
    m.historyLength = kHistory;
    return m;
}

// The pitch ratios of -120 to +120 semitones, handed to a module that reads
// them (the ladder) as the engine hands its table; kept while the module runs.
struct SemitoneRatios
{
    float ratios[241];

    SemitoneRatios()
    {
        for (int32_t i = 0; i < 241; ++i)
            ratios[i] = static_cast<float>(std::pow(2.0, (i - 120) / 12.0));
    }
    void handTo(ModuleMessage& message)
    {
        message.semitoneTable = ratios;
        message.semitoneTableSize = 241;
    }
};

// A port owning history + block samples; fill() writes the current block.
struct TestPort
{
    std::vector<float> buffer = std::vector<float>(kHistory + kBlockLength, 0.0f);
    SignalPort port;

    explicit TestPort(int32_t controlRate = 0)
    {
        port.controlRate = controlRate;
        port.data = buffer.data() + kHistory;
        port.historyLength = kHistory;
        port.blockLength = kBlockLength;
    }
    void fill(float value)
    {
        for (int32_t i = 0; i < kBlockLength; ++i)
            port.data[i] = value;
    }
    // Moves the block into the history and writes a new one from a sample source.
    template <typename Source>
    void next(Source source)
    {
        for (int32_t i = 0; i < kHistory; ++i)
            buffer[static_cast<size_t>(i)] = buffer[static_cast<size_t>(kBlockLength + i)];
        for (int32_t i = 0; i < kBlockLength; ++i)
            port.data[i] = source(i);
    }
};

struct Waves
{
    int32_t saw = 1;
    int32_t pulse = 0;
    int32_t triangle = 0;
};

// One oscillator voice, re-sent its pitch every block as the engine does.
struct OscillatorRig
{
    COscillator osc;
    ModuleMessage message;
    SignalPort* out = nullptr;
    float rate;
    float frequency = 440.0f;
    float width = 0.5f;
    int32_t sync = 0;

    explicit OscillatorRig(float sampleRate, Waves waves = Waves{}, int32_t number = 1) : rate(sampleRate)
    {
        message.unipolarPulse = number == 3 ? 1 : 0;
        osc.init(message, 44100.0f, number);
        osc.setSampleRate(sampleRate);
        out = osc.sourcePort(COscillator::kPortAudio, 0);
        setWaves(waves);
    }
    void setWaves(Waves waves)
    {
        message.voice = 0;
        message.sawOn = waves.saw;
        message.pulseOn = waves.pulse;
        message.triangleOn = waves.triangle;
        osc.params(message, COscillator::kWaveform);
    }
    void update()
    {
        message.voice = 0;
        message.state = VOICE_ACTIVE;
        message.frequency = frequency;
        message.width = width;
        message.sync = sync;
        message.lowFrequency = 0;
        osc.params(message, COscillator::kVoiceUpdate);
    }
    void block()
    {
        update();
        osc.process();
    }
    std::vector<float> render(int32_t blocks)
    {
        std::vector<float> result;
        result.reserve(static_cast<size_t>(blocks * kBlockLength));
        for (int32_t b = 0; b < blocks; ++b)
        {
            block();
            result.insert(result.end(), out->data, out->data + kBlockLength);
        }
        return result;
    }
    std::vector<float> renderSeconds(double seconds)
    {
        return render(static_cast<int32_t>(seconds * rate / kBlockLength) + 1);
    }
};
} // namespace modulerig
