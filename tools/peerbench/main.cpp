// tarn_peerbench --plugin PATH [--seconds 60] [--rate 44100] [--block 512]
//                [--notes 8] [--param INDEX=VALUE]... [--chunk-float OFFSET=VALUE]...
//                [--dump FILE]
// Plays the same sequence of chords into any VST 2.4 instrument through a
// host loop and prints the CPU time its processing took, so two instruments
// can be compared on one machine. Settings beyond the host parameters are
// written into the plug-in's own state chunk as floats at byte offsets. One
// line of "key=value" fields on stdout. --dump also writes the output, both
// channels interleaved as raw 32-bit floats, so two builds' output can be compared.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/testhost/LoadedPlugin.h"

namespace {

// Command-line settings, filled by parse. Defaults stand for any option not given, and a repeated
// single-value option keeps its last value.
struct Options
{
    std::string plugin;
    double seconds = 60.0;
    int rate = 44100;
    int block = 512;
    int notes = 8;
    std::vector<std::pair<int, float>> params;      // host parameter index, value
    std::vector<std::pair<int, float>> chunkFloats; // byte offset in the state chunk, value
    std::string dump;                               // raw output file, or empty
};

void usage()
{
    std::fprintf(stderr,
                 "usage: tarn_peerbench --plugin PATH [--seconds 60] [--rate 44100] [--block 512] "
                 "[--notes 8] [--param INDEX=VALUE]... [--chunk-float OFFSET=VALUE]... [--dump FILE]\n");
}

// Accepts only a whole string that strtod reads as a number inside [low, high]. "12x" and an empty
// string fail, and so does NaN, because the negated range test is true for it.
bool parseNumber(const char* text, double low, double high, double& out)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= low && value <= high))
        return false;
    out = value;
    return true;
}

// Splits "INDEX=VALUE" at the first '='. The index part is range-checked as a number and then
// truncated, so "3.7=0.5" yields index 3, while "=0.5" fails because its index text is empty.
bool parseParam(const char* text, std::pair<int, float>& out)
{
    const char* equals = std::strchr(text, '=');
    if (equals == nullptr)
        return false;
    const std::string index(text, equals);
    double i = 0.0;
    double v = 0.0;
    if (!parseNumber(index.c_str(), 0, 100000, i) || !parseNumber(equals + 1, -1e6, 1e6, v))
        return false;
    out = {static_cast<int>(i), static_cast<float>(v)};
    return true;
}

bool parse(int argc, char** argv, Options& options)
{
    // Every option takes the following argument as its value, so an option at the end with nothing
    // after it fails. A number out of range makes its else-if test false, which falls through to
    // the final else and fails the whole parse.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        double number = 0.0;
        if (arg == "--plugin")
        {
            options.plugin = value;
        }
        else if (arg == "--seconds" && parseNumber(value, 1, 3600, number))
        {
            options.seconds = number;
        }
        else if (arg == "--rate" && parseNumber(value, 8000, 384000, number))
        {
            options.rate = static_cast<int>(number);
        }
        else if (arg == "--block" && parseNumber(value, 1, 8192, number))
        {
            options.block = static_cast<int>(number);
        }
        else if (arg == "--notes" && parseNumber(value, 1, 32, number))
        {
            options.notes = static_cast<int>(number);
        }
        else if (arg == "--dump")
        {
            options.dump = value;
        }
        else if (arg == "--param" || arg == "--chunk-float")
        {
            std::pair<int, float> param;
            if (!parseParam(value, param))
                return false;
            (arg == "--param" ? options.params : options.chunkFloats).push_back(param);
        }
        else
        {
            return false;
        }
    }
    // --plugin is the only required option.
    return !options.plugin.empty();
}

