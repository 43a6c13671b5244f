/*
 * Names, parses and sweeps the temporary files written beside their targets. siblingOf builds a
 * name from the target name, the process id and a process-wide counter, and writerOf reads the id
 * back out of such a name. removeLeftovers deletes regular files in a data-folder subfolder whose
 * writer is neither this process nor one processLives reports alive.
 */
#include "presets/files/TemporarySiblings.h"

#include "presets/files/StoragePaths.h"

#include <algorithm>
#include <atomic>
#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tarn {

namespace {

namespace fs = boost::filesystem;

constexpr const char* kMark = ".tmp";
// A folder holding more entries than this is not looked at further.
constexpr int kMaxListed = 4096;

bool allDigits(const std::string& text)
{
    // At most nine digits, so the value always fits in a long.
    return !text.empty() && text.size() <= 9
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a process of that id may still run (one we may not signal runs).
bool processLives(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

} // namespace

fs::path TemporarySiblings::siblingOf(const fs::path& target)
{
    // fetch_add gives each call its own serial, even across threads.
    static std::atomic<unsigned> counter{0};
    return target.parent_path()
           / ("." + target.filename().string() + kMark + std::to_string(::getpid()) + "-"
              + std::to_string(counter.fetch_add(1)));
}

long TemporarySiblings::writerOf(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.')
        return -1;
    // rfind takes the last ".tmp", so ".a.tmp.tmp7-1" still gives 7. A mark below 2 means there is
    // no target name before it.
    const std::size_t mark = name.rfind(kMark);
    if (mark == std::string::npos || mark < 2)
        return -1;
    const std::string rest = name.substr(mark + std::string(kMark).size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)))
        return -1;
    const long pid = std::stol(rest.substr(0, dash));
    return pid > 0 ? pid : -1;
}

int TemporarySiblings::removeLeftovers(const StoragePaths& paths, const std::string& relativeFolder)
{
    const fs::path root = paths.dataFolder(false);
    if (root.empty())
        return 0;
    const fs::path folder = relativeFolder.empty() ? root : root / relativeFolder;
    boost::system::error_code ec;
    int removed = 0;
    int listed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && listed < kMaxListed;
         it.increment(ec), ++listed)
    {
        const long writer = writerOf(it->path().filename().string());
        // Entries are checked by their own status, so a symlink is skipped.
        if (writer < 0 || writer == static_cast<long>(::getpid()) || processLives(writer)
            || !fs::is_regular_file(it->symlink_status(ec)))
            continue;
        if (fs::remove(it->path(), ec))
            ++removed;
        // A failed status check or removal does not end the scan.
        ec.clear();
    }
    return removed;
}

} // namespace tarn
