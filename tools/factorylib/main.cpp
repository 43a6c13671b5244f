// Builds the factory library from its recipes (sounds/): compiles every
// sound, writes the folder store of a scratch data folder, builds its sound
// map through a plug-in instance, and leaves the library's files, as a fresh
// data folder receives them, in <out>/tree/save for the packing step. Any
// fault of a recipe (a line, a name, a value, a wave its name or purpose
// promises and it does not play) stops the build.
//
//   tarn_factorylib <recipe folder> <out folder>
#include "plugin/library/VstInstInterface.h"
#include "presets/files/StoragePaths.h"
#include "tools/factorylib/FactoryStoreWriter.h"
#include "tools/factorylib/SoundBook.h"
#include "tools/factorylib/SoundCompiler.h"
#include "tools/factorylib/SoundMapBaker.h"
#include "tools/factorylib/WavePromise.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using tarn::VstInstInterface;

namespace fs = std::filesystem;
using namespace tarn::factory;

namespace {

// Names show whole in the list, the top bar and the map (whose cache keeps
// 23 characters), and pass the top bar's check of a typed name.
constexpr std::size_t kMaxNameLength = 23;

bool validName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxNameLength && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool byteLess(const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }

int fail(const std::string& message)
{
    std::fprintf(stderr, "tarn_factorylib: %s\n", message.c_str());
    return 1;
}

// Every recipe compiled, in the library's order: banks, sub-banks and
// sounds sorted by name in byte order, as the library sorts them itself.
bool plan(const SoundBook& book, const SoundCompiler& compiler, FactoryPlan& banks, std::string& error)
{
    for (const SubBankRecipes& recipes : book.subBanks())
    {
        if (!validName(recipes.bank) || !validName(recipes.subBank))
        {
            error = recipes.bank + "/" + recipes.subBank + ": bank and sub-bank names are 1-23 letters, digits, _ or -";
            return false;
        }
        auto bank =
            std::find_if(banks.begin(), banks.end(), [&](const FactoryBank& b) { return b.name == recipes.bank; });
        if (bank == banks.end())
        {
            banks.push_back(FactoryBank{recipes.bank, {}});
            bank = banks.end() - 1;
        }
        FactorySubBank subBank{recipes.subBank, {}};
        std::set<std::string> names;
        for (const SoundPatch& sound : recipes.sounds)
        {
            if (!validName(sound.name))
            {
                error = sound.origin.where() + ": " + sound.name + ": names are 1-23 letters, digits, _ or -";
                return false;
            }
            if (!names.insert(sound.name).second)
            {
                error = sound.origin.where() + ": a second sound named " + sound.name + " in " + recipes.subBank;
                return false;
            }
            SoundPatch flat;
            FactorySound compiled;
            if (!book.resolve(sound, recipes, flat, error) || !compiler.compile(flat, compiled.record, error))
                return false;
            if (!WavePromise::kept(sound.name, sound.purpose, compiled.record, error))
            {
                error = sound.origin.where() + ": " + error;
                return false;
            }
            compiled.name = sound.name;
            compiled.purpose = sound.purpose;
            subBank.sounds.push_back(std::move(compiled));
        }
        if (subBank.sounds.empty())
        {
            error = recipes.bank + "/" + recipes.subBank + " holds no sound";
            return false;
        }
        std::sort(subBank.sounds.begin(), subBank.sounds.end(), [](const FactorySound& a, const FactorySound& b) {
            return byteLess(a.name, b.name);
        });
        bank->subBanks.push_back(std::move(subBank));
    }
    for (FactoryBank& bank : banks)
        std::sort(bank.subBanks.begin(), bank.subBanks.end(), [](const FactorySubBank& a, const FactorySubBank& b) {
            return byteLess(a.name, b.name);
        });
    std::sort(banks.begin(), banks.end(), [](const FactoryBank& a, const FactoryBank& b) {
        return byteLess(a.name, b.name);
    });
    if (banks.empty())
    {
        error = "no recipes";
        return false;
    }
    return true;
}

// The library's own files of the scratch data folder: the bank folders and
// the map's cache and background.
bool copyLibrary(const fs::path& save, const fs::path& target, std::string& error)
{
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(save, ec))
    {
        const std::string name = entry.path().filename().string();
        const bool bank = entry.is_directory() && name.size() > 1 && name[0] == 'P';
        if (bank || name == "presetCache.dat" || name == "mapBackground.png")
            fs::copy(entry.path(), target / name, fs::copy_options::recursive, ec);
        if (ec)
            break;
    }
    if (ec)
        error = "cannot copy the library: " + ec.message();
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tarn_factorylib <recipe folder> <out folder>\n");
        return 2;
    }
    const fs::path recipes = argv[1];
    // The data folder is named by an absolute path.
    const fs::path out = fs::absolute(argv[2]);
    std::string error;

    SoundBook book;
    if (!book.load(recipes, error))
        return fail(error);
    SoundCompiler compiler;
    FactoryPlan banks;
    if (!plan(book, compiler, banks, error))
        return fail(error);

    const fs::path work = out / "work";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    if (ec)
        return fail("cannot make " + work.string() + ": " + ec.message());
    setenv("TARN_DATA_DIR", work.c_str(), 1);
    const tarn::StoragePaths paths = VstInstInterface::makeStoragePaths();
    FactoryStoreWriter writer(paths, compiler.descriptors());
    if (!writer.write(banks, error))
        return fail(error);

    std::size_t sounds = 0;
    for (const FactoryBank& bank : banks)
        for (const FactorySubBank& subBank : bank.subBanks)
        {
            std::printf("%-10s %-12s %3zu sounds\n", bank.name.c_str(), subBank.name.c_str(), subBank.sounds.size());
            sounds += subBank.sounds.size();
        }
    const int placed = SoundMapBaker::bake(error);
    if (placed < 0)
        return fail(error);
    if (static_cast<std::size_t>(placed) != sounds)
        return fail("the map holds " + std::to_string(placed) + " of " + std::to_string(sounds) + " sounds");
    if (!copyLibrary(work / paths.getSaveFolder(), out / "tree" / paths.getSaveFolder(), error))
        return fail(error);
    std::printf("%zu sounds in %zu banks, placed on the map\n", sounds, banks.size());
    return 0;
}
