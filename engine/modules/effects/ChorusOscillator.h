#pragma once

// Per-sample sine oscillator (table lookup with linear interpolation) that
// sweeps a chorus tap, with an exponential shaping table mapping the sine
// times a depth onto a delay factor of about 4^(value x depth).

#include <algorithm>
#include <cmath>
#include <cstdint>

class ChorusOscillator
{
public:
    static constexpr int32_t kTableSize = 8192;
    static constexpr int32_t kShapeSize = 8192;
    static constexpr int32_t kShapeLast = kShapeSize - 2;

    ChorusOscillator() = default;
    ~ChorusOscillator();
    ChorusOscillator(const ChorusOscillator&) = delete;
    ChorusOscillator& operator=(const ChorusOscillator&) = delete;

    // Setup thread: uses the shared sine table (kTableSize + 1 entries) when
    // given, else builds its own; the shaping table is the process's one
    // (made by the first init). 0 success, 1 failure (nothing held).
    int32_t init(float rate, float sampleRate, const float* table);
    // Parameter thread: hertz, at least 1e-6 (non-finite values are ignored).
    void setRate(float hertz);
    // Setup thread: non-positive or non-finite rates are ignored.
    void setSampleRate(float rate);
    void release();

    // Audio thread: one step; returns the new sine value -1..1 (0 before init).
    float advance();
    // Delay factor for the current value: 0.25 .. 4 for depth 0..1 (depth clamped).
    float shaped(float depth) const;
    float getValue() const { return value; }
    float getRate() const { return rate; }

    // The oscillator's state for a run of samples in a per-sample loop: held
    // in a local, which the loop's sample stores cannot alias, and handed back
    // with setSweep. Its advance and shaped are the oscillator's own.
    struct Sweep
    {
        const float* table;
        const float* shape;
        float phase;
        float increment; // the phase step of a sample
        float value;
        int32_t tableSize;
        int32_t tableMask;
        float shapeScale;
        float shapeOffset;
        int32_t shapeLast;

        float advance();
        float shaped(float depth) const;
        // The same on an oscillator known to hold its tables; shapedLive takes
        // a depth already made usable by usableDepth.
        float advanceLive();
        float shapedLive(float usable) const;
        // advanceLive in two steps, for a run of samples whose values are
        // read in a pass of their own: the phase step (value left as it
        // was), then the value at a phase.
        float advancePhase();
        float valueAt(float at) const;
        // shapedLive of a value other than the current one.
        float shapedAt(float v, float usable) const;
        // A phase past the end of a table of `size` entries back into it;
        // one that is not a number or below 0 to 0.
        static float wrapPhase(float p, int32_t size);
        static float usableDepth(float depth) { return std::isfinite(depth) ? std::clamp(depth, 0.0f, 1.0f) : 0.0f; }
    };
    Sweep sweep() const
    {
        return {table,
                shape,
                phase,
                static_cast<float>(tableSize) * step * rate,
                value,
                tableSize,
                tableMask,
                shapeScale,
                shapeOffset,
                shapeLast};
    }
    // Audio thread: after a run on the state this oscillator gave.
    void setSweep(const Sweep& s)
    {
        phase = s.phase;
        value = s.value;
    }

private:
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    float step = 1.0f / 44100.0f;
    float phase = 0.0f;
    int32_t tableSize = kTableSize;
    int32_t tableMask = kTableSize - 1;
    const float* table = nullptr;
    float* ownedTable = nullptr;
    int32_t ownsTable = 0;
    float rate = 1e-6f;
    int32_t blockLength = 1;
    float value = 0.0f;
    int32_t shapeSize = kShapeSize;
    int32_t shapeLast = kShapeLast;
    float shapeScale = 4095.0f;
    float shapeOffset = 4095.0f;
    const float* shape = nullptr;

    // The shaping table every oscillator reads.
    static const float* shapeTable();
};

// Inline: the chorus steps its oscillators every sample.
inline float ChorusOscillator::Sweep::advance() { return table == nullptr ? 0.0f : advanceLive(); }

inline float ChorusOscillator::Sweep::advanceLive()
{
    value = valueAt(advancePhase());
    return value;
}

inline float ChorusOscillator::Sweep::advancePhase()
{
    float p = phase + increment;
    // Within the table, the usual case, the phase stands; a call for the
    // rest keeps the step a plain add and a branch taken once a cycle.
    if (!(p >= 0.0f && p <= static_cast<float>(tableMask)))
        p = wrapPhase(p, tableSize);
    phase = p;
    return p;
}

inline float ChorusOscillator::Sweep::valueAt(float at) const
{
    const int32_t i = static_cast<int32_t>(at);
    const float f = at - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

inline float ChorusOscillator::Sweep::shaped(float depth) const
{
    return shape == nullptr ? 1.0f : shapedLive(usableDepth(depth));
}

inline float ChorusOscillator::Sweep::shapedLive(float d) const { return shapedAt(value, d); }

inline float ChorusOscillator::Sweep::shapedAt(float v, float d) const
{
    const float x = std::clamp(v * d * shapeScale + shapeOffset, 0.0f, static_cast<float>(shapeLast));
    const int32_t i = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(i);
    return (1.0f - f) * shape[i] + f * shape[i + 1];
}

inline float ChorusOscillator::advance()
{
    Sweep s = sweep();
    const float v = s.advance();
    setSweep(s);
    return v;
}

inline float ChorusOscillator::shaped(float depth) const { return sweep().shaped(depth); }
