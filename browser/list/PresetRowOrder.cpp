/*
 * Turns the list's signed sort key into a column and a direction, and compares two records by that
 * column, negating the result for descending keys.
 */
#include "browser/list/PresetRowOrder.h"

#include "browser/list/CPresetListComponent.h"

#include <cstdlib>

namespace tarn {

namespace {

// The sign of a - b without the subtraction, which could overflow: order(7, 2) is 1, order(2, 2)
// is 0.
int order(int a, int b) { return (a > b) - (a < b); }

} // namespace

PresetRowOrder::PresetRowOrder(const CPresetListComponent& presetList, int sortKey)
    : list(presetList), column(std::abs(sortKey)), descending(sortKey < 0)
{}

int PresetRowOrder::compareText(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Stops at the first differing byte or at a's end: "ab" against "abc" stops at a's terminator,
    // and order(0, 'c') puts the prefix first.
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return order(*x, *y);
}

int PresetRowOrder::compare(const PresetMapRecord* a, const PresetMapRecord* b) const
{
    int result = 0;
    switch (column)
    {
    case CPresetListComponent::nameColumn: result = compareText(a->name, b->name); break;
    case CPresetListComponent::instrumentColumn: result = order(a->instrumentType, b->instrumentType); break;
    case CPresetListComponent::authorColumn: result = compareText(a->bankName, b->bankName); break;
    case CPresetListComponent::snapColumn: result = order(list.snapshotRank(a), list.snapshotRank(b)); break;
    // An unknown column leaves every pair equal.
    default: break;
    }
    return descending ? -result : result;
}

} // namespace tarn
