#include "plugin/state/TextPresetStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "plugin/library/VstInstPresetInterface.h"
#include "plugin/params/CategoryPath.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/PresetRecordSanitizer.h"
#include "plugin/state/PlacementFollower.h"
#include "plugin/state/PresetSaveSteps.h"
#include "plugin/state/TextPresetReader.h"
#include "plugin/state/TextPresetWriter.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/Preset.h"
#include "presets/library/PresetTree.h"
#include "presets/storage/FolderStore.h"

using tarn::CategoryPath;
using tarn::PresetPlacement;
using tarn::PresetPosition;
using tarn::PresetRecordSanitizer;
using tarn::VstInstPresetInterface;
using Level = tarn::PresetPosition::Level;

namespace {

namespace param = tarn::param;

// The placement arrived at a preset of the library: its names become the keys.
void copyNamesToKeys(PresetPlacement& at)
{
    for (const Level level : PresetPosition::kLevels)
        PresetSaveSteps::setText(PresetSaveSteps::keyOf(at, level), PresetSaveSteps::shownOf(at, level));
    at.storedPreset = true;
}

} // namespace

TextPresetStore::TextPresetStore(const VstInstPresetInterface& l, const tarn::ParamDescriptorTable& t, const Sound& s,
                                 Owner& o)
    : library(l), table(t), sound(s), owner(o), libraryWait(tarn::LibraryFileLock::kBriefWaitMilliseconds)
{}

TextPresetStore::~TextPresetStore() = default;

TextPresetStore::Outcome TextPresetStore::fromCurrent() const { return Outcome{1, library.getPlacement()}; }

TextPresetStore::Outcome TextPresetStore::startSelection()
{
    lastProblem = WriteProblem::none;
    return fromCurrent();
}

TextPresetStore::Outcome TextPresetStore::refusedUnlocked(const tarn::LibraryFileLock::Guard& files)
{
    Outcome outcome = fromCurrent();
    outcome.result = failed(problemOfLock(files));
    return outcome;
}

TextPresetStore::WriteProblem TextPresetStore::problemOfLock(const tarn::LibraryFileLock::Guard& files)
{
    return files.failure() != 0 ? WriteProblem::lockFailed : WriteProblem::libraryBusy;
}

// ---- positions ------------------------------------------------------------------

void TextPresetStore::storePosition(int id, const PresetPosition& at)
{
    table.setValue(id, at.fraction(id), sound.record);
}

void TextPresetStore::storePositions(const PresetPosition& at)
{
    storePosition(param::BANK_SELECT, at);
    storePosition(param::SUB_BANK_SELECT, at);
    storePosition(param::PRESET_SELECT, at);
}

bool TextPresetStore::findByNames(const ShownNames& names, PresetPosition& found) const
{
    tarn::LibraryLock::ReadGuard guard(tarn::PresetTree::libraryLock());
    found.refind(*library.getTree(), names.bank.c_str(), names.subBank.c_str(), names.preset.c_str());
    return found.preset >= 0;
}

void TextPresetStore::readNamesAtPosition(PresetPlacement& at) const
{
    for (const Level level : PresetPosition::kLevels)
        PresetSaveSteps::setText(PresetSaveSteps::shownOf(at, level), at.position.nameAt(*library.getTree(), level));
}

void TextPresetStore::buildCategoryPath(const PresetPlacement& at)
{
    CategoryPath::build(sound.record, at.loadedBankName, at.loadedSubBankName, at.loadedPresetName);
}

// ---- load -------------------------------------------------------------------------

