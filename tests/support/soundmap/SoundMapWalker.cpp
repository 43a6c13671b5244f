/*
 * Walks every preset of a sound-map interface while holding its process lock, loading each one and
 * copying out its id, category, record, two feature vectors and shortened names.
 */
#include "tests/support/soundmap/SoundMapWalker.h"

#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "plugin/process/ProcessLockImpl.h"

namespace tarn::test {

namespace {
constexpr std::size_t kNameLength = 24;
}

std::vector<SoundMapWalker::Entry> SoundMapWalker::walk(ISoundMapSupport& support, int limit)
{
    std::vector<Entry> entries;
    ProcessLockImpl* lock = support.getProcessLock();
    // The hold is taken before the first id is asked for, so every load below runs inside it;
    // isRaised after each load reports whether the lock still stands.
    ProcessLockImpl::Hold hold(*lock);
    // limit-- is tested only after the id check, so the limit counts visited presets; a limit of 0
    // visits none.
    for (PresetId id = support.getNextPresetId(kNoPresetId); id != kNoPresetId && limit-- > 0;
         id = support.getNextPresetId(id))
    {
        Entry e;
        e.id = id;
        support.loadPresetById(id);
        e.lockRaisedDuringLoad = lock->isRaised();
        e.category = support.getCategoryById(id);
        // The record is read after loadPresetById, so it holds that preset's values, and both
        // feature calls below fill from it.
        e.record = support.getCurrentPreset();
        support.noOpMapHook(e.secondFeatures, e.record);
        support.appendFeatureVector(e.features, e.record);
        // substr leaves names shorter than 24 characters whole.
        e.presetName = support.getPresetNameById(id).substr(0, kNameLength);
        e.bankName = support.getBankNameById(id).substr(0, kNameLength);
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace tarn::test
