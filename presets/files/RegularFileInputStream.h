// A JUCE input stream over a regular file and nothing else: a FIFO, a device,
// a socket or a link to one is refused when opened, without waiting for a
// writer (the file is opened without blocking and checked by its open
// descriptor, so it cannot be swapped for another kind in between). Reads end
// at the size the file had when it was opened.
// Threads: one thread at a time, like any stream.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

class RegularFileInputStream : public juce::InputStream
{
public:
    // The file at `path` (links followed), or null when it is no regular
    // file, cannot be opened or holds more than `maxBytes` bytes.
    static std::unique_ptr<RegularFileInputStream> open(const std::string& path, int64_t maxBytes = INT64_MAX);

    ~RegularFileInputStream() override;
    RegularFileInputStream(const RegularFileInputStream&) = delete;
    RegularFileInputStream& operator=(const RegularFileInputStream&) = delete;

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    int read(void* destination, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override;

    // Whether a read failed (the stream then ends early).
    bool failed() const { return readFailed; }

private:
    RegularFileInputStream(int descriptor, int64_t size);

    int descriptor;
    int64_t size;
    int64_t position = 0;
    bool readFailed = false;
};

} // namespace tarn
