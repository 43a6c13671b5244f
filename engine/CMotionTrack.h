#pragma once

// Motion-recorder track: records one parameter's movements into a 384-point
// curve while a note is held, and otherwise plays the curve back per voice as
// a control-rate modulation source with loop points, speed and quantisation.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/IAutomationRecorderEvent.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"

class CMotionTrack
{
public:
    static constexpr int32_t kCurvePoints = 384;
    static constexpr int32_t kPlayheads = 10;

    // Setup thread: allocates the output buffers.
    CMotionTrack(IAutomationRecorderEvent* owner, int32_t trackIndex);
    ~CMotionTrack();
    CMotionTrack(const CMotionTrack&) = delete;
    CMotionTrack& operator=(const CMotionTrack&) = delete;

    void setSampleRate(float rate);
    // Audio thread, every block for every processed voice: voice, state, curve.
    void voiceUpdate(ModuleMessage& message);
    // Any thread that changes a parameter.
    void offerParameter(int32_t index, float value);
    void setLoopPoint(int32_t which, float value);
    void setQuantize(float q);
    float getQuantize() const { return quantize; }
    void setRecord(float value);
    void setAmount(float v) { amount = v; }
    void setSpeed(float factor) { speed = factor; }
    void setLoop(int32_t on) { loop = on; }
    int32_t getRecordState() const { return recordState; }
    const float* getPlayheads() const { return &playheads[0][0]; }
    int32_t playheadsChangedFlag() const { return playheadsChanged; }

    // Audio thread.
    void processBlock();
    void clearOutputs();

    // Routing, serialised with the block.
    SignalPort* outputPort(int32_t voice);
    void releaseOutput();
    int32_t connectGate(int32_t kind, SignalPort* port, int32_t voice);
    void disconnectGate(int32_t voice);

private:
    float amount = 1.0f;
    float speed = 1.0f;
    int32_t blockLength = kBlockLength;
    int32_t historyLength = 12;
    int32_t bufferLength = 56;
    int32_t voiceState[kMaxVoices] = {};
    int32_t active = 0;
    int32_t consumerCount = 0;
    float* buffer[kMaxVoices] = {};
    SignalPort port[kMaxVoices];
    SignalPort* gatePort[kMaxVoices] = {};
    float* curve = nullptr;
    int32_t loop = 1;
    int32_t recordState = 0;
    float sampleRate = 44100.0f;
    IAutomationRecorderEvent* owner = nullptr;
    int32_t trackIndex = 0;
    float quantize = 0.0f;
    float loopStart = -1.0f;
    float loopEnd = 1.0f;
    float playheads[kMaxVoices][kPlayheads] = {};
    int32_t playheadsChanged = 0;
};
