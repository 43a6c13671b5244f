#pragma once

// Stereo feedback delay: one nearest-sample delay line per side with its own
// time and feedback, free or synced to the host tempo. Mix and feedback are
// smoothed; a time change cross-fades from the old read position to the new
// one instead of moving the read, so it never clicks.

#include <cstdint>

#include "engine/modules/effects/DelayLine.h"
#include "engine/plumbing/ModuleMessage.h"

class CDelay
{
public:
    // What a call of params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // One side's time and feedback (timeMs, syncRatio, feedback, syncOn, tempo).
        kLeft = 22,
        kRight = 23,
        // The wet level (mix).
        kMix = 24,
    };
    static constexpr float kMaxTimeMs = 5000.0f;
    static constexpr float kMaxFeedback = 0.99f;

    CDelay() = default;
    ~CDelay() = default;
    CDelay(const CDelay&) = delete;
    CDelay& operator=(const CDelay&) = delete;

    // Setup thread: both lines for 5000 ms. 0 success, 1 failure (nothing held).
    int32_t init(float sampleRate, int32_t blockLength);
    // Setup thread, serialised with the audio.
    void setSampleRate(float rate);
    // Parameter thread. kLeft and kRight: timeMs (0..5000 ms), syncOn, tempo
    // (bpm), syncRatio (beats per repeat, negative: repeats per beat), feedback
    // (-0.99..0.99); kMix: mix (wet level 0..1). Non-finite fields keep the
    // previous value; other codes are ignored.
    void params(ModuleMessage& message, Code code);
    // Audio thread; in and out may alias. Before init the input passes dry.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t count);
    void clear();
    // Setup thread.
    void releaseBuffers();
    // Any thread but the audio thread: commits both lines' pages, so the
    // audio thread's writes take no page fault; pagesSettled (any thread):
    // nothing left to commit.
    void commitPages();
    bool pagesSettled() const { return left.pagesSettled() && right.pagesSettled(); }

    // Inspection.
    float getTimeLeftTarget() const { return timeLeftTarget; }
    float getTimeRightTarget() const { return timeRightTarget; }
    float getFeedbackLeftTarget() const { return feedbackLeftTarget; }
    float getFeedbackRightTarget() const { return feedbackRightTarget; }

private:
    void setSide(ModuleMessage& message, float& timeTarget, float& feedbackTarget);

    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int32_t blockLength = 0;
    float crossfade = 1.0f;
    float smoothing = 0.0f;
    float mixTarget = 1.0f;
    float mix = 1.0f;
    DelayLine left;
    DelayLine right;
    float feedbackLeft = 0.0f;
    float feedbackRight = 0.0f;
    float feedbackLeftTarget = 0.0f;
    float feedbackRightTarget = 0.0f;
    float timeLeft = 1000.0f;
    float timeRight = 1000.0f;
    float timeLeftTarget = 1000.0f;
    float timeRightTarget = 1000.0f;
    int32_t initialised = 0;
};
