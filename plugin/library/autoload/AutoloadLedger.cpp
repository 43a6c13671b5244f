/*
 * Keeps the list of handled bank files both in memory and in a text file. read parses the file
 * line by line into entries, and contains and recognises answer from those entries. add changes
 * the entries and queues each one in `unwritten`, and write rewrites the whole file when `changed`
 * is set. readAgain rereads the file and re-adds the queued entries, so additions not yet written
 * survive another process's rewrite. describe hashes a file with FNV-1a in 64 KiB chunks and pairs
 * the hash with the file's size, name and stat stamp.
 */
#include "plugin/library/autoload/AutoloadLedger.h"

#include "presets/files/RegularFileInputStream.h"
#include "presets/files/WriteAside.h"

#include <sys/stat.h>

namespace tarn {

namespace {

// The standard 64-bit FNV-1a offset basis and prime.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr int kReadChunk = 65536;

} // namespace

AutoloadLedger::AutoloadLedger(const juce::File& file) : listFile(file) {}

void AutoloadLedger::read()
{
    // Cleared first, so a missing file leaves an empty list rather than the old entries.
    entries.clear();
    if (!listFile.existsAsFile())
        return;
    juce::StringArray raw;
    listFile.readLines(raw);
    for (const juce::String& line : raw)
    {
        const juce::String sizeText = line.upToFirstOccurrenceOf(" ", false, false);
        juce::String rest = line.fromFirstOccurrenceOf(" ", false, false);
        const juce::String hashText = rest.upToFirstOccurrenceOf(" ", false, false);
        // A line needs a decimal size and exactly 16 lowercase hex digits; any other line, such as
        // a damaged or half-written one, is skipped.
        if (!sizeText.containsOnly("0123456789") || sizeText.isEmpty() || hashText.length() != 16
            || !hashText.containsOnly("0123456789abcdef"))
            continue;
        Entry e;
        e.size = sizeText.getLargeIntValue();
        e.fingerprint = static_cast<uint64_t>(hashText.getHexValue64());
        rest = rest.fromFirstOccurrenceOf(" ", false, false);
        const juce::String stampText = rest.upToFirstOccurrenceOf(" ", false, false);
        // The stamp is optional: only '@' followed by digits counts as one. Otherwise the rest of
        // the line, spaces included, is the name and the stamp stays -1.
        if (stampText.startsWithChar('@') && stampText.length() > 1
            && stampText.substring(1).containsOnly("0123456789"))
        {
            e.stamp = stampText.substring(1).getLargeIntValue();
            rest = rest.fromFirstOccurrenceOf(" ", false, false);
        }
        e.name = rest;
        entries.push_back(e);
    }
}

void AutoloadLedger::readAgain()
{
    // A copy is iterated, because add appends to `unwritten` itself.
    const std::vector<Entry> mine = unwritten;
    read();
    for (const Entry& e : mine)
        add(e);
}

bool AutoloadLedger::contains(const Entry& entry) const
{
    for (const Entry& e : entries)
        if (e.size == entry.size && e.fingerprint == entry.fingerprint)
            return true;
    return false;
}

bool AutoloadLedger::recognises(const juce::File& file) const
{
    // A file that cannot be stat-ed, or is not regular, is never recognised.
    const int64_t stamp = stampOf(file);
    if (stamp < 0)
        return false;
    const int64_t size = file.getSize();
    for (const Entry& e : entries)
        if (e.stamp == stamp && e.size == size && e.name == file.getFileName())
            return true;
    return false;
}

void AutoloadLedger::add(const Entry& entry)
{
    // Queued even when nothing changes, so readAgain re-applies it after another process's write.
    unwritten.push_back(entry);
    // Identity is size plus fingerprint: a renamed or re-stamped copy updates its line instead of
    // adding another.
    for (Entry& e : entries)
        if (e.size == entry.size && e.fingerprint == entry.fingerprint)
        {
            if (e.stamp != entry.stamp || e.name != entry.name)
            {
                e.stamp = entry.stamp;
                e.name = entry.name;
                changed = true;
            }
            return;
        }
    entries.push_back(entry);
    changed = true;
}

bool AutoloadLedger::write()
{
    // With nothing changed it returns true without touching the file.
    if (!changed)
        return true;
    juce::String text;
    for (const Entry& e : entries)
    {
        text << juce::String(e.size) << " "
             << juce::String::toHexString(static_cast<juce::int64>(e.fingerprint)).paddedLeft('0', 16) << " ";
        // An unknown stamp is left out, so read finds the name right after the fingerprint.
        if (e.stamp >= 0)
            text << "@" << juce::String(e.stamp) << " ";
        text << e.name << "\n";
    }
    const std::string bytes = text.toStdString();
    const bool ok = WriteAside::replace(listFile.getFullPathName().toStdString(), bytes.data(), bytes.size());
    // On failure `changed` and `unwritten` stay as they are, so a later write or readAgain still
    // holds the additions.
    if (ok)
    {
        changed = false;
        unwritten.clear();
    }
    return ok;
}

int64_t AutoloadLedger::stampOf(const juce::File& file)
{
    struct stat st
    {};
    if (::stat(file.getFullPathName().toRawUTF8(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // Seconds and nanoseconds make one count: 5 s and 7 ns give 5000000007.
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool AutoloadLedger::describe(const juce::File& file, int64_t maxBytes, Entry& entry)
{
    // Taken before reading, to compare with the stamp taken after it.
    const int64_t stamp = stampOf(file);
    const auto stream = RegularFileInputStream::open(file.getFullPathName().toStdString(), maxBytes);
    if (stream == nullptr)
        return false;
    RegularFileInputStream& in = *stream;
    uint64_t hash = kFnvOffset;
    int64_t size = 0;
    juce::HeapBlock<uint8_t> buffer(kReadChunk);
    for (;;)
    {
        const int n = in.read(buffer.get(), kReadChunk);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
        {
            hash ^= buffer[i];
            hash *= kFnvPrime;
        }
        size += n;
    }
    if (in.failed())
        return false;
    entry.size = size;
    entry.fingerprint = hash;
    // A file changed while it was read keeps no stamp: it is read again next time.
    entry.stamp = stampOf(file) == stamp ? stamp : -1;
    entry.name = file.getFileName();
    return true;
}

} // namespace tarn
