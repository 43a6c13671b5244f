/*
 * Keeps the process's named MIDI control configurations in an ordered map and persists them to one
 * folder that other processes may share. Loading reads each configuration file and records its
 * assignments in `stored` as the merge base. It then folds in any files of unsaved changes that an
 * ended process left. saveChanges picks the configurations that are in `changed` or differ from
 * `stored`, takes the folder lock, and writes each one through a three-way merge with its file on
 * disk, feeding the merge back into memory. What even the end cannot write goes into an
 * unsaved-changes file for the next load. Locks are always taken in this order: the control lock,
 * the repository lock, then the map lock.
 */
#include "presets/midilearn/ControlMapRepository.h"

#include "presets/midilearn/ControlFolderLock.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMapAlreadyExists.h"
#include "presets/midilearn/ControlMapNotFound.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace tarn {

namespace {

// The PropertiesFile built with these options is only read; saveProperties writes the file itself
// as a plain XML document.
juce::PropertiesFile::Options propertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1; // written only when asked to
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

// A properties file that JUCE may read: absent, or a document that parses.
bool isReadablePropertiesFile(const juce::File& file)
{
    // An absent file counts as readable, so saveProperties may create it. An existing file must
    // parse, or it is recorded as unreadable and left untouched.
    return !file.exists() || ControlMap::parseDocument(file) != nullptr;
}

// Covers C0 controls below 0x20 (NUL included), DEL 0x7F and the C1 range 0x80..0x9F; for example,
// a tab (0x09) in a name makes isSafeName refuse it.
bool isControlCharacter(juce::juce_wchar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A file of unsaved changes: for each configuration its assignments as the
// writing process last read or wrote them ("base", none when it never had
// a file) and as it left them ("mine"); the configurations it removed; the
// current one, when the list changed.
constexpr const char* kUnsavedDocumentTag = "unsaved";
// These names are shared by writeAside, which produces the document, and mergeUnsaved with
// mergeUnsavedConfiguration, which read files left by an earlier run.
constexpr const char* kUnsavedConfigurationTag = "configuration";
constexpr const char* kUnsavedBaseTag = "base";
constexpr const char* kUnsavedMineTag = "mine";
constexpr const char* kUnsavedRemovedTag = "removed";
constexpr const char* kUnsavedDefaultTag = "default";
constexpr const char* kUnsavedNameAttribute = "name";
constexpr const char* kUnsavedIdAttribute = "id";
// `known` records whether the writer had a stored base; when it is false, the reader uses an empty
// base and ignores the base element.
constexpr const char* kUnsavedKnownAttribute = "known";

// Copies each assigned parameter's controller type, number and learn range under the map lock,
// keyed by parameter, which is the form the merge compares.
ControlMapRepository::Assignments assignmentsOf(const ControlMap& map)
{
    const juce::ScopedLock sl(ControlMap::getMapLock());
    ControlMapRepository::Assignments found;
    for (int parameter : map.getAssignedParameters())
    {
        ControlMapRepository::Assignment a;
        a.type = map.getControllerType(parameter);
        a.number = map.getControllerNumber(parameter);
        a.low = map.getLearnMin(a.type, a.number, parameter);
        a.high = map.getLearnMax(a.type, a.number, parameter);
        found[parameter] = a;
    }
    return found;
}

// Replaces every assignment of the map under the map lock. An assignment that map.assign refuses
// is skipped along with its range, so the map may end with fewer entries than given.
void assignAll(ControlMap& map, const ControlMapRepository::Assignments& assignments)
{
    const juce::ScopedLock sl(ControlMap::getMapLock());
    map.clearAssignments();
    for (const auto& [parameter, a] : assignments)
        if (map.assign(a.type, a.number, parameter))
        {
            map.setLearnMin(a.type, a.number, parameter, a.low);
            map.setLearnMax(a.type, a.number, parameter, a.high);
        }
}

// Three-way merge by parameter (a parameter has one controller): what this
// process changed since `base` over what the file holds now.
ControlMapRepository::Assignments merged(const ControlMapRepository::Assignments& base,
                                         const ControlMapRepository::Assignments& mine,
                                         const ControlMapRepository::Assignments& theirs)
{
    // Starts from the file's assignments and touches only the parameters this process changed. For
    // example, base {3:cc7}, mine {3:cc8, 5:cc1} and theirs {3:cc7, 4:cc2} give {3:cc8, 4:cc2,
    // 5:cc1}.
    ControlMapRepository::Assignments result = theirs;
    auto take = [&](int parameter) {
        const auto b = base.find(parameter);
        const auto m = mine.find(parameter);
        const bool inBase = b != base.end();
        const bool inMine = m != mine.end();
        // A parameter absent from both base and mine, or equal in both, keeps the file's value. A
        // parameter that is in base but not in mine is erased even if the file changed it
        // meanwhile.
        if (inBase == inMine && (!inBase || b->second == m->second))
            return; // unchanged here: the file's stays
        if (inMine)
            result[parameter] = m->second;
        else
            result.erase(parameter);
    };
    // Every changed parameter is in base or in mine, so visiting base and then mine's new keys
    // takes each one exactly once.
    for (const auto& entry : base)
        take(entry.first);
    for (const auto& entry : mine)
        if (base.count(entry.first) == 0)
            take(entry.first);
    return result;
}

} // namespace

bool ControlMapRepository::isSafeName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    // Counts UTF-8 bytes, not characters: 100 two-byte characters make 200 bytes and pass, while
    // 101 of them do not.
    if (static_cast<int>(name.getNumBytesAsUTF8()) > kMaxNameBytes)
        return false;

    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isControlCharacter(c) || c == '/' || c == '\\')
            return false;
    }

    return true;
}

