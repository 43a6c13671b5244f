/*
 * Keeps the autoload list in memory as matching entries and text lines. read loads the file and
 * keeps only well-formed lines. contains and add work on the entries. write saves the lines back,
 * but only after an add. describe computes the size and fingerprint that a caller then checks with
 * contains.
 */
#include "plugin/library/AutoloadLedger.h"

#include "presets/storage/RegularFileInputStream.h"

namespace tarn {

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr int kReadChunk = 65536;

} // namespace

AutoloadLedger::AutoloadLedger(const juce::File& file) : listFile(file) {}

void AutoloadLedger::read()
{
    entries.clear();
    lines.clear();
    if (!listFile.existsAsFile())
        return;
    juce::StringArray raw;
    listFile.readLines(raw);
    for (const juce::String& line : raw)
    {
        const juce::String sizeText = line.upToFirstOccurrenceOf(" ", false, false);
        const juce::String rest = line.fromFirstOccurrenceOf(" ", false, false);
        const juce::String hashText = rest.upToFirstOccurrenceOf(" ", false, false);
        // A line is skipped if its size is empty or not numeric, or if its fingerprint is not
        // exactly 16 lower-case hex digits. Because skipped lines never reach `lines`, the next
        // write drops them.
        if (!sizeText.containsOnly("0123456789") || sizeText.isEmpty() || hashText.length() != 16
            || !hashText.containsOnly("0123456789abcdef"))
            continue;
        Entry e;
        e.size = sizeText.getLargeIntValue();
        e.fingerprint = static_cast<uint64_t>(hashText.getHexValue64());
        entries.push_back(e);
        lines.add(line);
    }
}

bool AutoloadLedger::contains(const Entry& entry) const
{
    for (const Entry& e : entries)
        if (e.size == entry.size && e.fingerprint == entry.fingerprint)
            return true;
    return false;
}

void AutoloadLedger::add(const Entry& entry, const juce::String& fileName)
{
    if (contains(entry))
        return;
    entries.push_back(entry);
    lines.add(juce::String(entry.size) + " "
              + juce::String::toHexString(static_cast<juce::int64>(entry.fingerprint)).paddedLeft('0', 16) + " "
              + fileName);
    changed = true;
}

bool AutoloadLedger::write()
{
    // If nothing was added since construction or since the last successful write, there is nothing
    // to save, and this counts as success.
    if (!changed)
        return true;
    // replaceWithText writes a temporary file and moves it over the list.
    const bool ok = listFile.replaceWithText(lines.joinIntoString("\n") + "\n", false, false, "\n");
    if (ok)
        changed = false;
    return ok;
}

bool AutoloadLedger::describe(const juce::File& file, int64_t maxBytes, Entry& entry)
{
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
        // A zero or negative count ends the loop both at end of file and on a read error; failed()
        // below tells the two apart.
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
    return true;
}

} // namespace tarn
