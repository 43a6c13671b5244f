/*
 * Reads a regular file by offset with pread, keeping its own position. open checks type and size
 * on the open descriptor. size is the stream's end and is lowered when the file turns out shorter,
 * and position stays between 0 and size, so size - position never goes negative.
 */
#include "presets/files/RegularFileInputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarn {

std::unique_ptr<RegularFileInputStream> RegularFileInputStream::open(const std::string& path, int64_t maxBytes)
{
    if (path.empty())
        return nullptr;
    // Without O_NONBLOCK opening a FIFO would wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return nullptr;
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
    {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<RegularFileInputStream>(new RegularFileInputStream(descriptor, status.st_size));
}

RegularFileInputStream::RegularFileInputStream(int d, int64_t s) : descriptor(d), size(s) {}

RegularFileInputStream::~RegularFileInputStream() { ::close(descriptor); }

int RegularFileInputStream::read(void* destination, int maxBytesToRead)
{
    if (destination == nullptr || maxBytesToRead <= 0 || readFailed)
        return 0;
    // With 10 bytes left and 4096 asked for, 10 are read; at the end, none.
    const auto wanted = static_cast<size_t>(std::min<int64_t>(maxBytesToRead, size - position));
    size_t done = 0;
    while (done < wanted)
    {
        const ssize_t n = ::pread(descriptor,
                                  static_cast<char*>(destination) + done,
                                  wanted - done,
                                  static_cast<off_t>(position + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        // A failure sticks: every later read returns 0 at once.
        if (n < 0)
            readFailed = true;
        if (n <= 0)
        {
            // A file cut short since it was opened ends here.
            size = position + static_cast<int64_t>(done);
            break;
        }
        done += static_cast<size_t>(n);
    }
    position += static_cast<int64_t>(done);
    return static_cast<int>(done);
}

bool RegularFileInputStream::setPosition(juce::int64 newPosition)
{
    // Out-of-range positions clamp rather than fail: -5 gives 0, and anything past the end gives
    // size.
    position = std::clamp<int64_t>(newPosition, 0, size);
    return true;
}

} // namespace tarn
