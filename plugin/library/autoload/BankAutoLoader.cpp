#include "plugin/library/autoload/BankAutoLoader.h"

#include <juce_events/juce_events.h>

#include <memory>

#include "plugin/library/autoload/AutoloadLedger.h"
#include "plugin/library/autoload/IAutoloaderSupport.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/Bank.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"

namespace tarn {

std::mutex& BankAutoLoader::processLock()
{
    static std::mutex m;
    return m;
}

BankAutoLoader::BankAutoLoader(IAutoloaderSupport* s, const juce::Array<juce::File>* f, const StoragePaths* p,
                               const juce::File& ledger)
    : juce::Thread("autoload"), support(s), files(f), paths(p), ledgerFile(ledger)
{}

void BankAutoLoader::reportFailure()
{
    auto show = [] { PromptService::get().showWarning(kFailureTitle, kFailureMessage); };
    // Shown later by the message loop; without one the service is told at once
    // (it cannot be an interactive box then).
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || !juce::MessageManager::callAsync(show))
        show();
}

bool BankAutoLoader::isReadableBank(const juce::File& file) const
{
    std::unique_ptr<CCPFileIO> io = CCPFileIO::createFileIO(paths);
    if (io->openAbsolute(file.getFullPathName().toStdString(), "rb") != CCPFileIO::kOk)
        return true;
    Bank probe(paths);
    RecordingPromptService heldBack; // the bank reader's own warning among them
    const PromptScope hold(heldBack);
    const bool readable = probe.readBankFile(io.get()) == 0;
    io->close();
    return readable;
}

bool BankAutoLoader::holdsLibraryBank(const juce::File& file) const
{
    PresetTree* tree = PresetTree::get();
    std::unique_ptr<CCPFileIO> io = CCPFileIO::createFileIO(paths);
    if (tree == nullptr || io->openAbsolute(file.getFullPathName().toStdString(), "rb") != CCPFileIO::kOk)
        return false;
    Bank probe(paths);
    {
        RecordingPromptService heldBack;
        const PromptScope hold(heldBack);
        const bool readable = probe.readBankFile(io.get()) == 0;
        io->close();
        if (!readable)
            return false;
    }
    const LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    const Bank* held = tree->getBank(tree->findBank(file.getFileNameWithoutExtension().toStdString()));
    if (held == nullptr || held->getSubBankCount() != probe.getSubBankCount())
        return false;
    for (int b = 0; b < probe.getSubBankCount(); ++b)
    {
        const SubBank* mine = held->getSubBank(b);
        const SubBank* theirs = probe.getSubBank(b);
        if (mine->getName() != theirs->getName() || mine->getPresetCount() != theirs->getPresetCount())
            return false;
        for (int p = 0; p < theirs->getPresetCount(); ++p)
            if (mine->getPreset(p)->getName() != theirs->getPreset(p)->getName())
                return false;
    }
    return true;
}

void BankAutoLoader::run()
{
    if (support == nullptr || files == nullptr)
        return;
    AutoloadLedger ledger(ledgerFile);
    ledger.read();

    for (const juce::File& file : *files)
    {
        // Handled before and unchanged since: not even read.
        if (ledger.recognises(file))
            continue;
        // Only regular files of a bank's size: a FIFO, a device or a huge
        // file would keep the host's constructor from returning.
        AutoloadLedger::Entry entry;
        if (!AutoloadLedger::describe(file, kMaxBankFileBytes, entry))
            continue;
        if (ledger.contains(entry))
        {
            ledger.add(entry); // its name and stamp, for the next start
            continue;
        }
        if (importedBefore(file))
        {
            ledger.add(entry);
            continue;
        }

        // Another process keeping the library's lock (stopped, or hung) is
        // not waited for: the files left are tried at the next start.
        const LibraryFileLock::Guard turn(*paths, LibraryFileLock::kBriefWaitMilliseconds);
        if (!turn.owns())
            break;
        // An instance starting beside this one may have imported the file
        // while this one waited: the ledger and the library are looked at
        // again as it left them.
        ledger.readAgain();
        if (PresetTree* tree = PresetTree::get())
            tree->syncWithLibrary();
        if (ledger.contains(entry) || importedBefore(file))
        {
            ledger.add(entry);
            continue;
        }

        std::unique_ptr<CCPFileIO> io = CCPFileIO::createFileIO(paths);
        if (io->openAbsolute(file.getFullPathName().toStdString(), "rb") != CCPFileIO::kOk)
            continue;
        bool done = false;
        {
            RecordingPromptService heldBack;
            const PromptScope hold(heldBack);
            done = support->importBankFile(io.get());
        }
        io->close();

        if (done)
        {
            ++imported;
            ledger.add(entry);
            // Before the lock goes: the next instance to take it finds it listed.
            ledger.write();
        }
        else if (!isReadableBank(file))
        {
            ++failed;
            ledger.add(entry);
            reportFailure();
        }
        else
        {
            // A sound file that could not be imported now (a library changed by
            // another process, a full disk) is tried again at the next start.
            ++failed;
        }
    }
    // Merged with what other instances wrote, under the lock they write it in.
    const LibraryFileLock::Guard turn(*paths, LibraryFileLock::kBriefWaitMilliseconds);
    if (!turn.owns())
        return;
    ledger.readAgain();
    ledger.write();
}

bool BankAutoLoader::importedBefore(const juce::File& file) const
{
    // A file named like a bank of the library that holds that very bank was
    // imported before: it is not imported again. Any other file is, under
    // the name the import gives it.
    return support->bankExists(file.getFileNameWithoutExtension().toRawUTF8()) && holdsLibraryBank(file);
}

} // namespace tarn
