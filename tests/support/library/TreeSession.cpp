/*
 * Acquires the process-wide preset tree with its own listener on construction, and releases it by
 * that listener on destruction. paths is declared before treePointer, so it is already initialised
 * when acquire uses it.
 */
#include "tests/support/library/TreeSession.h"

#include "tests/support/library/TempDataFolder.h"

namespace tarn::test {

TreeSession::TreeSession() : paths(TempDataFolder::libraryPaths()), treePointer(PresetTree::acquire(paths, &listener))
{}

TreeSession::~TreeSession() { PresetTree::release(&listener); }

std::string TreeSession::outline() const
{
    std::string s;
    const PresetTree& t = *treePointer;
    for (int b = 0; b < t.getBankCount(); ++b)
    {
        // User banks are listed plain; every other bank is marked " (factory)".
        s += t.getBankName(b) + (t.isUserBank(b) ? "\n" : " (factory)\n");
        for (int sb = 0; sb < t.getSubBankCount(b); ++sb)
        {
            s += "  " + t.getSubBankName(b, sb) + "\n";
            for (int p = 0; p < t.getPresetCount(b, sb); ++p)
                s += "    " + t.getPresetName(b, sb, p) + "\n";
        }
    }
    return s;
}

} // namespace tarn::test
