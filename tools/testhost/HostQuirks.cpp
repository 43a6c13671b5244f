/*
 * Replays the Ardour-style start through LoadedPlugin's dispatcher and process calls, in the fixed
 * order the sequence needs.
 */
#include "tools/testhost/HostQuirks.h"

#include <thread>
#include <vector>

namespace testhost {

int32_t replayArdourStartup(LoadedPlugin& plugin, int32_t blockSize)
{
    plugin.dispatch(vst::effOpen);
    plugin.dispatch(vst::effMainsChanged, 0, 0); // suspend a plug-in never resumed
    plugin.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin.dispatch(vst::effSetBlockSize, 0, blockSize);
    plugin.dispatch(vst::effSetProgram, 0, 0);
    // A chunk of the size the plug-in itself reports, or a small one when it has none.
    void* chunk = nullptr;
    // effGetChunk writes the plug-in's own chunk pointer into chunk. The bytes are copied out so
    // that effSetChunk reads host-owned memory.
    const intptr_t size = plugin.dispatch(vst::effGetChunk, 0, 0, &chunk);
    std::vector<unsigned char> copy;
    if (chunk != nullptr && size > 0)
    {
        const auto* bytes = static_cast<const unsigned char*>(chunk);
        copy.assign(bytes, bytes + size);
    }
    else
    {
        copy.assign(16, 0);
    }
    plugin.dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data());
    plugin.dispatch(vst::effMainsChanged, 0, 1);
    // The second resume comes from another thread. It is joined at once, so it never overlaps the
    // calls that follow.
    std::thread audio([&plugin] { plugin.dispatch(vst::effMainsChanged, 0, 1); });
    audio.join();
    plugin.dispatch(vst::effSetBypass, 0, 0);
    std::vector<float> left;
    std::vector<float> right;
    // A block size of 1024 gives 511 frames, 2 gives 0, and 1 or less gives 1.
    const int32_t shortBlock = blockSize > 1 ? blockSize / 2 - 1 : 1;
    plugin.processReplacing(shortBlock, left, right);
    plugin.processReplacing(blockSize, left, right);
    return shortBlock;
}

} // namespace testhost
