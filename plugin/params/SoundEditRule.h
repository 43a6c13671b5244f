// Which parameter changes edit the sound (the preset's modified mark follows
// them), and whether two records hold the same sound by that rule: every
// parameter that counts as an edit, except the three library positions
// (where a sound is stored, not how it sounds), and the motion curves' points.
// Threads: any; nothing here locks or allocates.
#pragma once

#include <cstdint>

namespace tarn {

class ParamDescriptorTable;
struct PresetRecord;

class SoundEditRule
{
public:
    // False for performance controls, tempo links, section switches, the
    // vocal pad's moving point, the motion recorder's transport and every
    // pseudo-parameter; true for every other index below the pseudo ones.
    static bool countsAsEdit(int32_t parameter);
    // Whether `a` and `b` hold the same sound. Values are compared to about
    // seven significant digits: a stored preset keeps no more of them.
    static bool sameSound(const ParamDescriptorTable& table, const PresetRecord& a, const PresetRecord& b);
};

} // namespace tarn
