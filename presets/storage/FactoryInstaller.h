// The factory library: banks of sounds that the plug-in libraries carry as a
// packed file tree (EmbeddedFileTree) of the folder store, "save/P<a>/...",
// with the sound map's cache and background beside them. The first time a
// data folder's library is opened with no bank at all, its banks are written
// into the folder store before the library is read: FACTORY banks, so they
// come first and the user's own banks follow them.
//
// A data folder that holds any bank folder gets nothing, and nothing that is
// already on disk is ever replaced (a map cache or background already there
// stays). The library is written whole as one staged set (StagedEntry),
// which then becomes ready; from then on the banks take their places, from
// the last to the first, so the library sees none of them until all are
// there. The preset tree marks the install as a change of the library in
// progress (LibraryFileLock) from before the first file to after the last.
// A process killed meanwhile leaves the set and the mark: the next process
// to take the library's lock, at its start or before its first change, runs
// the data folder's sweep, which removes a set that was not complete or
// gives the banks of a ready one their places (a bank whose place was taken
// meanwhile goes after the banks there), and then installs the library
// anew when no bank is there.
//
// Threads: provide() before the first plug-in instance is made (the plug-in
// libraries' entry points); the rest on the thread that creates the preset
// tree or finds a change cut short, holding the library's file lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

class StoragePaths;

class FactoryInstaller
{
public:
    // The packed library to install (not owned; it lives as long as the
    // process), or null for none. Each call replaces the one before.
    static void provide(const uint8_t* blob, std::size_t size);

    // Whether installIfNoBank would write the library: one was provided and
    // the folder store holds no bank folder.
    static bool wanted(const StoragePaths& paths);

    // Writes the provided library into the data folder of `paths` when its
    // folder store holds no bank folder; true when the banks were written.
    // False, with nothing of the data folder's changed, when no library was
    // provided, the packed tree cannot be read, some bank folder exists or a
    // write failed before the set was complete.
    static bool installIfNoBank(const StoragePaths& paths);
};

} // namespace tarn
