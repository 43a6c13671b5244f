#pragma once

#include <cstdint>

// How note-ons are given voices.
enum KeyboardMode : int32_t
{
    KBD_RANDOM = 0,     // a free voice at random
    KBD_POLY = 1,       // round robin, stealing the next voice when none is free
    KBD_REUSE = 2,      // the voice that last played the note, else the first free one
    KBD_FIRST_FREE = 3, // the first free voice
    KBD_LOW = 4,        // unison, low-note priority
    KBD_HIGH = 5,       // unison, high-note priority
    KBD_LAST = 6,       // unison, last-note priority
};
