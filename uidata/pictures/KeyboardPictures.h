// The on-screen keyboard's key pictures: white keys of three frames (up,
// down, down beside a pressed left neighbour) and the black key of two, all
// keyed with magenta. Data only.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct KeyboardPictures
{
    static constexpr int kFirstF = 7005; // the lowest key, an F without a black key on its left
    static constexpr int kCF = 7000;     // C and F
    static constexpr int kTopC = 7002;   // the highest key, narrower
    static constexpr int kD = 7003;
    static constexpr int kEB = 7004; // E and B
    static constexpr int kG = 7006;
    static constexpr int kA = 7007;
    static constexpr int kBlack = 7009;

    static constexpr int kWhiteWidth = 33;
    static constexpr int kTopCWidth = 32;
    static constexpr int kWhiteHeight = 190;
    static constexpr int kWhiteFrames = 3;
    static constexpr int kBlackWidth = 32;
    static constexpr int kBlackHeight = 115;
    static constexpr int kBlackFrames = 2;

    // Left edge of each black key's picture relative to the white key on its
    // right: C sharp and F sharp, D sharp and A sharp, G sharp.
    static constexpr int kSharpOfCFOffset = 14;
    static constexpr int kSharpOfDAOffset = 7;
    static constexpr int kSharpOfGOffset = 10;
};

} // namespace tarn
