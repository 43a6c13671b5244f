// The record and the command codes through which the plug-in drives the
// engine. One record per plug-in, refilled before every command; a command
// reads only its own fields.
#pragma once

#include <cstdint>

struct EngineCommand {
  float sampleRate = 0.0f;
  int32_t count = 0;
  int32_t flag = 0;
  int32_t note = 0;
  int32_t velocity = 0;
  int32_t keyboardMode = 0;
  int32_t legatoMode = 0;
  float stage[6] = {};
  int32_t voice = 0;
  int32_t osc3Keyboard = 0;
  int32_t osc2Keyboard = 0;
  float width = 0.0f;
  float tune = 0.0f;
  int32_t tuneIndex = 0;
  int32_t sawSwitch = 0;
  int32_t pulseSwitch = 0;
  int32_t triangleSwitch = 0;
  int32_t triSawSwitch = 0;
  int32_t footage = 0;
  int32_t sync = 0;
  int32_t sync3 = 0;
  float emphasis = 0.0f;
  float cutoff = 0.0f;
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
  float hostTempo = 0.0f;
  float syncRatio = 0.0f;
  int32_t arpOn = 0;
  int32_t arpHold = 0;
  float periodMs = 0.0f;
  int32_t arpOctaves = 0;
  int32_t arpRepeats = 0;
  int32_t arpMode = 0;
};

enum EngineCommandType : int32_t {
  CMD_SAMPLE_RATE = 2,
};
