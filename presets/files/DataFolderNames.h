#pragma once

#include <string>

namespace tarn {

// Every name the system gives to something in the data folder, and, for each
// thing a process killed at the wrong moment can leave behind, what takes it
// away. Paths are relative to the data folder; the product folder is the
// one StoragePaths names ("Tarn V2"), <n> an instance number, <pid> the id of
// the process that wrote the entry and <serial> a count within it.
//
//   library.lock              the library's lock and change token
//                             (LibraryFileLock); never removed
//   ambt.dat, session.dat     the name index and the word of the last process
//                             that it can be trusted (NameIndex, LibrarySync)
//   modified<n>               instance n must read the library again; its
//                             poll deletes it
//   <product>/running<n>      a live process's marker, locked while it lives
//                             (LibrarySync); the sweep removes unlocked ones
//   Tarn.prefs                the preferences
//   autoload/                 bank files imported at start; never written
//   autoload.done             the autoload ledger
//   save/                     the folder store: P<a>/B<b>/I<c> holding the
//                             name files NomPreset, NomBanque, NomInstrument
//                             and the text preset Parametres; beside the
//                             banks the sound map's presetCache.dat and
//                             mapBackground.png, and controlMidi
//   control/                  the control maps, <configuration>.xml, and
//                             configurations.props
//   control/unsaved-<pid>-<serial>.pending
//                             what the end of a process's last instance could
//                             not write (another process kept the folder):
//                             the next start merges it under the folder's
//                             lock as any change, then removes it
//
// What a killed process leaves:
//
//   .<file>.tmp<pid>-<serial>    beside any file: a write that never
//                                ended (WriteAside). The sweep removes those
//                                of dead processes in the data folder, the
//                                product folder, save and control; the folder
//                                repair (LibraryRepair) those further down.
//   <product>/.claim-<pid>-<serial>
//                                a running marker before it was linked in;
//                                the sweep removes those of dead processes.
//   .<purpose>-<pid>-<serial>    a staged entry (StagedEntry) that was never
//                                placed: "new" (an entry being created),
//                                "gone" (one being deleted), "import" (a bank
//                                file's bank), "factory" (the factory
//                                library), "replace" (files replacing
//                                others). The sweep removes those in save
//                                under the library's lock; the folder repair
//                                those further down after a change cut short.
//   save/.<purpose>-ready-<pid>-<serial>
//                                a staged set that was complete: the sweep
//                                finishes placing it ("factory": the banks
//                                take their places, "replace": the files
//                                move over the ones they replace).
//
// Left by earlier versions, and swept the same way:
//
//   factory-install and save/factory-install-<n>
//                                an interrupted factory install's mark and
//                                banks: placed when the mark says "placing",
//                                else removed. Only a file is taken for the
//                                mark: a folder of that name is the user's.
//   control/<configuration>.xml.tmp, control/configurations.props.tmp
//                                control maps' temporaries, removed under
//                                the control folder's lock.
//
// Threads: any.
//
// Threads: constants; any thread.
class DataFolderNames
{
public:
    static constexpr const char* kLockFile = "library.lock";
    static constexpr const char* kNameIndexFile = "ambt.dat";
    static constexpr const char* kSessionMarkerFile = "session.dat";
    static constexpr const char* kRunningPrefix = "running";
    static constexpr const char* kModifiedPrefix = "modified";
    static constexpr const char* kPreferencesFile = "Tarn.prefs";
    static constexpr const char* kAutoloadFolder = "autoload";
    static constexpr const char* kAutoloadLedgerFile = "autoload.done";

    static constexpr const char* kSaveFolder = "save";
    static constexpr const char* kBankNameFile = "NomPreset";
    static constexpr const char* kSubBankNameFile = "NomBanque";
    static constexpr const char* kPresetNameFile = "NomInstrument";
    static constexpr const char* kParametersFile = "Parametres";
    static constexpr const char* kPresetCacheFile = "presetCache.dat";
    static constexpr const char* kMapBackgroundFile = "mapBackground.png";
    static constexpr const char* kControlMidiFile = "controlMidi";

    static constexpr const char* kControlFolder = "control";
    static constexpr const char* kControlPropertiesFile = "configurations.props";
    static constexpr const char* kControlMapExtension = ".xml";
    static constexpr const char* kControlUnsavedExtension = ".pending";

    // What a staged entry is for (see above).
    static constexpr const char* kStagedNew = "new";
    static constexpr const char* kStagedGone = "gone";
    static constexpr const char* kStagedImport = "import";
    static constexpr const char* kStagedClaim = "claim";
    static constexpr const char* kStagedFactory = "factory";
    static constexpr const char* kStagedReplace = "replace";

    // Left by earlier versions.
    static constexpr const char* kLegacyFactoryMark = "factory-install";
    static constexpr const char* kLegacyFactoryStagePrefix = "factory-install-";
    static constexpr const char* kLegacyFactoryPlacing = "placing";
    static constexpr const char* kLegacyControlTemporarySuffix = ".tmp";

    // A new temporary name for a file named `target`, unique in this process.
    static std::string temporaryName(const std::string& target);
    // The writer's process id in a temporary's name; -1 for any other name.
    static long temporaryWriter(const std::string& name);

    // A new name for a file of the control folder's unsaved changes, unique
    // in this process.
    static std::string unsavedControlName();

    // A new staging name for `purpose`, unique in this process; with `ready`
    // the name a complete staged set takes.
    static std::string stagingName(const char* purpose, bool ready = false);
    // What a staging name says; false for any other name.
    struct Staged
    {
        std::string purpose;
        bool ready = false;
        long writer = -1;
    };
    static bool parseStaged(const std::string& name, Staged& staged);

    // Whether no process of that id runs any more (one we may not signal
    // runs).
    static bool writerGone(long pid);

    // Whether a file name is a bank's, sub-bank's or preset's name file.
    static bool isEntryNameFile(const std::string& name);
};

} // namespace tarn
