// One of the GUI interface's tables of appearance descriptors: filled whole
// by its build slot on the first access, never grown afterwards. Entries are
// built in place and never move, so widgets may keep pointers into the table
// for its whole life (the descriptors need not be copyable).
// Threads: the UI thread only.
#pragma once

#include <cassert>
#include <deque>
#include <utility>

template <typename Descriptor>
class DescriptorTable
{
public:
    // Builds an entry at the end; only while the table is being built.
    template <typename... Args>
    Descriptor& add(Args&&... args)
    {
        assert(filling && "descriptor tables are filled in their build slot only");
        return entries.emplace_back(std::forward<Args>(args)...);
    }

    // Entry `index`, filling the table with `build` on the first access; null
    // (asserted) for an index outside the table.
    template <typename Build>
    Descriptor* at(int index, Build&& build)
    {
        const bool inside = contains(index, build);
        assert(inside && "descriptor index outside its table");
        return inside ? &entries[static_cast<size_t>(index)] : nullptr;
    }

    // Whether entry `index` exists, filling the table with `build` on the
    // first access.
    template <typename Build>
    bool contains(int index, Build&& build)
    {
        if (!built)
        {
            built = true;
            filling = true;
            build();
            filling = false;
        }
        return index >= 0 && index < size();
    }

    int size() const { return static_cast<int>(entries.size()); }
    bool isBuilt() const { return built; }

private:
    std::deque<Descriptor> entries;
    bool built = false;
    bool filling = false;
};
