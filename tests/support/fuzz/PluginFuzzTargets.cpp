/*
 * Feeds outside input to the plug-in's two readers and checks the outcome. runTextPreset reads a
 * file into a default record and sanitises it. runStateChunk restores a chunk into a live plug-in
 * and renders one block. checkRecord is the shared check: it aborts on a host parameter outside
 * 0..1, an unterminated name or category path, or a MIDI channel outside 0..16, and rendering
 * aborts on any non-finite sample.
 */
#include "tests/support/fuzz/PluginFuzzTargets.h"

#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/PresetRecordSanitizer.h"
#include "plugin/state/TextPresetReader.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/Preset.h"
#include "tests/support/fuzz/FuzzTargets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tarn::test {

namespace {

const char* const kFuzzPresetFile = "fuzz-preset.txt";

const ParamDescriptorTable& table()
{
    // Built once, on first use, and shared by all runs.
    static const ParamDescriptorTable built = [] {
        ParamDescriptorTable t;
        t.build();
        return t;
    }();
    return built;
}

PresetRecord defaultRecord()
{
    PresetRecord r;
    // Zeroed first, so padding and any field initDefaultPreset leaves alone are fixed. That keeps
    // the byte image used by stateChunkSeeds the same on every call.
    std::memset(&r, 0, sizeof r);
    initDefaultPreset(r);
    return r;
}

// Every host parameter within 0..1 and the texts terminated.
void checkRecord(const PresetRecord& r)
{
    for (int key = 0; key < 48; ++key)
    {
        const float v = table().getValue(key, r);
        // The negated test also catches NaN, which fails both comparisons.
        if (!(v >= 0.0f && v <= 1.0f))
            std::abort();
    }
    // Only the last byte of each text is checked; a terminator there bounds the string within its
    // array.
    if (r.name[PresetRecord::kNameSize - 1] != '\0' || r.categoryPath[PresetRecord::kCategoryPathSize - 1] != '\0')
        std::abort();
    if (!(r.CANAL_MIDI >= 0.0f && r.CANAL_MIDI <= 16.0f))
        std::abort();
}

} // namespace

void PluginFuzzTargets::runTextPreset(const uint8_t* data, std::size_t size)
{
    static const StoragePaths paths("Tarn V2", "TARN");
    auto in = FuzzTargets::writeAndReopen(paths, kFuzzPresetFile, "rt", data, size);
    PresetRecord record = defaultRecord();
    Preset attributes;
    TextPresetReader reader(table(), record);
    reader.read(*in, &attributes);
    in->close();
    // Sanitising comes before the check, so the check tests what the sanitiser guarantees rather
    // than the reader's raw output.
    PresetRecordSanitizer::sanitize(record);
    checkRecord(record);
}

void PluginFuzzTargets::runStateChunk(TarnBromV& plugin, const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    // The bytes are copied into a vector of their own, and an empty input is passed as a null
    // pointer with size 0.
    plugin.setChunk(copy.empty() ? nullptr : copy.data(), static_cast<int32_t>(copy.size()));
    checkRecord(plugin.getRecord());
    constexpr int32_t kFrames = 128;
    float left[kFrames], right[kFrames];
    float* outputs[2] = {left, right};
    // Renders 128 frames with no input buffers, then aborts on any NaN or infinity in either
    // channel.
    plugin.processReplacing(nullptr, outputs, kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            std::abort();
}

std::vector<std::string> PluginFuzzTargets::textPresetSeeds()
{
    return {
        "Nom du fichier      : Pads\nNom de la banque    : Warm\nNom de l'instrument : Choir\n@ATTR TYPE=Pad\n"
        "VOLUME 5.000000e-01\nFORMANT_Q 3000\nFORMANT_Q 4000\nFORMANT_Q 5000\nFORMANT_Q 6000\n"
        "COURBE1_RECORDER 3.840000e+02 \n2.5e-01\n-1.0e+00\nPARAM_FREQ_ECOUT 2.000000e+00\nCANAL_MIDI 1.6e+01\n",
        "# comment\nMODULATION01_OUTPUT 3.5e+01\nNBR_VOIES 9\nMODE_ZONE 2\n",
    };
}

std::vector<std::string> PluginFuzzTargets::stateChunkSeeds()
{
    PresetRecord r = defaultRecord();
    std::string whole(reinterpret_cast<const char*>(&r), sizeof r);
    // The full default record image, its first 100 bytes as a truncated chunk, and an empty chunk.
    return {whole, whole.substr(0, 100), std::string()};
}

} // namespace tarn::test
