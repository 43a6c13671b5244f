// The sound-attribute block of a preset record: ten floats (offsets
// 7140-7176) summarising how long, bright, noisy, fast, rich and ensemble-like
// a sound is, used by the sound map as features.
// Threads: compute and the lookups touch only the given record and may run
// on any thread that owns it; features and text allocate (UI or worker thread).
#pragma once

#include <string>
#include <vector>

namespace tarn {

struct PresetRecord;

class SoundAttributes
{
public:
    // Names of the six attributes the features and the text carry.
    static const char* names();

    // Fills the ten attribute floats from the record's parameters.
    static void compute(PresetRecord& record);
    // Sum of the stored amounts of the matrix slots routed to `destination`
    // (a MatrixDestination value) from a source other than "Off".
    static float matrixAmountForDestination(const PresetRecord& record, int destination);
    // Appends the six weighted attributes.
    static void appendFeatures(const PresetRecord& record, std::vector<float>& features);
    // The six weighted attributes times `factor`, "%e" each, joined by ", ".
    static std::string text(const PresetRecord& record, float factor);
};

} // namespace tarn
