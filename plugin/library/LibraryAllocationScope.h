// Marks the stretches of a plug-in instance's life that run the shared
// library services (JUCE, Boost.Filesystem, the preset tree, the control
// maps, the preferences): third-party code there cannot survive an
// allocation failure (some of it allocates inside noexcept functions), so
// allocation-failure tests leave these stretches out. It changes nothing else.
// Threads: per thread; nests.
#pragma once

namespace tarn {

class LibraryAllocationScope
{
public:
    LibraryAllocationScope() { enter(); }
    ~LibraryAllocationScope() { leave(); }
    LibraryAllocationScope(const LibraryAllocationScope&) = delete;
    LibraryAllocationScope& operator=(const LibraryAllocationScope&) = delete;

    static bool active() { return depth() > 0; }
    static void enter() { ++depth(); }
    static void leave() { --depth(); }

private:
    static int& depth()
    {
        thread_local int d = 0;
        return d;
    }
};

} // namespace tarn
