#include "plugin/state/TextPresetStore.h"

#include <cstring>
#include <functional>
#include <memory>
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
#include "presets/storage/CCPFileIO.h"
#include "presets/storage/FolderStore.h"

using tarn::CategoryPath;
using tarn::PresetRecordSanitizer;
using tarn::VstInstPresetInterface;

namespace {

namespace param = tarn::param;

constexpr std::size_t kKeySize = VstInstPresetInterface::kKeySize;

void setText(char* target, const std::string& text) { VstInstPresetInterface::copyName(target, kKeySize, text); }

} // namespace

TextPresetStore::TextPresetStore(VstInstPresetInterface& l, const tarn::ParamDescriptorTable& t, const State& s,
                                 Owner& o)
    : library(l), table(t), state(s), owner(o)
{}

TextPresetStore::~TextPresetStore() = default;

// ---- positions ------------------------------------------------------------------

void TextPresetStore::storePosition(int id)
{
    int index = 0;
    int count = 0;
    switch (id)
    {
    case param::BANK_SELECT:
        index = library.currentBank;
        count = library.bankCount;
        break;
    case param::SUB_BANK_SELECT:
        index = library.currentSubBank;
        count = library.subBankCount;
        break;
    case param::PRESET_SELECT:
        index = library.currentPreset;
        count = library.presetCount;
        break;
    default: return;
    }
    const float position = count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
    table.setValue(id, position, *state.record);
}

void TextPresetStore::storePositions()
{
    storePosition(param::BANK_SELECT);
    storePosition(param::SUB_BANK_SELECT);
    storePosition(param::PRESET_SELECT);
}