void ControlMapRepository::checkName(const juce::String& name)
{
    // addMap calls this only after giving the id back, so the throw leaves no reservation behind.
    if (!isSafeName(name))
        throw std::invalid_argument("could not add configuration, invalid name");
}

// end() is the "no current configuration" value, which getCurrentMap turns into null.
ControlMapRepository::ControlMapRepository() : current(maps.end()) {}

ControlMapRepository::~ControlMapRepository()
{
    // Any exception from the last write is swallowed, so destruction always goes on to clear the
    // maps.
    try
    {
        // After the last instance's end, one more try: nobody waits again.
        const EndOutcome end = saveAtEnd(ended ? 0 : kEndWaitMilliseconds);
        // Only the lost case is reported, on stderr; configurations that were set aside are merged
        // again at the next load.
        if (end.kept == EndOutcome::Kept::lost)
            std::fprintf(stderr,
                         "Tarn V2: %d MIDI configuration(s) could not be saved and are lost.\n",
                         end.left.configurations.size());
    }
    catch (...)
    {
        // Shut-down goes on; the files keep what they held before.
    }

    // `current` is reset together with the clear, so it never refers into the emptied map.
    const juce::ScopedLock sl(lock);
    maps.clear();
    current = maps.end();
}

void ControlMapRepository::loadFolder(const juce::File& controlFolder)
{
    // loadAll may drop maps that managers use: control lock first.
    const juce::ScopedLock control(ControlManager::getControlLock());
    const juce::ScopedLock sl(lock);

    // Once a folder has loaded, later calls return at once and never drop maps in use. An empty
    // path leaves the repository unloaded, so nothing is ever written.
    if (loaded || controlFolder.getFullPathName().isEmpty())
        return;

    // A fresh install has no control folder yet; make it so learned maps persist.
    if (!controlFolder.exists())
        controlFolder.createDirectory();

    // When the path is a file, or its directory could not be created, `loaded` stays false and
    // saveChanges later reports failed without touching the disk.
    if (!controlFolder.isDirectory())
        return;

    folder = controlFolder;
    loadAll();
    loaded = true;
    // Unsaved changes are merged after the files are read, because the merge uses the loaded maps
    // as "theirs" and their names decide whether a configuration must be made again.
    mergeUnsaved();
    // Written at once when the folder is free; else by the next write.
    if (!unsavedFiles.isEmpty())
        saveChanges(0);
}

juce::File ControlMapRepository::getFolder() const
{
    const juce::ScopedLock sl(lock);
    return folder;
}

