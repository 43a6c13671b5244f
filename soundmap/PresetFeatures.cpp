#include "soundmap/PresetFeatures.h"

#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "plugin/process/ProcessLockImpl.h"
#include "soundmap/SoundMapWeights.h"

#include <cstdint>

namespace tarn {

namespace {

// What the plug-in had loaded before the walk.
struct CurrentSound
{
    PresetId position;
    PresetRecord record;
};

CurrentSound keepCurrentSound(ISoundMapSupport& support)
{
    return {support.getCurrentPresetId(), support.getCurrentPreset()};
}

// Loading the position first brings back its names and counts; the record
// then brings back every value, edits not yet saved included.
void restoreCurrentSound(ISoundMapSupport& support, const CurrentSound& kept)
{
    if (kept.position != kNoPresetId)
        support.loadPresetById(kept.position);
    support.setCurrentPreset(kept.record);
}

// Between the walk's first load and the return of the plug-in's sound, the
// host's state calls are given the kept sound.
class KeptForHost
{
public:
    KeptForHost(ISoundMapSupport& s, const PresetRecord& kept) : support(s) { support.walkBegins(kept); }
    ~KeptForHost() { support.walkEnds(); }
    KeptForHost(const KeptForHost&) = delete;
    KeptForHost& operator=(const KeptForHost&) = delete;

private:
    ISoundMapSupport& support;
};

void appendScaled(std::vector<float>& features, const std::vector<float>& block, float scale)
{
    for (float v : block)
        features.push_back(v * scale);
}

void describePreset(ISoundMapSupport& support, PresetId id, std::vector<PresetMapRecord>& records,
                    FeatureVectors& features, std::vector<float>& block)
{
    // Read once, before anything of this preset: a change made meanwhile
    // applies from the next preset on.
    const SoundMapWeights::Values weights = SoundMapWeights::shared().read();
    support.loadPresetById(id);
    // The category travels as a 16-bit value.
    const int type = static_cast<int16_t>(support.getCategoryById(id));

    std::vector<float> vector;
    appendTypeFeatures(vector, type, weights.inst);
    PresetRecord copy = support.getCurrentPreset();
    support.normalizePreset(copy);
    block.clear();
    support.noOpMapHook(block, copy);
    appendScaled(vector, block, weights.matx);
    block.clear();
    support.appendFeatureVector(block, copy);
    appendScaled(vector, block, weights.par);

    PresetMapRecord record;
    record.presetId = id;
    record.instrumentType = type;
    PresetMapRecord::storeName(record.name, support.getPresetNameById(id));
    PresetMapRecord::storeName(record.bankName, support.getBankNameById(id));

    features.push_back(std::move(vector));
    records.push_back(record);
}

} // namespace

void appendTypeFeatures(std::vector<float>& features, int type, float inst)
{
    for (int k = 0; k < kTypeFeatureCount; ++k)
        features.push_back(k == type ? kTypeFeatureScale * inst : 0.0f);
}

bool buildPresetFeatures(std::vector<PresetMapRecord>& records, ISoundMapSupport& support, FeatureVectors& features,
                         const StopRequest& stop)
{
    ProcessLockImpl::Hold hold(*support.getProcessLock());
    records.clear();
    const CurrentSound kept = keepCurrentSound(support);
    const KeptForHost forHost(support, kept.record);
    bool complete = true;
    bool loadedAny = false;
    try
    {
        std::vector<float> block;
        for (PresetId id = support.getNextPresetId(kNoPresetId); id != kNoPresetId; id = support.getNextPresetId(id))
        {
            if (stop && stop())
            {
                complete = false;
                break;
            }
            loadedAny = true;
            describePreset(support, id, records, features, block);
        }
    }
    catch (...)
    {
        restoreCurrentSound(support, kept);
        throw;
    }
    if (loadedAny)
        restoreCurrentSound(support, kept);
    return complete;
}

} // namespace tarn
