// The four weights that scale the blocks of a preset's feature vector: one
// process-wide record, starting from the initial values whenever the plug-in
// library is loaded and never stored. The generation-settings dialog reads
// and writes them by key; the feature walk reads them once per preset, so a
// change during a walk applies from the next preset on.
// Threads: written on the message thread, read on the map builder's worker;
// each weight is one atomic float.
#pragma once

#include <atomic>
#include <string>

namespace tarn {

class SoundMapWeights
{
public:
    // One consistent read of all four.
    struct Values
    {
        float inst; // instrument-type block (times 7)
        float att;  // edited by the dialog, used by nothing
        float par;  // parameter block
        float matx; // matrix block
    };

    static constexpr Values kInitial{1.0f, 10.0f, 7.0f, 2.0f};
    static constexpr const char* kInstKey = "Inst";
    static constexpr const char* kAttKey = "Att";
    static constexpr const char* kParKey = "Par";
    static constexpr const char* kMatxKey = "Matx";

    // The process-wide record.
    static SoundMapWeights& shared();

    Values read() const;
    // The weight under `key`; false (and `value` unchanged) for an unknown key.
    bool get(const std::string& key, float& value) const;
    bool set(const std::string& key, float value);
    void reset();

    SoundMapWeights() = default;
    SoundMapWeights(const SoundMapWeights&) = delete;
    SoundMapWeights& operator=(const SoundMapWeights&) = delete;

    std::atomic<float> inst{kInitial.inst};
    std::atomic<float> att{kInitial.att};
    std::atomic<float> par{kInitial.par};
    std::atomic<float> matx{kInitial.matx};

private:
    using Member = std::atomic<float> SoundMapWeights::*;
    // The member under `key`, or null.
    static Member memberFor(const std::string& key);
};

} // namespace tarn