bool ControlMapRepository::isLoaded() const
{
    const juce::ScopedLock sl(lock);
    return loaded;
}

void ControlMapRepository::loadAll()
{
    const juce::ScopedLock sl(lock);

    // Managers are detached from each map before it is destroyed, so none keeps a pointer into the
    // cleared container.
    for (auto& entry : maps)
        ControlManager::forgetMap(&entry.second);
    maps.clear();
    current = maps.end();
    unreadableFiles.clear();
    unreadableNames.clear();
    keptFiles.clear();
    changed.clear();
    stored.clear();

    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, juce::String("*") + kMapFileExtension))
    {
        if (!file.hasFileExtension(kMapFileExtension))
            continue;

        const auto name = file.getFileNameWithoutExtension();
        // An unsafe file name is only listed as unreadable; addMap would refuse that name anyway,
        // so it need not be reserved.
        if (!isSafeName(name))
        {
            unreadableFiles.add(file);
            continue;
        }

        ControlMap map(-1, {});
        int dropped = 0;
        // A file that fails to load reserves its name in unreadableNames, so addMap refuses that
        // name and the file is never overwritten.
        if (!map.load(file, dropped))
        {
            unreadableFiles.add(file);
            unreadableNames.add(name);
            continue;
        }
        // `dropped` counts the entries left out at load. keptFiles then keeps saveChanges from
        // writing this configuration until markChanged names it.
        if (dropped > 0)
            keptFiles.add(name);

        // A negative id, a reserved id, or one held by a map read earlier gets a fresh id. For
        // example, with two files both holding id 2, the first one read keeps 2.
        bool idTaken = map.id < 0 || reservedIds.count(map.id) != 0;
        for (const auto& entry : maps)
            idTaken = idTaken || entry.second.id == map.id;
        if (idTaken)
            map.id = allocateId();

        map.setName(name);
        addMap(name, map);
        // The assignments as loaded become both the merge base and the yardstick that saveChanges
        // compares against to detect a change.
        stored[name] = assignmentsOf(map);
    }
    // addMap set listChanged for every file read, but reading the folder does not change the list,
    // so the flag is cleared.
    listChanged = false;

    juce::String defaultName;
    const auto propertiesFile = folder.getChildFile(kPropertiesFileName);
    // When the properties file is unreadable, no default name is read and the first map in name
    // order becomes current.
    if (isReadablePropertiesFile(propertiesFile))
    {
        juce::PropertiesFile properties(propertiesFile, propertiesOptions());
        if (properties.isValidFile())
            defaultName = properties.getValue(kDefaultKey);
        else
            unreadableFiles.add(propertiesFile);
    }
    else
    {
        unreadableFiles.add(propertiesFile);
    }

    // An empty or unknown default name falls back to the first map, or to end() when the folder
    // held no configuration.
    current = maps.find(defaultName);
    if (current == maps.end())
        current = maps.begin();
}

void ControlMapRepository::markChanged(const juce::String& name)
{
    const juce::ScopedLock sl(lock);
    // An unknown name is ignored, so a stale name never enters `changed`.
    if (maps.count(name) != 0)
        changed.addIfNotAlreadyThere(name);
}

