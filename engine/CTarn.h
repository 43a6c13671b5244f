// The synthesis engine: renders stereo in fixed blocks of 44 samples and hands
// them out through pull-style render entries. This is the engine's start: it
// keeps the block, output-buffer and input-FIFO mechanics and renders silence.
// Threads: init, releaseBuffers and handleEngineMessage(CMD_SAMPLE_RATE) on the
// owner's thread, serialised with rendering by the caller; the render entries,
// pushAudioInput, reset and renderBlock on the audio thread.
#pragma once

#include <cstdint>

#include "engine/EngineCommand.h"

class CTarn {
 public:
  static constexpr int32_t kBlockLength = 44;
  static constexpr int32_t kInputCapacity = 8192;

  CTarn();
  ~CTarn();
  CTarn(const CTarn&) = delete;
  CTarn& operator=(const CTarn&) = delete;

  // 0 on success, 1 on failure. command.count = output channel count.
  int32_t init(EngineCommand& command);
  void releaseBuffers();
  void applySampleRate(float rate);
  // Applies one command; unknown types are ignored.
  int32_t handleEngineMessage(EngineCommand& command, int32_t type);

  // count in: samples wanted; out: samples delivered (at most what the engine
  // holds after rendering one block when it held fewer than asked). Always 0.
  int32_t renderReplacing(float* left, float* right, int32_t& count, int32_t& more);
  // The same, adding into the caller's buffers.
  int32_t renderAccumulating(float* left, float* right, int32_t& count, int32_t& more);
  // Appends host input to the external-input FIFO; `right` may be null.
  void pushAudioInput(const float* left, const float* right, int32_t count);
  void reset();
  void renderBlock(float* left, float* right);

  int32_t getPendingOutput() const { return pendingOutput; }
  int32_t getWaitingInput() const { return inputWrite - inputRead; }
  float getSampleRate() const { return sampleRate; }

 private:
  int32_t render(float* left, float* right, int32_t& count, int32_t& more, bool accumulate);

  int32_t initialised = 0;
  int32_t pendingOutput = 0;
  int32_t outputBufferLength = 0;
  float sampleRate = 44100.0f;
  float samplePeriod = 1.0f / 44100.0f;
  float samplesPerMs = 44.1f;
  int32_t blockLength = kBlockLength;
  int32_t outputChannels = 2;
  int32_t inputRead = 0;
  int32_t inputWrite = 0;
  int32_t inputCapacity = kInputCapacity;
  int32_t inputSeen = 0;
  float* inputFifo = nullptr;
  float* outputLeft = nullptr;
  float* outputRight = nullptr;
  float inputBlock[kBlockLength] = {};
};
