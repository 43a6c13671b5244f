/*
 * Derives a record's ten-slot sound-attribute block from its parameters and exposes six of the
 * slots as weighted features or a comma-joined text. compute writes every slot, each clamped to
 * 0..1, with slots 4 and 7 set to 0. appendFeatures and text only read the stored block, so they
 * reflect the last compute or whatever the record was loaded with. Both readers follow the order
 * of kFeatures, which names lists.
 */
#include "plugin/params/SoundAttributes.h"

#include <algorithm>
#include <cstdio>

#include "plugin/params/MatrixRouteMap.h"
#include "plugin/params/PresetRecord.h"

namespace tarn {

namespace {

constexpr float kThird = 0.33333334f;
constexpr float kActiveLevel = 0.3f;
constexpr float kModulatedAmount = 0.3f;
// Only the first eight matrix slots are summed; the spare twelve are never read here.
constexpr int kSlotsWithParameters = 8;

// Attribute places in the block.
enum Attribute : int
{
    kLong = 0,
    kBrilliant = 1,
    kNoisy = 2,
    kFast = 3,
    kUnused4 = 4,
    kWaveform = 5,
    kEnsemble = 6,
    kUnused7 = 7,
    kArpeggio = 8,
    kSynced = 9,
};

// Pulse-width destinations that make an oscillator count as modulated.
constexpr int kOsc1Widths[] = {29, 1, 30};
// This list shares 29 and 30 with the first list, and 30 also appears in the third, so one slot
// routed there counts toward each oscillator that lists it.
constexpr int kOsc2Widths[] = {29, 4, 30};
constexpr int kOsc3Widths[] = {30, 7};

// Feature weights of the six named attributes.
struct Feature
{
    int attribute;
    float weight;
};
constexpr Feature kFeatures[] = {
    {kLong, 1.0f},
    {kBrilliant, 1.0f},
    {kNoisy, 0.8f},
    {kFast, 0.9f},
    {kWaveform, 0.6f},
    {kEnsemble, 0.3f},
};

float unit(float value) { return std::min(1.0f, std::max(0.0f, value)); }

template <std::size_t N>
float widthModulation(const PresetRecord& record, const int (&destinations)[N])
{
    float sum = 0.0f;
    for (int destination : destinations)
        sum += SoundAttributes::matrixAmountForDestination(record, destination);
    return sum;
}

} // namespace

const char* SoundAttributes::names() { return "SALong, SABrilliant, SANoisy, SAFast, SAWaveform, SAEnsemble"; }

// Sums the amounts of slots whose destination float equals the number exactly and whose source is
// not off. Two such slots with amounts 0.2 and 0.25 give 0.45.
float SoundAttributes::matrixAmountForDestination(const PresetRecord& record, int destination)
{
    float sum = 0.0f;
    for (int slot = 0; slot < kSlotsWithParameters; ++slot)
    {
        const auto& cell = record.matrix[slot];
        if (cell.destination == static_cast<float>(destination)
            && cell.source != static_cast<float>(MatrixRouteMap::kSourceOff))
            sum += cell.amount;
    }
    return sum;
}

void SoundAttributes::compute(PresetRecord& record)
{
    float* a = record.soundAttributes;
    a[kLong] = unit(std::max(record.TEMPS_ATTAQUE_VCA, record.TEMPS_DECAY_VCA));
    a[kBrilliant] = unit(record.CUT_OFF);
    a[kNoisy] = unit(record.LEVEL_NOISE);
    a[kFast] = unit(1.0f - record.TEMPS_ATTAQUE_VCA);
    a[kUnused4] = 0.0f;
    a[kWaveform] = unit((record.WAVE_OSC1 + record.WAVE_OSC2 + record.WAVE_OSC3) * kThird);

    const float levels[3] = {record.LEVEL_OSC1, record.LEVEL_OSC2, record.LEVEL_OSC3};
    const float modulation[3] = {widthModulation(record, kOsc1Widths),
                                 widthModulation(record, kOsc2Widths),
                                 widthModulation(record, kOsc3Widths)};
    int active = 0;
    int modulated = 0;
    // An oscillator is active when its level is above 0.3, and only an active one counts as
    // modulated, when its summed width amount exceeds 0.3.
    for (int osc = 0; osc < 3; ++osc)
    {
        if (levels[osc] > kActiveLevel)
        {
            ++active;
            if (modulation[osc] > kModulatedAmount)
                ++modulated;
        }
    }
    // Levels 0.5, 0.5 and 0.1 with no modulation and ON_CHORUS 1 give 0 + 1 + 1 = 2, so the
    // attribute is 2/3.
    const float ensemble = (modulated >= 1 ? 1.0f : 0.0f) + (active >= 2 ? 1.0f : 0.0f) + record.ON_CHORUS;
    a[kEnsemble] = unit(ensemble * kThird);
    a[kUnused7] = 0.0f;
    a[kArpeggio] = unit(record.ARP_PLAY);
    a[kSynced] = unit((record.SYNC_DELAI + record.LFO_SYNC + record.ARP_SYNC) * kThird);
}

void SoundAttributes::appendFeatures(const PresetRecord& record, std::vector<float>& features)
{
    for (const Feature& feature : kFeatures)
        features.push_back(record.soundAttributes[feature.attribute] * feature.weight);
}

std::string SoundAttributes::text(const PresetRecord& record, float factor)
{
    std::string joined;
    char number[64];
    for (const Feature& feature : kFeatures)
    {
        if (!joined.empty())
            joined += ", ";
        // An attribute of 0.5 with weight 0.8 and factor 1 is written as 4.000000e-01.
        std::snprintf(number,
                      sizeof(number),
                      "%e",
                      static_cast<double>(record.soundAttributes[feature.attribute] * feature.weight * factor));
        joined += number;
    }
    return joined;
}

} // namespace tarn
