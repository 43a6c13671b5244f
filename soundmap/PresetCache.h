// The sound-map cache "presetCache.dat": one line per preset,
//   presetId,instrumentType,x,y,flagA,flagB,name,bankName
// written as "%d,%d,%e,%e,%d,%d,%s,%s\n". The reader works on tokens (runs
// of the bytes '!'..'z'), so a name is cut at its first space and the rest of
// that line is skipped: the file format, kept as it is.
// Numbers are written and read the same way in every locale.
// Threads: any non-audio thread; only the arguments and the file are touched.
#pragma once

#include "soundmap/CBasicScalerEngine.h"
#include "soundmap/PresetMapRecord.h"

#include <string>
#include <vector>

namespace tarn {

class ISoundMapSupport;
class StoragePaths;

// Fills x and y of every record from `coordinates` (one pair per record, in
// list order) and writes the cache through the file layer, whose temporary
// sibling replaces the old file only when every byte was written. False
// when the file could not be written (the old one is then kept).
bool writePresetCache(std::vector<PresetMapRecord>& records, ISoundMapSupport& support,
                      const CBasicScalerEngine::Coordinates& coordinates);

// Replaces `records` with the file's valid records; false (and `records`
// untouched) when the file cannot be opened. Nothing in the file is trusted:
// a token that does not give all seven fields, or an integer that overflows,
// or an x or y that is not finite, is skipped; x and y are clamped into the
// map square; a type outside 0..11 becomes 0.
bool readPresetCache(std::vector<PresetMapRecord>& records, const std::string& path, const StoragePaths* storagePaths);

// The same line format on single tokens and lines, for the reader's callers
// and its tests: false when the token is not a record.
bool parsePresetCacheToken(const char* token, PresetMapRecord& record);
// The line of a record, line end included.
std::string formatPresetCacheLine(const PresetMapRecord& record);

} // namespace tarn