ControlMapRepository::WriteOutcome ControlMapRepository::saveChanges(int waitMilliseconds)
{
    // The merge may bring another process's assignments into a map in use:
    // the control lock first, as everywhere.
    const juce::ScopedLock control(ControlManager::getControlLock());
    const juce::ScopedLock sl(lock);

    // Only what this process changed: another process's configurations (or
    // its assignments in one this process also uses) are never written over
    // from an old copy.
    WriteOutcome outcome;
    // A configuration is written when it is marked changed. Otherwise, unless it is in keptFiles,
    // it is written when it has no stored base or its assignments differ from that base.
    for (const auto& [name, map] : maps)
    {
        const auto known = stored.find(name);
        if (changed.contains(name)
            || (!keptFiles.contains(name) && (known == stored.end() || known->second != assignmentsOf(map))))
            outcome.configurations.add(name);
    }
    outcome.list = listChanged;
    // Nothing is left to write, so the unsaved-changes files this repository wrote or merged are
    // no longer needed and are deleted.
    if (outcome.configurations.isEmpty() && !outcome.list)
    {
        unwritten = false;
        removeUnsavedFiles();
        return outcome;
    }

    // The outcome starts as failed, with `unwritten` set, and only a write that leaves nothing
    // switches both back; every early return therefore reports a failure.
    outcome.written = Written::failed;
    unwritten = true;
    // Every name stays in the outcome, so a later call or saveAtEnd can try again.
    if (!loaded || folder.getFullPathName().isEmpty() || (!folder.isDirectory() && !folder.createDirectory()))
        return outcome;
    const ControlFolderLock folderLock(folder, waitMilliseconds);
    if (!folderLock.owns())
    {
        // A nonzero failure() means the lock itself erred (lockFailed, with the error number);
        // zero means another process held it past the wait (busy).
        outcome.written = folderLock.failure() != 0 ? Written::lockFailed : Written::busy;
        outcome.error = folderLock.failure();
        return outcome;
    }

    // Removed files first: a configuration made anew under a removed one's
    // name is then written into a fresh file.
    const bool deleted = !listChanged || deleteRemovedFiles();
    juce::StringArray left;
    for (const auto& name : outcome.configurations)
    {
        // This find cannot miss, because each name came from `maps` in this same call under the
        // same lock.
        ControlMap& map = maps.find(name)->second;
        const auto file = folder.getChildFile(name + kMapFileExtension);
        // A name that fails any step stays in `left` and in `changed`, so the next call tries it
        // again.
        if (!isSafeName(name) || !isInFolder(file) || !writeMerged(name, map, file))
        {
            left.add(name);
            continue;
        }
        // The file holds exactly the configuration now.
        changed.removeString(name);
        keptFiles.removeString(name);
        // A fresh file now stands under this name; without this line, a later deleteRemovedFiles
        // would delete it.
        removedFiles.removeAllInstancesOf(file);
    }
    outcome.configurations = left;
    // The default key is written only once every removed file is gone. Otherwise listChanged stays
    // set and the whole list is retried next time.
    if (listChanged && deleted && saveProperties())
        listChanged = false;
    outcome.list = listChanged;
    // Only a write that leaves nothing reports all; a partial write keeps failed and the names
    // that are left.
    if (outcome.configurations.isEmpty() && !outcome.list)
    {
        outcome.written = Written::all;
        unwritten = false;
        removeUnsavedFiles();
    }
    return outcome;
}

ControlMapRepository::EndOutcome ControlMapRepository::saveAtEnd(int waitMilliseconds)
{
    const juce::ScopedLock control(ControlManager::getControlLock());
    const juce::ScopedLock sl(lock);
    // `ended` is set first, so the destructor's later attempt waits zero milliseconds.
    ended = true;
    EndOutcome end;
    end.left = saveChanges(waitMilliseconds);
    if (end.left.written == Written::all)
        return end;
    // Whatever is left is written aside; the result is lost only when that file cannot be written
    // either.
    end.kept = writeAside(end.left) ? EndOutcome::Kept::setAside : EndOutcome::Kept::lost;
    return end;
}

