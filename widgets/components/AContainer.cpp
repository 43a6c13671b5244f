/*
 * Keeps the unowned child list. Every change sets `changed` and bumps the tick-demand counter, and
 * add also marks the child dirty so the next redraw paints it.
 */
#include "widgets/components/AContainer.h"

#include <algorithm>
#include <cassert>

#include "widgets/components/AComponent.h"

void AContainer::add(AComponent* child)
{
    assert(child != nullptr);
    // Guards release builds, where the assert is compiled out.
    if (child == nullptr)
        return;
    child->setParent(this);
    children.push_back(child);
    child->markDirty();
    changed = true;
    AComponent::noteTickDemand();
}

bool AContainer::remove(AComponent* child)
{
    // The remove-erase idiom drops every occurrence; `listed` is true when at least one was found.
    const auto end = std::remove(children.begin(), children.end(), child);
    const bool listed = end != children.end();
    children.erase(end, children.end());
    // The parent is cleared only while it still points here, so a child already moved to another
    // container keeps its new parent.
    if (child != nullptr && child->getParent() == this)
        child->setParent(nullptr);
    changed = true;
    AComponent::noteTickDemand();
    return listed;
}

bool AContainer::contains(const AComponent* child) const
{
    return std::find(children.begin(), children.end(), child) != children.end();
}

AComponent* AContainer::childAt(int x, int y) const
{
    for (AComponent* child : children)
        if (child->hitTest(x, y))
            return child;
    return nullptr;
}

AComponent* AContainer::getChild(int index) const
{
    return index >= 0 && index < getChildCount() ? children[static_cast<size_t>(index)] : nullptr;
}

void AContainer::removeAll()
{
    for (AComponent* child : children)
        child->setParent(nullptr);
    children.clear();
    changed = true;
    AComponent::noteTickDemand();
}

void AContainer::deleteAll()
{
    std::vector<AComponent*> doomed;
    // The swap empties the list before any delete, so the container never lists a deleted pointer.
    doomed.swap(children);
    changed = true;
    AComponent::noteTickDemand();
    for (AComponent* child : doomed)
        child->setParent(nullptr);
    // In list order; a child listed twice is deleted once.
    for (size_t i = 0; i < doomed.size(); ++i)
        if (std::find(doomed.begin(), doomed.begin() + static_cast<std::ptrdiff_t>(i), doomed[i])
            == doomed.begin() + static_cast<std::ptrdiff_t>(i))
            delete doomed[i];
}
