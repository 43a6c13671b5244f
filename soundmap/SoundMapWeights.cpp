/*
 * Keeps the four weights in one shared object and maps the dialog's key strings to its atomic
 * members, so get and set share one lookup.
 */
#include "soundmap/SoundMapWeights.h"

namespace tarn {

SoundMapWeights& SoundMapWeights::shared()
{
    // A function-local static, so the first call creates it exactly once even when threads race.
    static SoundMapWeights weights;
    return weights;
}

SoundMapWeights::Values SoundMapWeights::read() const
{
    // Four separate relaxed loads: a set that falls between them can show in some values and not
    // in others.
    return {inst.load(std::memory_order_relaxed),
            att.load(std::memory_order_relaxed),
            par.load(std::memory_order_relaxed),
            matx.load(std::memory_order_relaxed)};
}

SoundMapWeights::Member SoundMapWeights::memberFor(const std::string& key)
{
    struct Entry
    {
        const char* key;
        Member weight;
    };
    static constexpr Entry kTable[] = {
        {kInstKey, &SoundMapWeights::inst},
        {kAttKey, &SoundMapWeights::att},
        {kParKey, &SoundMapWeights::par},
        {kMatxKey, &SoundMapWeights::matx},
    };
    // Keys are compared exactly, case included, so "inst" finds nothing and get and set return
    // false.
    for (const Entry& e : kTable)
        if (key == e.key)
            return e.weight;
    return nullptr;
}

bool SoundMapWeights::get(const std::string& key, float& value) const
{
    const Member weight = memberFor(key);
    if (weight == nullptr)
        return false;
    value = (this->*weight).load(std::memory_order_relaxed);
    return true;
}

bool SoundMapWeights::set(const std::string& key, float value)
{
    const Member weight = memberFor(key);
    if (weight == nullptr)
        return false;
    (this->*weight).store(value, std::memory_order_relaxed);
    return true;
}

void SoundMapWeights::reset()
{
    inst.store(kInitial.inst);
    att.store(kInitial.att);
    par.store(kInitial.par);
    matx.store(kInitial.matx);
}

} // namespace tarn
