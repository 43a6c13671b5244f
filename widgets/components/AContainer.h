// The child list of a component that holds components (in panels the second
// base after AComponent). First = bottom, last = topmost: drawn last, it gets
// the mouse first. The list does not own its children: whoever created a
// child deletes it (itself or through deleteAll). A child added twice is
// listed twice. `changed` is set by every change of the list, so a walk over
// the children (a panel's idle) can stop when a child changed the list, and
// each change counts as a change of tick demand (AComponent::noteTickDemand).
//
// Threads: the UI thread only.
#pragma once

#include <vector>

class AComponent;

class AContainer
{
public:
    AContainer() = default;
    // Frees the list only: the children are neither detached nor deleted.
    virtual ~AContainer() = default;
    AContainer(const AContainer&) = delete;
    AContainer& operator=(const AContainer&) = delete;

    // Appends the child (its parent becomes this container) and marks it not
    // up to date.
    virtual void add(AComponent* child);
    // Removes every occurrence of the child and clears its parent; false when
    // it was not listed.
    virtual bool remove(AComponent* child);
    // Asks for the child to be repainted.
    virtual void invalidateChild(AComponent* child) = 0;

    bool contains(const AComponent* child) const;
    // The first child in list order (the bottom-most) whose hitTest holds
    // (x, y), given in this container's coordinates; null when none does.
    AComponent* childAt(int x, int y) const;
    // Empties the list, clearing every child's parent.
    void removeAll();
    // Empties the list and deletes the children (one listed twice once).
    void deleteAll();

    int getChildCount() const { return static_cast<int>(children.size()); }
    // Null outside the list.
    AComponent* getChild(int index) const;
    const std::vector<AComponent*>& getChildren() const { return children; }
    bool isChanged() const { return changed; }
    void setChanged(bool state) { changed = state; }

protected:
    std::vector<AComponent*> children;
    bool changed = false;
};
