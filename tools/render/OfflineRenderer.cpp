/*
 * Runs a plug-in through one whole offline render. render starts the plug-in and walks the output
 * in blocks of blockSize frames until the last event plus the tail. Each block gets the events
 * whose rounded frame falls inside it, and the audio the plug-in writes is appended to both
 * channels. At the end render sends effMainsChanged, and measure fills in duration, peak and RMS
 * from the collected samples.
 */
#include "tools/render/OfflineRenderer.h"

#include <algorithm>
#include <cmath>

RenderResult OfflineRenderer::render(testhost::LoadedPlugin& plugin, const std::vector<TimedMidiEvent>& events,
                                     int sampleRate, int blockSize, double tailSeconds)
{
    RenderResult result;
    const double lastEvent = events.empty() ? 0.0 : events.back().seconds;
    // Example: last event at 1.5 s, tail 2.0 s, 44100 Hz gives ceil(3.5 * 44100) = 154350 frames;
    // with no events only the tail is rendered.
    const int64_t totalFrames = static_cast<int64_t>(std::ceil((lastEvent + tailSeconds) * sampleRate));
    plugin.start(static_cast<float>(sampleRate), blockSize);

    size_t next = 0;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<testhost::MidiMessage> block;
    for (int64_t position = 0; position < totalFrames; position += blockSize)
    {
        // The last block is shortened: 154350 frames in blocks of 512 end with 154350 - 301 * 512
        // = 238 frames.
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(blockSize, totalFrames - position));
        block.clear();
        // Events must be sorted by time: the walk stops at the first event past this block and
        // never goes back, so an out-of-order event is sent in a later block.
        while (next < events.size())
        {
            const int64_t frame = static_cast<int64_t>(std::llround(events[next].seconds * sampleRate));
            if (frame >= position + frames)
                break;
            // An event whose frame lies before this block's start is sent at offset 0 rather than
            // dropped.
            testhost::MidiMessage message{static_cast<int32_t>(std::max<int64_t>(0, frame - position)),
                                          {events[next].bytes[0], events[next].bytes[1], events[next].bytes[2]}};
            block.push_back(message);
            ++next;
        }
        if (!block.empty())
            plugin.sendMidi(block);
        plugin.processReplacing(frames, left, right);
        result.left.insert(result.left.end(), left.begin(), left.end());
        result.right.insert(result.right.end(), right.begin(), right.end());
    }
    plugin.dispatch(vst::effMainsChanged, 0, 0);
    measure(result, sampleRate);
    return result;
}

void OfflineRenderer::measure(RenderResult& result, int sampleRate)
{
    // Only frames both channels have are counted. RMS divides by 2 * frames samples: samples 0.5
    // and -0.5 in one frame give sqrt(0.5 / 2) = 0.5.
    const size_t frames = std::min(result.left.size(), result.right.size());
    result.seconds = sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    double sum = 0.0;
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i)
    {
        for (float sample : {result.left[i], result.right[i]})
        {
            peak = std::max(peak, std::fabs(sample));
            sum += static_cast<double>(sample) * sample;
        }
    }
    result.peak = peak;
    result.rms = frames > 0 ? std::sqrt(sum / (2.0 * frames)) : 0.0;
}
