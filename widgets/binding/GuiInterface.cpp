/*
 * Keeps (parameter index, receptor) entries in a vector sorted by index, in registration order
 * within an index. It fans each parameter, info and learn notification out to the receptors of
 * that index. Each receptor points back to the one interface holding it: that link is cleared once
 * its last entry goes, and for every receptor when the interface is destroyed. The appearance
 * getters hand out entries of descriptor tables that are built on first access.
 */
#include "widgets/binding/GuiInterface.h"

#include <algorithm>
#include <cassert>

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/services/UiThread.h"

namespace {

// This comparator lets lower_bound find the first entry whose index is not below the one asked
// for.
bool byIndex(const std::pair<int, AParameterReceptor*>& entry, int index) { return entry.first < index; }

} // namespace

// Clearing the links first means receptors destroyed later do not call into this interface.
GuiInterface::~GuiInterface() { forgetAllReceptors(); }

void GuiInterface::setInstrumentInterface(InstrumentInterface* instrument) { instrumentInterface = instrument; }
InstrumentInterface* GuiInterface::getInstrumentInterface() { return instrumentInterface; }

void GuiInterface::registerReceptor(int index, AParameterReceptor* receptor)
{
    assert(receptor != nullptr);
    assert((receptor->registry == nullptr || receptor->registry == this)
           && "a receptor registers with one GUI interface");
    receptor->registry = this;
    // After every entry of a lower or equal index: registration order holds.
    const auto at = std::upper_bound(
        registry.begin(), registry.end(), index, [](int i, const Entry& entry) { return i < entry.first; });
    // With indexes 1, 3, 3, 5, registering at 3 inserts before the 5, after both 3s. The same pair
    // registered twice gets two entries.
    registry.insert(at, Entry(index, receptor));
}

void GuiInterface::unregisterReceptor(int index, AParameterReceptor* receptor)
{
    // Only the first entry matching both index and receptor goes; a second one of the same pair
    // stays.
    for (auto it = std::lower_bound(registry.begin(), registry.end(), index, byIndex);
         it != registry.end() && it->first == index;
         ++it)
    {
        if (it->second == receptor)
        {
            registry.erase(it);
            // The link is kept while the receptor still has entries under other indexes.
            if (!holds(receptor))
                receptor->registry = nullptr;
            return;
        }
    }
}

void GuiInterface::unregisterAll(AParameterReceptor* receptor)
{
    // All entries of the receptor go, whatever their index.
    registry.erase(std::remove_if(registry.begin(),
                                  registry.end(),
                                  [receptor](const Entry& entry) { return entry.second == receptor; }),
                   registry.end());
    // The link is cleared only when it points here.
    if (receptor->registry == this)
        receptor->registry = nullptr;
}

void GuiInterface::forgetAllReceptors()
{
    // Links are cleared before the vector is emptied; the receptors themselves are left alone.
    for (const Entry& entry : registry)
        entry.second->registry = nullptr;
    registry.clear();
}

bool GuiInterface::holds(const AParameterReceptor* receptor) const
{
    // A linear scan over all entries.
    return std::any_of(
        registry.begin(), registry.end(), [receptor](const Entry& entry) { return entry.second == receptor; });
}

int GuiInterface::countReceptors(int index) const
{
    const auto first = std::lower_bound(registry.begin(), registry.end(), index, byIndex);
    int count = 0;
    // Entries of one index are contiguous, so counting stops at the first other index.
    for (auto it = first; it != registry.end() && it->first == index; ++it)
        ++count;
    return count;
}

template <typename Notify>
void GuiInterface::notify(int index, Notify&& call)
{
    // By position: a receptor may register another one while it is told.
    size_t i =
        static_cast<size_t>(std::lower_bound(registry.begin(), registry.end(), index, byIndex) - registry.begin());
    // The size and element are read again each pass because registering may reallocate the vector.
    // A receptor added at this index during the loop lands after the existing entries, so this
    // pass reaches it.
    for (; i < registry.size() && registry[i].first == index; ++i)
        call(registry[i].second);
}

void GuiInterface::parameterChanged(int index, float value)
{
    assert(isUiThread() && "parameter values reach the widgets on the UI thread only");
    notify(index, [&](AParameterReceptor* receptor) { receptor->parameterChanged(index, value); });
}

void GuiInterface::parameterInfoChanged(int index, unsigned info)
{
    // Unlike the other two notifications, this one has no UI-thread assertion.
    notify(index, [&](AParameterReceptor* receptor) { receptor->parameterInfoChanged(index, info); });
}

void GuiInterface::learnStateChanged(int index, float state)
{
    assert(isUiThread() && "learn states reach the widgets on the UI thread only");
    // Receptors get only the state, not the index.
    notify(index, [&](AParameterReceptor* receptor) { receptor->learnStateChanged(state); });
}

SliderImage* GuiInterface::getSliderImage(int index)
{
    // The first call builds the whole table. An index outside it gives null, with a debug
    // assertion.
    return sliderImages.at(index, [this] { buildSliderImages(); });
}

KnobImage* GuiInterface::getKnobImage(int index)
{
    return knobImages.at(index, [this] { buildKnobImages(); });
}

SwitchImage* GuiInterface::getSwitchImage(int index)
{
    return switchImages.at(index, [this] { buildSwitchImages(); });
}

StripImage* GuiInterface::getStripImage(int index)
{
    return stripImages.at(index, [this] { buildStripImages(); });
}

ButtonImage* GuiInterface::getButtonImage(int index)
{
    return buttonImages.at(index, [this] { buildButtonImages(); });
}

ADisplayStyle* GuiInterface::getDisplayStyle(int index)
{
    return displayStyles.at(index, [this] { buildDisplayStyles(); });
}

ChoiceItemList* GuiInterface::getChoiceList(int index)
{
    return choiceLists.at(index, [this] { buildChoiceLists(); });
}

bool GuiInterface::hasEntry(Table table, int index)
{
    switch (table)
    {
    // Same lazy build as the getters, but an outside index just answers false with no assertion.
    case kSliderImages: return sliderImages.contains(index, [this] { buildSliderImages(); });
    case kKnobImages: return knobImages.contains(index, [this] { buildKnobImages(); });
    case kSwitchImages: return switchImages.contains(index, [this] { buildSwitchImages(); });
    case kStripImages: return stripImages.contains(index, [this] { buildStripImages(); });
    case kButtonImages: return buttonImages.contains(index, [this] { buildButtonImages(); });
    case kDisplayStyles: return displayStyles.contains(index, [this] { buildDisplayStyles(); });
    case kChoiceLists: return choiceLists.contains(index, [this] { buildChoiceLists(); });
    }
    // Reached only for a Table value outside the enumerators.
    return false;
}
