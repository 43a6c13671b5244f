#include "tests/support/fuzz/SeedMutator.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/PresetCacheFuzzTarget.h"

#include <gtest/gtest.h>

using tarn::test::PresetCacheFuzzTarget;

// A short, deterministic mutation run over the cache reader; tools/fuzz runs
// the same entry point for longer. The target aborts on a bad record.
TEST(PresetCacheFuzzSmoke, ReaderSurvivesMutatedCaches)
{
    tarn::test::TempDataFolder data;
    std::mt19937 random(2027);
    for (const std::string& seed : PresetCacheFuzzTarget::seeds())
        for (int run = 0; run < 300; ++run)
        {
            const std::string input = tarn::test::SeedMutator::mutate(seed, random);
            PresetCacheFuzzTarget::run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
    SUCCEED();
}
