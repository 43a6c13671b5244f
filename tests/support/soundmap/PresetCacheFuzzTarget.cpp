/*
 * Writes the fuzz bytes as a preset cache file, reads them back through the cache reader, and
 * aborts when the read reports failure or yields a record outside the checked bounds. seeds
 * supplies starting inputs for the fuzzer and the deterministic run.
 */
#include "tests/support/soundmap/PresetCacheFuzzTarget.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "soundmap/PresetCache.h"
#include "tests/support/fuzz/FuzzTargets.h"

#include <cstdlib>

namespace tarn::test {

namespace {
const char* const kCacheFile = "fuzz-presetCache.dat";
}

void PresetCacheFuzzTarget::run(const uint8_t* data, std::size_t size)
{
    // Static, so the paths are built once and shared by every run in the process.
    static const StoragePaths paths("Tarn V2", "TARN");
    // The reopened handle is closed at once; the reader opens the file again itself by name.
    FuzzTargets::writeAndReopen(paths, kCacheFile, "r", data, size)->close();
    std::vector<PresetMapRecord> records;
    // A false return aborts as well: the reader is held to succeed on any bytes at all.
    if (!readPresetCache(records, kCacheFile, &paths))
        std::abort();
    // The range test is written positively and then negated so that NaN aborts: every comparison
    // with NaN is false.
    for (const PresetMapRecord& r : records)
        if (!(r.x >= 0.0f && r.x <= PresetMapRecord::kMapExtent && r.y >= 0.0f && r.y <= PresetMapRecord::kMapExtent)
            || r.instrumentType < 0 || r.instrumentType >= PresetMapRecord::kInstrumentTypeCount
            || r.name[PresetMapRecord::kNameSize - 1] != '\0' || r.bankName[PresetMapRecord::kNameSize - 1] != '\0')
            std::abort();
}

std::vector<std::string> PresetCacheFuzzTarget::seeds()
{
    // The first seed is well-formed and ends without a newline. The second holds huge, negative,
    // NaN, infinite and maximum-int values, plus a line with extra fields.
    return {"1001001,3,2.500000e+02,7.000000e+01,0,1,Pad,Factory\n"
            "1001002,11,1.023000e+03,0.000000e+00,1,0,Fat Bass,Factory\n"
            "2001001,0,5.115000e+02,5.115000e+02,0,0,Thirty characters in th,User",
            "3006070,99,1e30,-4,0,0,A\n-1,-1,nan,inf,2147483647,0,B,C,D\n"};
}

} // namespace tarn::test
