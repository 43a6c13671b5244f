#pragma once

// Motion-recorder track: records one parameter's movements into a 384-point
// curve while a note is held (0.024 points per block), and otherwise plays the
// curve back per voice as a control-rate modulation source, with loop points,
// loop or hold at the end, speed and step quantisation.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/IAutomationRecorderEvent.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CMotionTrack
{
public:
    static constexpr int32_t kCurvePoints = 384;
    static constexpr int32_t kPlayheads = 10;
    static constexpr int32_t kHistoryLength = 12;
    static constexpr int32_t kBufferLength = kHistoryLength + kBlockLength;
    // The gate input's kind (connectGate takes any).
    static constexpr int32_t kGate = 1;

    // Setup thread. The output buffers live inside the object: construction
    // allocates nothing and cannot fail.
    CMotionTrack(IAutomationRecorderEvent* owner, int32_t trackIndex);
    ~CMotionTrack() = default;
    CMotionTrack(const CMotionTrack&) = delete;
    CMotionTrack& operator=(const CMotionTrack&) = delete;

    // Setup thread, serialised with the block. Rates below 1 Hz or non-finite are ignored.
    void setSampleRate(float rate);
    // Audio thread, every block for every processed voice: voice, state, curve.
    void voiceUpdate(ModuleMessage& message);

    // Any thread that changes a parameter. Non-finite values are ignored.
    // Offers a parameter change for recording; the curve itself is written
    // only by the audio thread.
    void offerParameter(int32_t index, float value);
    // which 0 loop start, 1 loop end; clamped to -1..1.
    void setLoopPoint(int32_t which, float value);
    // Step count: 0 off, else 16, 12, 8, 6, 4, 3 or 2 (a step is 48 / q points).
    void setQuantize(float q);
    float getQuantize() const { return quantize; }
    // Arms (value > 0.5) or disarms the recorder.
    void setRecord(float value);
    void setAmount(float v);
    // Playback speed factor (1 = 384 points in 16000 blocks); negative counts as 0.
    void setSpeed(float factor);
    void setLoop(int32_t on) { loop = on; }

    // Editor thread (no lock).
    int32_t getRecordState() const { return recordState.load(std::memory_order_relaxed); }
    // 10 recent integer positions per voice, newest first, 32 voices.
    const float* getPlayheads() const { return &playheads[0][0]; }
    // Forgets the recent playback positions (the editor stops drawing them).
    void clearPlayheads() { std::fill(&playheads[0][0], &playheads[0][0] + kMaxVoices * kPlayheads, 0.0f); }
    int32_t playheadsChangedFlag() const { return playheadsChanged; }
    float getLoopStart() const { return loopStart; }
    float getLoopEnd() const { return loopEnd; }
    // Write sequence of the curve: odd while the audio thread writes points.
    // A reader copying the curve takes the sequence (acquire), copies, and
    // accepts the copy only when the sequence is even and unchanged afterwards.
    uint32_t curveWriteSequence() const { return curveSequence.load(std::memory_order_acquire); }

    // Audio thread.
    void processBlock();
    void clearOutputs();

    // Routing, serialised with the block.
    SignalPort* outputPort(int32_t voice);
    void releaseOutput();
    int32_t connectGate(int32_t kind, SignalPort* port, int32_t voice);
    void disconnectGate(int32_t voice);

    // Inspection (tests).
    float getPosition(int32_t voice) const;

private:
    void record();
    void playback();
    void startRecording();
    void finishRecording();
    void beginCurveWrite();
    void endCurveWrite();
    const VoiceGate* gateOf(int32_t voice) const;
    float startPosition() const;

    float amount = 1.0f;
    float speed = 1.0f;
    int32_t blockLength = kBlockLength;
    float position[kMaxVoices] = {};
    int32_t historyLength = kHistoryLength;
    int32_t bufferLength = kBufferLength;
    int32_t voiceState[kMaxVoices] = {};
    int32_t active = 0;
    int32_t consumerCount = 0;
    float storage[kMaxVoices][kBufferLength] = {};
    // Every voice's output sample is +0 (as made, or as clearOutputs left it):
    // clearOutputs then has nothing to write.
    bool outputsCleared = true;
    float* buffer[kMaxVoices] = {};
    SignalPort port[kMaxVoices];
    SignalPort* gatePort[kMaxVoices] = {};
    float* curve = nullptr;
    float length = static_cast<float>(kCurvePoints);
    int32_t loop = 1;
    int32_t lastGate[kMaxVoices] = {};
    std::atomic<int32_t> recordState{0};
    std::atomic<int32_t> recordedParameter{-1};
    std::atomic<float> recordedValue{0.0f};
    std::atomic<int32_t> recordingStarted{0};
    // A first movement caught during a recording: the audio thread fills the
    // points already passed with it.
    std::atomic<int32_t> pendingFill{0};
    std::atomic<float> pendingFillValue{0.0f};
    int32_t lastWrittenPoint = 0;
    float sampleRate = 44100.0f;
    IAutomationRecorderEvent* owner = nullptr;
    int32_t trackIndex = 0;
    float quantize = 0.0f;
    int32_t historyInterval = 200;
    float loopStart = -1.0f;
    float loopEnd = 1.0f;
    float playheads[kMaxVoices][kPlayheads] = {};
    int32_t playheadsChanged = 0;
    int32_t historyCounter[kMaxVoices] = {};
    std::atomic<uint32_t> curveSequence{0};
};
