#include "plugin/state/TextPresetStore.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/library/VstInstPresetInterface.h"
#include "plugin/params/CategoryPath.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/PresetRecordSanitizer.h"
#include "plugin/state/TextPresetReader.h"
#include "plugin/state/TextPresetWriter.h"
#include "presets/library/Bank.h"
#include "presets/library/LibraryFileLock.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/Preset.h"
#include "presets/library/PresetTree.h"
#include "presets/library/PresetTreeListener.h"
#include "presets/storage/CCPFileIO.h"
#include "presets/storage/FolderStore.h"

using tarn::CategoryPath;
using tarn::PresetPlacement;
using tarn::PresetPosition;
using tarn::PresetRecordSanitizer;
using tarn::VstInstPresetInterface;

namespace {

namespace param = tarn::param;

constexpr std::size_t kKeySize = PresetPlacement::kKeySize;

void setText(char* target, const std::string& text) { VstInstPresetInterface::copyName(target, kKeySize, text); }

void copyNamesToKeys(PresetPlacement& at)
{
    std::memcpy(at.bankKey, at.loadedBankName, kKeySize);
    std::memcpy(at.subBankKey, at.loadedSubBankName, kKeySize);
    std::memcpy(at.presetKey, at.loadedPresetName, kKeySize);
    at.bankKey[kKeySize - 1] = at.subBankKey[kKeySize - 1] = at.presetKey[kKeySize - 1] = '\0';
}

} // namespace

// While a save or rename changes the library, its working placement follows
// the entries by its keys, as the interface's current one does by its own.
class TextPresetStore::Following : public tarn::PresetTreeListener
{
public:
    Following(tarn::PresetTree& t, PresetPlacement& a) : tree(t), at(a) { tree.addListener(this); }
    ~Following() override { tree.removeListener(this); }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

    void banksChanged() override { refind(); }
    void subBanksChanged() override { refind(); }
    void presetsChanged() override { refind(); }

private:
    void refind() { at.position.refind(tree, at.bankKey, at.subBankKey, at.presetKey); }

    tarn::PresetTree& tree;
    PresetPlacement& at;
};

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

