// The host's state chunk: the 7188-byte PresetRecord, byte for byte in the
// machine's byte order, the control-map id at byte 7180 included.
// Threads: the host's UI thread (or the thread restoring a project), with
// the caller holding the process lock so the audio thread stays out.
#pragma once

#include <cstdint>

namespace tarn {
struct PresetRecord;
}

class StateChunk
{
public:
    static constexpr int32_t kChunkSize = 7188;

    // Copies the chunk over the record: the first 7188 bytes, or all of a
    // shorter chunk (the rest keeps what the record holds, normally the default
    // sound). Then every value is brought into its domain and a legacy LFO
    // wave is repaired. A null or empty chunk copies nothing. Returns the
    // number of bytes copied.
    static int32_t restore(tarn::PresetRecord& record, const void* data, int32_t size);

    // The chunk handed to the host: a copy of the live record, with the id of
    // the control map in use when it is 0 or more.
    static void capture(const tarn::PresetRecord& live, tarn::PresetRecord& chunk, int32_t mapId);
};
