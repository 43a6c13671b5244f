#pragma once

#include "presets/files/DataFolderNames.h"
#include "presets/midilearn/ControlMap.h"
#include "presets/midilearn/RefCountedSingleton.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <set>

namespace tarn {

// Every MIDI control configuration of the process, keyed by name (ordered by
// code point, case-sensitive), one of them current (the configuration a new
// plug-in instance starts with), with an id allocator.
//
// It reads the "control" folder once per life: one XML file per configuration
// plus "configurations.props", whose key "default" names the current one.
// What this process changes is written when it changes (saveChanges), and
// what could not be written then (another process kept the folder, the disk
// was full) stays to be written by the next write, and at the latest at the
// end (saveAtEnd: the process's last instance, or the repository's
// destruction), so a host that ends its process without deleting its
// plug-ins loses nothing. What even the end cannot write is kept in a file
// of its own in the folder (DataFolderNames::unsavedControlName), which the
// next start merges into the configurations and writes under the folder's
// lock as any change of its own, then removes. Other processes
// may use the same folder: a configuration is written merged with its file
// on disk, under the folder's lock (ControlFolderLock), parameter by
// parameter (what this process changed since it last read or wrote the file,
// over what the file holds now), and the merge comes back into memory; a
// configuration this process did not change is never written, so no process
// erases another's learnt controllers. Files are written aside (WriteAside);
// what a killed writer left goes with the data folder's sweep.
// A file that cannot be read is skipped and never overwritten or deleted; a
// file that names parameters which cannot be learnt loads without those
// entries and is left as it is until its configuration changes.
// Configuration names become file names, so only safe names are accepted; and
// nothing is ever written or deleted outside the control folder.
//
// The process-wide instance lives behind RefCountedSingleton (see below).
//
// Threads: UI thread only. Lock order: the control lock (ControlManager), then
// the repository's lock, then the map lock.
class ControlMapRepository
{
public:
    static constexpr const char* kPropertiesFileName = DataFolderNames::kControlPropertiesFile;
    static constexpr const char* kDefaultKey = "default";
    static constexpr const char* kMapFileExtension = DataFolderNames::kControlMapExtension;
    // Longest accepted configuration name, in UTF-8 bytes.
    static constexpr int kMaxNameBytes = 200;
    // How long the last write, when the repository goes with the host's last
    // instance, waits for another process that keeps the folder: as long as
    // a host's thread may wait for a user's change, a second.
    static constexpr int kEndWaitMilliseconds = 1000;

    // True for a name that can safely become a file name in the control
    // folder: not empty, not "." or "..", no "/", "\", NUL or control
    // characters, at most kMaxNameBytes bytes.
    static bool isSafeName(const juce::String& name);
    // Throws std::invalid_argument for a name that isSafeName refuses.
    static void checkName(const juce::String& name);

    ControlMapRepository();
    virtual ~ControlMapRepository();

    // Reads the control folder, creating it when missing, unless a folder was
    // already read in this life. An empty (unknown) folder reads and later
    // writes nothing.
    void loadFolder(const juce::File& controlFolder);

    // The folder read (empty until loadFolder accepts one).
    juce::File getFolder() const;
    bool isLoaded() const;

    // The map of that name, or the empty map (id -1, empty name).
    ControlMap* findMap(const juce::String& name);
    ControlMap* getEmptyMap() noexcept { return &emptyMap; }
    bool contains(const juce::String& name) const;
    // Null when there is no current configuration.
    ControlMap* getCurrentMap();
    juce::StringArray getMapNames() const;
    int getMapCount() const;
    // Name of the first map (in name order) with that id; empty when none.
    juce::String getNameOfId(int id) const;

    // The smallest id from 0 up that no map has and that is not reserved;
    // reserved until a map with it is added (or its addMap fails).
    int allocateId();

    // Adds a copy of the map under the name; the current map is unchanged.
    // Throws ControlMapAlreadyExists for a taken name (or one whose file could
    // not be read) and std::invalid_argument for an unsafe name, changing
    // nothing but giving the map's id back.
    void addMap(const juce::String& name, const ControlMap& map);

    // Removes the configuration (its file is deleted at the final save). When
    // it was current, the next one in name order (or the first) becomes
    // current. Every ControlManager using it is moved to the empty map first.
    // Throws ControlMapNotFound when no configuration has the name.
    void removeMap(const juce::String& name);

    // Files of the control folder that could not be read at load; they are
    // left untouched.
    juce::Array<juce::File> getUnreadableFiles() const;