// Reads the state chunk, writes the floats at their offsets and hands it back.
bool patchChunk(testhost::LoadedPlugin& plugin, const std::vector<std::pair<int, float>>& floats)
{
    void* data = nullptr;
    // effGetChunk returns a size and a pointer to memory the plug-in owns. Copying that into chunk
    // before editing leaves the plug-in's memory untouched.
    const intptr_t size = plugin.dispatch(vst::effGetChunk, 0, 0, &data);
    if (data == nullptr || size <= 0)
        return false;
    std::vector<unsigned char> chunk(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + size);
    for (const auto& entry : floats)
    {
        // Each float must fit whole: with a 103-byte chunk, offset 99 is accepted but 100 fails,
        // since 100 + 4 > 103. Nothing is sent back when any offset fails, even if earlier entries
        // were already patched in the copy.
        if (entry.first < 0 || static_cast<size_t>(entry.first) + sizeof(float) > chunk.size())
            return false;
        // memcpy writes the float's bytes in host byte order and needs no alignment at the offset.
        std::memcpy(chunk.data() + entry.first, &entry.second, sizeof(float));
    }
    // Both calls pass index 0, so the chunk is written back as the same kind it was read as. The
    // result of effSetChunk is not checked.
    plugin.dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data());
    return true;
}

