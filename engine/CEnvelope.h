#pragma once

// Attack-decay-sustain-release contour generator for all voices: one-pole
// segments aiming past their targets (overshoot on attack, undershoot on
// decay), gated and retriggered through each voice's gate port.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"

class CEnvelope
{
public:
    // Modulation kinds for connectModulation.
    static constexpr int32_t kModSustain = 3;
    static constexpr int32_t kModAttack = 4;
    static constexpr int32_t kModDecay = 5;
    static constexpr int32_t kModLevel = 7;
    static constexpr int32_t kGate = 1;

    CEnvelope();
    ~CEnvelope();
    CEnvelope(const CEnvelope&) = delete;
    CEnvelope& operator=(const CEnvelope&) = delete;

    // Setup thread (code 52). 0 success, 1 failure.
    int32_t init(ModuleMessage& message, int32_t code, float sampleRate);
    void setSampleRate(float rate);
    // Codes 52 voice count, 53 reset voice, 54 stage values. Returns 0.
    int32_t params(ModuleMessage& message, int32_t code);

    // Audio thread: one block for all voices.
    void processBlock();
    int32_t getStage(int32_t voice) const;
    void setHold(int32_t on) { hold = on; }
    void setReleaseSwitch(int32_t on);

    // Routing, serialised with the block.
    SignalPort* outputPort(int32_t voice);
    void releaseOutput();
    int32_t connectGate(int32_t kind, SignalPort* port, int32_t voice);
    void disconnectGate(int32_t kind, int32_t voice);
    int32_t connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId);
    void disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId);

    void releaseBuffers();

private:
    float sampleRate = 0.0f;
    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t envelopeNumber = 0;
    int32_t stage[kMaxVoices] = {};
    int32_t lastGate[kMaxVoices] = {};
    double level[kMaxVoices] = {};
    float sustainParam[kMaxVoices] = {};
    float attackTime[kMaxVoices] = {};
    float decayTime[kMaxVoices] = {};
    int32_t holdFlag[kMaxVoices] = {};
    int32_t keyDown[kMaxVoices] = {};
    int32_t releaseSwitch = 1;
    int32_t active = 0;
    int32_t needsClear = 0;
    int32_t consumerCount = 0;
    SignalPort port[kMaxVoices];
    float* buffer[kMaxVoices] = {};
    SignalPort* gatePort[kMaxVoices] = {};
    SignalPort* modPort[4][kMaxVoices][kInputSlots] = {};
    int32_t modId[4][kMaxVoices][kInputSlots] = {};
    int32_t modCount[4][kMaxVoices] = {};
    int32_t hold = 0;
};
