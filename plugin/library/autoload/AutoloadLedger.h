// The list of bank files the autoloader has already handled, kept in the data
// folder as "autoload.done": one line per file, "<size> <fingerprint>
// @<stamp> <name>", the fingerprint a 64-bit FNV-1a hash of the file's bytes
// and the stamp its modification time in nanoseconds. A file whose size and
// fingerprint are listed is not imported again, whatever its name or the name
// of the bank inside it; a file listed under its name with its size and
// stamp is passed over without being read at all, so a large file is hashed
// once. Lines without a stamp (written before it was kept) still count by
// their bytes; a damaged list is read as far as it goes. Written to a
// temporary sibling that then replaces the list.
// Threads: the constructing thread, under the autoload lock.
#pragma once

#include <juce_core/juce_core.h>

#include "presets/files/DataFolderNames.h"

#include <cstdint>
#include <vector>

namespace tarn {

class AutoloadLedger
{
public:
    static constexpr const char* kFileName = DataFolderNames::kAutoloadLedgerFile;

    struct Entry
    {
        int64_t size = 0;
        uint64_t fingerprint = 0;
        // Modification time in nanoseconds; -1 when unknown.
        int64_t stamp = -1;
        juce::String name;
    };

    explicit AutoloadLedger(const juce::File& listFile);

    // Reads the list; a missing or damaged file gives what could be read.
    void read();
    // Reads the list again, as another process may have written it since,
    // keeping what this one added and has not written yet.
    void readAgain();
    // Whether a file with these bytes is listed.
    bool contains(const Entry& entry) const;
    // Whether the file is listed under its name with its size and stamp: it
    // was handled and has not changed since.
    bool recognises(const juce::File& file) const;
    // Lists the file (its bytes, name and stamp); a file whose bytes are
    // listed already gets its name and stamp brought up to date.
    void add(const Entry& entry);
    // Writes the list when something changed; false when the write failed.
    // Processes sharing the data folder write it under the library's file
    // lock, each after readAgain, so that none drops another's lines.
    bool write();

    // Size, fingerprint, stamp and name of a file; false when it cannot be
    // read, is no regular file or holds more than `maxBytes` bytes.
    static bool describe(const juce::File& file, int64_t maxBytes, Entry& entry);

private:
    static int64_t stampOf(const juce::File& file);

    juce::File listFile;
    std::vector<Entry> entries;
    // Added since the list was last written.
    std::vector<Entry> unwritten;
    bool changed = false;
};

} // namespace tarn
