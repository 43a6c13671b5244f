#include "plugin/params/SoundEditRule.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/PseudoParamId.h"

namespace tarn {

namespace {

// Changes that never count as an edit of the sound: performance controls,
// tempo links, section switches, the vocal pad's moving point and the motion
// recorder's transport.
constexpr int32_t kNotAnEdit[] = {
    param::PITCH_WHEEL_CONTROL,
    param::ARP_SYNC,
    param::SYNC_DELAI,
    param::LFO_SYNC,
    param::ON_FORMANT_FILTER,
    param::ON_MOTION_RECORDER,
    param::FORMANT_PAD_REFRESH,
    param::curve(0, param::COURBE_RECORDER),
    param::curve(1, param::COURBE_RECORDER),
    param::curve(2, param::COURBE_RECORDER),
    param::curve(3, param::COURBE_RECORDER),
    param::curve(0, param::COURBE_RECORD_STATE),
    param::curve(1, param::COURBE_RECORD_STATE),
    param::curve(2, param::COURBE_RECORD_STATE),
    param::curve(3, param::COURBE_RECORD_STATE),
};

constexpr int32_t kPositions[] = {param::BANK_SELECT, param::SUB_BANK_SELECT, param::PRESET_SELECT};

// A text preset writes seven significant digits ("%e"); a sound saved from
// memory and read back differs from it by no more than that.
constexpr float kRelativeTolerance = 2e-6f;

bool sameValue(float a, float b)
{
    if (a == b || (std::isnan(a) && std::isnan(b)))
        return true;
    return std::fabs(a - b) <= kRelativeTolerance * std::max(std::fabs(a), std::fabs(b));
}

bool isPosition(int32_t key)
{
    return std::find(std::begin(kPositions), std::end(kPositions), key) != std::end(kPositions);
}

} // namespace

bool SoundEditRule::countsAsEdit(int32_t parameter)
{
    if (parameter >= param::kFirstPseudo)
        return false;
    return std::find(std::begin(kNotAnEdit), std::end(kNotAnEdit), parameter) == std::end(kNotAnEdit);
}

bool SoundEditRule::sameSound(const ParamDescriptorTable& table, const PresetRecord& a, const PresetRecord& b)
{
    for (const auto& row : table.getRows())
    {
        const int32_t key = row.first;
        if (!countsAsEdit(key) || isPosition(key))
            continue;
        if (!sameValue(table.getValue(key, a), table.getValue(key, b)))
            return false;
    }
    for (int track = 0; track < PresetRecord::kMotionCurveCount; ++track)
        for (int point = 0; point < PresetRecord::kMotionCurvePoints; ++point)
            if (!sameValue(a.curves[track].points[point], b.curves[track].points[point]))
                return false;
    return true;
}

} // namespace tarn