double processSeconds()
{
    timespec t{};
    // CLOCK_PROCESS_CPUTIME_ID counts the CPU time of all of the process's threads. Work a plug-in
    // does on its own threads is included, and time spent blocked is not.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A chord every two seconds, held for one and a half: `notes` keys spread over
// three octaves from a root that walks round a short progression.
struct ChordPlayer
{
    static constexpr double kPeriod = 2.0;
    static constexpr double kHold = 1.5;
    static constexpr int kRoots[4] = {48, 53, 55, 50};
    static constexpr int kShape[8] = {0, 7, 12, 16, 19, 24, 28, 31};

    int notes;
    // Starts at -1 so that the first call's next chord is 0, whose note-on falls at time 0.
    int chord = -1;
    bool sounding = false;

    // Voices past the eighth repeat the shape an octave up: with root 53, n = 9 gives 53 + 7 + 12
    // = 72.
    int key(int chordIndex, int n) const { return kRoots[chordIndex % 4] + kShape[n % 8] + 12 * (n / 8); }

    // The note events falling inside [from, to) seconds, each at its frame in the block.
    void events(double from, double to, int rate, std::vector<vst::VstMidiEvent>& out)
    {
        // Note-offs are handled before note-ons, so when both land in one block the old chord is
        // released first. Because kHold is below kPeriod, an off never shares a time with the next
        // on.
        const double offTime = chord * kPeriod + kHold;
        if (sounding && offTime >= from && offTime < to)
        {
            for (int n = 0; n < notes; ++n)
                out.push_back(noteEvent(0x80, key(chord, n), 0, offTime - from, rate));
            sounding = false;
        }
        const int next = chord + 1;
        const double onTime = next * kPeriod;
        // Only one chord can start per call. That holds while a block is shorter than kPeriod; the
        // longest allowed block, 8192 frames at 8000 Hz, is about 1.02 seconds.
        if (onTime >= from && onTime < to)
        {
            chord = next;
            for (int n = 0; n < notes; ++n)
                out.push_back(noteEvent(0x90, key(chord, n), 100, onTime - from, rate));
            sounding = true;
        }
    }

    static vst::VstMidiEvent noteEvent(int status, int note, int velocity, double offset, int rate)
    {
        vst::VstMidiEvent event;
        std::memset(&event, 0, sizeof(event));
        event.type = vst::kVstMidiType;
        event.byteSize = sizeof(vst::VstMidiEvent);
        // Truncates toward zero. At 44100 Hz, a block starting at frame 88064 places the chord at
        // 2.0 seconds about 136 frames in.
        event.deltaFrames = static_cast<int32_t>(offset * rate);
        // Status 0x80 or 0x90 with a zero low nibble is a note-off or note-on on the first MIDI
        // channel.
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(note);
        event.midiData[2] = static_cast<char>(velocity);
        return event;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        usage();
        // Exit code 2 means bad arguments; 1 means a load, chunk or file failure.
        return 2;
    }
    testhost::HostConfig config;
    config.sampleRate = options.rate;
    config.blockSize = options.block;
    std::string error;
    auto plugin = testhost::LoadedPlugin::load(options.plugin, config, &error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "tarn_peerbench: cannot load %s: %s\n", options.plugin.c_str(), error.c_str());
        return 1;
    }
    // start runs before parameters and chunk patches are applied, so they reach a plug-in already
    // set up for this rate and block.
    plugin->start(static_cast<float>(options.rate), options.block);
    for (const auto& param : options.params)
        plugin->setParameter(param.first, param.second);
    if (!options.chunkFloats.empty() && !patchChunk(*plugin, options.chunkFloats))
    {
        std::fprintf(stderr, "tarn_peerbench: the plug-in's state chunk does not hold the patched offsets\n");
        return 1;
    }

    vst::AEffect* effect = plugin->effect();
    const size_t block = static_cast<size_t>(options.block);
    // Inputs stay silent for the whole run, and processReplacing overwrites the outputs on every
    // block.
    std::vector<float> inLeft(block, 0.0f), inRight(block, 0.0f), outLeft(block), outRight(block);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    std::vector<vst::VstMidiEvent> midi;
    // Reserving here keeps allocation out of the timed loop.
    midi.reserve(64);
    // Room for the header plus 64 event pointers. That covers the most one block can carry: all
    // the offs and ons of 32 notes.
    std::vector<unsigned char> listStorage(sizeof(vst::VstEvents) + 64 * sizeof(vst::VstEvent*));
    auto* list = reinterpret_cast<vst::VstEvents*>(listStorage.data());

    FILE* dump = nullptr;
    if (!options.dump.empty() && (dump = std::fopen(options.dump.c_str(), "wb")) == nullptr)
    {
        std::fprintf(stderr, "tarn_peerbench: cannot write %s\n", options.dump.c_str());
        return 1;
    }
    // Two floats per frame, left then right; left empty when not dumping.
    std::vector<float> interleaved(dump != nullptr ? 2 * block : 0);

    ChordPlayer player{options.notes};
    // Truncated to whole frames: 1.5 s at 44100 Hz gives 66150.
    const int64_t total = static_cast<int64_t>(options.seconds * options.rate);
    double sum = 0.0;
    float peak = 0.0f;
    // Timing covers the whole loop, including event building, the level sums and any dump writes,
    // not only the plug-in's calls.
    const double start = processSeconds();
    for (int64_t position = 0; position < total; position += options.block)
    {
        // The last block is shorter when total is not a multiple of the block size: 66150 frames
        // in blocks of 512 end with a 102-frame block.
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(options.block, total - position));
        midi.clear();
        player.events(static_cast<double>(position) / options.rate,
                      static_cast<double>(position + frames) / options.rate,
                      options.rate,
                      midi);
        if (!midi.empty())
        {
            list->numEvents = static_cast<int32_t>(midi.size());
            list->reserved = 0;
            for (size_t i = 0; i < midi.size(); ++i)
                list->events[i] = reinterpret_cast<vst::VstEvent*>(&midi[i]);
            // The list points into midi, which is not touched again until the next block's clear,
            // so the pointers hold for this call.
            effect->dispatcher(effect, vst::effProcessEvents, 0, 0, list, 0.0f);
        }
        effect->processReplacing(effect, inputs, outputs, frames);
        // Peak and sum of squares come from the left channel only.
        for (int32_t i = 0; i < frames; ++i)
        {
            sum += static_cast<double>(outLeft[i]) * outLeft[i];
            peak = std::max(peak, std::fabs(outLeft[i]));
        }
        if (dump != nullptr)
        {
            for (int32_t i = 0; i < frames; ++i)
            {
                interleaved[2 * static_cast<size_t>(i)] = outLeft[i];
                interleaved[2 * static_cast<size_t>(i) + 1] = outRight[i];
            }
            std::fwrite(interleaved.data(), sizeof(float), 2 * static_cast<size_t>(frames), dump);
        }
    }
    const double cpu = processSeconds() - start;
    // fclose flushes buffered output, so a write failure can first show up here.
    if (dump != nullptr && std::fclose(dump) != 0)
    {
        std::fprintf(stderr, "tarn_peerbench: cannot write %s\n", options.dump.c_str());
        return 1;
    }
    // effMainsChanged with value 0 switches the plug-in off before the process exits.
    plugin->dispatch(vst::effMainsChanged, 0, 0);
    const double audio = static_cast<double>(total) / options.rate;
    // realtime_factor is audio seconds per CPU second: 60 s of audio in 1.5 s of CPU prints 40.00,
    // and zero CPU prints 0.00. rms divides by every rendered frame, so a full-scale left-channel
    // sine reads about 0.7071.
    std::printf("cpu_seconds=%.4f audio_seconds=%.1f realtime_factor=%.2f peak=%.3f rms=%.4f\n",
                cpu,
                audio,
                cpu > 0.0 ? audio / cpu : 0.0,
                peak,
                std::sqrt(sum / static_cast<double>(total)));
    return 0;
}
