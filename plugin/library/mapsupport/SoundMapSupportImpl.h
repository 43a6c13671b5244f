// The framework half of the sound-map interface: the table that maps sub-bank
// names to the browser's instrument classes, the feature vector built from the
// parameter walk, and the process lock the sound-map builder raises.
// Threads: constructed and destroyed with the plug-in; categoryOf and the
// feature vector on any non-audio thread (they only read).
#pragma once

#include "plugin/library/mapsupport/ISoundMapSupport.h"
#include "plugin/process/ProcessLockImpl.h"

#include <map>
#include <string>

namespace tarn {

class SoundMapSupportImpl : public ISoundMapSupport, public ProcessLockImpl
{
public:
    // The class of a sub-bank name that is not in the table.
    static constexpr int kUnknownCategory = 0;

    SoundMapSupportImpl();
    virtual ~SoundMapSupportImpl();

    // For each key from getNextParameter(-1) on, the record's value times the
    // key's weight. A value that is not finite counts as 0, so one damaged
    // record cannot poison the whole map.
    void appendFeatureVector(std::vector<float>& features, const PresetRecord& record) override;
    ProcessLockImpl* getProcessLock() override { return this; }

    // Instrument class 1-11 of a sub-bank name (exact, case-sensitive), else 0.
    int categoryOf(const std::string& subBankName) const;

protected:
    std::map<std::string, int> categories;
};

} // namespace tarn