bool ControlMapRepository::writeAside(const WriteOutcome& left)
{
    if (!loaded || folder.getFullPathName().isEmpty())
        return false;
    juce::XmlElement document(kUnsavedDocumentTag);
    for (const auto& name : left.configurations)
    {
        const auto it = maps.find(name);
        if (it == maps.end())
            continue;
        auto* configuration = document.createNewChildElement(kUnsavedConfigurationTag);
        configuration->setAttribute(kUnsavedNameAttribute, name);
        configuration->setAttribute(kUnsavedIdAttribute, it->second.id);
        const auto known = stored.find(name);
        configuration->setAttribute(kUnsavedKnownAttribute, known != stored.end());
        // The base is rebuilt as a map so it serializes like the configuration. Without a stored
        // entry it is written empty, and `known` is false.
        ControlMap base(it->second.id, name);
        if (known != stored.end())
            assignAll(base, known->second);
        configuration->createNewChildElement(kUnsavedBaseTag)->addChildElement(base.createXml().release());
        configuration->createNewChildElement(kUnsavedMineTag)->addChildElement(it->second.createXml().release());
    }
    // Removed names and the default are recorded only while the list is unwritten. mergeUnsaved
    // removes those names and sets current from them.
    if (left.list)
    {
        for (const auto& file : removedFiles)
            document.createNewChildElement(kUnsavedRemovedTag)
                ->setAttribute(kUnsavedNameAttribute, file.getFileNameWithoutExtension());
        if (current != maps.end())
            document.createNewChildElement(kUnsavedDefaultTag)->setAttribute(kUnsavedNameAttribute, current->first);
    }
    const juce::File file = folder.getChildFile(DataFolderNames::unsavedControlName());
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    // On failure, the earlier unsaved-changes files are not removed.
    if (!isInFolder(file) || !ControlMap::writeDocument(document, format, file))
        return false;
    // It holds what the earlier ones held that is not written yet.
    removeUnsavedFiles();
    unsavedFiles.add(file);
    return true;
}

// Only files inside the folder are deleted, but the list is then cleared entirely.
void ControlMapRepository::removeUnsavedFiles()
{
    for (const auto& file : unsavedFiles)
        if (isInFolder(file))
            file.deleteFile();
    unsavedFiles.clear();
}

void ControlMapRepository::mergeUnsaved()
{
    const juce::String pattern = juce::String("*") + DataFolderNames::kControlUnsavedExtension;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, pattern))
    {
        const auto document = ControlMap::parseDocument(file);
        // One that cannot be read is left alone: it may be someone's.
        if (document == nullptr || !document->hasTagName(kUnsavedDocumentTag))
            continue;
        bool whole = true;
        for (const auto* element : document->getChildWithTagNameIterator(kUnsavedConfigurationTag))
            whole = mergeUnsavedConfiguration(*element) && whole;
        for (const auto* element : document->getChildWithTagNameIterator(kUnsavedRemovedTag))
        {
            const juce::String name = element->getStringAttribute(kUnsavedNameAttribute);
            // removeMap queues the file for deletion and marks the list changed, so the next write
            // carries the removal out.
            if (maps.count(name) != 0)
                removeMap(name);
        }
        if (const auto* element = document->getChildByName(kUnsavedDefaultTag))
        {
            const auto it = maps.find(element->getStringAttribute(kUnsavedNameAttribute));
            if (it != maps.end())
            {
                // With several unsaved files, the last one read decides; listChanged makes the
                // next write store the default key.
                current = it;
                listChanged = true;
            }
        }
        // Removed once what it holds is written; one with a configuration
        // that could not be taken stays for a later start.
        if (whole)
            unsavedFiles.add(file);
    }
}

bool ControlMapRepository::mergeUnsavedConfiguration(const juce::XmlElement& element)
{
    const juce::String name = element.getStringAttribute(kUnsavedNameAttribute);
    // An unreadable file's name is refused, so its file is never replaced; the refusal keeps the
    // whole unsaved file for a later start.
    if (!isSafeName(name) || unreadableNames.contains(name))
        return false;
    // A missing holder or root element yields no assignments.
    auto read = [&element](const char* tag) {
        ControlMap map(-1, {});
        if (const auto* holder = element.getChildByName(tag))
            if (const auto* root = holder->getFirstChildElement())
                map.readXml(*root);
        return assignmentsOf(map);
    };
    // Without `known`, the base is empty, so every assignment in mine counts as a change.
    const Assignments base = element.getBoolAttribute(kUnsavedKnownAttribute) ? read(kUnsavedBaseTag) : Assignments{};
    const Assignments mine = read(kUnsavedMineTag);
    const auto it = maps.find(name);
    if (it != maps.end())
    {
        // What the ended process changed, over what the file holds now.
        const Assignments theirs = assignmentsOf(it->second);
        // For example, base {1:cc10}, mine {1:cc11} and file {1:cc10, 2:cc3} merge to {1:cc11,
        // 2:cc3}. That differs from the file, so the map is reassigned, its managers are told, and
        // it is marked changed.
        const Assignments result = merged(base, mine, theirs);
        if (result != theirs)
        {
            assignAll(it->second, result);
            ControlManager::mapChanged(&it->second);
            changed.addIfNotAlreadyThere(name);
        }
        // A merge equal to the file needs no write and still counts as taken.
        return true;
    }
    // A configuration the ended process made, or one another process
    // removed since: made again with what it held, as a write would.
    int id = element.getIntAttribute(kUnsavedIdAttribute, -1);
    // The saved id is kept when it is free; otherwise a new one is allocated, as in loadAll.
    bool idTaken = id < 0 || reservedIds.count(id) != 0;
    for (const auto& entry : maps)
        idTaken = idTaken || entry.second.id == id;
    ControlMap made(idTaken ? allocateId() : id, name);
    // There is no file to merge with, so all of mine is taken.
    assignAll(made, mine);
    addMap(name, made);
    changed.addIfNotAlreadyThere(name);
    return true;
}

