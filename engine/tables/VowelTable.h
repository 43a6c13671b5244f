#pragma once

// The five vowel points of the formant pad: formant frequencies F1-F5 in
// hertz and the default pad position of each point.

#include <cstdint>

struct VowelTableRow
{
    const char* name;
    float formants[5]; // F1..F5, Hz
    float x;           // default pad position, 0..1
    float y;
};

constexpr int32_t kVowelCount = 5;

constexpr VowelTableRow kVowelTable[kVowelCount] = {
    //  name  F1    F2    F3    F4    F5      x     y
    {"A", {800, 1150, 2900, 3900, 4950}, 0.5f, 0.1f},
    {"E", {376, 1200, 2100, 2900, 4000}, 0.7f, 0.3f},
    {"I", {270, 2140, 2950, 3900, 4950}, 0.6f, 0.7f},
    {"O", {450, 800, 2830, 3800, 4950}, 0.4f, 0.7f},
    {"U", {200, 1500, 2100, 3500, 4950}, 0.3f, 0.3f},
};
