#pragma once

// Ring buffer for delay reads, sized for the longest delay at the current
// rate. Two guard entries past its end repeat its first two, so the three
// samples a read takes are always contiguous and a read wraps with one test.
// Reads are nearest-sample or a quadratic B-spline with inverted polarity.
// The ring is zeroed pages: it takes memory as the line is first written.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/modules/dsp/ZeroedPages.h"
#include "engine/plumbing/EngineConstants.h"

class DelayLine
{
public:
    // How many pushes may run ahead of the reads they serve (readQuadraticAt).
    static constexpr int32_t kPushAhead = 64;

    DelayLine() = default;
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Setup thread: room for maxMs at sampleRate. 0 success, 1 failure
    // (nothing held). Read kind DELAY_READ_QUADRATIC until set.
    int32_t init(float sampleRate, float maxMs);
    // Setup thread, serialised with the audio: non-positive or non-finite
    // rates are ignored. A rate that needs another length makes the line
    // anew, silent (without memory for it, the line keeps its length and
    // reads are clamped to it).
    void setSampleRate(float rate);
    void setReadKind(int32_t kind) { readKind = kind; }

    // Audio thread. A non-finite sample is stored as 0 so the line never stays poisoned.
    void push(float x);
    // Reads ms back from the newest sample; the delay is clamped to what the
    // line holds (0 .. maxDelaySamples()). Before init it reads 0.
    float read(float ms) const;
    // Silences the line, writing only what was pushed since the last clear.
    void clear();
    // Setup thread.
    void release();
    // Any thread but the audio thread: commits the ring's pages (see
    // ZeroedPages::commit). A ring made anew for another rate is committed
    // too when this one was.
    void commitPages() { ring.commit(); }
    // Any thread: commitPages has nothing left to do.
    bool pagesSettled() const { return ring.settled(); }

    // Longest delay in samples a read can serve.
    int32_t maxDelaySamples() const { return position().maxDelaySamples(); }
    float getSamplesPerMs() const { return samplesPerMs; }

    // The line's position for a run of pushes and reads in a per-sample loop:
    // held in a local, which the loop's sample stores cannot alias, and handed
    // back with setPosition. Its push and read are the line's own.
    struct Position
    {
        float* samples;
        int32_t length;
        int32_t newest;
        int32_t writeIndex;
        bool wrapped;
        float samplesPerMs;
        int32_t readKind;

        void push(float x);
        float read(float ms) const;
        // The same on a line known to hold its samples: no null test, and
        // each read takes its kind whatever the line's read kind.
        void pushLive(float x);
        // pushLive of n samples (n from 1); at[i] receives where x[i] went.
        void pushRun(const float* x, int32_t* at, int32_t n);
        float readNearest(float ms) const { return readBack(samplesBack(ms)); }
        float readQuadratic(float ms) const { return readQuadraticAt(ms, newest); }
        // readQuadratic as of an earlier push, whose sample was written at
        // `at` (newest then): for a run of up to kPushAhead pushes made
        // before that run's reads.
        float readQuadraticAt(float ms, int32_t at) const;
        // A nearest read in two steps, for a delay that holds over many
        // reads: how many samples back it lies, then the read itself.
        int32_t samplesBack(float ms) const;
        float readBack(int32_t back) const;
        // readBack before each of the next n pushes, when none of them
        // writes what these reads take (back at least n - 1).
        void readBackRun(int32_t back, float* out, int32_t n) const;
        int32_t maxDelaySamples() const { return length > kMargin ? length - kMargin : 0; }
    };
    Position position() const { return {samples, length, newest, writeIndex, wrapped, samplesPerMs, readKind}; }
    // Audio thread: after a run on the position this line gave.
    void setPosition(const Position& p)
    {
        newest = p.newest;
        writeIndex = p.writeIndex;
        wrapped = p.wrapped;
    }

private:
    // Entries past the longest delay: the two older samples a read takes,
    // and room for the pushes that may run ahead of it.
    static constexpr int32_t kMargin = 3 + kPushAhead;
    static constexpr int32_t kGuard = 2;

