#pragma once

// Soft clipper run at twice the sample rate: upsample with a 66-tap low-pass,
// shape with an arctangent curve, filter and decimate back, per voice. Every
// filter is a plain FIR, folded on the low-pass's symmetry, so a block is
// computed several samples at a time in single precision (about -130 dB from
// the double-precision sums).

#include <cstdint>

#include "engine/modules/dsp/ZeroedPages.h"
#include "engine/plumbing/EngineConstants.h"

class SoftClipper
{
public:
    static constexpr int32_t kTapCount = 66;
    // Past values kept per voice: raw inputs, and each of the two phases at the doubled rate.
    static constexpr int32_t kHistory = 32;
    // The curve's input range at the doubled rate; beyond it the output holds its end value.
    static constexpr float kCurveRange = 10.0f;

    SoftClipper();
    ~SoftClipper();
    SoftClipper(const SoftClipper&) = delete;
    SoftClipper& operator=(const SoftClipper&) = delete;

    // Setup thread: allocates the per-voice histories. 0 success, 1 failure
    // (nothing stays allocated then).
    int32_t init(float rate);
    // Setup thread.
    void freeBuffers();
    // Any thread but the audio thread: commits the histories' pages, so the
    // audio thread's writes take no page fault; pagesSettled (any thread):
    // nothing left to commit.
    void commitPages() { pages.commit(); }
    bool pagesSettled() const { return pages.settled(); }
    // Audio thread. Voice indices outside 0..31 are ignored.
    void resetVoice(int32_t voice);
    // Audio thread: replaces count samples in place by their clipped values.
    // Non-finite inputs count as 0 (NaN) or +-1e6. Before init the samples are
    // replaced by silence.
    void processBlock(float* samples, int32_t count, int32_t voice);
    // Audio thread: the same for blocks of count samples of several voices
    // (samples[b] of voices[b]), eight distinct voices at a time in the
    // vector lanes where the wide loops run (on AVX-512 the voices left over
    // two at a time, so their work overlaps); each voice's samples come out
    // as processBlock gives them.
    void processBlocks(float* const* samples, const int32_t* voices, int32_t blocks, int32_t count);

    // The 66 symmetric coefficients of the interpolation and decimation filter.
    static const double* filterTable();
    // The curve's values at and beyond +10 and below -10.
    static float curveHigh();
    static float curveLow();

private:
    static constexpr int32_t kStateLength = 3 * kHistory;

    // The voice's history, or null for a voice outside 0..31 or before init.
    float* voiceState(int32_t voice) const;

    float sampleRate = 0.0f;
    // kMaxVoices x (inputs, phase 0, phase 1), zeroed pages: a clipper that
    // is never switched on holds no memory.
    ZeroedPages pages;
    float* history = nullptr;
};
