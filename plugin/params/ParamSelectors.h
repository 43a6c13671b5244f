#pragma once

#include <cstddef>

struct EngineCommand;

namespace tarn {

// Discrete selections from normalized values: oscillator range (footage and
// semitone offset), oscillator wave shape with its width, and LFO wave. They
// fill the oscillator fields of an EngineCommand and return the text the
// editor shows for the selection.
//
// Inputs are clamped to 0..1 (NaN counts as 0), so codes and offsets always
// stay within the ranges stated here.
//
// Threads: stateless; any thread. With a null width text nothing is
// formatted, which is how the audio thread calls them.
class ParamSelectors
{
public:
    // Oscillators 1 and 2: footage code 0-5 into `footage`, semitone offset
    // -12..12 into `tuneIndex`, 0 into `enable` (no low-mono mode). Returns
    // the footage text.
    static const char* oscRangeSelect(float range, float coarse, EngineCommand& command);

    // Oscillator 3: as above with seven positions; the two lowest have a
    // -48..48 offset and the lowest sets the low-mono flag in `enable`.
    static const char* osc3RangeSelect(float range, float coarse, EngineCommand& command);

    // Oscillators 1 and 2: sets the four shape switches and `width`. `width`
    // is the record's width; when `reset` is set and the shape changed from
    // `previousWave`, it is rewritten to the new shape's default; the sawtooth
    // always forces it to 0.5. The width text ("%.2f ", or "0.0" for shapes
    // without a width) goes into `widthText` when it is not null. Returns the
    // shape text.
    static const char* oscWaveSelect(float wave, float& width, bool reset, float previousWave, EngineCommand& command,
                                     char* widthText, std::size_t widthTextSize);

    // Oscillator 3: the same with its own shapes; the two saw shapes force the
    // width to 0 and `enable` carries the inverted-saw flag.
    static const char* osc3WaveSelect(float wave, float& width, bool reset, float previousWave, EngineCommand& command,
                                      char* widthText, std::size_t widthTextSize);

    // LFO wave code 64-70 into `type`. Returns the wave text.
    static const char* lfoWaveSelect(float wave, EngineCommand& command);

    // A coarse value taken to whole semitones around 0, halves away from
    // zero: -12..12 for a span of 24, -48..48 for a span of 96.
    static int semitoneOffset(float coarse, int span);
};

} // namespace tarn
