#pragma once

#include <boost/filesystem/path.hpp>
#include <string>

namespace tarn {

class StoragePaths;

// The temporary files the file layer writes before it moves them over their
// targets: ".<target name>.tmp<process id>-<serial>" beside the target, so
// two processes writing one file never share a temporary. A process killed
// while writing leaves its temporary behind; removeLeftovers takes away
// those whose process is gone (never one a live process may still write).
//
// Threads: any thread but the audio thread.
class TemporarySiblings
{
public:
    // A new temporary sibling of `target`, unique in this process.
    static boost::filesystem::path siblingOf(const boost::filesystem::path& target);

    // Deletes the leftover temporaries of dead processes in a folder of the
    // data folder ("" for the data folder itself); returns how many went.
    static int removeLeftovers(const StoragePaths& paths, const std::string& relativeFolder);

    // The process id in a temporary's file name; -1 for any other name.
    static long writerOf(const std::string& fileName);
};

} // namespace tarn
