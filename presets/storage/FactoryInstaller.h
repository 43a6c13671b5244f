// The factory library: banks of sounds that the plug-in libraries carry as a
// packed file tree (EmbeddedFileTree) of the folder store, "save/P<a>/...",
// with the sound map's cache and background beside them. The first time a
// data folder's library is opened with no bank at all, its banks are written
// into the folder store before the library is read: FACTORY banks, so they
// come first and the user's own banks follow them.
//
// A data folder that holds any bank folder gets nothing, and nothing that is
// already on disk is ever replaced (a map cache or background already there
// stays). Each bank is written completely under a temporary name and then
// given its place; the banks take their places from the last to the first,
// so the library sees none of them until all are there.
//
// An install in progress is marked by the file "factory-install" in the data
// folder: "staging" while the banks are written under their temporary
// names, "placing" while they take their places. A process killed meanwhile
// leaves the mark, and the next one to open the library (finishInterrupted)
// gives the staged banks the places still free, or writes the library anew
// when the staging was cut short: no factory bank is lost.
//
// Threads: provide() before the first plug-in instance is made (the plug-in
// libraries' entry points); installIfNoBank() and finishInterrupted() on the
// thread that creates the preset tree or repairs the library, holding the
// library's file lock.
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

    // Writes the provided library into the data folder of `paths` when its
    // folder store holds no bank folder; true when the banks were written.
    // False, with nothing of the data folder's changed, when no library was
    // provided, the packed tree cannot be read, some bank folder exists or a
    // write failed (what this call wrote is then removed again).
    static bool installIfNoBank(const StoragePaths& paths);

    // Finishes an install that a killed process left marked (see above); true
    // when the folder store changed. Without a mark it does nothing.
    static bool finishInterrupted(const StoragePaths& paths);

    static constexpr const char* kMarkFile = "factory-install";
};

} // namespace tarn
