/*
 * Reads sound recipes from a folder and flattens each sound's inheritance into one patch. load
 * reads an optional templates file into a map by name, then each recipe file one folder down in
 * sorted path order; the folder name gives the bank and the file stem the sub-bank. readFile turns
 * one file into blocks of parameter settings, matrix routes and curve lines. resolve needs load
 * first and a sound that is an element of the sub-bank it is given; it lays each level of the
 * parent chain over the one before and drops slots switched off.
 */
#include "tools/factorylib/SoundBook.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace tarn::factory {

namespace {

constexpr const char* kTemplatesFile = "templates.sounds";
constexpr const char* kRecipeExtension = ".sounds";
// Templates inherit from templates; a longer chain is taken for a loop.
constexpr int kMaxDepth = 16;
constexpr int kMatrixSlots = 8;
constexpr int kCurveTracks = 4;

std::vector<std::string> tokens(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The slot must be one digit from 1 to count: for the matrix "1" and "8" pass, while "0", "9" and
// "10" fail.
bool slotNumber(const std::string& text, int count, int& slot)
{
    if (text.size() != 1 || text[0] < '1' || text[0] > static_cast<char>('0' + count))
        return false;
    slot = text[0] - '0';
    return true;
}

// The block header: "<keyword> <Name> [from <Parent>]".
bool header(const std::vector<std::string>& words, SoundPatch& patch)
{
    if (words.size() == 2)
    {
        patch.name = words[1];
        return true;
    }
    if (words.size() == 4 && words[2] == "from")
    {
        patch.name = words[1];
        patch.parent = words[3];
        return true;
    }
    return false;
}

template <typename Lines>
void overlay(Lines& into, const Lines& from)
{
    // A later layer's key replaces the earlier one, cleared entries included, so "off" in a child
    // hides the parent's slot until dropCleared removes it.
    for (const auto& [key, value] : from)
        into[key] = value;
}

template <typename Lines>
void dropCleared(Lines& lines)
{
    for (auto it = lines.begin(); it != lines.end();)
        it = it->second.cleared ? lines.erase(it) : std::next(it);
}

} // namespace

bool SoundBook::readFile(const fs::path& file, bool templateFile, std::vector<SoundPatch>& patches,
                         std::string& error) const
{
    std::ifstream in(file);
    if (!in)
    {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::string line;
    // The line count takes in blank and comment lines too, so messages point at the file as
    // written.
    Origin origin{file.string(), 0};
    SoundPatch* current = nullptr;
    while (std::getline(in, line))
    {
        ++origin.line;
        // '#' starts a comment anywhere on a line, purpose text included.
        const std::size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        const std::vector<std::string> words = tokens(line);
        if (words.empty())
            continue;
        const std::string& keyword = words[0];
        auto fail = [&](const std::string& why) {
            error = origin.where() + ": " + why;
            return false;
        };
        if (keyword == "template" || keyword == "sound")
        {
            if ((keyword == "template") != templateFile)
                return fail(templateFile ? "only templates belong in " + std::string(kTemplatesFile)
                                         : "templates belong in " + std::string(kTemplatesFile));
            SoundPatch patch;
            patch.origin = origin;
            if (!header(words, patch))
                return fail(keyword + " <Name> [from <Parent>]");
            patches.push_back(std::move(patch));
            // current is taken again after each push_back, because growing the vector can move its
            // elements.
            current = &patches.back();
            continue;
        }
        if (current == nullptr)
            return fail("a line outside any sound or template");
        if (keyword == "purpose")
        {
            // The purpose is cut from the line itself, so its inner spacing is kept; trailing
            // spaces, tabs and a carriage return are trimmed.
            const std::size_t start = line.find("purpose") + std::string("purpose").size();
            const std::size_t text = line.find_first_not_of(" \t", start);
            if (text == std::string::npos)
                return fail("purpose <what the sound is for>");
            current->purpose = line.substr(text);
            current->purpose.erase(current->purpose.find_last_not_of(" \t\r") + 1);
            continue;
        }
        if (keyword == "mod")
        {
            int slot = 0;
            if (words.size() < 2 || !slotNumber(words[1], kMatrixSlots, slot))
                return fail("mod <slot 1-8> ...");
            ModRoute route;
            route.origin = origin;
            if (words.size() == 3 && words[2] == "off")
                route.cleared = true;
            else if (words.size() == 5)
            {
                route.source = words[2];
                route.destination = words[3];
                route.amount = words[4];
            }
            else
                return fail("mod <slot> <SOURCE> <DESTINATION> <amount>, or mod <slot> off");
            // Routes are keyed by slot, so a later mod line for the same slot in the same block
            // replaces the earlier one.
            current->routes[slot] = route;
            continue;
        }
        if (keyword == "curve")
        {
            int track = 0;
            if (words.size() < 2 || !slotNumber(words[1], kCurveTracks, track))
                return fail("curve <track 1-4> ...");
            MotionCurveLine curve;
            curve.origin = origin;
            if (words.size() == 3 && words[2] == "off")
                curve.cleared = true;
            else if (words.size() >= 4)
            {
                curve.destination = words[2];
                curve.shape = words[3];
                curve.arguments.assign(words.begin() + 4, words.end());
            }
            else
                return fail("curve <track> <DESTINATION> <shape> [arguments], or curve <track> off");
            current->curves[track] = curve;
            continue;
        }
        // Any other keyword is a parameter identifier with exactly one value word, and a repeated
        // identifier keeps its last value.
        if (words.size() != 2)
            return fail("<PARAMETER_ID> <value>");
        current->settings[keyword] = Setting{words[1], origin};
    }
    return true;
}

bool SoundBook::load(const fs::path& folder, std::string& error)
{
    templates.clear();
    recipes.clear();
    std::vector<SoundPatch> shared;
    const fs::path templateFile = folder / kTemplatesFile;
    // A missing templates file is allowed; sounds can then inherit only from earlier sounds.
    if (fs::exists(templateFile) && !readFile(templateFile, true, shared, error))
        return false;
    for (SoundPatch& patch : shared)
    {
        const std::string name = patch.name;
        if (!templates.emplace(name, std::move(patch)).second)
        {
            error = templateFile.string() + ": template " + name + " is defined twice";
            return false;
        }
    }

    std::vector<fs::path> files;
    std::error_code ec;
    // Only regular files one folder down count: loose files at the top and anything nested deeper
    // are ignored.
    for (const fs::directory_entry& bank : fs::directory_iterator(folder, ec))
    {
        if (!bank.is_directory())
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(bank.path(), ec))
            if (file.is_regular_file() && file.path().extension() == kRecipeExtension)
                files.push_back(file.path());
    }
    if (ec)
    {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        SubBankRecipes subBank;
        subBank.bank = file.parent_path().filename().string();
        subBank.subBank = file.stem().string();
        if (!readFile(file, false, subBank.sounds, error))
            return false;
        recipes.push_back(std::move(subBank));
    }
    return true;
}

bool SoundBook::resolve(const SoundPatch& sound, const SubBankRecipes& subBank, SoundPatch& flat,
                        std::string& error) const
{
    if (!resolveFrom(sound, subBank, 0, flat, error))
        return false;
    // Name, purpose and origin come from the sound itself, so a sound without a purpose line ends
    // up with an empty one.
    flat.name = sound.name;
    flat.purpose = sound.purpose;
    flat.origin = sound.origin;
    dropCleared(flat.routes);
    dropCleared(flat.curves);
    return true;
}

bool SoundBook::resolveFrom(const SoundPatch& patch, const SubBankRecipes& subBank, int depth, SoundPatch& flat,
                            std::string& error) const
{
    if (depth > kMaxDepth)
    {
        error = patch.origin.where() + ": " + patch.name + " inherits from itself";
        return false;
    }
    // flat is reset at each level and refilled by the parent's call before this level is laid over
    // it, so the root's entries go down first.
    flat = SoundPatch();
    if (!patch.parent.empty())
    {
        // A sound's parent is an earlier sound of the same file, else a
        // template; a template's parent is a template.
        const SoundPatch* parent = nullptr;
        // Membership is tested by address, so a template, or any patch not stored in this
        // sub-bank, skips the earlier-sound search.
        const bool isSound = std::any_of(
            subBank.sounds.begin(), subBank.sounds.end(), [&](const SoundPatch& sound) { return &sound == &patch; });
        for (const SoundPatch& sound : subBank.sounds)
        {
            if (!isSound || &sound == &patch)
                break;
            if (sound.name == patch.parent)
                parent = &sound;
        }
        if (parent == nullptr)
        {
            // A template is used only when no earlier sound has the name; a template naming itself
            // finds itself here and fails at the depth limit.
            const auto it = templates.find(patch.parent);
            if (it != templates.end())
                parent = &it->second;
        }
        if (parent == nullptr)
        {
            error = patch.origin.where() + ": no template or earlier sound named " + patch.parent;
            return false;
        }
        if (!resolveFrom(*parent, subBank, depth + 1, flat, error))
            return false;
    }
    overlay(flat.settings, patch.settings);
    overlay(flat.routes, patch.routes);
    overlay(flat.curves, patch.curves);
    return true;
}

} // namespace tarn::factory
