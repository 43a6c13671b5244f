#pragma once

#include <boost/filesystem/path.hpp>
#include <cstddef>
#include <cstdio>
#include <string>

namespace tarn {

// The one way a file of the data folder is written (presets, the name
// index, markers, the sound map's files, control maps, preferences, the
// autoload ledger): into a temporary sibling of the target,
// ".<target name>.tmp<process id>-<serial>", which one rename moves over the
// target once it is complete. A reader never sees a half-written file, and a
// write that fails leaves the old file as it was. Two processes writing one
// file never share a temporary. A process killed while it writes leaves its
// temporary behind; removeLeftovers takes away those whose process is gone
// (never one a live process may still write).
//
// Threads: any thread but the audio thread; an object belongs to one thread.
class WriteAside
{
public:
    // Opens a temporary sibling of `target` (an absolute path) for writing,
    // in binary mode or in the platform's text mode.
    WriteAside(const boost::filesystem::path& target, bool binary);
    // Discards a temporary that was not committed.
    ~WriteAside();
    WriteAside(const WriteAside&) = delete;
    WriteAside& operator=(const WriteAside&) = delete;

    bool isOpen() const { return file != nullptr; }
    // Appends bytes; false once any write failed.
    bool write(const void* data, std::size_t bytes);
    bool flush();
    // Completes the temporary and moves it over the target: true when the
    // target now holds every byte written. Otherwise the temporary is gone
    // and the target is as it was.
    bool commit();
    // Drops the temporary; the target stays as it was.
    void discard();

    // Writes `bytes` as the whole new content of `target`.
    static bool replace(const boost::filesystem::path& target, const void* data, std::size_t bytes);

    // A new temporary sibling of `target`, unique in this process.
    static boost::filesystem::path siblingOf(const boost::filesystem::path& target);
    // The process id in a temporary's file name; -1 for any other name.
    static long writerOf(const std::string& fileName);
    // Deletes the temporaries of dead processes directly in `folder`;
    // returns how many went.
    static int removeLeftovers(const boost::filesystem::path& folder);

private:
    std::FILE* file = nullptr;
    boost::filesystem::path target;
    boost::filesystem::path temporary;
    std::size_t written = 0;
    bool failed = false;
};

} // namespace tarn
