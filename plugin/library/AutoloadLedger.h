// The list of bank files the autoloader has already handled, kept in the data
// folder as "autoload.done": one line per file, "<size> <fingerprint> <name>",
// the fingerprint a 64-bit FNV-1a hash of the file's bytes. A file whose
// size and fingerprint are listed is not imported again, whatever its name
// or the name of the bank inside it; a damaged list is read as far as it
// goes. Written to a temporary sibling that then replaces the list.
// Threads: the constructing thread, under the autoload lock.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tarn {

class AutoloadLedger
{
public:
    static constexpr const char* kFileName = "autoload.done";

    struct Entry
    {
        int64_t size = 0;
        uint64_t fingerprint = 0;
    };

    explicit AutoloadLedger(const juce::File& listFile);

    // Reads the list; a missing or damaged file gives what could be read.
    void read();
    // Whether a file with these bytes is listed.
    bool contains(const Entry& entry) const;
    void add(const Entry& entry, const juce::String& fileName);
    // Writes the list when something was added; false when the write failed.
    bool write();

    // Size and fingerprint of a file; false when it cannot be read, is no
    // regular file or holds more than `maxBytes` bytes.
    static bool describe(const juce::File& file, int64_t maxBytes, Entry& entry);

private:
    juce::File listFile;
    std::vector<Entry> entries;
    juce::StringArray lines;
    bool changed = false;
};

} // namespace tarn