bool ControlMapRepository::writeMerged(const juce::String& name, ControlMap& map, const juce::File& file)
{
    const auto known = stored.find(name);
    const Assignments base = known != stored.end() ? known->second : Assignments{};
    const Assignments mine = assignmentsOf(map);
    // A file another process deleted holds no change of its own to keep.
    Assignments theirs = base;
    // Without a file, theirs equals base and the merge gives exactly mine, so a file that another
    // process deleted is written again.
    if (file.existsAsFile())
    {
        ControlMap onDisk(-1, {});
        if (!onDisk.load(file))
            return false; // never written over: it may be someone's
        theirs = assignmentsOf(onDisk);
    }
    const Assignments result = merged(base, mine, theirs);
    // Memory changes only when the file brought something new, and managers learn of it through
    // mapChanged.
    if (result != mine)
    {
        // Another process's assignments came in with the file.
        assignAll(map, result);
        ControlManager::mapChanged(&map);
    }

    // A separate map with the same id and name is filled with the merge and saved.
    ControlMap written(map.id, name);
    assignAll(written, result);
    // When the save fails, `stored` keeps its old base, so the next write merges against it again,
    // even though `map` may already hold the merge.
    if (!written.save(file))
        return false;
    // The written assignments become the new base, so a following call finds no change and skips
    // this configuration.
    stored[name] = result;
    return true;
}

bool ControlMapRepository::deleteRemovedFiles()
{
    bool deletedAll = true;
    juce::Array<juce::File> left;
    for (const auto& file : removedFiles)
    {
        // A file outside the folder or already gone leaves the queue and counts as deleted.
        if (!isInFolder(file) || !file.existsAsFile())
            continue;
        if (!file.deleteFile())
        {
            left.add(file);
            deletedAll = false;
        }
    }
    // Only files whose deletion failed stay queued.
    removedFiles = left;
    return deletedAll;
}

bool ControlMapRepository::saveProperties()
{
    // A properties file that could not be read is left as it is.
    const auto propertiesFile = folder.getChildFile(kPropertiesFileName);
    // Returning true lets saveChanges clear listChanged while leaving an unreadable file
    // untouched.
    if (!isInFolder(propertiesFile) || !isReadablePropertiesFile(propertiesFile))
        return true;

    juce::PropertiesFile properties(propertiesFile, propertiesOptions());
    if (!properties.isValidFile())
        return true;

    // JUCE's properties format, written as the configurations are (the
    // properties object itself is only read).
    juce::StringPairArray values = properties.getAllProperties();
    // Other keys read from the file are written back unchanged; with no current configuration, the
    // old default stays.
    if (current != maps.end())
        values.set(kDefaultKey, current->first);
    // Uses JUCE's XML properties layout, so a PropertiesFile reads the file back at the next load.
    juce::XmlElement document("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = document.createNewChildElement("VALUE");
        value->setAttribute("name", values.getAllKeys()[i]);
        value->setAttribute("val", values.getAllValues()[i]);
    }
    return ControlMap::writeDocument(document, {}, propertiesFile);
}

