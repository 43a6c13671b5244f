/*
 * Copies between the host's state bytes and the PresetRecord, capping the length and sanitising
 * every restored record.
 */
#include "plugin/state/StateChunk.h"

#include <cstring>

#include "plugin/params/PresetRecord.h"
#include "plugin/params/PresetRecordSanitizer.h"

using tarn::PresetRecordSanitizer;

static_assert(StateChunk::kChunkSize == sizeof(tarn::PresetRecord), "the chunk is the record");

int32_t StateChunk::restore(tarn::PresetRecord& record, const void* data, int32_t size)
{
    int32_t copied = 0;
    if (data != nullptr && size > 0)
    {
        // Example: a size of 100 copies 100 bytes, and a size of 9000 copies only 7188.
        copied = size < kChunkSize ? size : kChunkSize;
        std::memcpy(&record, data, static_cast<std::size_t>(copied));
    }
    // Runs even when nothing was copied, so a null chunk still leaves a sanitised record.
    PresetRecordSanitizer::sanitize(record);
    tarn::fixLegacyLfoWave(record);
    return copied;
}

void StateChunk::capture(const tarn::PresetRecord& live, tarn::PresetRecord& chunk, int32_t mapId)
{
    std::memcpy(&chunk, &live, sizeof chunk);
    if (mapId >= 0)
        chunk.controlMapId = mapId;
}
