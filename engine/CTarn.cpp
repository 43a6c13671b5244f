#include "engine/CTarn.h"

#include <algorithm>
#include <cstring>
#include <new>

CTarn::CTarn() = default;

CTarn::~CTarn() { releaseBuffers(); }

int32_t CTarn::init(EngineCommand& command) {
  releaseBuffers();
  outputChannels = command.count;
  blockLength = kBlockLength;
  outputBufferLength = 2 * blockLength;
  inputFifo = new (std::nothrow) float[static_cast<size_t>(kInputCapacity)]();
  outputLeft = new (std::nothrow) float[static_cast<size_t>(outputBufferLength)]();
  outputRight = new (std::nothrow) float[static_cast<size_t>(outputBufferLength)]();
  if (inputFifo == nullptr || outputLeft == nullptr || outputRight == nullptr) {
    releaseBuffers();
    return 1;
  }
  inputCapacity = kInputCapacity;
  inputRead = 0;
  inputWrite = 2 * blockLength;  // two blocks of start-up silence
  pendingOutput = 0;
  initialised = 1;
  return 0;
}

void CTarn::releaseBuffers() {
  delete[] inputFifo;
  delete[] outputLeft;
  delete[] outputRight;
  inputFifo = outputLeft = outputRight = nullptr;
  initialised = 0;
}

void CTarn::applySampleRate(float rate) {
  sampleRate = rate;
  samplePeriod = 1.0f / rate;
  samplesPerMs = rate * 0.001f;
}

int32_t CTarn::handleEngineMessage(EngineCommand& command, int32_t type) {
  if (type == CMD_SAMPLE_RATE) applySampleRate(command.sampleRate);
  return 0;
}

int32_t CTarn::renderReplacing(float* left, float* right, int32_t& count, int32_t& more) {
  return render(left, right, count, more, false);
}

int32_t CTarn::renderAccumulating(float* left, float* right, int32_t& count, int32_t& more) {
  return render(left, right, count, more, true);
}

int32_t CTarn::render(float* left, float* right, int32_t& count, int32_t& more, bool accumulate) {
  if (initialised == 0) {
    count = 0;
    more = 0;
    return 0;
  }
  if (pendingOutput < count) {
    renderBlock(outputLeft + pendingOutput, outputRight + pendingOutput);
    pendingOutput += blockLength;
  }
  const int32_t n = std::max(0, std::min(count, pendingOutput));
  count = n;
  if (n > 0) {
    const int32_t rest = pendingOutput - n;
    float* sources[2] = {outputLeft, outputRight};
    float* targets[2] = {left, right};
    const int32_t channels = outputChannels == 2 ? 2 : 1;
    for (int32_t c = 0; c < channels; ++c) {
      if (targets[c] != nullptr) {
        if (accumulate) {
          for (int32_t i = 0; i < n; ++i) targets[c][i] += sources[c][i];
        } else {
          std::memcpy(targets[c], sources[c], sizeof(float) * static_cast<size_t>(n));
        }
      }
      std::memmove(sources[c], sources[c] + n, sizeof(float) * static_cast<size_t>(rest));
    }
    pendingOutput = rest;
  }
  more = pendingOutput > 0 ? 1 : 0;
  return 0;
}

void CTarn::pushAudioInput(const float* left, const float* right, int32_t count) {
  if (inputFifo == nullptr || left == nullptr || count <= 0) return;
  inputSeen = 1;
  if (inputWrite >= inputCapacity - count) {
    const int32_t waiting = inputWrite - inputRead;
    std::memmove(inputFifo, inputFifo + inputRead, sizeof(float) * static_cast<size_t>(waiting));
    inputWrite = waiting;
    inputRead = 0;
  }
  const int32_t fit = std::min(count, inputCapacity - inputWrite);
  for (int32_t i = 0; i < fit; ++i)
    inputFifo[inputWrite + i] = right != nullptr ? 0.5f * (left[i] + right[i]) : left[i];
  inputWrite += fit;
}

void CTarn::reset() {
  if (outputLeft != nullptr) std::fill(outputLeft, outputLeft + outputBufferLength, 0.0f);
  if (outputRight != nullptr) std::fill(outputRight, outputRight + outputBufferLength, 0.0f);
  if (inputFifo != nullptr) std::fill(inputFifo, inputFifo + inputCapacity, 0.0f);
}

void CTarn::renderBlock(float* left, float* right) {
  if (initialised == 0) return;
  // External input: take one block from the FIFO when a whole block waits.
  if (inputSeen != 0 && inputWrite - inputRead >= blockLength) {
    std::memcpy(inputBlock, inputFifo + inputRead, sizeof(float) * static_cast<size_t>(blockLength));
    inputRead += blockLength;
  }
  std::fill(left, left + blockLength, 0.0f);
  std::fill(right, right + blockLength, 0.0f);
}