    // The ring's length for maxMs at `rate`, or 0 when out of range.
    int32_t lengthFor(float rate) const;
    // A silent ring of `entries`; false (nothing changed) without memory.
    bool allocate(int32_t entries);

    ZeroedPages ring;
    float* samples = nullptr; // the ring's length + kGuard entries
    int32_t length = 0;
    int32_t newest = 0;
    int32_t writeIndex = 0;
    bool wrapped = false; // the ring was written round since the last clear
    float maxMs = 0.0f;
    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int32_t readKind = DELAY_READ_QUADRATIC;
};

// Inline: the effects call these once or more per sample.
inline void DelayLine::Position::push(float x)
{
    if (samples != nullptr)
        pushLive(x);
}

inline void DelayLine::Position::pushLive(float x)
{
    if (!std::isfinite(x))
        x = 0.0f;
    samples[writeIndex] = x;
    if (writeIndex < kGuard)
        samples[length + writeIndex] = x;
    newest = writeIndex;
    if (++writeIndex == length)
    {
        writeIndex = 0;
        wrapped = true;
    }
}

inline void DelayLine::Position::pushRun(const float* x, int32_t* at, int32_t n)
{
    // Up to the ring's end and on from its start: each stretch a plain loop.
    for (int32_t from = 0; from < n;)
    {
        const int32_t stretch = std::min(n - from, length - writeIndex);
        float* to = samples + writeIndex;
        for (int32_t i = 0; i < stretch; ++i)
        {
            const float v = x[from + i];
            to[i] = std::isfinite(v) ? v : 0.0f;
            at[from + i] = writeIndex + i;
        }
        for (int32_t k = writeIndex; k < kGuard && k < writeIndex + stretch; ++k)
            samples[length + k] = samples[k];
        from += stretch;
        writeIndex += stretch;
        newest = writeIndex - 1;
        if (writeIndex == length)
        {
            writeIndex = 0;
            wrapped = true;
        }
    }
}

inline float DelayLine::Position::read(float ms) const
{
    if (samples == nullptr)
        return 0.0f;
    return readKind == DELAY_READ_NEAREST ? readNearest(ms) : readQuadratic(ms);
}

inline int32_t DelayLine::Position::samplesBack(float ms) const
{
    float d = ms * samplesPerMs;
    if (!(d > 0.0f)) // also catches NaN
        d = 0.0f;
    d = std::min(d, static_cast<float>(maxDelaySamples()));
    return static_cast<int32_t>(d);
}

inline float DelayLine::Position::readBack(int32_t back) const
{
    int32_t k = newest - back;
    if (k < kGuard)
        k += length; // the guard entries repeat the ring's first two
    return samples[k];
}

inline void DelayLine::Position::readBackRun(int32_t back, float* out, int32_t n) const
{
    // Stretches of the ring (and its guard entries) read as plain copies.
    int32_t at = newest;
    for (int32_t i = 0; i < n;)
    {
        int32_t k = at - back;
        if (k < kGuard)
            k += length;
        const int32_t stretch = std::min({n - i, length - at, length + kGuard - k});
        for (int32_t j = 0; j < stretch; ++j)
            out[i + j] = samples[k + j];
        i += stretch;
        at += stretch;
        if (at == length)
            at = 0;
    }
}

inline float DelayLine::Position::readQuadraticAt(float ms, int32_t at) const
{
    float d = ms * samplesPerMs;
    if (!(d > 0.0f)) // also catches NaN
        d = 0.0f;
    d = std::min(d, static_cast<float>(maxDelaySamples()));
    const int32_t i = static_cast<int32_t>(d);
    const float f = d - static_cast<float>(i);
    int32_t k = at - i;
    if (k < kGuard)
        k += length; // the guard entries repeat the ring's first two
    const float g = 1.0f - f;
    return -(0.5f * g * g * samples[k] + (0.5f + f - f * f) * samples[k - 1] + 0.5f * f * f * samples[k - 2]);
}

inline void DelayLine::push(float x)
{
    Position p = position();
    p.push(x);
    setPosition(p);
}

inline float DelayLine::read(float ms) const { return position().read(ms); }
