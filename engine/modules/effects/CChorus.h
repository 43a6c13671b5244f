#pragma once

// Stereo chorus: the mono sum feeds one delay line; one, two or three taps
// per side read it at delays swept exponentially by slow sine oscillators
// (about base x 4^(+-depth)), and a spread oscillator pushes the left and right
// taps apart. The quadratic reads invert the wet polarity.

#include <cstdint>

#include "engine/modules/effects/ChorusOscillator.h"
#include "engine/modules/effects/DelayLine.h"
#include "engine/plumbing/ModuleMessage.h"

class CChorus
{
public:
    // What a call of params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // Every setting (tapMode, rate, depth, spreadRate, spread, baseDelay, mix).
        kSettings = 25,
    };
    static constexpr float kLineMs = 1000.0f;

    CChorus() = default;
    ~CChorus() = default;
    CChorus(const CChorus&) = delete;
    CChorus& operator=(const CChorus&) = delete;

    // Setup thread: lines and oscillators. 0 success, 1 failure (nothing held).
    int32_t init(float sampleRate, int32_t blockLength, const float* sineTable);
    // Setup thread, serialised with the audio.
    void setSampleRate(float rate);
    // Parameter thread, kSettings: tapMode (0 one tap, 1 two, other three), rate
    // (Hz), depth (0..1), spreadRate (Hz), spread factor, baseDelay (ms), mix
    // (0..1). Non-finite fields keep the previous value; other codes are ignored.
    void params(ModuleMessage& message, Code code);
    // Audio thread; in and out may alias. Before init the input passes dry.
    void process(const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count);
    void clear();
    // Setup thread.
    void releaseBuffers();
    // Any thread but the audio thread: commits the line's pages, so the
    // audio thread's writes take no page fault; pagesSettled (any thread):
    // nothing left to commit.
    void commitPages() { line.commitPages(); }
    bool pagesSettled() const { return line.pagesSettled(); }

    // Inspection: the current delays of the three taps (factors of the base delay).
    float getTap(int32_t k) const { return k <= 0 ? tap1 : (k == 1 ? tap2 : tap3); }
    float getBaseDelay() const { return baseDelay; }

private:
    // The per-sample loops, one for each tap count and build of the vector loops.
    friend struct ChorusRuns;

    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    float smoothing = 0.0f;
    float wetTarget = 0.5f;
    float dryTarget = 0.5f;
    float wet = 0.5f;
    float dry = 0.5f;
    int32_t blockLength = 0;
    DelayLine line;           // the mono sum, which both sides' taps read
    ChorusOscillator taps[4]; // three tap oscillators, then the spread oscillator
    float depth = 0.5f;
    float depthTarget = 0.5f;
    float baseDelayTarget = 5.0f;
    float baseDelay = 5.0f;
    float tap1 = 0.0f;
    float tap2 = 0.0f;
    float tap3 = 0.0f;
    float spread = 0.1f;
    int32_t tapMode = 0;
    float offsetLeft = 0.0f;
    float offsetRight = 0.0f;
    int32_t initialised = 0;
};
