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
    // Audio thread: whether processRows takes these eight voices: distinct,
    // in 0..31, after init, where the wide loops run.
    bool takesRows(const int32_t* voices) const;
    // Audio thread: the same for eight voices whose count samples come as
    // rows, rows[8 t + l] sample t of voices[l] (as the amplifier computes
    // them), clipped in place with no turning into blocks and back. Only for
    // voices takesRows accepts. rows has room for kRowsSpare rows more, which
    // the last vectors may fill with values nothing reads.
    void processRows(float* rows, const int32_t* voices, int32_t count);
    static constexpr int32_t kRowsSpare = 2;

    // The 66 symmetric coefficients of the interpolation and decimation filter.
    static const double* filterTable();
    // The curve's values at and beyond +10 and below -10.
    static float curveHigh();
    static float curveLow();

private:
    static constexpr int32_t kStateLength = 3 * kHistory;
    static constexpr int32_t kLanes = 8;
    static constexpr int32_t kGroups = kMaxVoices / kLanes;
    // A group's working rows: 80 each of inputs, phase 0 and phase 1 (32 of
    // history and a segment of 48), eight lanes to a row.
    static constexpr int32_t kGroupLength = 3 * 80 * kLanes;

    // The voice's history, or null for a voice outside 0..31 or before init;
    // brought back from a group's rows first.
    float* voiceState(int32_t voice);
    // Whether eight voices are distinct, in 0..31, after init.
    bool distinctVoices(const int32_t* voices) const;
    // The rows of a group holding the eight voices' histories in its lanes,
    // lanes of other voices given back to their own histories first.
    float* groupRows(const int32_t* voices);
    // A voice's history moved from its group's lane back to its own.
    void leaveGroup(int32_t voice);
    // Where entry t of the history in a group's lane (slot: group * 8 + lane) lies.
    float* groupEntry(int32_t slot, int32_t t) const;

    float sampleRate = 0.0f;
    // kMaxVoices x (inputs, phase 0, phase 1), then kGroups x kGroupLength;
    // zeroed pages: a clipper that is never switched on holds no memory.
    ZeroedPages pages;
    float* history = nullptr;
    // Eight voices clipped together keep their histories in a group's
    // working rows from block to block, one voice to a lane, so the vector
    // loops neither turn them into rows nor back, nor copy them, while the
    // same voices come together again.
    float* groupHistory = nullptr;
    int32_t groupVoice[kGroups][kLanes] = {}; // -1: the lane holds nothing
    int32_t voiceSlot[kMaxVoices] = {};       // group * 8 + lane, or -1: its own history
    uint32_t groupUse[kGroups] = {};
    uint32_t useClock = 0;
};