TextPresetStore::Outcome TextPresetStore::readTextPreset()
{
    Outcome outcome = fromCurrent();
    const PresetPosition& at = outcome.placement.position;
    // A position whose entry went with another process's change names nothing.
    if (at.bank < 0 || at.subBank < 0 || at.preset < 0)
    {
        outcome.result = failed(WriteProblem::libraryChanged);
        return outcome;
    }
    outcome.result = load(outcome.placement, Stale::follow);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::readTextPresetAt(int bank, int subBank, int preset, Stale stale)
{
    Outcome outcome = fromCurrent();
    PresetPosition& at = outcome.placement.position;
    at.bank = bank;
    at.subBank = subBank;
    at.preset = preset;
    outcome.result = load(outcome.placement, stale);
    return outcome;
}

TextPresetStore::ShownNames TextPresetStore::namesAt(const PresetPosition& p) const
{
    const tarn::PresetTree& tree = *library.getTree();
    return {p.nameAt(tree, Level::bank), p.nameAt(tree, Level::subBank), p.nameAt(tree, Level::preset)};
}

bool TextPresetStore::followByNames(PresetPlacement& at, const ShownNames& names)
{
    tarn::PresetTree* tree = library.getTree();
    tree->syncWithLibrary();
    PresetPosition found;
    if (!findByNames(names, found))
        return false;
    at.position.wrapInto(*tree, found.bank, found.subBank, found.preset);
    return true;
}

int TextPresetStore::load(PresetPlacement& at, Stale stale)
{
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return 1;
    if (stale == Stale::follow)
        lastProblem = WriteProblem::none;
    PresetPosition& p = at.position;
    p.wrapInto(*tree, p.bank, p.subBank, p.preset);
    // The position parameters name what is loaded, not the index asked for.
    storePositions(p);
    bool changed = false;
    auto open = [&]() -> std::unique_ptr<tarn::CCPFileIO> {
        PresetPosition source = p;
        if (!source.toSource(*tree))
            return nullptr;
        return tree->openPresetParametersForLoad(source.bank, source.subBank, source.preset, changed);
    };
    // Nothing is loaded from lists older than the library on disk: the
    // current placement stays.
    auto refuse = [&](WriteProblem problem) {
        at = library.getPlacement();
        storePositions(at.position);
        if (stale == Stale::refuse)
            return kLibraryChanged;
        return failed(problem);
    };
    std::unique_ptr<tarn::CCPFileIO> file = open();
    // Held from the library's second reading to the end of the file's.
    std::optional<tarn::LibraryFileLock::Guard> files;
    if (file == nullptr && changed)
    {
        if (stale == Stale::refuse)
            return refuse(WriteProblem::libraryChanged);
        // The entry the user picked, by the names the old lists show.
        const ShownNames names = namesAt(p);
        files.emplace(tree->getStoragePaths(), libraryWait);
        if (!files->owns())
            return refuse(problemOfLock(*files));
        if (!followByNames(at, names))
            return refuse(WriteProblem::libraryChanged);
        storePositions(p);
        file = open();
        if (file == nullptr && changed)
            return refuse(WriteProblem::libraryChanged);
    }
    if (file == nullptr)
        return 1;

    owner.resetEngine();
    sound.freqEcout = 0;
    tarn::initDefaultPreset(sound.record);
    readNamesAtPosition(at);
    copyNamesToKeys(at);
    buildCategoryPath(at);

    attributes = std::make_unique<tarn::Preset>();
    TextPresetReader reader(table, sound.record);
    reader.read(*file, attributes.get());
    file->close();

    sound.freqEcout = reader.getFreqEcout();
    PresetRecordSanitizer::sanitize(sound.record);
    tarn::fixLegacyLfoWave(sound.record);
    owner.applyLoadedRecord();
    return 0;
}

bool TextPresetStore::readStoredPreset(const char* bank, const char* subBank, const char* preset,
                                       tarn::PresetRecord& sound) const
{
    tarn::PresetTree* tree = library.getTree();
    PresetPosition found;
    if (tree == nullptr || !findByNames({bank, subBank, preset}, found) || !found.toSource(*tree))
        return false;
    std::unique_ptr<tarn::CCPFileIO> file = tree->openPresetParametersForRead(found.bank, found.subBank, found.preset);
    if (file == nullptr)
        return false;
    tarn::initDefaultPreset(sound);
    tarn::Preset attributesRead;
    TextPresetReader reader(table, sound);
    reader.read(*file, &attributesRead);
    file->close();
    PresetRecordSanitizer::sanitize(sound);
    tarn::fixLegacyLfoWave(sound);
    return true;
}

// ---- selection ------------------------------------------------------------------------

namespace {

class ProcessLockHold
{
public:
    explicit ProcessLockHold(TextPresetStore::Owner& o) : owner(o) { owner.raiseProcessLock(); }
    ~ProcessLockHold() { owner.lowerProcessLock(); }
    ProcessLockHold(const ProcessLockHold&) = delete;
    ProcessLockHold& operator=(const ProcessLockHold&) = delete;

private:
    TextPresetStore::Owner& owner;
};

} // namespace

bool TextPresetStore::placeAt(PresetPosition& at, int bank, int subBank, int preset)
{
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return false;
    at.wrapInto(*tree, bank, subBank, preset);
    storePositions(at);
    return true;
}

TextPresetStore::Outcome TextPresetStore::selectPreset(int bank, int subBank, int preset)
{
    ProcessLockHold hold(owner);
    Outcome outcome = startSelection();
    if (placeAt(outcome.placement.position, bank, subBank, preset))
        outcome.result = load(outcome.placement, Stale::follow);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::moveTo(int bank, int subBank, int preset)
{
    Outcome outcome = fromCurrent();
    if (!placeAt(outcome.placement.position, bank, subBank, preset))
        return outcome;
    readNamesAtPosition(outcome.placement);
    copyNamesToKeys(outcome.placement);
    buildCategoryPath(outcome.placement);
    outcome.result = 0;
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::selectPresetIndex(int preset) { return selectAt(Level::preset, preset); }

TextPresetStore::Outcome TextPresetStore::selectSubBank(int subBank) { return selectAt(Level::subBank, subBank); }

TextPresetStore::Outcome TextPresetStore::selectBank(int bank) { return selectAt(Level::bank, bank); }

TextPresetStore::Outcome TextPresetStore::selectAt(Level level, int index)
{
    ProcessLockHold hold(owner);
    Outcome outcome = startSelection();
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return outcome;
    PresetPosition& at = outcome.placement.position;
    at.moveWithin(*tree, level, index);
    storePositions(at);
    outcome.result = load(outcome.placement, Stale::follow);
    return outcome;
}

// ---- save --------------------------------------------------------------------------------

int TextPresetStore::failed(WriteProblem problem)
{
    lastProblem = problem;
    return 1;
}

TextPresetStore::WriteProblem TextPresetStore::problemOfEdit(int result) const
{
    // The tree refuses an edit whose folders no longer match its lists; any
    // other failure is the file layer's.
    if (result == tarn::PresetTree::kErrorResult)
        return WriteProblem::libraryChanged;
    if (result == tarn::PresetTree::kLibraryBusy)
        return WriteProblem::libraryBusy;
    if (result == tarn::PresetTree::kLibraryLockFailed)
        return WriteProblem::lockFailed;
    return fileProblem();
}

TextPresetStore::WriteProblem TextPresetStore::fileProblem() const
{
    const tarn::PresetTree* tree = library.getTree();
    // A folder moved aside or put back from a copy in the middle of the save
    // (a backup, a sync tool) takes its files with it.
    if (tree != nullptr && !tarn::LibraryFileLock::stillTheDataFolders(tree->getStoragePaths()))
        return WriteProblem::folderReplaced;
    if (tree != nullptr
        && !tarn::FolderStore::canWriteIn(tree->getStoragePaths(), tree->getStoragePaths().getSaveFolder()))
        return WriteProblem::cannotOpen;
    return WriteProblem::cannotWrite;
}

TextPresetStore::Outcome TextPresetStore::writeTextPreset()
{
    Outcome outcome = fromCurrent();
    outcome.result = write(outcome.placement);
    return outcome;
}

int TextPresetStore::write(PresetPlacement& at)
{
    lastProblem = WriteProblem::none;
    lastNotice = SaveNotice::none;
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    const PlacementFollower follow(*tree, at);
    // The whole save is one change of the library: no other process edits
    // it meanwhile, and one that did before is read first (the position
    // then follows its entries by the keys).
    tarn::LibraryFileLock::Guard files(tree->getStoragePaths());
    if (!files.owns())
        return failed(problemOfLock(files));
    // The keys named a preset of the library when this instance last loaded
    // or saved it: when another program deleted or renamed it since, the
    // save makes it anew, and says so.
    const bool wasStored =
        at.storedPreset && std::none_of(newRequested.begin(), newRequested.end(), [](bool asked) { return asked; });
    tree->syncWithLibrary();
    // A preset this save creates appears with the sound already in it: a
    // crash before the save ends never leaves the name with an empty sound.
    const tarn::PresetTree::PresetContent content = soundWriter();
    const std::array<bool, 3> requested = newRequested;
    int r = 1;
    bool madeAnew = false;
    for (int attempt = 0;; ++attempt)
    {
        PresetSaveSteps steps(*tree, at, content);
        r = writeLocked(at, steps);
        madeAnew = wasStored && steps.createdNamedEntry();
        if (r == 0)
            break;
        steps.undo();
        // The folders were found other than the lists say, though no other
        // process said it changed them (a program that takes no lock did,
        // say a backup put back): once read again, the save is tried once
        // more on the lists as they now are.
        if (attempt > 0 || lastProblem != WriteProblem::libraryChanged || !tree->syncWithLibrary())
            break;
        newRequested = requested;
        lastProblem = WriteProblem::none;
    }
    if (r != 0)
        return r;
    at.storedPreset = true;
    if (madeAnew)
        lastNotice = SaveNotice::savedAsNew;
    return 0;
}

int TextPresetStore::writeLocked(PresetPlacement& at, PresetSaveSteps& steps)
{
    tarn::PresetTree* tree = library.getTree();
    PresetPosition& p = at.position;
    // The entries the keys name, down to where a save-as request creates its
    // new entry (the request is then carried out).
    for (const Level level : PresetPosition::kLevels)
    {
        if (newRequested[PresetSaveSteps::slot(level)])
        {
            newRequested[PresetSaveSteps::slot(level)] = false;
            if (const int r = steps.createNew(level); r != 0)
                return failed(problemOfEdit(r));
            break;
        }
        if (const int r = steps.ensure(level); r != 0)
            return failed(problemOfEdit(r));
    }

    // Entries of the aggregate bank are written where they live; the
    // aggregate bank itself is never renamed.
    const bool inAll = p.bank == tree->getBankCount();
    PresetPosition entry = p;
    if (!entry.toSource(*tree))
        return failed(WriteProblem::libraryChanged);
    for (const Level level : PresetPosition::kLevels)
    {
        if (level != Level::bank || !inAll)
            if (const int r = steps.renameToKey(level, entry); r != 0)
                return failed(problemOfEdit(r));
        if (!inAll)
        {
            p.seek(*tree, level, PresetSaveSteps::keyOf(at, level));
            entry.index(level) = p.index(level);
        }
    }
    if (inAll)
    {
        entry = p;
        if (!entry.toSource(*tree))
            return failed(WriteProblem::libraryChanged);
    }
    for (const Level level : PresetPosition::kLevels)
        std::memcpy(PresetSaveSteps::shownOf(at, level), PresetSaveSteps::keyOf(at, level), PresetPlacement::kKeySize);
    return writeFile(at, entry, inAll);
}

int TextPresetStore::writeFile(const PresetPlacement& at, const PresetPosition& entry, bool inAll)
{
    tarn::PresetTree* tree = library.getTree();
    std::unique_ptr<tarn::CCPFileIO> file = tree->openPresetParametersForWrite(entry.bank, entry.subBank, entry.preset);
    if (file == nullptr)
        return failed(tree->presetOnDisk(entry.bank, entry.subBank, entry.preset) ? fileProblem()
                                                                                  : WriteProblem::libraryChanged);
    const std::string bankName = inAll ? tree->getBankName(entry.bank) : std::string(at.bankKey);
    TextPresetWriter writer(table, sound.record);
    const bool written =
        writer.write(*file, bankName.c_str(), at.subBankKey, at.presetKey, attributes.get(), sound.freqEcout);
    // Only a complete file replaces the stored preset.
    if (!written)
    {
        file->discard();
        return failed(fileProblem());
    }
    if (file->close() != tarn::CCPFileIO::kOk)
        return failed(fileProblem());

    storePositions(at.position);
    buildCategoryPath(at);
    {
        tarn::LibraryLock::WriteGuard guard(tarn::PresetTree::libraryLock());
        tree->rebuildAllBank();
    }
    return 0;
}

tarn::PresetTree::PresetContent TextPresetStore::soundWriter()
{
    return
        [this](tarn::CCPFileIO& file, const std::string& bank, const std::string& subBank, const std::string& preset) {
            TextPresetWriter writer(table, sound.record);
            return writer.write(file, bank.c_str(), subBank.c_str(), preset.c_str(), attributes.get(), sound.freqEcout);
        };
}

TextPresetStore::Outcome TextPresetStore::renameCurrent(Entry entry, const std::string& name, bool withSound)
{
    Outcome outcome = fromCurrent();
    outcome.result = rename(outcome.placement, entry, name, withSound);
    return outcome;
}

int TextPresetStore::rename(PresetPlacement& at, Entry entry, const std::string& name, bool withSound)
{
    lastProblem = WriteProblem::none;
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    const PlacementFollower follow(*tree, at);
    // Another process's changes are read first: the position then follows
    // its entries by the keys, and the rename goes to the right entry.
    tarn::LibraryFileLock::Guard files(tree->getStoragePaths());
    if (!files.owns())
        return failed(problemOfLock(files));
    tree->syncWithLibrary();
    PresetPosition& p = at.position;
    // Only the entry the keys name is renamed: one that went with another
    // process's change leaves nothing to rename, never the entry that took
    // its place.
    p.refind(*tree, at.bankKey, at.subBankKey, at.presetKey);
    if (p.index(entry) < 0 || p.bank >= tree->getBankCount() || (withSound && p.preset < 0))
        return failed(WriteProblem::libraryChanged);
    char* key = PresetSaveSteps::keyOf(at, entry);
    const std::string previous = key;
    // The key first: the position follows it to the entry's new place in its
    // sorted list.
    PresetSaveSteps::setText(key, name);
    const int r = PresetSaveSteps::renameAt(*tree, entry, name, p, withSound ? soundWriter() : nullptr);
    if (r != 0)
    {
        PresetSaveSteps::setText(key, previous);
        p.refind(*tree, at.bankKey, at.subBankKey, at.presetKey);
        return failed(problemOfEdit(r));
    }
    PresetSaveSteps::setText(PresetSaveSteps::shownOf(at, entry), name);
    storePositions(p);
    buildCategoryPath(at);
    at.storedPreset = true;
    return 0;
}

TextPresetStore::Outcome TextPresetStore::saveAsNewBank()
{
    newRequested[PresetSaveSteps::slot(Level::bank)] = true;
    Outcome outcome = writeTextPreset();
    storePosition(param::BANK_SELECT, outcome.placement.position);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::saveAsNewSubBank(int bank)
{
    Outcome outcome = saveAsNew(Level::subBank, bank, 0);
    storePosition(param::SUB_BANK_SELECT, outcome.placement.position);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::saveAsNewPreset(int bank, int subBank)
{
    Outcome outcome = saveAsNew(Level::preset, bank, subBank);
    storePositions(outcome.placement.position);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::saveAsNew(Level level, int bank, int subBank)
{
    Outcome outcome = fromCurrent();
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
    {
        outcome.result = failed(WriteProblem::libraryChanged);
        return outcome;
    }
    newRequested[PresetSaveSteps::slot(level)] = true;
    PresetPlacement& at = outcome.placement;
    const int to[] = {bank, subBank};
    for (std::size_t above = 0; above < PresetSaveSteps::slot(level); ++above)
    {
        const Level each = PresetPosition::kLevels[above];
        at.position.index(each) = to[above];
        at.position.recount(*tree, each);
        PresetSaveSteps::setText(PresetSaveSteps::keyOf(at, each), at.position.nameAt(*tree, each));
        std::memcpy(PresetSaveSteps::shownOf(at, each), PresetSaveSteps::keyOf(at, each), PresetPlacement::kKeySize);
    }
    outcome.result = write(at);
    return outcome;
}
