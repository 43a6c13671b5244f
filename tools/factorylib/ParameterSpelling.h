// How a sound recipe spells the value of a parameter, and the stored value
// (the 0..1 record value, or the whole number of a stepped parameter) it
// stands for. Each parameter has one spelling:
//   - a number with the parameter's unit (Hz, ms, %, st, ct, dB, s), turned
//     into the stored value through the plug-in's own value curve;
//   - a name of a choice (saw, 8', up, ...) or on/off for a switch;
//   - a count (arpeggiator octaves and repeats, chorus type, voices);
//   - a plain number, stored as it is, for every other parameter.
// Units are checked: a parameter with a unit takes no plain number, so a
// recipe always says what it means.
// Threads: stateless; any thread.
#pragma once

#include <map>
#include <string>

namespace tarn::factory {

class ParameterSpelling
{
public:
    // The other settings of the same sound, by identifier, as spelled; some
    // spellings depend on them (levels on SOFT_DIST, osc 3's coarse tuning on
    // its range).
    using Settings = std::map<std::string, std::string>;

    // The stored value of `text` for parameter `id`; false with a message in
    // `error` when the text is not a spelling of that parameter.
    static bool toStored(const std::string& id, const std::string& text, const Settings& settings, float& stored,
                         std::string& error);

    // The matrix's source and destination values (the stored whole numbers)
    // by the labels of the editor's menus, spelled in capitals with "_" for
    // every run of other characters (PITCH_BEND, VCO12_FM, CUTOFF). A motion
    // curve (`curve` set) reaches only the destinations its menu offers.
    static bool matrixSource(const std::string& name, int& value);
    static bool matrixDestination(const std::string& name, bool curve, int& value);
    // A matrix slot's amount, -1..1 as the engine applies it.
    static bool matrixAmount(const std::string& text, float& stored, std::string& error);
};

} // namespace tarn::factory
