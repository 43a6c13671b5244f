/*
 * Cuts the requested length into blocks. For each block it sends, before processing, the events
 * that fall in it, with offsets from the block's start, then appends the block's channels to the
 * outputs. One cursor walks the events, so they must be sorted by frame; any at or past `frames`
 * are never sent.
 */
#include "tests/support/hosts/MidiRender.h"

#include <algorithm>

namespace tarn::test {

void MidiRender::render(testhost::LoadedPlugin& plugin, int64_t frames, int32_t block, const std::vector<Event>& events,
                        std::vector<float>& left, std::vector<float>& right, const std::vector<float>* input)
{
    // Cleared, so each call gives only its own stretch.
    left.clear();
    right.clear();
    std::vector<float> l;
    std::vector<float> r;
    size_t next = 0;
    for (int64_t at = 0; at < frames; at += block)
    {
        // The last block may be short: 1000 frames in blocks of 256 give 256, 256, 256 and 232.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, frames - at));
        std::vector<testhost::MidiMessage> midi;
        for (; next < events.size() && events[next].frame < at + n; ++next)
            midi.push_back({static_cast<int32_t>(std::max<int64_t>(0, events[next].frame - at)),
                            {events[next].bytes[0], events[next].bytes[1], events[next].bytes[2]}});
        if (!midi.empty())
            plugin.sendMidi(midi);
        if (input != nullptr)
        {
            const auto size = static_cast<int64_t>(input->size());
            // The input is read from the same frame as the output, clamped to its length, so near
            // or past its end the slice is short or empty.
            const auto from = static_cast<long>(std::min<int64_t>(at, size));
            const auto to = static_cast<long>(std::min<int64_t>(at + n, size));
            const std::vector<float> part(input->begin() + from, input->begin() + to);
            plugin.processReplacing(n, l, r, &part);
        }
        else
            plugin.processReplacing(n, l, r);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
}

} // namespace tarn::test