bool ControlMapRepository::isInFolder(const juce::File& file) const
{
    // Compares the direct parent only, so a file in a subfolder, or any file while the folder is
    // unknown, counts as outside.
    return folder.getFullPathName().isNotEmpty() && file.getParentDirectory() == folder;
}

ControlMap* ControlMapRepository::findMap(const juce::String& name)
{
    const juce::ScopedLock sl(lock);
    const auto it = maps.find(name);
    // The result is never null; an unknown name gives the shared empty map.
    return it != maps.end() ? &it->second : &emptyMap;
}

bool ControlMapRepository::contains(const juce::String& name) const
{
    const juce::ScopedLock sl(lock);
    return maps.count(name) != 0;
}

ControlMap* ControlMapRepository::getCurrentMap()
{
    const juce::ScopedLock sl(lock);
    return current != maps.end() ? &current->second : nullptr;
}

juce::StringArray ControlMapRepository::getMapNames() const
{
    const juce::ScopedLock sl(lock);
    juce::StringArray names;
    for (const auto& entry : maps)
        names.add(entry.first);
    return names;
}

int ControlMapRepository::getMapCount() const
{
    const juce::ScopedLock sl(lock);
    return static_cast<int>(maps.size());
}

juce::String ControlMapRepository::getNameOfId(int id) const
{
    const juce::ScopedLock sl(lock);
    for (const auto& entry : maps)
        if (entry.second.id == id)
            return entry.first;
    return {};
}

// For example, maps with ids 0 and 2 and reserved {1} give 3, which is then reserved, so a second
// call before addMap gives 4.
int ControlMapRepository::allocateId()
{
    const juce::ScopedLock sl(lock);

    std::set<int> used(reservedIds);
    for (const auto& entry : maps)
        used.insert(entry.second.id);

    int id = 0;
    while (used.count(id) != 0)
        ++id;

    reservedIds.insert(id);
    return id;
}

void ControlMapRepository::addMap(const juce::String& name, const ControlMap& map)
{
    const juce::ScopedLock sl(lock);

    // The id is given back before checkName throws, so a refused map leaves no reservation.
    if (!isSafeName(name))
    {
        reservedIds.erase(map.id);
        checkName(name);
    }

    // A configuration whose file could not be read still owns its name, so
    // the unreadable file is never overwritten.
    if (maps.count(name) != 0 || unreadableNames.contains(name))
    {
        reservedIds.erase(map.id);
        throw ControlMapAlreadyExists();
    }

    // The copy takes the key as its name and its id leaves reservedIds, since the map now holds
    // it; listChanged makes the next write store the list.
    const auto inserted = maps.emplace(name, map).first;
    inserted->second.setName(name);
    reservedIds.erase(map.id);
    listChanged = true;
}

void ControlMapRepository::removeMap(const juce::String& name)
{
    const juce::ScopedLock control(ControlManager::getControlLock());
    const juce::ScopedLock sl(lock);

    const auto it = maps.find(name);
    if (it == maps.end())
        throw ControlMapNotFound();

    // The file is only queued here; saveChanges deletes it under the folder lock before writing
    // any configuration of the same name.
    if (folder.getFullPathName().isNotEmpty())
        removedFiles.addIfNotAlreadyThere(folder.getChildFile(name + kMapFileExtension));
    keptFiles.removeString(name);
    changed.removeString(name);
    // Without a base, a new configuration under this name counts as changed, so it is written
    // whole.
    stored.erase(name);
    listChanged = true;

    // No instance may go on using the map once it is freed.
    ControlManager::forgetMap(&it->second);

    // For example, with names a, b, c: when b is current, c becomes current; when c is current,
    // the choice wraps to a; when the map is the only one, current becomes end().
    if (it == current)
    {
        auto next = std::next(it);
        if (next == maps.end())
            next = maps.begin();
        current = next == it ? maps.end() : next;
    }

    // Erasing comes last, after current has moved off `it`, so current never refers to the erased
    // entry.
    maps.erase(it);
}

juce::Array<juce::File> ControlMapRepository::getUnreadableFiles() const
{
    const juce::ScopedLock sl(lock);
    return unreadableFiles;
}

} // namespace tarn
