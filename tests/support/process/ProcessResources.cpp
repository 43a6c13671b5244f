/*
 * Counts the process's open descriptors and looks for a mapped shared library, reading the Linux
 * /proc/self listings afresh at each call.
 */
#include "tests/support/process/ProcessResources.h"

#include <filesystem>
#include <fstream>

namespace tarn::test {

int openFileDescriptors()
{
    int n = 0;
    std::error_code ec;
    // An error opening or stepping the listing ends the loop, so a failure returns the entries
    // counted so far, or 0 when the folder cannot be opened.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

bool libraryMapped(const std::string& prefix)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        // Only the text after the last slash is compared, so "libX11.so" matches a path ending in
        // libX11.so.6; map lines without a path are skipped.
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

} // namespace tarn::test
