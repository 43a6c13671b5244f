// Every factory sound of both editions played across the whole keyboard and
// held to what a bounded engine owes it (KeyboardCheck): one instance per
// sound plays keys 0-127 upwards with the bend, the wheel and the pressure at
// their tops, then upwards again with them at their bottoms. Every output is
// finite, no key holds a mean above -12 dBFS unless the sound's own wave
// holds one at C4 too, and the C4 struck afterwards sounds as a fresh
// instance's C4, its held level within 1 dB. The instrument plays at
// 44.1 kHz and the effect edition at 48 kHz, so the library is heard at two
// of the rates hosts set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/hosts/KeyboardCheck.h"
#include "tests/support/soundmap/FactoryLibrary.h"
#include "tests/support/soundmap/FactoryTypeTest.h"

using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;
using tarn::test::FactoryTypeTest;
using tarn::test::KeyboardCheck;

namespace factory_keyboard_test {

constexpr int32_t kBlock = 256;
constexpr double kKeySeconds = 0.03;
constexpr double kInstrumentRate = 44100.0;
constexpr double kEffectRate = 48000.0;
constexpr double kHeldToleranceDb = 1.0;

class FactoryKeyboard : public FactoryTypeTest
{};

TEST_P(FactoryKeyboard, EveryKeyStaysBoundedAndTheNextC4IsUnharmed)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    const bool figures = std::getenv("TARN_FACTORY_FIGURES") != nullptr;
    for (const FactoryPreset& preset : library.presetsOfType(type))
        for (const bool effect : {false, true})
        {
            KeyboardCheck::Settings settings;
            settings.plan.rate = effect ? kEffectRate : kInstrumentRate;
            settings.plan.block = kBlock;
            settings.plan.keySeconds = kKeySeconds;
            settings.plan.secondPassDownwards = false;
            settings.heldToleranceDb = kHeldToleranceDb;
            const KeyboardCheck::Result r = KeyboardCheck::run(
                [&] { return library.instance(preset.id, effect, settings.plan.rate, kBlock); }, settings);
            const std::string where = preset.name + (effect ? " in the effect edition at " : " in the instrument at ")
                                      + std::to_string(static_cast<int>(settings.plan.rate)) + " Hz";
            for (const std::string& problem : r.problems)
                ADD_FAILURE() << where << ": " << problem << "\n  " << r.figures();
            if (figures)
                std::cout << "  " << where << ": " << r.figures() << "\n";
        }
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryKeyboard, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

} // namespace factory_keyboard_test
