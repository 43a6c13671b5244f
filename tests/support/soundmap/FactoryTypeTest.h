// The fixture of the tests that play the factory library type by type, one
// ctest entry per instrument type: the built instrument's library, the
// sounds of the entry's type that the instrument plays, and the types'
// names for the entries and the messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/soundmap/FactoryLibrary.h"

namespace tarn::test {

class FactoryTypeTest : public ::testing::TestWithParam<int>
{
public:
    // The sub-bank of sounds made for the effect edition: they play its
    // input, which the instrument has not, and their own test plays them there.
    static const char* const kInputSubBank;

    // "Pads" for FactoryType::kPads.
    static const char* typeName(int type);
    // Names each entry after its type (for INSTANTIATE_TEST_SUITE_P).
    static std::string entryName(const ::testing::TestParamInfo<int>& info);

protected:
    // The sounds of the entry's type, but those made for the effect edition.
    std::vector<FactoryPreset> instrumentSounds() const;

    FactoryLibrary library;
};

} // namespace tarn::test