void TextPresetStore::wrapPosition()
{
    tarn::PresetTree* tree = library.getTree();
    library.bankCount = countOf(tree->getBankCountWithAll());
    library.currentBank = VstInstPresetInterface::wrapIndex(library.currentBank, library.bankCount);
    library.subBankCount = countOf(tree->getSubBankCount(library.currentBank));
    library.currentSubBank = VstInstPresetInterface::wrapIndex(library.currentSubBank, library.subBankCount);
    library.presetCount = countOf(tree->getPresetCount(library.currentBank, library.currentSubBank));
    library.currentPreset = VstInstPresetInterface::wrapIndex(library.currentPreset, library.presetCount);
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

void TextPresetStore::readNamesAtPosition()
{
    tarn::PresetTree* tree = library.getTree();
    setText(library.loadedBankName, tree->getBankName(library.currentBank));
    setText(library.loadedSubBankName, tree->getSubBankName(library.currentBank, library.currentSubBank));
    setText(library.loadedPresetName,
            tree->getPresetName(library.currentBank, library.currentSubBank, library.currentPreset));
}

void TextPresetStore::buildCategoryPath()
{
    CategoryPath::build(*state.record, library.loadedBankName, library.loadedSubBankName, library.loadedPresetName);
}

// ---- load -------------------------------------------------------------------------

int TextPresetStore::readTextPreset()
{
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return 1;
    wrapPosition();
    // The position parameters name what is loaded, not the index asked for.
    storePositions();
    int bank = library.currentBank;
    int subBank = library.currentSubBank;
    int preset = library.currentPreset;
    if (!resolveSource(bank, subBank, preset))
        return 1;
    std::unique_ptr<tarn::CCPFileIO> file = tree->openPresetParametersForRead(bank, subBank, preset);
    if (file == nullptr)
        return 1;

    owner.resetEngine();
    *state.freqEcout = 0;
    tarn::initDefaultPreset(*state.record);
    readNamesAtPosition();
    library.copyNamesToKeys();
    buildCategoryPath();

    attributes = std::make_unique<tarn::Preset>();
    TextPresetReader reader(table, *state.record);
    reader.read(*file, attributes.get());
    file->close();

    *state.freqEcout = reader.getFreqEcout();
    PresetRecordSanitizer::sanitize(*state.record);
    tarn::fixLegacyLfoWave(*state.record);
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

bool TextPresetStore::placeAt(int bank, int subBank, int preset)
{
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return false;
    library.bankCount = countOf(tree->getBankCountWithAll());
    library.currentBank = VstInstPresetInterface::wrapIndex(bank, library.bankCount);
    library.subBankCount = countOf(tree->getSubBankCount(library.currentBank));
    library.currentSubBank = VstInstPresetInterface::wrapIndex(subBank, library.subBankCount);
    library.presetCount = countOf(tree->getPresetCount(library.currentBank, library.currentSubBank));
    library.currentPreset = VstInstPresetInterface::wrapIndex(preset, library.presetCount);
    storePositions();
    return true;
}

int TextPresetStore::selectPreset(int bank, int subBank, int preset)
{
    ProcessLockHold hold(owner);
    if (!placeAt(bank, subBank, preset))
        return 1;
    return readTextPreset();
}

int TextPresetStore::moveTo(int bank, int subBank, int preset)
{
    if (!placeAt(bank, subBank, preset))
        return 1;
    readNamesAtPosition();
    library.copyNamesToKeys();
    buildCategoryPath();
    return 0;
}

int TextPresetStore::selectPresetIndex(int preset)
{
    ProcessLockHold hold(owner);
    if (library.getTree() == nullptr)
        return 1;
    library.currentPreset = VstInstPresetInterface::wrapIndex(preset, library.presetCount);
    storePositions();
    return readTextPreset();
}

int TextPresetStore::selectSubBank(int subBank)
{
    ProcessLockHold hold(owner);
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return 1;
    library.currentSubBank = VstInstPresetInterface::wrapIndex(subBank, library.subBankCount);
    library.presetCount = countOf(tree->getPresetCount(library.currentBank, library.currentSubBank));
    if (library.currentPreset >= library.presetCount)
        library.currentPreset = 0;
    storePositions();
    return readTextPreset();
}

int TextPresetStore::selectBank(int bank)
{
    ProcessLockHold hold(owner);
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return 1;
    library.currentBank = VstInstPresetInterface::wrapIndex(bank, library.bankCount);
    library.subBankCount = countOf(tree->getSubBankCount(library.currentBank));
    if (library.currentSubBank >= library.subBankCount)
        library.currentSubBank = 0;
    library.presetCount = countOf(tree->getPresetCount(library.currentBank, library.currentSubBank));
    if (library.currentPreset >= library.presetCount)
        library.currentPreset = 0;
    storePositions();
    return readTextPreset();
}

// ---- save --------------------------------------------------------------------------------

void TextPresetStore::lookUpBank()
{
    tarn::PresetTree* tree = library.getTree();
    library.bankCount = countOf(tree->getBankCountWithAll());
    for (int b = 0; b < library.bankCount; ++b)
    {
        if (tree->getBankName(b) == library.bankKey)
        {
            library.currentBank = b;
            break;
        }
    }
    library.subBankCount = countOf(tree->getSubBankCount(library.currentBank));
}

void TextPresetStore::lookUpSubBank()
{
    tarn::PresetTree* tree = library.getTree();
    library.subBankCount = countOf(tree->getSubBankCount(library.currentBank));
    for (int s = 0; s < library.subBankCount; ++s)
    {
        if (tree->getSubBankName(library.currentBank, s) == library.subBankKey)
        {
            library.currentSubBank = s;
            break;
        }
    }
    library.presetCount = countOf(tree->getPresetCount(library.currentBank, library.currentSubBank));
}

void TextPresetStore::lookUpPreset()
{
    tarn::PresetTree* tree = library.getTree();
    library.presetCount = countOf(tree->getPresetCount(library.currentBank, library.currentSubBank));
    for (int p = 0; p < library.presetCount; ++p)
    {
        if (tree->getPresetName(library.currentBank, library.currentSubBank, p) == library.presetKey)
        {
            library.currentPreset = p;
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
// fails; and the position and names it started from.
class TextPresetStore::SaveUndo
{
public:
    explicit SaveUndo(VstInstPresetInterface& l) : library(l)
    {
        std::memcpy(keys, l.bankKey, sizeof keys[0]);
        std::memcpy(keys[1], l.subBankKey, sizeof keys[1]);
        std::memcpy(keys[2], l.presetKey, sizeof keys[2]);
        std::memcpy(names[0], l.loadedBankName, sizeof names[0]);
        std::memcpy(names[1], l.loadedSubBankName, sizeof names[1]);
        std::memcpy(names[2], l.loadedPresetName, sizeof names[2]);
        position[0] = l.currentBank;
        position[1] = l.currentSubBank;
        position[2] = l.currentPreset;
    }

    void add(std::function<void()> step) { steps.push_back(std::move(step)); }

    void undo()
    {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            (*step)();
        std::memcpy(library.bankKey, keys[0], sizeof keys[0]);
        std::memcpy(library.subBankKey, keys[1], sizeof keys[1]);
        std::memcpy(library.presetKey, keys[2], sizeof keys[2]);
        std::memcpy(library.loadedBankName, names[0], sizeof names[0]);
        std::memcpy(library.loadedSubBankName, names[1], sizeof names[1]);
        std::memcpy(library.loadedPresetName, names[2], sizeof names[2]);
        library.currentBank = position[0];
        library.currentSubBank = position[1];
        library.currentPreset = position[2];
        library.refindPosition();
    }

private:
    VstInstPresetInterface& library;
    std::vector<std::function<void()>> steps;
    char keys[3][kKeySize];
    char names[3][kKeySize];
    int32_t position[3];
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

int TextPresetStore::writeTextPreset()
{
    lastProblem = WriteProblem::none;
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    // The whole save is one change of the library: no other process edits
    // it meanwhile, and one that did before is read first (the listeners
    // then find the position again by the keys).
    tarn::LibraryFileLock::Guard files(tree->getStoragePaths());
    if (!files.owns())
        return failed(WriteProblem::libraryBusy);
    tree->syncWithLibrary();
    SaveUndo undo(library);
    const int r = writeTextPresetLocked(undo);
    if (r != 0)
        undo.undo();
    return r;
}

int TextPresetStore::writeTextPresetLocked(SaveUndo& undo)
{
    tarn::PresetTree* tree = library.getTree();
    auto findIndex = [](int count, auto nameAt, const char* key) {
        for (int i = 0; i < count; ++i)
            if (nameAt(i) == key)
                return i;
        return -1;
    };

    if (*state.newBankPending == 0)
    {
        const int bankCountWithAll = countOf(tree->getBankCountWithAll());
        if (findIndex(
                bankCountWithAll, [&](int b) { return tree->getBankName(b); }, library.bankKey)
            < 0)
        {
            std::string name = library.bankKey;
            // Without the entry the save would go to the position's old one.
            if (const int r = tree->createBank(name, library.subBankKey, library.presetKey); r != 0)
                return failed(problemOfEdit(r));
            undo.add(undoCreatedBank(*tree, name));
            setText(library.bankKey, name);
        }
        lookUpBank();
        std::memcpy(library.loadedBankName, library.bankKey, kKeySize);
        if (*state.newSubBankPending == 0)
        {
            const int b = library.currentBank;
            if (findIndex(
                    library.subBankCount, [&](int s) { return tree->getSubBankName(b, s); }, library.subBankKey)
                < 0)
            {
                std::string name = library.subBankKey;
                if (const int r = tree->createSubBank(name, library.presetKey, b); r != 0)
                    return failed(problemOfEdit(r));
                undo.add(undoCreatedSubBank(*tree, library.bankKey, name));
                setText(library.subBankKey, name);
            }
            lookUpSubBank();
            std::memcpy(library.loadedSubBankName, library.subBankKey, kKeySize);
            if (*state.newPresetPending == 0)
            {
                const int s = library.currentSubBank;
                if (findIndex(
                        library.presetCount, [&](int p) { return tree->getPresetName(b, s, p); }, library.presetKey)
                    < 0)
                {
                    std::string name = library.presetKey;
                    if (const int r = tree->createPreset(name, b, s); r != 0)
                        return failed(problemOfEdit(r));
                    undo.add(undoCreatedPreset(*tree, library.bankKey, library.subBankKey, name));
                    setText(library.presetKey, name);
                }
                lookUpPreset();
                std::memcpy(library.loadedPresetName, library.presetKey, kKeySize);
            }
        }
    }

    if (*state.newBankPending != 0)
    {
        *state.newBankPending = 0;
        std::string name;
        if (const int r = tree->createBank(name, "", ""); r != 0)
            return failed(problemOfEdit(r));
        undo.add(undoCreatedBank(*tree, name));
        setText(library.bankKey, name);
        lookUpBank();
        library.currentSubBank = 0;
        library.currentPreset = 0;
        setText(library.subBankKey, tree->getSubBankName(library.currentBank, 0));
        setText(library.presetKey, tree->getPresetName(library.currentBank, 0, 0));
        lookUpSubBank();
        lookUpPreset();
    }
    else if (*state.newSubBankPending != 0)
    {
        *state.newSubBankPending = 0;
        std::string name;
        if (const int r = tree->createSubBank(name, "", library.currentBank); r != 0)
            return failed(problemOfEdit(r));
        undo.add(undoCreatedSubBank(*tree, tree->getBankName(library.currentBank), name));
        setText(library.subBankKey, name);
        lookUpSubBank();
        library.currentPreset = 0;
        setText(library.presetKey, tree->getPresetName(library.currentBank, library.currentSubBank, 0));
        lookUpPreset();
    }
    else if (*state.newPresetPending != 0)
    {
        *state.newPresetPending = 0;
        std::string name;
        if (const int r = tree->createPreset(name, library.currentBank, library.currentSubBank); r != 0)
            return failed(problemOfEdit(r));
        undo.add(undoCreatedPreset(*tree,
                                   tree->getBankName(library.currentBank),
                                   tree->getSubBankName(library.currentBank, library.currentSubBank),
                                   name));
        setText(library.presetKey, name);
        lookUpPreset();
    }

    // Entries of the aggregate bank are written where they live; the
    // aggregate bank itself is never renamed.
    const bool inAll = library.currentBank == tree->getBankCount();
    int bank = library.currentBank;
    int subBank = library.currentSubBank;
    int preset = library.currentPreset;
    if (!resolveSource(bank, subBank, preset))
        return failed(WriteProblem::libraryChanged);
    if (const std::string old = tree->getBankName(bank); !inAll && old != library.bankKey)
    {
        if (const int r = tree->renameBank(library.bankKey, bank); r != 0)
            return failed(problemOfEdit(r));
        undo.add([tree, old, renamed = std::string(library.bankKey)] {
            const int b = tree->findBank(renamed);
            if (b >= 0)
                tree->renameBank(old, b);
        });
    }
    if (!inAll)
    {
        lookUpBank();
        bank = library.currentBank;
    }
    if (const std::string old = tree->getSubBankName(bank, subBank); old != library.subBankKey)
    {
        if (const int r = tree->renameSubBank(library.subBankKey, bank, subBank); r != 0)
            return failed(problemOfEdit(r));
        undo.add([tree, old, renamed = std::string(library.subBankKey), bankName = tree->getBankName(bank)] {
            const int b = tree->findBank(bankName);
            const int s = b >= 0 ? subBankIndexOf(*tree, b, renamed) : -1;
            if (s >= 0)
                tree->renameSubBank(old, b, s);
        });
    }
    if (!inAll)
    {
        lookUpSubBank();
        subBank = library.currentSubBank;
    }
    if (const std::string old = tree->getPresetName(bank, subBank, preset); old != library.presetKey)
    {
        if (const int r = tree->renamePreset(library.presetKey, bank, subBank, preset); r != 0)
            return failed(problemOfEdit(r));
        undo.add([tree,
                  old,
                  renamed = std::string(library.presetKey),
                  bankName = tree->getBankName(bank),
                  subBankName = tree->getSubBankName(bank, subBank)] {
            const int b = tree->findBank(bankName);
            const int s = b >= 0 ? subBankIndexOf(*tree, b, subBankName) : -1;
            const int p = s >= 0 ? presetIndexOf(*tree, b, s, renamed) : -1;
            if (p >= 0)
                tree->renamePreset(old, b, s, p);
        });
    }
    if (!inAll)
    {
        lookUpPreset();
        preset = library.currentPreset;
    }
    else
    {
        bank = library.currentBank;
        subBank = library.currentSubBank;
        preset = library.currentPreset;
        if (!resolveSource(bank, subBank, preset))
            return failed(WriteProblem::libraryChanged);
    }
    std::memcpy(library.loadedBankName, library.bankKey, kKeySize);
    std::memcpy(library.loadedSubBankName, library.subBankKey, kKeySize);
    std::memcpy(library.loadedPresetName, library.presetKey, kKeySize);

    std::unique_ptr<tarn::CCPFileIO> file = tree->openPresetParametersForWrite(bank, subBank, preset);
    if (file == nullptr)
        return failed(tree->presetOnDisk(bank, subBank, preset) ? fileProblem() : WriteProblem::libraryChanged);
    const std::string bankName = inAll ? tree->getBankName(bank) : std::string(library.bankKey);
    TextPresetWriter writer(table, *state.record);
    const bool written = writer.write(
        *file, bankName.c_str(), library.subBankKey, library.presetKey, attributes.get(), *state.freqEcout);
    // Only a complete file replaces the stored preset.
    if (!written)
    {
        file->discard();
        return failed(fileProblem());
    }
    if (file->close() != tarn::CCPFileIO::kOk)
        return failed(fileProblem());

    storePositions();
    buildCategoryPath();
    {
        tarn::LibraryLock::WriteGuard guard(tarn::PresetTree::libraryLock());
        tree->rebuildAllBank();
    }
    return 0;
}

int TextPresetStore::renameCurrent(Entry entry, const std::string& name)
{
    lastProblem = WriteProblem::none;
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    // Another process's changes are read first: the listeners then find the
    // position again by the keys, and the rename goes to the right entry.
    tarn::LibraryFileLock::Guard files(tree->getStoragePaths());
    if (!files.owns())
        return failed(WriteProblem::libraryBusy);
    tree->syncWithLibrary();
    if (library.currentBank >= tree->getBankCount())
        return failed(WriteProblem::libraryChanged);
    char* key = entry == Entry::bank      ? library.bankKey
                : entry == Entry::subBank ? library.subBankKey
                                          : library.presetKey;
    char* shown = entry == Entry::bank      ? library.loadedBankName
                  : entry == Entry::subBank ? library.loadedSubBankName
                                            : library.loadedPresetName;
    const std::string previous = key;
    // The key first: the tree's listeners find the position again by it, at
    // the entry's new place in its sorted list.
    setText(key, name);
    const int r = entry == Entry::bank ? tree->renameBank(name, library.currentBank)
                  : entry == Entry::subBank
                      ? tree->renameSubBank(name, library.currentBank, library.currentSubBank)
                      : tree->renamePreset(name, library.currentBank, library.currentSubBank, library.currentPreset);
    if (r != 0)
    {
        setText(key, previous);
        library.refindPosition();
        return failed(problemOfEdit(r));
    }
    setText(shown, name);
    storePositions();
    buildCategoryPath();
    return 0;
}

int TextPresetStore::saveAsNewBank()
{
    *state.newBankPending = 1;
    const int r = writeTextPreset();
    storePosition(param::BANK_SELECT);
    return r;
}

int TextPresetStore::saveAsNewSubBank(int bank)
{
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    *state.newSubBankPending = 1;
    library.currentBank = bank;
    library.bankCount = countOf(tree->getBankCountWithAll());
    setText(library.bankKey, tree->getBankName(bank));
    std::memcpy(library.loadedBankName, library.bankKey, kKeySize);
    const int r = writeTextPreset();
    storePosition(param::SUB_BANK_SELECT);
    return r;
}

int TextPresetStore::saveAsNewPreset(int bank, int subBank)
{
    tarn::PresetTree* tree = library.getTree();
    if (tree == nullptr)
        return failed(WriteProblem::libraryChanged);
    *state.newPresetPending = 1;
    library.currentBank = bank;
    library.currentSubBank = subBank;
    library.bankCount = countOf(tree->getBankCountWithAll());
    library.subBankCount = countOf(tree->getSubBankCount(bank));
    setText(library.bankKey, tree->getBankName(bank));
    std::memcpy(library.loadedBankName, library.bankKey, kKeySize);
    setText(library.subBankKey, tree->getSubBankName(bank, subBank));
    std::memcpy(library.loadedSubBankName, library.subBankKey, kKeySize);
    const int r = writeTextPreset();
    storePosition(param::PRESET_SELECT);
    storePosition(param::SUB_BANK_SELECT);
    storePosition(param::BANK_SELECT);
    return r;
}
