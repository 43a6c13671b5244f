// tarn_render --plugin PATH --out FILE.wav [--preset BANK/SUBBANK/NAME]
//             [--midi FILE.mid] [--rate 44100] [--block 512] [--float]
// tarn_render --plugin PATH --list-presets
// Renders a Standard MIDI File, or the built-in demo phrase, through a VST 2.4
// plug-in and writes a stereo WAV; prints duration, peak and RMS. Without
// --preset the plug-in plays the sound it starts on. --list-presets prints
// the path of every preset of the plug-in's library, one a line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/render/DemoPhrase.h"
#include "tools/render/MidiFile.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/PresetCatalogue.h"
#include "tools/render/WavWriter.h"

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: tarn_render --plugin PATH --out FILE.wav [--preset BANK/SUBBANK/NAME] [--midi FILE.mid] "
                 "[--rate 44100] [--block 512] [--float]\n"
                 "       tarn_render --plugin PATH --list-presets\n");
}

// Accepts only a whole decimal number from 1 to 1000000 with nothing after it: "512" passes;
// "512k", "", "0" and "-1" fail, and the output is left unchanged.
bool parsePositive(const char* text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 1000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Zero has no level in decibels and maps to minus infinity; 0.5 gives about -6.0 dBFS.
double toDecibels(double value) { return value > 0.0 ? 20.0 * std::log10(value) : -INFINITY; }

} // namespace

int main(int argc, char** argv)
{
    std::string pluginPath;
    std::string outPath;
    std::string midiPath;
    std::string presetPath;
    bool listPresets = false;
    int rate = 44100;
    int block = 512;
    WavWriter::Format format = WavWriter::Format::Pcm16;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that needs a value but comes last on the command line falls through to the
        // usage branch and exit code 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
        {
            pluginPath = argv[++i];
        }
        else if (arg == "--out" && hasValue)
        {
            outPath = argv[++i];
        }
        else if (arg == "--preset" && hasValue)
        {
            presetPath = argv[++i];
        }
        else if (arg == "--list-presets")
        {
            listPresets = true;
        }
        else if (arg == "--midi" && hasValue)
        {
            midiPath = argv[++i];
        }
        else if (arg == "--rate" && hasValue)
        {
            if (!parsePositive(argv[++i], rate))
            {
                std::fprintf(stderr, "tarn_render: bad --rate\n");
                return 2;
            }
        }
        else if (arg == "--block" && hasValue)
        {
            if (!parsePositive(argv[++i], block))
            {
                std::fprintf(stderr, "tarn_render: bad --block\n");
                return 2;
            }
        }
        else if (arg == "--float")
        {
            format = WavWriter::Format::Float32;
        }
        else
        {
            usage();
            return 2;
        }
    }
    // A plug-in path is always required. --out is needed only when rendering, and --list-presets
    // cannot be combined with --preset.
    if (pluginPath.empty() || (outPath.empty() && !listPresets) || (listPresets && !presetPath.empty()))
    {
        usage();
        return 2;
    }

    testhost::HostConfig config;
    config.sampleRate = rate;
    config.blockSize = block;
    // Listing needs no MIDI. The plug-in is loaded and started only so its test interface can walk
    // the library, then the tool exits with 0.
    if (listPresets)
    {
        std::string error;
        auto plugin = testhost::LoadedPlugin::load(pluginPath, config, &error);
        if (plugin == nullptr)
        {
            std::fprintf(stderr, "tarn_render: cannot load %s: %s\n", pluginPath.c_str(), error.c_str());
            return 1;
        }
        plugin->start(static_cast<float>(rate), block);
        for (const CataloguedPreset& preset : PresetCatalogue::read(*plugin))
            std::printf("%s\n", preset.path().c_str());
        return 0;
    }

    std::vector<TimedMidiEvent> events;
    if (midiPath.empty())
    {
        events = DemoPhrase::events();
        // The host tempo follows the material being played, so it is set in config before the
        // plug-in is loaded with it.
        config.tempo = DemoPhrase::kTempo;
    }
    else
    {
        MidiFile file;
        std::string error;
        if (!file.load(midiPath, error))
        {
            std::fprintf(stderr, "tarn_render: %s: %s\n", midiPath.c_str(), error.c_str());
            return 1;
        }
        events = file.events();
        config.tempo = file.initialTempo();
    }

    std::string error;
    auto plugin = testhost::LoadedPlugin::load(pluginPath, config, &error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "tarn_render: cannot load %s: %s\n", pluginPath.c_str(), error.c_str());
        return 1;
    }
    // The plug-in is started before the catalogue is read, because reading loads presets. The
    // preset asked for is loaded last, since the walk leaves some other preset loaded.
    if (!presetPath.empty())
    {
        plugin->start(static_cast<float>(rate), block);
        const std::vector<CataloguedPreset> presets = PresetCatalogue::read(*plugin);
        const CataloguedPreset* preset = PresetCatalogue::find(presets, presetPath);
        if (preset == nullptr)
        {
            std::fprintf(
                stderr, "tarn_render: no preset %s in the library (--list-presets lists them)\n", presetPath.c_str());
            return 1;
        }
        PresetCatalogue::load(*plugin, preset->id);
    }
    // render starts the plug-in again with the same rate and block size before rendering.
    RenderResult result = OfflineRenderer::render(*plugin, events, rate, block);
    // The plug-in is released before the file is written; the rendered audio lives on in result.
    plugin.reset();

    // Exit codes: 2 for bad arguments, 1 for a failed load, unknown preset or failed write, 0 on
    // success.
    if (!WavWriter::write(outPath, result.left, result.right, rate, format))
    {
        std::fprintf(stderr, "tarn_render: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %.3f s, %d Hz, %s, %zu MIDI events\n",
                outPath.c_str(),
                result.seconds,
                rate,
                format == WavWriter::Format::Pcm16 ? "16-bit" : "float",
                events.size());
    std::printf("peak %.4f (%.1f dBFS), RMS %.5f (%.1f dBFS)\n",
                result.peak,
                toDecibels(result.peak),
                result.rms,
                toDecibels(result.rms));
    return 0;
}
