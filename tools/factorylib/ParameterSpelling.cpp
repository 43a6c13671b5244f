/*
 * Turns a recipe's text for one parameter into the stored record value. toStored tries the unit
 * table first, then the coarse-tune pair, the choice table and the switch list, and last a
 * unitless plain number, so an identifier found in an earlier table never reaches a later one. A
 * number with a unit is found by searching the 0..1 stored range of the plug-in's own curve, and
 * it is refused when the curve cannot come close enough. The matrix functions map respelled editor
 * menu labels to stored whole numbers and amounts.
 */
#include "tools/factorylib/ParameterSpelling.h"

#include "plugin/params/ParamValueCurves.h"
#include "uidata/rows/ChoiceListRows.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

namespace tarn::factory {

namespace {

using Settings = ParameterSpelling::Settings;
// The engine value a stored value gives, in the recipe's unit.
using Curve = std::function<double(float stored, const Settings& settings)>;

// Playback of a whole motion curve at speed 1: 384 points at 0.024 points
// per 44-sample block at 44.1 kHz.
constexpr double kCurveSecondsAtSpeedOne = 384.0 / 0.024 * 44.0 / 44100.0;
// AMOUNT is linear in the stored value: stored 0.5 spells 54st and stored 1 spells 108st.
constexpr double kContourSemitones = 108.0;
// The pitch bend wheel's range at its stored 1.0.
constexpr double kBendSemitones = 12.0;

// A setting that is absent, or spelled anything other than "on", counts as off.
bool isOn(const Settings& settings, const char* id)
{
    const auto it = settings.find(id);
    return it != settings.end() && it->second == "on";
}

// The curve also reports a second value through its reference argument, and only the returned
// value is kept.
float display(float (*curve)(float, float&), float x)
{
    float ignored = 0.0f;
    return curve(x, ignored);
}

// A gain of zero or below gives -1000 dB instead of a log of zero, so inverse always has a finite
// number to compare. SOFT_DIST in the same sound changes the curve, so the same dB can stand for a
// different stored value.
double levelDb(float x, const Settings& settings)
{
    const float gain = ParamValueCurves::levelGainCurve(x, isOn(settings, "SOFT_DIST") ? 1.0f : 0.0f);
    return gain > 0.0f ? 20.0 * std::log10(gain) : -1000.0;
}

struct UnitSpelling
{
    const char* id;
    const char* unit;
    Curve curve;
};

// The table is built once on the first call, and toStored searches it before any other table.
const std::vector<UnitSpelling>& unitSpellings()
{
    static const std::vector<UnitSpelling> spellings = {
        {"VOLUME",
         "dB",
         [](float x, const Settings&) {
             // The gain is floored at 1e-9, so the lowest value VOLUME reaches is -180 dB.
             return 20.0 * std::log10(std::max(1e-9f, ParamValueCurves::levelGainCurve(x, 0.0f)));
         }},
        {"LEVEL_OSC1", "dB", levelDb},
        {"LEVEL_OSC2", "dB", levelDb},
        {"LEVEL_OSC3", "dB", levelDb},
        {"LEVEL_NOISE", "dB", levelDb},
        {"LEVEL_EXT", "dB", levelDb},
        {"PORTAMENTO", "ms", [](float x, const Settings&) { return display(ParamValueCurves::glideTimeCurve, x); }},
        {"SPEED_CHORUS", "Hz", [](float x, const Settings&) { return ParamValueCurves::chorusRateCurve(x); }},
        {"SPEED_DELAI_LEFT", "ms", [](float x, const Settings&) { return ParamValueCurves::delayTimeCurve(x); }},
        {"SPEED_DELAI_RIGHT", "ms", [](float x, const Settings&) { return ParamValueCurves::delayTimeCurve(x); }},
        {"FINE_OSC2",
         "ct",
         [](float x, const Settings&) { return 1200.0 * std::log2(ParamValueCurves::fineTuneRatio(x)); }},
        {"FINE_OSC3",
         "ct",
         [](float x, const Settings&) { return 1200.0 * std::log2(ParamValueCurves::fineTuneRatio(x)); }},
        {"TUNE",
         "ct",
         [](float x, const Settings&) { return 1200.0 * std::log2(ParamValueCurves::masterTuneRatio(x)); }},
        {"CUT_OFF", "Hz", [](float x, const Settings&) { return display(ParamValueCurves::cutoffCurve, x); }},
        {"AMOUNT", "st", [](float x, const Settings&) { return kContourSemitones * x; }},
        {"PITCH_BEND_COARSE", "st", [](float x, const Settings&) { return kBendSemitones * x; }},
        {"TEMPS_ATTAQUE_VCF",
         "ms",
         [](float x, const Settings&) { return display(ParamValueCurves::vcfAttackCurve, x); }},
        {"TEMPS_DECAY_VCF", "ms", [](float x, const Settings&) { return display(ParamValueCurves::vcfDecayCurve, x); }},
        {"TEMPS_ATTAQUE_VCA",
         "ms",
         [](float x, const Settings&) { return display(ParamValueCurves::vcaAttackCurve, x); }},
        {"TEMPS_DECAY_VCA", "ms", [](float x, const Settings&) { return display(ParamValueCurves::vcaDecayCurve, x); }},
        {"LEVEL_SUSTAIN_VCF",
         "%",
         [](float x, const Settings&) { return 100.0 * display(ParamValueCurves::sustainCurve, x); }},
        {"LEVEL_SUSTAIN_VCA",
         "%",
         [](float x, const Settings&) { return 100.0 * display(ParamValueCurves::sustainCurve, x); }},
        {"LFO_RATE", "Hz", [](float x, const Settings&) { return ParamValueCurves::lfoRateCurve(x); }},
        // The step time falls as the speed rises.
        {"ARP_SPEED", "ms", [](float x, const Settings&) { return -ParamValueCurves::delayTimeCurve(1.0f - x); }},
        {"COURBE1_SPEED",
         "s",
         [](float x, const Settings&) { return -kCurveSecondsAtSpeedOne / std::pow(8.0, 2.0 * x - 1.0); }},
        {"COURBE2_SPEED",
         "s",
         [](float x, const Settings&) { return -kCurveSecondsAtSpeedOne / std::pow(8.0, 2.0 * x - 1.0); }},
        {"COURBE3_SPEED",
         "s",
         [](float x, const Settings&) { return -kCurveSecondsAtSpeedOne / std::pow(8.0, 2.0 * x - 1.0); }},
        {"COURBE4_SPEED",
         "s",
         [](float x, const Settings&) { return -kCurveSecondsAtSpeedOne / std::pow(8.0, 2.0 * x - 1.0); }},
    };
    return spellings;
}

// Curves that fall as the stored value rises are given negated above; the
// spelled number is negated the same way for them.
bool negatedUnit(const char* id)
{
    // Only identifiers in the unit table reach this test. Example: COURBE1_SPEED 4s becomes the
    // target -4; stored 0 gives about -127.7 s, 0.5 about -16.0 s and 1 about -2.0 s, so the
    // search climbs toward 1 for shorter times.
    const std::string name = id;
    return name == "ARP_SPEED" || name.rfind("COURBE", 0) == 0;
}

// A stepped parameter spelled by name. When stored is empty, each name gets the middle of its
// equal share of 0..1.
struct ChoiceSpelling
{
    const char* id;
    std::vector<const char*> names; // in rising order of the stored value
    std::vector<float> stored;      // empty: the middle of equal ranges
};

const std::vector<ChoiceSpelling>& choiceSpellings()
{
    static const std::vector<ChoiceSpelling> spellings = {
        {"RANGE_OSC1", {"low", "32'", "16'", "8'", "4'", "2'"}, {}},
        {"RANGE_OSC2", {"low", "32'", "16'", "8'", "4'", "2'"}, {}},
        {"RANGE_OSC3", {"lowmono", "low", "32'", "16'", "8'", "4'", "2'"}, {}},
        {"WAVE_OSC1", {"tri", "sawtri", "saw", "square", "wide", "narrow"}, {}},
        {"WAVE_OSC2", {"tri", "sawtri", "saw", "square", "wide", "narrow"}, {}},
        {"WAVE_OSC3", {"tri", "invsaw", "saw", "square", "wide", "narrow"}, {}},
        {"LFO_WAVE_EXT", {"sine", "sawdown", "sawup", "square", "noise", "sh", "triangle"}, {}},
        {"ARP_MODE", {"played", "random", "updown", "down", "up"}, {}},
        {"ARP_HOLD", {"off", "chord", "latch"}, {0.0f, 0.5f, 1.0f}},
        // retrigger: every note restarts the envelopes; legato: later notes of
        // a phrase glide on; fingered: the same, the first note without glide.
        {"MODE_LEGATO", {"retrigger", "legato", "fingered"}, {0.0f, 0.5f, 1.0f}},
        {"ON_EXT", {"off", "feedback", "input"}, {0.0f, 0.5f, 1.0f}},
        {"MODE_ZONE", {"low", "high", "last"}, {0.0f, 1.0f, 2.0f}},
        {"NBR_VOIES", {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"TYPE_CHORUS", {"1", "2", "3"}, {}},
        {"ARP_OCTAVE", {"1", "2", "3", "4", "5"}, {}},
        {"ARP_REPEAT", {"1", "2", "3", "4", "5"}, {}},
    };
    return spellings;
}

// Two-state parameters, spelled on or off and stored as 1 and 0.
const char* const kSwitches[] = {
    "ON_GLIDE",     "ON_RELEASE",   "PEDAL_GLIDE",  "PEDAL_RELEASE",   "ON_A440",           "ARP_SYNC",
    "ARP_PLAY",     "ON_CHORUS",    "ON_DELAI",     "SYNC_DELAI",      "PITCH_BEND_ACTIF",  "KEYB_OSC3",
    "KEYB_OSC2",    "MODUL_OSC",    "SYNCHRO_OSC1", "ON_OSC1",         "ON_OSC2",           "ON_OSC3",
    "ON_NOISE",     "ON_ROSE",      "MODUL_FILTRE", "KEYB_FOLLOW1_ON", "KEYB_FOLLOW2_ON",   "POLY_ON",
    "UNISSON_ON",   "SOFT_DIST",    "LFO_SYNC",     "FORMANT_LFO_ON",  "ON_FORMANT_FILTER", "COURBE1_LOOP",
    "COURBE2_LOOP", "COURBE3_LOOP", "COURBE4_LOOP",
};

// A menu label of the editor as a recipe writes it: capitals, and one "_"
// for every run of other characters ("Mod. Wheel" is MOD_WHEEL, "EG VCF
// Att." is EG_VCF_ATT).
std::string spelledLabel(const char* label)
{
    std::string spelled;
    bool gap = false;
    for (const char* c = label; *c != '\0'; ++c)
    {
        if (std::isalnum(static_cast<unsigned char>(*c)))
        {
            // A gap before the first kept character adds nothing, and a gap at the end is never
            // followed by a character, so no leading or trailing "_" appears.
            if (gap && !spelled.empty())
                spelled += '_';
            spelled += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            gap = false;
        }
        else
        {
            gap = true;
        }
    }
    return spelled;
}

// The number and unit of text such as "1800Hz" or "-6dB".
bool splitNumber(const std::string& text, double& number, std::string& unit)
{
    // strtod takes the longest leading number and the rest, possibly empty, is the unit: "-6dB"
    // gives -6 and "dB", "0.5" gives an empty unit, and "Hz" fails.
    const char* begin = text.c_str();
    char* end = nullptr;
    number = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(number))
        return false;
    unit = end;
    return true;
}

// The stored value in 0..1 whose curve value is nearest `target`; the curve
// does not fall as the stored value rises.
float inverse(const Curve& curve, const Settings& settings, double target)
{
    // A target below the curve's value at 0, or above its value at 1, returns that end, and
    // unitValue then judges whether the end is close enough.
    float low = 0.0f;
    float high = 1.0f;
    if (curve(low, settings) >= target)
        return low;
    if (curve(high, settings) <= target)
        return high;
    // Each halving keeps the curve below the target at low and at or above it at high. The final
    // line picks whichever end gives the nearer curve value.
    for (int i = 0; i < 48; ++i)
    {
        const float middle = 0.5f * (low + high);
        if (curve(middle, settings) < target)
            low = middle;
        else
            high = middle;
    }
    return target - curve(low, settings) <= curve(high, settings) - target ? low : high;
}

bool unitValue(const UnitSpelling& spelling, const std::string& text, const Settings& settings, float& stored,
               std::string& error)
{
    double number = 0.0;
    std::string unit;
    if (!splitNumber(text, number, unit) || unit != spelling.unit)
    {
        error = std::string(spelling.id) + " takes a number in " + spelling.unit + ", not \"" + text + "\"";
        return false;
    }
    // The recipe's number is flipped for the negated curves, so it matches the curve.
    const double target = negatedUnit(spelling.id) ? -number : number;
    stored = inverse(spelling.curve, settings, target);
    // Worked tolerance for the check below: a 1000 Hz target passes within 5 Hz, and a 1 ms target
    // within 0.01 ms.
    const double reached = spelling.curve(stored, settings);
    // Within half a percent, or a hundredth of the unit near zero.
    if (std::fabs(reached - target) > std::max(0.005 * std::fabs(target), 0.01))
    {
        const double low = spelling.curve(0.0f, settings);
        const double high = spelling.curve(1.0f, settings);
        // The range is shown in the recipe's sign: for a negated curve the ends swap and flip, so
        // an internal -127.7 .. -2.0 prints as 2.0 .. 127.7.
        const double shownLow = negatedUnit(spelling.id) ? -high : low;
        const double shownHigh = negatedUnit(spelling.id) ? -low : high;
        error = std::string(spelling.id) + " " + text + " is outside " + std::to_string(shownLow) + " .. "
                + std::to_string(shownHigh) + " " + spelling.unit;
        return false;
    }
    return true;
}

bool coarseTune(const std::string& id, const std::string& text, const Settings& settings, float& stored,
                std::string& error)
{
    double number = 0.0;
    std::string unit;
    // Only whole numbers with the unit st pass: "7st" does, while "7.5st" and "7" do not.
    if (!splitNumber(text, number, unit) || unit != "st" || number != std::floor(number))
    {
        error = id + " takes whole semitones (st), not \"" + text + "\"";
        return false;
    }
    const auto range = settings.find("RANGE_OSC3");
    // Osc 3 spans 48 semitones each way when the same sound's RANGE_OSC3 is low or lowmono.
    // ACCORD_OSC2, and osc 3 with any other or unset range, span 12.
    const bool wide =
        id == "ACCORD_OSC3" && range != settings.end() && (range->second == "lowmono" || range->second == "low");
    const double span = wide ? 48.0 : 12.0;
    if (std::fabs(number) > span)
    {
        error = id + " " + text + " is outside -" + std::to_string(static_cast<int>(span)) + " .. "
                + std::to_string(static_cast<int>(span)) + " st";
        return false;
    }
    // The span maps linearly onto 0..1: 7st stores 19/24, about 0.792, with span 12, and 55/96,
    // about 0.573, with span 48; 0st stores 0.5 either way.
    stored = static_cast<float>((number + span) / (2.0 * span));
    return true;
}

} // namespace

bool ParameterSpelling::toStored(const std::string& id, const std::string& text, const Settings& settings,
                                 float& stored, std::string& error)
{
    for (const UnitSpelling& spelling : unitSpellings())
        if (id == spelling.id)
            return unitValue(spelling, text, settings, stored, error);
    if (id == "ACCORD_OSC2" || id == "ACCORD_OSC3")
        return coarseTune(id, text, settings, stored, error);
    for (const ChoiceSpelling& spelling : choiceSpellings())
    {
        if (id != spelling.id)
            continue;
        const std::size_t count = spelling.names.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            if (text != spelling.names[i])
                continue;
            // RANGE_OSC1 "8'" is index 3 of 6, so it stores 3.5/6, about 0.583; NBR_VOIES "16"
            // stores its listed 8.
            stored = spelling.stored.empty() ? static_cast<float>((static_cast<double>(i) + 0.5) / count)
                                             : spelling.stored[i];
            return true;
        }
        error = id + " is one of";
        for (const char* name : spelling.names)
            error += std::string(" ") + name;
        error += ", not \"" + text + "\"";
        return false;
    }
    for (const char* name : kSwitches)
    {
        if (id != name)
            continue;
        if (text == "on" || text == "off")
        {
            stored = text == "on" ? 1.0f : 0.0f;
            return true;
        }
        error = id + " is on or off, not \"" + text + "\"";
        return false;
    }
    // Any identifier not found above takes a unitless number stored as written, with no range
    // check here: "0.25" stores 0.25, and "1dB" fails.
    double number = 0.0;
    std::string unit;
    if (!splitNumber(text, number, unit) || !unit.empty())
    {
        error = id + " takes a plain number, not \"" + text + "\"";
        return false;
    }
    stored = static_cast<float>(number);
    return true;
}

