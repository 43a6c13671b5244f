/*
 * Numbers every signal the routing can read from 0 to 35, with kModSourceCount one past the last.
 */
#pragma once

#include <cstdint>

// Every signal the routing can take, looked up per voice.
enum ModSource : int32_t
{
    SRC_OSC1 = 0,
    SRC_OSC1_SYNC = 1,
    SRC_OSC2 = 2,
    SRC_OSC3 = 3,
    SRC_NOISE = 4,
    SRC_FILTER = 5,
    SRC_AMP = 6,
    SRC_EG_VCF = 7,
    SRC_EG_VCA = 8,
    SRC_MIX = 9,
    SRC_MOD_MIX = 10,
    SRC_KBD_FOLLOW = 11,
    SRC_GATE = 12,
    SRC_MOD_WHEEL = 13,
    SRC_VELOCITY = 14,
    SRC_AFTERTOUCH = 15,
    SRC_PITCH_BEND = 16,
    SRC_FOOT = 17,
    SRC_LFO = 18,
    // Codes 19..26 are consecutive, so SRC_MATRIX1 + k, with k from 0 to 7, names each of the
    // eight.
    SRC_MATRIX1 = 19,
    SRC_MATRIX2 = 20,
    SRC_MATRIX3 = 21,
    SRC_MATRIX4 = 22,
    SRC_MATRIX5 = 23,
    SRC_MATRIX6 = 24,
    SRC_MATRIX7 = 25,
    SRC_MATRIX8 = 26,
    SRC_VCA_OUT = 27,
    SRC_EXT_IN = 28,
    SRC_VOICE_NUM = 29,
    SRC_SH1 = 30,
    SRC_SH2 = 31,
    SRC_MOTION1 = 32,
    SRC_MOTION2 = 33,
    SRC_MOTION3 = 34,
    SRC_MOTION4 = 35,
};

// Must stay SRC_MOTION4 + 1 so that arrays sized by it have one entry per source.
constexpr int32_t kModSourceCount = 36;
