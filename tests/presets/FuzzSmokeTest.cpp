/*
 * Loops over four fuzz targets and every seed of each, mutates each seed 300 times in place of a
 * fuzzing engine, and passes each result to FuzzTargets::run.
 */
#include "tests/support/fuzz/FuzzTargets.h"
#include "tests/support/library/TempDataFolder.h"

#include <gtest/gtest.h>
#include <random>

using tarn::test::FuzzTargets;

// A short, deterministic mutation run over each reader's seeds: truncations,
// byte changes and insertions. The readers must neither crash nor hang; the
// sanitizer builds and tools/fuzz go further.
TEST(FuzzSmoke, ReadersSurviveMutatedInputs)
{
    tarn::test::TempDataFolder data;
    // A fixed generator seed replays the same mutations on every run, so a failure reproduces.
    std::mt19937 random(2024);
    for (auto target :
         {FuzzTargets::tokenReader, FuzzTargets::chunkStream, FuzzTargets::bankFile, FuzzTargets::nameIndex})
    {
        for (const std::string& seed : FuzzTargets::seeds(target))
        {
            for (int run = 0; run < 300; ++run)
            {
                std::string input = seed;
                // Each input gets one to four edits.
                const int edits = 1 + static_cast<int>(random() % 4);
                // The loop stops once a truncation empties the input, because random() %
                // input.size() would otherwise divide by zero.
                for (int e = 0; e < edits && !input.empty(); ++e)
                {
                    const std::size_t at = random() % input.size();
                    switch (random() % 4)
                    {
                    // Case 0 truncates at the chosen offset, case 1 overwrites a byte, case 2
                    // inserts one, and the default flips a single bit.
                    case 0: input.resize(at); break;
                    case 1: input[at] = static_cast<char>(random()); break;
                    case 2: input.insert(at, 1, static_cast<char>(random())); break;
                    default: input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8))); break;
                    }
                }
                FuzzTargets::run(target, reinterpret_cast<const uint8_t*>(input.data()), input.size());
            }
        }
    }
    SUCCEED();
}