bool ParameterSpelling::matrixSource(const std::string& name, int& value)
{
    // The first source whose respelled label equals name wins. No match returns false and leaves
    // value untouched.
    for (const ChoiceItemRow& row : kModulationSources)
        if (name == spelledLabel(row.label))
        {
            value = row.value;
            return true;
        }
    return false;
}

bool ParameterSpelling::matrixDestination(const std::string& name, bool curve, int& value)
{
    // With curve set, only rows flagged shortList can match; without it, any destination row can.
    for (const ModulationDestinationRow& row : kModulationDestinations)
        if (name == spelledLabel(row.label) && (row.shortList || !curve))
        {
            value = row.value;
            return true;
        }
    return false;
}

bool ParameterSpelling::matrixAmount(const std::string& text, float& stored, std::string& error)
{
    double number = 0.0;
    std::string unit;
    if (!splitNumber(text, number, unit) || !unit.empty() || number < -1.0 || number > 1.0)
    {
        error = "a matrix amount is a number from -1 to 1, not \"" + text + "\"";
        return false;
    }
    const Curve curve = [](float x, const Settings&) { return ParamValueCurves::matrixAmountCurve(x); };
    // The text is range-checked before this search, but no closeness check follows as in
    // unitValue, so a number the curve does not reach stores the nearer end of 0..1.
    stored = inverse(curve, {}, number);
    return true;
}

} // namespace tarn::factory
