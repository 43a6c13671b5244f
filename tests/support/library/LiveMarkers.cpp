/*
 * Stands in for other live processes. For each index from 1 to count it creates an empty running
 * marker, opens it and takes a non-blocking exclusive flock on it, keeping the descriptor open.
 * The destructor closes the descriptors, which releases the locks.
 */
#include "tests/support/library/LiveMarkers.h"

#include "tests/support/library/TempDataFolder.h"

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace tarn::test {

LiveMarkers::LiveMarkers(const TempDataFolder& data, int count)
{
    for (int i = 1; i <= count; ++i)
    {
        const std::string marker = "Tarn V2/running" + std::to_string(i);
        data.writeFile(marker, "");
        const int fd = ::open(data.path(marker).c_str(), O_RDWR | O_CLOEXEC);
        // A marker that is already locked fails at once rather than waiting.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot hold " + marker);
        descriptors.push_back(fd);
    }
}

LiveMarkers::~LiveMarkers()
{
    for (int fd : descriptors)
        ::close(fd);
}

} // namespace tarn::test