TextPresetStore::Outcome TextPresetStore::refusedBusy()
{
    Outcome outcome = fromCurrent();
    outcome.result = failed(WriteProblem::libraryBusy);
    return outcome;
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

bool TextPresetStore::resolveSource(int& bank, int& subBank, int& preset) const
{
    tarn::PresetTree* tree = library.getTree();
    tarn::LibraryLock::ReadGuard guard(tarn::PresetTree::libraryLock());
    const tarn::Bank* b = tree->getBank(bank);
    const tarn::SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    const tarn::Preset* p = s != nullptr ? s->getPreset(preset) : nullptr;
    if (p == nullptr)
        return false;
    if (bank == tree->getBankCount())
    {
        bank = p->sourceBank;
        subBank = p->sourceSubBank;
        preset = p->sourcePreset;
    }
    return true;
}

bool TextPresetStore::findByNames(const char* bank, const char* subBank, const char* preset, int& bankIndex,
                                  int& subBankIndex, int& presetIndex) const
{
    tarn::PresetTree* tree = library.getTree();
    tarn::LibraryLock::ReadGuard guard(tarn::PresetTree::libraryLock());
    auto find = [](int count, const char* name, auto nameAt) {
        for (int index = 0; index < count; ++index)
            if (nameAt(index) == name)
                return index;
        return -1;
    };
    bankIndex = find(tree->getBankCountWithAll(), bank, [tree](int b) { return tree->getBankName(b); });
    if (bankIndex < 0)
        return false;
    subBankIndex = find(tree->getSubBankCount(bankIndex), subBank, [tree, bankIndex](int s) {
        return tree->getSubBankName(bankIndex, s);
    });
    if (subBankIndex < 0)
        return false;
    presetIndex = find(tree->getPresetCount(bankIndex, subBankIndex), preset, [tree, bankIndex, subBankIndex](int p) {
        return tree->getPresetName(bankIndex, subBankIndex, p);
    });
    return presetIndex >= 0;
}

void TextPresetStore::readNamesAtPosition(PresetPlacement& at) const
{
    const tarn::PresetTree* tree = library.getTree();
    const PresetPosition& p = at.position;
    setText(at.loadedBankName, tree->getBankName(p.bank));
    setText(at.loadedSubBankName, tree->getSubBankName(p.bank, p.subBank));
    setText(at.loadedPresetName, tree->getPresetName(p.bank, p.subBank, p.preset));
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
    const tarn::PresetTree* tree = library.getTree();
    return {tree->getBankName(p.bank),
            tree->getSubBankName(p.bank, p.subBank),
            tree->getPresetName(p.bank, p.subBank, p.preset)};
}

bool TextPresetStore::followByNames(PresetPlacement& at, const ShownNames& names)
{
    tarn::PresetTree* tree = library.getTree();
    tree->syncWithLibrary();
    int bank = 0;
    int subBank = 0;
    int preset = 0;
    if (!findByNames(names.bank.c_str(), names.subBank.c_str(), names.preset.c_str(), bank, subBank, preset))
        return false;
    at.position.wrapInto(*tree, bank, subBank, preset);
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
        int bank = p.bank;
        int subBank = p.subBank;
        int preset = p.preset;
        if (!resolveSource(bank, subBank, preset))
            return nullptr;
        return tree->openPresetParametersForRead(bank, subBank, preset, &changed);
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
            return refuse(WriteProblem::libraryBusy);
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
    int b = 0;
    int s = 0;
    int p = 0;
    if (tree == nullptr || !findByNames(bank, subBank, preset, b, s, p) || !resolveSource(b, s, p))
        return false;
    std::unique_ptr<tarn::CCPFileIO> file = tree->openPresetParametersForRead(b, s, p);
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

TextPresetStore::Outcome TextPresetStore::selectPresetIndex(int preset)
{
    ProcessLockHold hold(owner);
    Outcome outcome = startSelection();
    if (library.getTree() == nullptr)
        return outcome;
    PresetPosition& at = outcome.placement.position;
    at.preset = PresetPosition::wrapIndex(preset, at.presetCount);
    storePositions(at);
    outcome.result = load(outcome.placement, Stale::follow);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::selectSubBank(int subBank)
{
    ProcessLockHold hold(owner);
    Outcome outcome = startSelection();
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return outcome;
    PresetPosition& at = outcome.placement.position;
    at.subBank = PresetPosition::wrapIndex(subBank, at.subBankCount);
    at.presetCount = countOf(tree->getPresetCount(at.bank, at.subBank));
    if (at.preset >= at.presetCount)
        at.preset = 0;
    storePositions(at);
    outcome.result = load(outcome.placement, Stale::follow);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::selectBank(int bank)
{
    ProcessLockHold hold(owner);
    Outcome outcome = startSelection();
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return outcome;
    PresetPosition& at = outcome.placement.position;
    at.bank = PresetPosition::wrapIndex(bank, at.bankCount);
    at.subBankCount = countOf(tree->getSubBankCount(at.bank));
    if (at.subBank >= at.subBankCount)
        at.subBank = 0;
    at.presetCount = countOf(tree->getPresetCount(at.bank, at.subBank));
    if (at.preset >= at.presetCount)
        at.preset = 0;
    storePositions(at);
    outcome.result = load(outcome.placement, Stale::follow);
    return outcome;
}

// ---- save --------------------------------------------------------------------------------

void TextPresetStore::lookUpBank(PresetPlacement& at) const
{
    const tarn::PresetTree* tree = library.getTree();
    PresetPosition& p = at.position;
    p.bankCount = countOf(tree->getBankCountWithAll());
    for (int b = 0; b < p.bankCount; ++b)
    {
        if (tree->getBankName(b) == at.bankKey)
        {
            p.bank = b;
            break;
        }
    }
    p.subBankCount = countOf(tree->getSubBankCount(p.bank));
}

void TextPresetStore::lookUpSubBank(PresetPlacement& at) const
{
    const tarn::PresetTree* tree = library.getTree();
    PresetPosition& p = at.position;
    p.subBankCount = countOf(tree->getSubBankCount(p.bank));
    for (int s = 0; s < p.subBankCount; ++s)
    {
        if (tree->getSubBankName(p.bank, s) == at.subBankKey)
        {
            p.subBank = s;
            break;
        }
    }
    p.presetCount = countOf(tree->getPresetCount(p.bank, p.subBank));
}

void TextPresetStore::lookUpPreset(PresetPlacement& at) const
{
    const tarn::PresetTree* tree = library.getTree();
    PresetPosition& p = at.position;
    p.presetCount = countOf(tree->getPresetCount(p.bank, p.subBank));
    for (int i = 0; i < p.presetCount; ++i)
    {
        if (tree->getPresetName(p.bank, p.subBank, i) == at.presetKey)
        {
            p.preset = i;
            break;
        }
    }
}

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
    return fileProblem();
}

TextPresetStore::WriteProblem TextPresetStore::fileProblem() const
{
    const tarn::PresetTree* tree = library.getTree();
    if (tree != nullptr
        && !tarn::FolderStore::canWriteIn(tree->getStoragePaths(), tree->getStoragePaths().getSaveFolder()))
        return WriteProblem::cannotOpen;
    return WriteProblem::cannotWrite;
}

// What a save changed in the library, undone in reverse order when the save
// fails; and the placement it started from, which it then returns to.
class TextPresetStore::SaveUndo
{
public:
    SaveUndo(tarn::PresetTree& t, PresetPlacement& a) : tree(t), at(a), start(a) {}

    void add(std::function<void()> step) { steps.push_back(std::move(step)); }

    void undo()
    {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            (*step)();
        at = start;
        at.position.refind(tree, at.bankKey, at.subBankKey, at.presetKey);
    }

private:
    tarn::PresetTree& tree;
    PresetPlacement& at;
    const PresetPlacement start;
    std::vector<std::function<void()>> steps;
};

namespace {

int subBankIndexOf(const tarn::PresetTree& tree, int bank, const std::string& name)
{
    for (int s = 0; s < tree.getSubBankCount(bank); ++s)
        if (tree.getSubBankName(bank, s) == name)
            return s;
    return -1;
}

int presetIndexOf(const tarn::PresetTree& tree, int bank, int subBank, const std::string& name)
{
    for (int p = 0; p < tree.getPresetCount(bank, subBank); ++p)
        if (tree.getPresetName(bank, subBank, p) == name)
            return p;
    return -1;
}

// Undo steps; each finds its entry by the names it has after the step.
std::function<void()> undoCreatedBank(tarn::PresetTree& tree, const std::string& bank)
{
    return [&tree, bank] {
        const int b = tree.findBank(bank);
        if (b >= 0)
            tree.deleteBank(b);
    };
}

std::function<void()> undoCreatedSubBank(tarn::PresetTree& tree, const std::string& bank, const std::string& subBank)
{
    return [&tree, bank, subBank] {
        const int b = tree.findBank(bank);
        const int s = b >= 0 ? subBankIndexOf(tree, b, subBank) : -1;
        if (s >= 0)
            tree.deleteSubBank(b, s);
    };
}

std::function<void()> undoCreatedPreset(tarn::PresetTree& tree, const std::string& bank, const std::string& subBank,
                                        const std::string& preset)
{
    return [&tree, bank, subBank, preset] {
        const int b = tree.findBank(bank);
        const int s = b >= 0 ? subBankIndexOf(tree, b, subBank) : -1;
        const int p = s >= 0 ? presetIndexOf(tree, b, s, preset) : -1;
        if (p >= 0)
            tree.deletePreset(b, s, p);
    };
}

} // namespace

TextPresetStore::Outcome TextPresetStore::writeTextPreset()
{
    Outcome outcome = fromCurrent();
    outcome.result = write(outcome.placement);
    return outcome;
}

int TextPresetStore::write(PresetPlacement& at)
{
    lastProblem = WriteProblem::none;
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    const Following follow(*tree, at);
    // The whole save is one change of the library: no other process edits
    // it meanwhile, and one that did before is read first (the position
    // then follows its entries by the keys).
    tarn::LibraryFileLock::Guard files(tree->getStoragePaths());
    if (!files.owns())
        return failed(WriteProblem::libraryBusy);
    tree->syncWithLibrary();
    const bool pending[] = {newBankPending, newSubBankPending, newPresetPending};
    int r = 1;
    for (int attempt = 0;; ++attempt)
    {
        SaveUndo undo(*tree, at);
        r = writeLocked(at, undo);
        if (r == 0)
            break;
        undo.undo();
        // The folders were found other than the lists say, though no other
        // process said it changed them (a program that takes no lock did,
        // say a backup put back): once read again, the save is tried once
        // more on the lists as they now are.
        if (attempt > 0 || lastProblem != WriteProblem::libraryChanged || !tree->syncWithLibrary())
            break;
        newBankPending = pending[0];
        newSubBankPending = pending[1];
        newPresetPending = pending[2];
        lastProblem = WriteProblem::none;
    }
    return r;
}

int TextPresetStore::writeLocked(PresetPlacement& at, SaveUndo& undo)
{
    tarn::PresetTree* tree = library.getTree();
    PresetPosition& p = at.position;
    // A preset this save creates appears with the sound already in it: a
    // crash before the save ends never leaves the name with an empty sound.
    const tarn::PresetTree::PresetContent content = [this](tarn::CCPFileIO& file,
                                                           const std::string& bankName,
                                                           const std::string& subBankName,
                                                           const std::string& presetName) {
        TextPresetWriter writer(table, sound.record);
        return writer.write(
            file, bankName.c_str(), subBankName.c_str(), presetName.c_str(), attributes.get(), sound.freqEcout);
    };
    auto findIndex = [](int count, auto nameAt, const char* key) {
        for (int i = 0; i < count; ++i)
            if (nameAt(i) == key)
                return i;
        return -1;
    };

    if (!newBankPending)
    {
        const int bankCountWithAll = countOf(tree->getBankCountWithAll());
        if (findIndex(
                bankCountWithAll, [&](int b) { return tree->getBankName(b); }, at.bankKey)
            < 0)
        {
            std::string name = at.bankKey;
            // Without the entry the save would go to the position's old one.
            if (const int r = tree->createBank(name, at.subBankKey, at.presetKey, content); r != 0)
                return failed(problemOfEdit(r));
            undo.add(undoCreatedBank(*tree, name));
            setText(at.bankKey, name);
        }
        lookUpBank(at);
        std::memcpy(at.loadedBankName, at.bankKey, kKeySize);
        if (!newSubBankPending)
        {
            const int b = p.bank;
            if (findIndex(
                    p.subBankCount, [&](int s) { return tree->getSubBankName(b, s); }, at.subBankKey)
                < 0)
            {
                std::string name = at.subBankKey;
                if (const int r = tree->createSubBank(name, at.presetKey, b, content); r != 0)
                    return failed(problemOfEdit(r));
                undo.add(undoCreatedSubBank(*tree, at.bankKey, name));
                setText(at.subBankKey, name);
            }
            lookUpSubBank(at);
            std::memcpy(at.loadedSubBankName, at.subBankKey, kKeySize);
            if (!newPresetPending)
            {
                const int s = p.subBank;
                if (findIndex(
                        p.presetCount, [&](int i) { return tree->getPresetName(b, s, i); }, at.presetKey)
                    < 0)
                {
                    std::string name = at.presetKey;
                    if (const int r = tree->createPreset(name, b, s, content); r != 0)
                        return failed(problemOfEdit(r));
                    undo.add(undoCreatedPreset(*tree, at.bankKey, at.subBankKey, name));
                    setText(at.presetKey, name);
                }
                lookUpPreset(at);
                std::memcpy(at.loadedPresetName, at.presetKey, kKeySize);
            }
        }
    }

    if (newBankPending)
    {
        newBankPending = false;
        std::string name;
        if (const int r = tree->createBank(name, "", "", content); r != 0)
            return failed(problemOfEdit(r));
        undo.add(undoCreatedBank(*tree, name));
        setText(at.bankKey, name);
        lookUpBank(at);
        p.subBank = 0;
        p.preset = 0;
        setText(at.subBankKey, tree->getSubBankName(p.bank, 0));
        setText(at.presetKey, tree->getPresetName(p.bank, 0, 0));
        lookUpSubBank(at);
        lookUpPreset(at);
    }
    else if (newSubBankPending)
    {
        newSubBankPending = false;
        std::string name;
        if (const int r = tree->createSubBank(name, "", p.bank, content); r != 0)
            return failed(problemOfEdit(r));
        undo.add(undoCreatedSubBank(*tree, tree->getBankName(p.bank), name));
        setText(at.subBankKey, name);
        lookUpSubBank(at);
        p.preset = 0;
        setText(at.presetKey, tree->getPresetName(p.bank, p.subBank, 0));
        lookUpPreset(at);
    }
    else if (newPresetPending)
    {
        newPresetPending = false;
        std::string name;
        if (const int r = tree->createPreset(name, p.bank, p.subBank, content); r != 0)
            return failed(problemOfEdit(r));
        undo.add(undoCreatedPreset(*tree, tree->getBankName(p.bank), tree->getSubBankName(p.bank, p.subBank), name));
        setText(at.presetKey, name);
        lookUpPreset(at);
    }

    // Entries of the aggregate bank are written where they live; the
    // aggregate bank itself is never renamed.
    const bool inAll = p.bank == tree->getBankCount();
    int bank = p.bank;
    int subBank = p.subBank;
    int preset = p.preset;
    if (!resolveSource(bank, subBank, preset))
        return failed(WriteProblem::libraryChanged);
    if (const std::string old = tree->getBankName(bank); !inAll && old != at.bankKey)
    {
        if (const int r = tree->renameBank(at.bankKey, bank); r != 0)
            return failed(problemOfEdit(r));
        undo.add([tree, old, renamed = std::string(at.bankKey)] {
            const int b = tree->findBank(renamed);
            if (b >= 0)
                tree->renameBank(old, b);
        });
    }
    if (!inAll)
    {
        lookUpBank(at);
        bank = p.bank;
    }
    if (const std::string old = tree->getSubBankName(bank, subBank); old != at.subBankKey)
    {
        if (const int r = tree->renameSubBank(at.subBankKey, bank, subBank); r != 0)
            return failed(problemOfEdit(r));
        undo.add([tree, old, renamed = std::string(at.subBankKey), bankName = tree->getBankName(bank)] {
            const int b = tree->findBank(bankName);
            const int s = b >= 0 ? subBankIndexOf(*tree, b, renamed) : -1;
            if (s >= 0)
                tree->renameSubBank(old, b, s);
        });
    }
    if (!inAll)
    {
        lookUpSubBank(at);
        subBank = p.subBank;
    }
    if (const std::string old = tree->getPresetName(bank, subBank, preset); old != at.presetKey)
    {
        if (const int r = tree->renamePreset(at.presetKey, bank, subBank, preset); r != 0)
            return failed(problemOfEdit(r));
        undo.add([tree,
                  old,
                  renamed = std::string(at.presetKey),
                  bankName = tree->getBankName(bank),
                  subBankName = tree->getSubBankName(bank, subBank)] {
            const int b = tree->findBank(bankName);
            const int s = b >= 0 ? subBankIndexOf(*tree, b, subBankName) : -1;
            const int i = s >= 0 ? presetIndexOf(*tree, b, s, renamed) : -1;
            if (i >= 0)
                tree->renamePreset(old, b, s, i);
        });
    }
    if (!inAll)
    {
        lookUpPreset(at);
        preset = p.preset;
    }
    else
    {
        bank = p.bank;
        subBank = p.subBank;
        preset = p.preset;
        if (!resolveSource(bank, subBank, preset))
            return failed(WriteProblem::libraryChanged);
    }
    std::memcpy(at.loadedBankName, at.bankKey, kKeySize);
    std::memcpy(at.loadedSubBankName, at.subBankKey, kKeySize);
    std::memcpy(at.loadedPresetName, at.presetKey, kKeySize);

    std::unique_ptr<tarn::CCPFileIO> file = tree->openPresetParametersForWrite(bank, subBank, preset);
    if (file == nullptr)
        return failed(tree->presetOnDisk(bank, subBank, preset) ? fileProblem() : WriteProblem::libraryChanged);
    const std::string bankName = inAll ? tree->getBankName(bank) : std::string(at.bankKey);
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

    storePositions(p);
    buildCategoryPath(at);
    {
        tarn::LibraryLock::WriteGuard guard(tarn::PresetTree::libraryLock());
        tree->rebuildAllBank();
    }
    return 0;
}

TextPresetStore::Outcome TextPresetStore::renameCurrent(Entry entry, const std::string& name)
{
    Outcome outcome = fromCurrent();
    outcome.result = rename(outcome.placement, entry, name);
    return outcome;
}

int TextPresetStore::rename(PresetPlacement& at, Entry entry, const std::string& name)
{
    lastProblem = WriteProblem::none;
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    const Following follow(*tree, at);
    // Another process's changes are read first: the position then follows
    // its entries by the keys, and the rename goes to the right entry.
    tarn::LibraryFileLock::Guard files(tree->getStoragePaths());
    if (!files.owns())
        return failed(WriteProblem::libraryBusy);
    tree->syncWithLibrary();
    PresetPosition& p = at.position;
    // Only the entry the keys name is renamed: one that went with another
    // process's change leaves nothing to rename, never the entry that took
    // its place.
    p.refind(*tree, at.bankKey, at.subBankKey, at.presetKey);
    const bool named = entry == Entry::bank ? p.bank >= 0 : entry == Entry::subBank ? p.subBank >= 0 : p.preset >= 0;
    if (!named || p.bank >= tree->getBankCount())
        return failed(WriteProblem::libraryChanged);
    char* key = entry == Entry::bank ? at.bankKey : entry == Entry::subBank ? at.subBankKey : at.presetKey;
    char* shown = entry == Entry::bank      ? at.loadedBankName
                  : entry == Entry::subBank ? at.loadedSubBankName
                                            : at.loadedPresetName;
    const std::string previous = key;
    // The key first: the position follows it to the entry's new place in its
    // sorted list.
    setText(key, name);
    const int r = entry == Entry::bank      ? tree->renameBank(name, p.bank)
                  : entry == Entry::subBank ? tree->renameSubBank(name, p.bank, p.subBank)
                                            : tree->renamePreset(name, p.bank, p.subBank, p.preset);
    if (r != 0)
    {
        setText(key, previous);
        p.refind(*tree, at.bankKey, at.subBankKey, at.presetKey);
        return failed(problemOfEdit(r));
    }
    setText(shown, name);
    storePositions(p);
    buildCategoryPath(at);
    return 0;
}

TextPresetStore::Outcome TextPresetStore::saveAsNewBank()
{
    newBankPending = true;
    Outcome outcome = writeTextPreset();
    storePosition(param::BANK_SELECT, outcome.placement.position);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::saveAsNewSubBank(int bank)
{
    Outcome outcome = fromCurrent();
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
    {
        outcome.result = failed(WriteProblem::libraryChanged);
        return outcome;
    }
    newSubBankPending = true;
    PresetPlacement& at = outcome.placement;
    at.position.bank = bank;
    at.position.bankCount = countOf(tree->getBankCountWithAll());
    setText(at.bankKey, tree->getBankName(bank));
    std::memcpy(at.loadedBankName, at.bankKey, kKeySize);
    outcome.result = write(at);
    storePosition(param::SUB_BANK_SELECT, at.position);
    return outcome;
}

TextPresetStore::Outcome TextPresetStore::saveAsNewPreset(int bank, int subBank)
{
    Outcome outcome = fromCurrent();
    const tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
    {
        outcome.result = failed(WriteProblem::libraryChanged);
        return outcome;
    }
    newPresetPending = true;
    PresetPlacement& at = outcome.placement;
    at.position.bank = bank;
    at.position.subBank = subBank;
    at.position.bankCount = countOf(tree->getBankCountWithAll());
    at.position.subBankCount = countOf(tree->getSubBankCount(bank));
    setText(at.bankKey, tree->getBankName(bank));
    std::memcpy(at.loadedBankName, at.bankKey, kKeySize);
    setText(at.subBankKey, tree->getSubBankName(bank, subBank));
    std::memcpy(at.loadedSubBankName, at.subBankKey, kKeySize);
    outcome.result = write(at);
    storePosition(param::PRESET_SELECT, at.position);
    storePosition(param::SUB_BANK_SELECT, at.position);
    storePosition(param::BANK_SELECT, at.position);
    return outcome;
}
