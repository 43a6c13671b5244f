/*
 * Turns 0..1 selector values into engine command fields and returns the display text of the chosen
 * entry; the selectors cover oscillator range, oscillator wave shape and LFO wave. Each selector
 * clamps its input and uses rangeOf to pick the first table entry whose upper bound lies above it,
 * then copies that entry's fields into the EngineCommand. Range selection also derives a semitone
 * tuning index from the coarse value over the entry's span. Wave selection also settles the pulse
 * width, writes it back through the caller's reference and can format it as text.
 */
#include "plugin/params/ParamSelectors.h"

#include "engine/EngineCommand.h"
#include "plugin/params/ParamValueCurves.h"

#include <cmath>
#include <cstdio>

namespace tarn {

namespace {

// Every table ends with this bound, so any clamped value, 1.0 included, finds an entry.
constexpr float kAbove = INFINITY; // upper bound of the last range

constexpr int kNarrowSpan = 24; // two octaves of coarse tuning
constexpr int kWideSpan = 96;   // eight octaves in oscillator 3's low ranges

struct FootageRange
{
    float below;
    int footage;
    int lowMono;
    int span;
    const char* text;
};

// Six equal bands of 1/6: for example, range 0.4 is not below 0.3333 but is below 0.5, so it
// selects footage 2, "16'".
constexpr FootageRange kOscRanges[] = {
    {0.16666667f, 0, 0, kNarrowSpan, "Low"},
    {0.33333334f, 1, 0, kNarrowSpan, "32'"},
    {0.5f, 2, 0, kNarrowSpan, "16'"},
    {0.6666667f, 3, 0, kNarrowSpan, "8'"},
    {0.8333333f, 4, 0, kNarrowSpan, "4'"},
    {kAbove, 5, 0, kNarrowSpan, "2'"},
};

// Seven bands of 1/7. The two lowest use the eight-octave span, and only the first sets the
// low-mono enable flag.
constexpr FootageRange kOsc3Ranges[] = {
    {0.14285715f, 0, 1, kWideSpan, "LowMono"},
    {0.2857143f, 0, 0, kWideSpan, "Low"},
    {0.42857143f, 1, 0, kNarrowSpan, "32'"},
    {0.5714286f, 2, 0, kNarrowSpan, "16'"},
    {0.71428573f, 3, 0, kNarrowSpan, "8'"},
    {0.85714287f, 4, 0, kNarrowSpan, "4'"},
    {kAbove, 5, 0, kNarrowSpan, "2'"},
};

// How a shape treats the stored width.
enum class WidthRule
{
    ResetOnChange, // becomes the shape's default when the shape changes (reset on)
    Forced,        // always the shape's value, no width text
};

struct WaveShape
{
    float below;
    const char* text;
    int saw;
    int pulse;
    int triangle;
    int triSaw;
    int inverted;
    WidthRule rule;
    float width;
};

constexpr WaveShape kOscShapes[] = {
    {0.16666667f, "triangular", 0, 0, 1, 0, 0, WidthRule::ResetOnChange, 0.48f},
    {0.33333334f, "saw-triangular", 0, 0, 1, 1, 0, WidthRule::ResetOnChange, 0.48f},
    {0.5f, "sawtooth", 1, 0, 0, 0, 0, WidthRule::Forced, 0.5f},
    {0.6666667f, "square", 0, 1, 0, 0, 0, WidthRule::ResetOnChange, 0.48f},
    {0.8333333f, "wide rectangular", 0, 1, 0, 0, 0, WidthRule::ResetOnChange, 0.29f},
    {kAbove, "narrow rectangular", 0, 1, 0, 0, 0, WidthRule::ResetOnChange, 0.17f},
};

constexpr WaveShape kOsc3Shapes[] = {
    {0.16666667f, "triangular", 0, 0, 1, 0, 0, WidthRule::ResetOnChange, 0.48f},
    {0.33333334f, "inverted saw", 1, 0, 0, 0, 1, WidthRule::Forced, 0.0f},
    {0.5f, "sawtooth", 1, 0, 0, 0, 0, WidthRule::Forced, 0.0f},
    {0.6666667f, "square", 0, 1, 0, 0, 0, WidthRule::ResetOnChange, 0.48f},
    {0.8333333f, "wide rectangular", 0, 1, 0, 0, 0, WidthRule::ResetOnChange, 0.29f},
    {kAbove, "narrow rectangular", 0, 1, 0, 0, 0, WidthRule::ResetOnChange, 0.17f},
};

constexpr char kNoWidthText[] = "0.0";

struct LfoWave
{
    float below;
    int code;
    const char* text;
};

constexpr LfoWave kLfoWaves[] = {
    {0.14285715f, 64, "sine"},
    {0.2857143f, 67, "saw down"},
    {0.42857143f, 66, "saw up"},
    {0.5714286f, 65, "square"},
    {0.71428573f, 69, "noise"},
    {0.85714287f, 70, "randS&H"},
    {kAbove, 68, "triangle"},
};

// The first entry whose upper bound lies above x; x is already in 0..1.
template <typename Entry, std::size_t Count>
const Entry& rangeOf(const Entry (&entries)[Count], float x)
{
    // The entries must be in ascending bound order, because the first one above x wins.
    for (const Entry& entry : entries)
        if (x < entry.below)
            return entry;
    return entries[Count - 1];
}

const char* rangeSelect(const FootageRange& range, float coarse, EngineCommand& command)
{
    command.footage = range.footage;
    // The coarse value maps to a signed semitone index, from -span/2 to +span/2.
    command.tuneIndex = ParamSelectors::semitoneOffset(coarse, range.span);
    command.enable = range.lowMono;
    return range.text;
}

template <std::size_t Count>
const char* waveSelect(const WaveShape (&shapes)[Count], bool setsInversion, float wave, float& width, bool reset,
                       float previousWave, EngineCommand& command, char* widthText, std::size_t widthTextSize)
{
    // Both the current and the previous value are mapped to bands, and the bands are compared by
    // address. Moving within one band therefore never resets the width; crossing into another band
    // does.
    const WaveShape& shape = rangeOf(shapes, ParamValueCurves::clampUnit(wave));
    const WaveShape& previous = rangeOf(shapes, ParamValueCurves::clampUnit(previousWave));

    bool hasWidth = true;
    // A forced shape overwrites the width on every call, whatever reset says, and reports "0.0" as
    // its width text.
    if (shape.rule == WidthRule::Forced)
    {
        width = shape.width;
        hasWidth = false;
    }
    else if (reset && &previous != &shape)
    {
        width = shape.width;
    }

    command.sawSwitch = shape.saw;
    command.pulseSwitch = shape.pulse;
    command.triangleSwitch = shape.triangle;
    command.triSawSwitch = shape.triSaw;
    command.width = width;
    // Only oscillator 3's table has an inverted shape, so only that selector writes enable. The
    // other wave selector leaves enable as it was.
    if (setsInversion)
        command.enable = shape.inverted;

    // The text is optional; snprintf cuts it to widthTextSize bytes including the terminator.
    if (widthText != nullptr && widthTextSize > 0)
    {
        if (hasWidth)
            std::snprintf(widthText, widthTextSize, "%.2f ", static_cast<double>(width));
        else
            std::snprintf(widthText, widthTextSize, "%s", kNoWidthText);
    }
    return shape.text;
}

} // namespace

// Rounds half away from zero around the centre of the span. With span 24: coarse 0.75 gives 18 +
// 0.5 - 12 = 6.5, truncated to 6. Coarse 0.25 gives 6 - 0.5 - 12 = -6.5, truncated to -6. Coarse
// 0.5 gives 0, and coarse 0 or 1 gives -12 or 12.
int ParamSelectors::semitoneOffset(float coarse, int span)
{
    const float unit = ParamValueCurves::clampUnit(coarse);
    const float scaled = unit * static_cast<float>(span);
    const float half = static_cast<float>(span / 2);
    if (unit >= 0.5f)
        return static_cast<int>(scaled + 0.5f - half);
    return static_cast<int>(scaled - 0.5f - half);
}

const char* ParamSelectors::oscRangeSelect(float range, float coarse, EngineCommand& command)
{
    return rangeSelect(rangeOf(kOscRanges, ParamValueCurves::clampUnit(range)), coarse, command);
}

const char* ParamSelectors::osc3RangeSelect(float range, float coarse, EngineCommand& command)
{
    return rangeSelect(rangeOf(kOsc3Ranges, ParamValueCurves::clampUnit(range)), coarse, command);
}

const char* ParamSelectors::oscWaveSelect(float wave, float& width, bool reset, float previousWave,
                                          EngineCommand& command, char* widthText, std::size_t widthTextSize)
{
    return waveSelect(kOscShapes, false, wave, width, reset, previousWave, command, widthText, widthTextSize);
}

const char* ParamSelectors::osc3WaveSelect(float wave, float& width, bool reset, float previousWave,
                                           EngineCommand& command, char* widthText, std::size_t widthTextSize)
{
    return waveSelect(kOsc3Shapes, true, wave, width, reset, previousWave, command, widthText, widthTextSize);
}

// Seven bands of 1/7, each giving the engine code stored in command.type. The codes do not follow
// the band order, so the table entry, not the band index, decides the code.
const char* ParamSelectors::lfoWaveSelect(float wave, EngineCommand& command)
{
    const LfoWave& selected = rangeOf(kLfoWaves, ParamValueCurves::clampUnit(wave));
    command.type = selected.code;
    return selected.text;
}

} // namespace tarn
