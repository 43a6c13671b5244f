#include "plugin/library/BankAutoLoader.h"

#include <juce_events/juce_events.h>

#include <memory>

#include "plugin/library/AutoloadLedger.h"
#include "plugin/library/IAutoloaderSupport.h"
#include "presets/library/Bank.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"
#include "presets/storage/CCPFileIO.h"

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

void BankAutoLoader::run()
{
    if (support == nullptr || files == nullptr)
        return;
    AutoloadLedger ledger(ledgerFile);
    ledger.read();

    for (const juce::File& file : *files)
    {
        if (support->bankExists(file.getFileNameWithoutExtension().toRawUTF8()))
            continue;
        // Only regular files of a bank's size: a FIFO, a device or a huge
        // file would keep the host's constructor from returning.
        AutoloadLedger::Entry entry;
        if (!AutoloadLedger::describe(file, kMaxBankFileBytes, entry) || ledger.contains(entry))
            continue;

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
            ledger.add(entry, file.getFileName());
        }
        else if (!isReadableBank(file))
        {
            ++failed;
            ledger.add(entry, file.getFileName());
            reportFailure();
        }
        else
        {
            // A sound file that could not be imported now (a library changed by
            // another process, a full disk) is tried again at the next start.
            ++failed;
        }
    }
    ledger.write();
}

} // namespace tarn
