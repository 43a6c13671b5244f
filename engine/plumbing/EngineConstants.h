#pragma once

#include <cstdint>

// Fixed sizes and state codes shared by the engine and every module.

// Voice slots every module keeps per-voice arrays for.
constexpr int32_t kMaxVoices = 32;
// A voice index brought into 0..kMaxVoices-1.
inline int32_t clampVoice(int32_t v) { return v < 0 ? 0 : (v >= kMaxVoices ? kMaxVoices - 1 : v); }

// Sample rates the engine is made for (Hz): from the lowest rate hosts and
// audio interfaces offer to the highest. Below it the upper half of the
// keyboard folds back and the vowel formants crowd under Nyquist; the delay
// lines (5 s, at most 16M samples) would stop growing at about 3.3 MHz.
constexpr float kLowestSampleRate = 8000.0f;
constexpr float kHighestSampleRate = 768000.0f;

// Samples per engine block; modulation runs at one value per block.
constexpr int32_t kBlockLength = 44;
// Input slots of every summing module input.
constexpr int32_t kInputSlots = 6;

// Voice states sent to every module each block.
constexpr int32_t VOICE_ACTIVE = 16;
constexpr int32_t VOICE_IDLE = 18;

// Envelope stage codes.
constexpr int32_t EG_START = 65;
constexpr int32_t EG_ATTACK = 66;
constexpr int32_t EG_DECAY = 67;
constexpr int32_t EG_SUSTAIN = 68;
constexpr int32_t EG_RELEASE = 70;
constexpr int32_t EG_FINISHED = 72;
constexpr int32_t EG_IDLE = 73;

// LFO wave codes.
constexpr int32_t LFO_SINE = 64;
constexpr int32_t LFO_SQUARE = 65;
constexpr int32_t LFO_SAW_UP = 66;
constexpr int32_t LFO_SAW_DOWN = 67;
constexpr int32_t LFO_TRIANGLE = 68;
constexpr int32_t LFO_NOISE = 69;
constexpr int32_t LFO_RANDOM_SH = 70;

// Note events carried by EngineCommand::flag.
constexpr int32_t NOTE_EVENT_ON = 104;
constexpr int32_t NOTE_EVENT_OFF = 105;

// Delay-line read kinds.
constexpr int32_t DELAY_READ_QUADRATIC = 4;
constexpr int32_t DELAY_READ_NEAREST = 5;