    // UI thread: the configuration `name` changed in this process. The next
    // write writes it, also when its file holds entries that were left out
    // at load.
    void markChanged(const juce::String& name);

    // What a write of this process's changes came to.
    enum class Written
    {
        all,        // nothing is left to write
        busy,       // another process kept the folder's lock past the wait: nothing was written
        failed,     // a file could not be written or deleted (a read-only folder, a full disk, no folder)
        lockFailed, // the folder's lock could not be taken (`error` says why): nothing was written
    };
    struct WriteOutcome
    {
        Written written = Written::all;
        // With lockFailed: the system's error number.
        int error = 0;
        // Left to write: the configurations, in name order, and the list
        // (the files of removed configurations and the default key).
        juce::StringArray configurations;
        bool list = false;
    };
    // UI thread (and the destructor): writes what this process changed and
    // has not written yet: every configuration it changed, merged with its
    // file (through a temporary sibling), the deletion of the files of
    // removed configurations and the default key. Waits up to
    // `waitMilliseconds` for another process that keeps the folder. What is
    // not written stays for the next call; an old file is left whole.
    WriteOutcome saveChanges(int waitMilliseconds);
    // Any thread: whether the last write left something unwritten.
    bool leftUnwritten() const { return unwritten.load(); }

    // What the end came to.
    struct EndOutcome
    {
        enum class Kept
        {
            all,      // everything is written
            setAside, // what was left is in a file of its own for the next start
            lost,     // neither could be written: `left` says what and why
        };
        Kept kept = Kept::all;
        WriteOutcome left;
    };
    // The end of the process's last instance (UI thread), and the
    // repository's destruction: saveChanges waiting up to `waitMilliseconds`,
    // then what is left written aside.
    EndOutcome saveAtEnd(int waitMilliseconds);

    // One parameter's assignment, as the merge compares it.
    struct Assignment
    {
        int type = 0;
        int number = -1;
        float low = 0.0f;
        float high = 1.0f;
        bool operator==(const Assignment& o) const
        {
            return type == o.type && number == o.number && low == o.low && high == o.high;
        }
        bool operator!=(const Assignment& o) const { return !(*this == o); }
    };
    using Assignments = std::map<int, Assignment>;

private:
    void loadAll();
    // Folder lock held: writes the configuration merged with its file, and
    // the merge into `map`; false (nothing written) when the file cannot be
    // read or written.
    bool writeMerged(const juce::String& name, ControlMap& map, const juce::File& file);
    bool isInFolder(const juce::File& file) const;
    bool deleteRemovedFiles();
    bool saveProperties();
    // Writes what `left` names into a new file of unsaved changes, which
    // then replaces those this repository wrote or merged before; false
    // when it cannot be written.
    bool writeAside(const WriteOutcome& left);
    // Merges the folder's files of unsaved changes into the configurations,
    // as changes of this process (at load).
    void mergeUnsaved();
    bool mergeUnsavedConfiguration(const juce::XmlElement& element);
    // Removes the files of unsaved changes this repository wrote or merged:
    // what they held is written.
    void removeUnsavedFiles();

    juce::File folder;
    std::map<juce::String, ControlMap> maps;
    std::map<juce::String, ControlMap>::iterator current;
    juce::Array<juce::File> removedFiles;
    std::set<int> reservedIds;
    juce::CriticalSection lock;
    bool loaded = false;

    ControlMap emptyMap{-1, {}};
    juce::Array<juce::File> unreadableFiles;
    juce::StringArray unreadableNames;
    // Configurations whose files hold entries that were left out at load:
    // their files are not written over until the configuration changes.
    juce::StringArray keptFiles;
    // Each configuration's assignments as this process last read or wrote
    // its file: the base of the merge, and what tells a change.
    std::map<juce::String, Assignments> stored;
    // Configurations were added or removed since the list was last written.
    bool listChanged = false;
    // Configurations changed here since their last write.
    juce::StringArray changed;
    std::atomic<bool> unwritten{false};
    // Files of unsaved changes this repository wrote or merged.
    juce::Array<juce::File> unsavedFiles;
    // saveAtEnd ran: the destruction waits for nobody again.
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE(ControlMapRepository)
};

// The process-wide repository: RefCountedSingleton<ControlMapRepository>::
// getInstance() gives a counted reference, creating it empty when none exists.
using ControlMapRepositoryReference = RefCountedSingleton<ControlMapRepository>::Reference;

} // namespace tarn
