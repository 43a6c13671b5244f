/*
 * Builds the value text the editor shows for a parameter key. getParameterValueText looks the key
 * up in kTextEntries, reads the stored value through the descriptor table, and passes it with the
 * record to the entry's formatter, which writes into the object's buffer through print. The
 * adapters valueOnly, withRecord and choiceText bring the formatters to one signature. Some
 * formatters read other fields of the record (sync switches, oscillator 3 range, accord values) so
 * the text follows the current mode. Wave, width and range texts run the ParamSelectors functions
 * against a scratch EngineCommand that is thrown away, so only their text and any width rewrite
 * remain.
 */
#include "plugin/params/ParamValueText.h"

#include "engine/EngineCommand.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/ParamSelectors.h"
#include "plugin/params/ParamValueCurves.h"
#include "plugin/params/PresetRecord.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace tarn {

namespace {

using Curves = ParamValueCurves;

// Destination of one text: a bounded buffer.
struct Out
{
    char* text;
    std::size_t size;
};

// The printf format attribute lets GCC and Clang check each call's arguments against its format
// string.
void print(Out out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void print(Out out, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf writes at most size - 1 characters plus a terminator, so long output is cut off
    // rather than overrunning the buffer.
    std::vsnprintf(out.text, out.size, format, arguments);
    va_end(arguments);
}

// Texts of the five ranges below 0.2, 0.4, 0.6, 0.8 and from 0.8 on.
using FiveChoices = const char* const[5];

constexpr FiveChoices kArpModeTexts = {"key match ", "Random ", "backward-forward ", "decreasing ", "increassing"};
constexpr FiveChoices kArpOctaveTexts = {"1 octave  ", "2 octaves ", "3 octaves ", "4 octaves ", "5 octaves "};
constexpr FiveChoices kArpRepeatTexts = {"1 Repeat ", "2 Repeat ", "3 Repeat ", "4 Repeat ", "5 Repeat "};
// The comparisons happen in double, so a float 0.2f, which is slightly above 0.2, counts as the
// second range.
constexpr double kFiveChoiceBounds[] = {0.2, 0.4, 0.6, 0.8};

// Returns the text of the first bound that v is below. For example, v = 0.5 stops at 0.6, giving
// text 2. NaN is below no bound, so it gets the last text, as does any v of 0.8 or more.
const char* fiveChoice(const FiveChoices& texts, float v)
{
    int choice = 0;
    while (choice < 4 && !(static_cast<double>(v) < kFiveChoiceBounds[choice]))
        ++choice;
    return texts[choice];
}

// Hundredths of a semitone at the ends of the fine-tune range.
constexpr double kFineDownScale = 1781.71537451;
constexpr double kFineUpScale = 1681.71537451;
constexpr int kPitchBendSemitones = 12;
// Two sevenths: the two lowest of oscillator 3's seven equal positions.
constexpr float kLowRangesBelow = 0.2857143f; // oscillator 3's two low ranges

// A negative ratio shows as division by its magnitude: -2.5 gives "Tempo/2.5", 1 gives "Tempo" and
// 3 gives "Tempo*3.0".
void tempoText(Out out, float ratio)
{
    if (ratio < 0.0f)
        print(out, "Tempo/%.1f", -static_cast<double>(ratio));
    else if (ratio == 1.0f)
        print(out, "Tempo");
    else
        print(out, "Tempo*%.1f", static_cast<double>(ratio));
}

void levelText(Out out, float v)
{
    // The gain always comes from the table without soft clip, so the text tops out near 6.02 dB
    // (gain 2). v = 0.6 gives gain 1, shown as 0.00 dB. Zero, negative and NaN values take the
    // fixed text instead, since log10 of 0 would be minus infinity.
    if (v > 0.0f)
        print(out, "%.2f dB", 20.0 * std::log10(static_cast<double>(Curves::levelGainCurve(v, 0.0f))));
    else
        print(out, "-200 dB");
}

void wetDryText(Out out, float v)
{
    const double wet = static_cast<double>(v);
    // For example, v = 0.25 gives "Wet:25.00 % Dry:75.00 %".
    print(out, "Wet:%.2f %% Dry:%.2f %% ", wet * 100.0, (1.0 - wet) * 100.0);
}

void plainText(Out out, float v) { print(out, "%.2f ", static_cast<double>(v)); }

void glideText(Out out, float v)
{
    float display = 0.0f;
    Curves::glideTimeCurve(v, display);
    print(out, "%.2f ", static_cast<double>(display));
}

// Maps 0..1 to -5..5, with 0 at the centre.
void tuneText(Out out, float v) { print(out, "%.4f ", (static_cast<double>(v) - 0.5) * 10.0); }

void chorusRateText(Out out, float v) { print(out, "%.2f Hz", static_cast<double>(Curves::chorusRateCurve(v))); }

void delayText(Out out, float v, const PresetRecord& record)
{
    // With the delay sync switch at 0.5 or more, the same value shows as a tempo ratio instead of
    // milliseconds.
    if (record.SYNC_DELAI < 0.5f)
        print(out, "%.2f ms", static_cast<double>(Curves::delayTimeCurve(v)));
    else
        tempoText(out, Curves::tempoSyncRatio(v));
}

// Maps 0..1 to -1..1.
void bendText(Out out, float v) { print(out, "%.2f ", 2.0 * static_cast<double>(v) - 1.0); }

void modWheelText(Out out, float v)
{
    // Only an exact 0 gets the suffix.
    if (v == 0.0f)
        print(out, "%.2f no-modulation", static_cast<double>(v));
    else
        print(out, "%.2f ", static_cast<double>(v));
}

void fineText(Out out, float v)
{
    // Both ends show fixed texts. Between them, the ratio's distance from 1 is scaled: v = 0.25
    // gives a ratio of 0.9945, shown as about -9.7994 %.
    if (v == 0.0f)
        print(out, "-100 %%");
    else if (v < 0.5f)
        print(out, "-%.4f %%", (1.0 - static_cast<double>(Curves::fineTuneRatio(v))) * kFineDownScale);
    else if (v >= 1.0f)
        print(out, "+100 %%");
    else
        print(out, "+%.4f %% ", (static_cast<double>(Curves::fineTuneRatio(v)) - 1.0) * kFineUpScale);
}

void cutoffText(Out out, float v)
{
    float display = 0.0f;
    const float hertz = Curves::cutoffCurve(v, display);
    print(out, "%.2f : %.2f Hz", static_cast<double>(display), static_cast<double>(hertz));
}

void emphasisText(Out out, float v) { print(out, "%.2f ", static_cast<double>(v) * 10.0); }

void percentText(Out out, float v) { print(out, "%.2f %%", static_cast<double>(v) * 100.0); }

// Shows only the display milliseconds; the engine time the curve returns is discarded.
template <float (*curve)(float, float&)>
void envelopeText(Out out, float v)
{
    float displayMs = 0.0f;
    curve(v, displayMs);
    print(out, "%.2f ms", static_cast<double>(displayMs));
}

void vcaDecayText(Out out, float v)
{
    // Only an exact 1 shows "Note Hold"; every other value shows milliseconds.
    if (v == 1.0f)
        print(out, "Note Hold");
    else
        envelopeText<&Curves::vcaDecayCurve>(out, v);
}

void sustainText(Out out, float v)
{
    float display = 0.0f;
    Curves::sustainCurve(v, display);
    print(out, "%.2f ", static_cast<double>(display));
}

void lfoRateText(Out out, float v, const PresetRecord& record)
{
    if (record.LFO_SYNC < 0.5f)
        print(out, "%.2f Hz", static_cast<double>(Curves::lfoRateCurve(v)));
    else
        tempoText(out, Curves::tempoSyncRatio(v));
}

void matrixAmountText(Out out, float v) { print(out, "%.4f ", static_cast<double>(Curves::matrixAmountCurve(v))); }

void arpSpeedText(Out out, float v, const PresetRecord& record)
{
    // The value is flipped before either curve, so raising the control shortens the step. For
    // example, v = 0.9 becomes 0.1, which shows about 100 ms.
    const float reversed = 1.0f - v;
    if (record.ARP_SYNC < 0.5f)
        print(out, "%.2f ms ", static_cast<double>(Curves::delayTimeCurve(reversed)));
    else
        tempoText(out, Curves::tempoSyncRatioReversed(reversed));
}

void pitchBendCoarseText(Out out, float v)
{
    // Rounds 0..12 to the nearest whole number by adding 0.5 and truncating: v = 0.55 gives 7.1,
    // which becomes 7.
    const int semitones = static_cast<int>(Curves::clampUnit(v) * kPitchBendSemitones + 0.5f);
    print(out, "%.2d semi tone", semitones);
}

void semitoneText(Out out, float coarse, int span)
{
    print(out, "%d semi-tone", ParamSelectors::semitoneOffset(coarse, span));
}

// Every text handler gets the stored value and the record.
using TextFunction = void (*)(Out out, float v, PresetRecord& record);

struct TextEntry
{
    int key;
    TextFunction function;
};

template <void (*format)(Out, float)>
void valueOnly(Out out, float v, PresetRecord&)
{
    format(out, v);
}

template <void (*format)(Out, float, const PresetRecord&)>
void withRecord(Out out, float v, PresetRecord& record)
{
    format(out, v, record);
}

template <const FiveChoices& texts>
void choiceText(Out out, float v, PresetRecord&)
{
    print(out, "%s", fiveChoice(texts, v));
}

// Wave selection without reset: the width rule of the shown shape applies.
void wave1Width(Out out, float, PresetRecord& r)
{
    // Passing the stored wave as both the current and the previous shape, with reset off, leaves
    // the shape alone; only the shape's width rule applies, and the width text goes straight into
    // out.
    EngineCommand scratch;
    ParamSelectors::oscWaveSelect(r.WAVE_OSC1, r.WIDTH_OSC1, false, r.WAVE_OSC1, scratch, out.text, out.size);
}

void wave2Width(Out out, float, PresetRecord& r)
{
    EngineCommand scratch;
    ParamSelectors::oscWaveSelect(r.WAVE_OSC2, r.WIDTH_OSC2, false, r.WAVE_OSC2, scratch, out.text, out.size);
}

void wave3Width(Out out, float, PresetRecord& r)
{
    EngineCommand scratch;
    ParamSelectors::osc3WaveSelect(r.WAVE_OSC3, r.WIDTH_OSC3, false, r.WAVE_OSC3, scratch, out.text, out.size);
}

void wave1Shape(Out out, float, PresetRecord& r)
{
    EngineCommand scratch;
    // A null width buffer means only the returned shape text is printed.
    print(out, "%s", ParamSelectors::oscWaveSelect(r.WAVE_OSC1, r.WIDTH_OSC1, false, r.WAVE_OSC1, scratch, nullptr, 0));
}

void wave2Shape(Out out, float, PresetRecord& r)
{
    EngineCommand scratch;
    print(out, "%s", ParamSelectors::oscWaveSelect(r.WAVE_OSC2, r.WIDTH_OSC2, false, r.WAVE_OSC2, scratch, nullptr, 0));
}

void wave3Shape(Out out, float, PresetRecord& r)
{
    EngineCommand scratch;
    print(
        out, "%s", ParamSelectors::osc3WaveSelect(r.WAVE_OSC3, r.WIDTH_OSC3, false, r.WAVE_OSC3, scratch, nullptr, 0));
}

void range1Text(Out out, float v, PresetRecord&)
{
    EngineCommand scratch;
    // Oscillator 1 has no accord field, so the coarse value is fixed at the centre.
    print(out, "%s", ParamSelectors::oscRangeSelect(v, 0.5f, scratch));
}

void range2Text(Out out, float v, PresetRecord& r)
{
    EngineCommand scratch;
    print(out, "%s", ParamSelectors::oscRangeSelect(v, r.ACCORD_OSC2, scratch));
}

void range3Text(Out out, float v, PresetRecord& r)
{
    EngineCommand scratch;
    print(out, "%s", ParamSelectors::osc3RangeSelect(v, r.ACCORD_OSC3, scratch));
}

void accord2Text(Out out, float v, PresetRecord&) { semitoneText(out, v, 24); }

// Oscillator 3's two low ranges widen the offset span from 24 to 96 semitones.
void accord3Text(Out out, float v, PresetRecord& r) { semitoneText(out, v, r.RANGE_OSC3 < kLowRangesBelow ? 96 : 24); }

void lfoWaveText(Out out, float, PresetRecord& r)
{
    // Both LFO wave keys show the extended wave field, and the passed value is ignored.
    EngineCommand scratch;
    print(out, "%s", ParamSelectors::lfoWaveSelect(r.LFO_WAVE_EXT, scratch));
}

// The parameters that have a value text.
constexpr TextEntry kTextEntries[] = {
    {param::VOLUME, valueOnly<levelText>},
    {param::PORTAMENTO, valueOnly<glideText>},
    {param::TUNE, valueOnly<tuneText>},
    {param::DETUNE_VOIES, valueOnly<plainText>},
    {param::SPEED_CHORUS, valueOnly<chorusRateText>},
    {param::DEPTH_CHORUS, valueOnly<plainText>},
    {param::DRY_WET_CHORUS, valueOnly<wetDryText>},
    {param::SPEED_DELAI_LEFT, withRecord<delayText>},
    {param::DEPTH_DELAI_LEFT, valueOnly<plainText>},
    {param::SPEED_DELAI_RIGHT, withRecord<delayText>},
    {param::DEPTH_DELAI_RIGHT, valueOnly<plainText>},
    {param::DRY_WET_DELAI, valueOnly<wetDryText>},
    {param::PITCH_WHEEL_CONTROL, valueOnly<bendText>},
    {param::MODULATION_WHEEL_CONTROL, valueOnly<modWheelText>},
    {param::MIXE_MODULATION, valueOnly<plainText>},
    {param::FINE_OSC2, valueOnly<fineText>},
    {param::FINE_OSC3, valueOnly<fineText>},
    {param::LEVEL_OSC1, valueOnly<levelText>},
    {param::LEVEL_OSC2, valueOnly<levelText>},
    {param::LEVEL_OSC3, valueOnly<levelText>},
    {param::WIDTH_OSC1, wave1Width},
    {param::WIDTH_OSC2, wave2Width},
    {param::WIDTH_OSC3, wave3Width},
    {param::LEVEL_NOISE, valueOnly<levelText>},
    {param::LEVEL_EXT, valueOnly<levelText>},
    {param::CUT_OFF, valueOnly<cutoffText>},
    {param::EMPHASIS, valueOnly<emphasisText>},
    {param::AMOUNT, valueOnly<percentText>},
    {param::TEMPS_ATTAQUE_VCF, valueOnly<envelopeText<&Curves::vcfAttackCurve>>},
    {param::TEMPS_DECAY_VCF, valueOnly<envelopeText<&Curves::vcfDecayCurve>>},
    {param::LEVEL_SUSTAIN_VCF, valueOnly<sustainText>},
    {param::TEMPS_ATTAQUE_VCA, valueOnly<envelopeText<&Curves::vcaAttackCurve>>},
    {param::TEMPS_DECAY_VCA, valueOnly<vcaDecayText>},
    {param::LEVEL_SUSTAIN_VCA, valueOnly<sustainText>},
    {param::LFO_RATE, withRecord<lfoRateText>},
    {param::matrixAmount(0), valueOnly<matrixAmountText>},
    {param::matrixAmount(1), valueOnly<matrixAmountText>},
    {param::matrixAmount(2), valueOnly<matrixAmountText>},
    {param::matrixAmount(3), valueOnly<matrixAmountText>},
    {param::matrixAmount(4), valueOnly<matrixAmountText>},
    {param::matrixAmount(5), valueOnly<matrixAmountText>},
    {param::matrixAmount(6), valueOnly<matrixAmountText>},
    {param::matrixAmount(7), valueOnly<matrixAmountText>},
    {param::ARP_MODE, choiceText<kArpModeTexts>},
    {param::ARP_SPEED, withRecord<arpSpeedText>},
    {param::ARP_OCTAVE, choiceText<kArpOctaveTexts>},
    {param::ARP_REPEAT, choiceText<kArpRepeatTexts>},
    {param::PITCH_BEND_COARSE, valueOnly<pitchBendCoarseText>},
    {param::RANGE_OSC1, range1Text},
    {param::RANGE_OSC2, range2Text},
    {param::RANGE_OSC3, range3Text},
    {param::WAVE_OSC1, wave1Shape},
    {param::WAVE_OSC2, wave2Shape},
    {param::WAVE_OSC3, wave3Shape},
    {param::ACCORD_OSC2, accord2Text},
    {param::ACCORD_OSC3, accord3Text},
    {param::LFO_WAVE, lfoWaveText},
    {param::LFO_WAVE_EXT, lfoWaveText},
};

} // namespace

ParamValueText::ParamValueText(const ParamDescriptorTable& descriptors) : table(descriptors) { text[0] = '\0'; }

const char* ParamValueText::getParameterValueText(int key, PresetRecord& record)
{
    // Cleared first, so a key with no entry returns the empty text.
    text[0] = '\0';
    for (const TextEntry& entry : kTextEntries)
    {
        if (entry.key != key)
            continue;
        // The value is read only after a key matches, so unknown keys never reach the descriptor
        // table.
        const float v = table.getValue(key, record);
        entry.function(Out{text, sizeof(text)}, v, record);
        break;
    }
    return text;
}

} // namespace tarn
