/*
 * Writes a generated preset library to disk: write() walks banks, sub-banks and presets, gives
 * each bank and sub-bank folder its name file, and fills each preset with a random record built
 * from one shared parameter table. The random generator is seeded once per call and used in bank,
 * sub-bank, preset order. So the same seed and the same counts give the same library, and changing
 * the loop order or the draws per row changes every later record. writePreset and writeNameFile
 * can also lay out single folders on their own.
 */
#include "tests/support/library/GeneratedLibrary.h"

#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/state/TextPresetWriter.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace tarn::test {

namespace {

// Sub-bank names that the category table knows, and one it does not.
const char* const kSubBankNames[] = {
    "Pads", "Bass", "Leads", "EFX", "Synth", "Brass", "Percussion", "Arpeggio", "Corvax", "Guitar", "Organ", "Misc"};

// Creates the missing parent folders first, so a caller can write a file anywhere below the data
// folder in one call; the temporary stream is closed at the end of the statement.
void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Built once: every preset of a library is written with it.
const ParamDescriptorTable& builtTable()
{
    // A function-local static is built once, on first call and safely across threads, instead of
    // once for each of the possibly thousands of presets written.
    static const std::unique_ptr<ParamDescriptorTable> table = [] {
        auto built = std::make_unique<ParamDescriptorTable>();
        built->build();
        return built;
    }();
    return *table;
}

// Starts from the default preset so fields the table does not cover keep usable values, then
// overwrites each non-curve row of the table.
PresetRecord randomRecord(const ParamDescriptorTable& table, std::mt19937& random)
{
    PresetRecord record{};
    initDefaultPreset(record);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& [key, row] : table.getRows())
    {
        // Curve rows keep their default value.
        if (row.isCurve != 0)
            continue;
        float value = unit(random);
        // Stepped rows take an integer from 0 to stepCount inclusive, so stepCount 4 gives one of
        // 0 to 4. Other non-continuous rows become 0 or 1, and the rest keep a uniform value in
        // [0, 1). The number of draws depends only on the table's rows, so a seed always maps to
        // the same records.
        if (row.stepCount > 1.0f)
            value = static_cast<float>(std::uniform_int_distribution<int>(0, static_cast<int>(row.stepCount))(random));
        else if (row.continuous == 0)
            value = value < 0.5f ? 0.0f : 1.0f;
        table.setValue(key, value, record);
    }
    // Runs once after every row is set, so it sees the whole record.
    normalizePresetRecord(record);
    return record;
}

} // namespace

void GeneratedLibrary::write(const std::string& dataFolder, int banks, int subBanksPerBank, int presetsPerSubBank,
                             unsigned seed)
{
    const ParamDescriptorTable& table = builtTable();
    std::mt19937 random(seed);
    const std::filesystem::path root(dataFolder);
    for (int a = 0; a < banks; ++a)
    {
        const std::string bankName = "Bank " + std::to_string(a);
        const std::filesystem::path bank = root / "save" / ("P" + std::to_string(a));
        writeNameFile(bank.string(), "NomPreset", bankName);
        for (int b = 0; b < subBanksPerBank; ++b)
        {
            // Names cycle through the list across the whole library, not per bank. With 3
            // sub-banks per bank, bank 1 sub-bank 0 uses index 3, "EFX", and the thirteenth
            // sub-bank (index 12) wraps back to "Pads".
            const char* subBankName =
                kSubBankNames[static_cast<std::size_t>(a * subBanksPerBank + b) % std::size(kSubBankNames)];
            const std::filesystem::path subBank = bank / ("B" + std::to_string(b));
            writeNameFile(subBank.string(), "NomBanque", subBankName);
            // Each preset is named after its sub-bank and index, e.g. "Leads 2".
            for (int c = 0; c < presetsPerSubBank; ++c)
                writePreset((subBank / ("I" + std::to_string(c))).string(),
                            bankName,
                            subBankName,
                            std::string(subBankName) + " " + std::to_string(c),
                            randomRecord(table, random));
        }
    }
}

void GeneratedLibrary::writePreset(const std::string& presetFolder, const std::string& bankName,
                                   const std::string& subBankName, const std::string& presetName,
                                   const PresetRecord& record)
{
    const ParamDescriptorTable& table = builtTable();
    const std::filesystem::path preset(presetFolder);
    writeText(preset / "NomInstrument", presetName);
    // The storage record is only needed to create the file object; the file itself is opened by
    // absolute path.
    StoragePaths paths("Tarn V2", "TARN");
    const auto io = CCPFileIO::createFileIO(&paths);
    // A test helper has no way to report an error here, so a preset file that cannot be opened
    // ends the process.
    if (io->openAbsolute((preset / "Parametres").string(), "w") != CCPFileIO::kOk)
        std::abort();
    TextPresetWriter(table, record).write(*io, bankName.c_str(), subBankName.c_str(), presetName.c_str(), nullptr, 0);
    io->close();
}

void GeneratedLibrary::writeNameFile(const std::string& folder, const std::string& fileName, const std::string& name)
{
    writeText(std::filesystem::path(folder) / fileName, name);
}

} // namespace tarn::test
