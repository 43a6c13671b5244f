#pragma once

#include <cstdint>

// The record through which the plug-in drives the engine. It is refilled before
// each command; a command reads only its own fields, the others keep old values.
struct EngineCommand
{
    float sampleRate = 44100.0f; // CMD_SAMPLE_RATE
    int32_t count = 2;           // voice count; output channels at init
    int32_t flag = 0;            // note event, switch, or noise colour
    int32_t note = 0;            // MIDI note, or -1 for all
    int32_t velocity = 0;
    int32_t keyboardMode = 0;
    int32_t legatoMode = 0;
    float stage[6] = {0, 0, 0, 0, 0, 0};
    int32_t voice = 0; // 0..31
    int32_t osc3Keyboard = 1;
    int32_t osc2Keyboard = 1;
    float width = 0.0f;
    float tune = 1.0f;
    int32_t tuneIndex = 0; // semitones, -48..71
    int32_t sawSwitch = 0;
    int32_t pulseSwitch = 0;
    int32_t triangleSwitch = 0;
    int32_t triSawSwitch = 0;
    int32_t footage = 3; // footage code 0..5
    int32_t sync = 0;
    int32_t sync3 = 0;
    float emphasis = 0.0f;
    float cutoff = 1000.0f;
    int32_t enable = 0;
    float bend = 0.0f;
    float wheel = 0.0f;
    float pressure = 0.0f;
    float mix = 0.0f;
    float glideMs = 0.0f;
    int32_t slot = 0;
    float value = 0.0f;
    int32_t oscModulation = 0;
    float amount = 0.0f;
    float chorusMix = 0.0f;
    float rate = 0.0f;
    int32_t type = 0;
    int32_t tempoSync = 0;
    float hostTempo = 120.0f; // beats per minute
    float syncRatio = 1.0f;
    int32_t arpOn = 0;
    int32_t arpHold = 0; // 0..2
    float periodMs = 500.0f;
    int32_t arpOctaves = 1; // 1..5
    int32_t arpRepeats = 1; // 1..5
    int32_t arpMode = 0;    // 0..4
};

// Command codes of CTarn::handleEngineMessage. Other codes are ignored.
enum EngineCommandType : int32_t
{
    CMD_NOTE = 1,
    CMD_SAMPLE_RATE = 2,
    CMD_FILTER = 3,
    CMD_OSC1_RANGE = 4,
    CMD_OSC2_RANGE = 5,
    CMD_OSC3_RANGE = 6,
    CMD_OSC1_FINE = 7,
    CMD_OSC2_FINE = 8,
    CMD_OSC3_FINE = 9,
    CMD_OSC1_WAVE = 16,
    CMD_OSC2_WAVE = 17,
    CMD_OSC3_WAVE = 18,
    CMD_MOD_SWITCHES = 20,
    CMD_VOICE_COUNT = 21,
    CMD_FILTER_CONTOUR = 33,
    CMD_VOLUME = 39,
    CMD_MATRIX_AMOUNT = 51,
    CMD_GLIDE = 52,
    CMD_ENVELOPE = 55,
    CMD_KBD_FOLLOW = 56,
    CMD_CHORUS = 80,
    CMD_AFTERTOUCH = 81,
    CMD_VOICE_MODE = 82,
    CMD_MOD_WHEEL = 85,
    CMD_PITCH_BEND = 86,
    CMD_MIXER_LEVEL = 87,
    CMD_ARPEGGIATOR = 96,
    CMD_SUSTAIN = 98,
    CMD_BEND_RANGE = 103,
    CMD_VOICE_SPREAD = 256,
    CMD_NOISE = 257,
    CMD_MASTER_TUNE = 258,
    CMD_GLIDE_ENABLE = 259,
    CMD_SOFT_CLIP = 260,
    CMD_OSC_SYNC = 261,
    CMD_LFO = 262,
    CMD_DELAY_MIX = 263,
    CMD_DELAY_RIGHT = 264,
    CMD_DELAY_LEFT = 265,
    CMD_RELEASE_ENABLE = 272,
    CMD_A440 = 273,
    CMD_VOICE_DETUNE = 274,
    CMD_EXPRESSION = 275,
    CMD_VOICE_PARAM_276 = 276,
};
