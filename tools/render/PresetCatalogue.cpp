/*
 * Lists a plug-in's presets through its vendor-specific test calls. read asks for the id after -1,
 * then the id after each answer, until a negative answer or kMaxPresets, and fetches each name
 * into a zero-padded buffer. Bank and sub-bank names are not asked for directly: whenever an id's
 * place (id / 1000) changes, that preset is loaded and its category path is read back out of the
 * state chunk. find and load work on the list that read returns.
 */
#include "tools/render/PresetCatalogue.h"

#include <cstring>

#include "plugin/params/PresetRecord.h"
#include "plugin/vendor/VendorSpecificCalls.h"

namespace {

// Codes of the test interface (the maker's vendor call).
constexpr int kNextPresetId = 12;
constexpr int kLoadPresetId = 13;
constexpr int kPresetNameForId = 14;
// The name answer fills at most this many bytes and may leave them unterminated.
constexpr int kNameBytes = 32;
// A preset id is (bank + 1) * 1000000 + (sub-bank + 1) * 1000 + (preset + 1).
constexpr int32_t kSubBankOfId = 1000;
// A walk that does not end is a plug-in fault; stop it.
constexpr size_t kMaxPresets = 100000;

} // namespace

intptr_t PresetCatalogue::testCall(testhost::LoadedPlugin& plugin, int code, intptr_t value, void* text)
{
    // The test code travels in the float argument and the preset id in value, with the maker's
    // selector as index.
    return plugin.dispatch(
        vst::effVendorSpecific, tarn::VendorSpecificCalls::kMakerSelector, value, text, static_cast<float>(code));
}

bool PresetCatalogue::loadedPlace(testhost::LoadedPlugin& plugin, std::string& bank, std::string& subBank)
{
    void* chunk = nullptr;
    const intptr_t size = plugin.dispatch(vst::effGetChunk, 0, 0, &chunk);
    // A chunk shorter than a whole record cannot hold the category path, so the place stays
    // unknown.
    if (chunk == nullptr || size < static_cast<intptr_t>(sizeof(tarn::PresetRecord)))
        return false;
    // One byte longer than the field and zeroed, so the copied path is terminated even when it
    // fills the whole field.
    char path[tarn::PresetRecord::kCategoryPathSize + 1] = {};
    std::memcpy(path,
                static_cast<const char*>(chunk) + offsetof(tarn::PresetRecord, categoryPath),
                tarn::PresetRecord::kCategoryPathSize);
    const std::string text = path;
    const size_t first = text.find('/');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('/', first + 1);
    // Two slashes are needed: "Pads/Warm/x" gives bank Pads and sub-bank Warm; a path with fewer
    // slashes gives false.
    if (second == std::string::npos)
        return false;
    bank = text.substr(0, first);
    subBank = text.substr(first + 1, second - first - 1);
    return true;
}

std::vector<CataloguedPreset> PresetCatalogue::read(testhost::LoadedPlugin& plugin)
{
    std::vector<CataloguedPreset> presets;
    int32_t placeOfNames = -1;
    std::string bank;
    std::string subBank;
    for (intptr_t id = testCall(plugin, kNextPresetId, -1); id >= 0 && presets.size() < kMaxPresets;
         id = testCall(plugin, kNextPresetId, id))
    {
        CataloguedPreset preset;
        preset.id = static_cast<int32_t>(id);
        // kNameBytes + 1 zeroed bytes, so a name that fills all 32 bytes still ends in a
        // terminator.
        char name[kNameBytes + 1] = {};
        testCall(plugin, kPresetNameForId, id, name);
        preset.name = name;
        // Ids of one bank and sub-bank share this quotient: bank 1, sub-bank 2, preset 4 is
        // 2003005, and 2003005 / 1000 = 2003.
        const int32_t place = preset.id / kSubBankOfId;
        if (place != placeOfNames)
        {
            load(plugin, preset.id);
            bank.clear();
            subBank.clear();
            // The names are cleared first, so a failed read leaves them empty for this whole
            // sub-bank rather than carrying over the previous sub-bank's names.
            loadedPlace(plugin, bank, subBank);
            placeOfNames = place;
        }
        preset.bank = bank;
        preset.subBank = subBank;
        presets.push_back(preset);
    }
    return presets;
}

const CataloguedPreset* PresetCatalogue::find(const std::vector<CataloguedPreset>& presets, const std::string& path)
{
    // Linear scan; when two presets share a path, the first in library order wins.
    for (const CataloguedPreset& preset : presets)
        if (preset.path() == path)
            return &preset;
    return nullptr;
}

void PresetCatalogue::load(testhost::LoadedPlugin& plugin, int32_t id) { testCall(plugin, kLoadPresetId, id); }
