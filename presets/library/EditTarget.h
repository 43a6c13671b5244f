#pragma once

#include <string>

namespace tarn {

class PresetTree;

// The entry an edit of the preset tree acts on: its indices into the lists
// as the caller saw them (null for the levels it does not name; none at all
// for an edit that names no entry), and the names they showed there. When
// the lists are read again before the edit (another process changed the
// library), the indices move to the entry of those names.
//
// Threads: the editing thread; it takes the library lock shared itself.
class EditTarget
{
public:
    EditTarget() = default;
    EditTarget(int* bank, int* subBank = nullptr, int* preset = nullptr);

    // Notes the names the indices show in the tree's lists.
    void noteNames(const PresetTree& tree);
    // Moves the indices to the entry of the names noted; false when it is
    // gone, or the indices named no entry. An edit that names no entry is
    // always found.
    bool refind(const PresetTree& tree) const;

private:
    int* bank = nullptr;
    int* subBank = nullptr;
    int* preset = nullptr;
    bool valid = false;
    std::string bankName;
    std::string subBankName;
    std::string presetName;
};

} // namespace tarn
