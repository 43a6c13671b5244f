/*
 * Writes a FactoryPlan to disk as nested numbered folders and checks every preset by reading it
 * back. write walks banks, sub-banks and sounds in plan order, creating each folder and its name
 * file before going deeper, and hands each sound to writePreset. writePreset writes the text
 * preset against a default record, then calls readsBack, which reloads the file and compares it
 * value by value with the intended record. The first failure stops the whole run with a message in
 * error, and whatever was already written stays on disk.
 */
#include "tools/factorylib/FactoryStoreWriter.h"

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecordSanitizer.h"
#include "plugin/state/TextPresetReader.h"
#include "plugin/state/TextPresetWriter.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/storage/FolderStore.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarn::factory {

namespace {

// Only a kOk result counts as success; any other code from createFolder fails the step.
bool createFolder(const StoragePaths& paths, const std::string& parent, const std::string& name)
{
    auto io = CCPFileIO::createFileIO(&paths);
    return io->createFolder(parent, name) == CCPFileIO::kOk;
}

// Text presets keep seven significant digits.
bool sameValue(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(a)); }

// The record as the plug-in holds it after a load.
PresetRecord loaded(PresetRecord record)
{
    // The written record and the read-back record both go through these two steps before they are
    // compared, so a change either step makes to a value happens on both sides and is not taken
    // for a mismatch.
    PresetRecordSanitizer::sanitize(record);
    fixLegacyLfoWave(record);
    return record;
}

} // namespace

FactoryStoreWriter::FactoryStoreWriter(const StoragePaths& storagePaths, const ParamDescriptorTable& descriptors)
    : paths(storagePaths), table(descriptors)
{}

bool FactoryStoreWriter::write(const FactoryPlan& plan, std::string& error) const
{
    // The index a names the bank folder P<a>, and b and c likewise give B<b> and I<c>, so folder
    // numbers follow plan order, not names.
    for (std::size_t a = 0; a < plan.size(); ++a)
    {
        const FactoryBank& bank = plan[a];
        const std::string bankFolder = FolderStore::bankFolderPath(paths, static_cast<int>(a));
        // The folder is created before its name file is written into it, and the bank's name gets
        // the factory mark appended after a space.
        if (!createFolder(paths, paths.getSaveFolder(), "P" + std::to_string(a))
            || FolderStore::writeNameFile(paths,
                                          StoragePaths::join(bankFolder, FolderStore::kBankNameFile),
                                          bank.name + " " + FolderStore::kFactoryMark,
                                          true)
                   != 0)
        {
            error = "cannot write the bank " + bank.name;
            return false;
        }
        for (std::size_t b = 0; b < bank.subBanks.size(); ++b)
        {
            const FactorySubBank& subBank = bank.subBanks[b];
            const std::string subBankFolder = FolderStore::subBankFolderPath(bankFolder, static_cast<int>(b));
            if (!createFolder(paths, bankFolder, "B" + std::to_string(b))
                || FolderStore::writeNameFile(
                       paths, StoragePaths::join(subBankFolder, FolderStore::kSubBankNameFile), subBank.name, false)
                       != 0)
            {
                error = "cannot write the sub-bank " + bank.name + "/" + subBank.name;
                return false;
            }
            for (std::size_t c = 0; c < subBank.sounds.size(); ++c)
            {
                const std::string presetFolder =
                    FolderStore::presetFolderPath(bankFolder, static_cast<int>(b), static_cast<int>(c));
                if (!createFolder(paths, subBankFolder, "I" + std::to_string(c))
                    || !writePreset(presetFolder, bank, subBank, subBank.sounds[c], error))
                    return false;
            }
        }
    }
    return true;
}

bool FactoryStoreWriter::writePreset(const std::string& folder, const FactoryBank& bank, const FactorySubBank& subBank,
                                     const FactorySound& sound, std::string& error) const
{
    const std::string where = bank.name + "/" + subBank.name + "/" + sound.name;
    if (FolderStore::writeNameFile(paths, StoragePaths::join(folder, FolderStore::kPresetNameFile), sound.name, false)
        != 0)
    {
        error = "cannot write the name of " + where;
        return false;
    }
    // The writer gets this default record as its baseline, and readsBack starts its read from the
    // same defaults, so a value left out of the file comes back as its default.
    PresetRecord defaults{};
    initDefaultPreset(defaults);
    const std::string file = StoragePaths::join(folder, FolderStore::kParametersFile);
    auto io = CCPFileIO::createFileIO(&paths);
    bool written = io->open(file, "wb") == CCPFileIO::kOk;
    if (written)
    {
        TextPresetWriter writer(table, sound.record, &defaults);
        written = writer.write(*io, bank.name.c_str(), subBank.name.c_str(), sound.name.c_str(), nullptr, 0);
        // close is evaluated before written here, so the file is closed even after a failed write,
        // and a failed close on its own also fails the preset.
        written = io->close() == CCPFileIO::kOk && written;
    }
    if (!written)
    {
        error = "cannot write the text preset of " + where;
        return false;
    }
    // The comparison is made against sound.record itself, so any value the text file does not
    // carry back shows up here.
    if (!readsBack(file, sound.record))
    {
        error = where + " does not read back as written (a value outside its parameter's range?)";
        return false;
    }
    return true;
}

bool FactoryStoreWriter::readsBack(const std::string& file, const PresetRecord& record) const
{
    auto io = CCPFileIO::createFileIO(&paths);
    if (io->open(file, "rt") != CCPFileIO::kOk)
        return false;
    PresetRecord read{};
    initDefaultPreset(read);
    TextPresetReader reader(table, read);
    reader.read(*io, nullptr);
    io->close();
    const PresetRecord expected = loaded(record);
    read = loaded(read);
    // Rows marked isCurve are skipped because the curve points are compared one by one below.
    // sameValue allows 1e-6 times the larger of 1 and |a|, so the tolerance is 0.001 at 1000 and
    // 0.000001 at 0.5.
    for (const auto& [key, row] : table.getRows())
        if (!row.isCurve && !sameValue(table.getValue(key, read), table.getValue(key, expected)))
            return false;
    for (int k = 0; k < PresetRecord::kMotionCurveCount; ++k)
        for (int i = 0; i < PresetRecord::kMotionCurvePoints; ++i)
            if (!sameValue(read.curves[k].points[i], expected.curves[k].points[i]))
                return false;
    return true;
}

} // namespace tarn::factory
