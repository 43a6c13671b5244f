// Imports the bank files found in the autoload folder, one after the other.
// A JUCE thread object named "autoload" whose run body is called directly on
// the constructing thread; the thread itself is never started.
//
// Only regular files of at most kMaxBankFileBytes are read (a FIFO, a device
// or a link to one is passed over). Each file is imported once: a file whose
// bytes the ledger lists is skipped (one it lists unchanged under its name is
// not even read), and so is a file named like a bank of the library that
// holds that bank's sub-banks and presets (imported before); a file named like
// a bank but holding another one is imported. A file imported, skipped so or
// refused by the bank reader is listed, so neither a bank renamed on import
// nor a corrupt file is tried again at the next start, while one that failed
// for another reason (the library changed on disk by another process, a full
// disk, another process keeping the library's lock past a brief wait, which
// ends the run) is tried again at the next start. Instances starting at the
// same time, in one process or several, import a file once: the ledger is
// written under the library's file lock, and before a file is imported the
// ledger and the library are read again under it. Prompts raised while a file is read are held
// back, and one "Import failed" warning per corrupt file is posted to JUCE's
// message loop, so the constructor never opens a modal box.
// Threads: the constructing thread, holding processLock().
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>

namespace tarn {

class IAutoloaderSupport;
class StoragePaths;

class BankAutoLoader : public juce::Thread
{
public:
    static constexpr const char* kFailureTitle = "Import failed";
    static constexpr const char* kFailureMessage = "Your file seems to be corrupted !";
    // Larger files are not bank files. A preset as the library writes it
    // holds about a thousand parameter pairs of at most 51 bytes in the file
    // (the four motion curves are most of them), so this takes more than
    // 5,000 presets in one bank; the file format itself sets no bound.
    static constexpr int64_t kMaxBankFileBytes = int64_t{256} << 20;

    // The process-wide lock that instances constructed at the same time hold
    // around their autoload runs.
    static std::mutex& processLock();

    BankAutoLoader(IAutoloaderSupport* support, const juce::Array<juce::File>* files, const StoragePaths* paths,
                   const juce::File& ledgerFile);
    ~BankAutoLoader() override = default;

    void run() override;

    int getImportedCount() const { return imported; }
    int getFailedCount() const { return failed; }

private:
    static void reportFailure();
    // Whether the bank reader takes the file (read into a scratch bank; true
    // when the file cannot be opened now, which says nothing about its bytes).
    bool isReadableBank(const juce::File& file) const;
    // Whether the file holds, sub-bank by sub-bank and preset by preset, the
    // bank of the library named like the file.
    bool holdsLibraryBank(const juce::File& file) const;
    // Whether the library holds, under the file's name, the bank the file
    // holds: the file was imported before.
    bool importedBefore(const juce::File& file) const;

    IAutoloaderSupport* support;
    const juce::Array<juce::File>* files;
    const StoragePaths* paths;
    juce::File ledgerFile;
    int imported = 0;
    int failed = 0;
};

} // namespace tarn
