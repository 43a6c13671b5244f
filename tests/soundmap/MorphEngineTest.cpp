// The morph's blend: the rule of each kind of parameter, and every parameter
// of the table blended.
#include "soundmap/CMorphEngine.h"
#include "tests/support/soundmap/FakeSoundMap.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::FakeSoundMap;
using tarn::test::kPortamento;

namespace {

// Checks CMorphEngine's blending. blendValue takes a parameter kind, four values and four weights:
// a continuous kind gives the weighted mean, so (1 * 3 + 0 * 1) / 4 = 0.75; a stepped kind takes
// the value of the heaviest slot, the lower slot on a tie; and a rounded kind rounds the mean with
// a half going up. All-zero weights and an unknown kind give 0, and slots with zero weight have no
// effect, like the 9s in the first case. blendPresets applies these rules to every key walked
// through the support's parameter table, internal keys included. firstSteppedKey finds a stepped
// key by walking getNextParameter from -1 until it returns a negative key.
int firstSteppedKey(ISoundMapSupport& support)
{
    for (int key = support.getNextParameter(-1); key >= 0; key = support.getNextParameter(key))
        if (support.isParameterStepped(key))
            return key;
    return -1;
}

} // namespace

TEST(MorphBlend, RuleOfEachKind)
{
    using E = CMorphEngine;
    struct Case
    {
        const char* what;
        int kind;
        float values[4];
        float weights[4];
        float expected;
    };
    const Case cases[] = {
        {"equidistant pair: mean", E::continuous, {0.2f, 0.6f, 9.0f, 9.0f}, {0.5f, 0.5f, 0, 0}, 0.4f},
        {"weighted mean", E::continuous, {1.0f, 0.0f, 0, 0}, {3.0f, 1.0f, 0, 0}, 0.75f},
        {"equidistant pair: stepped takes the lower slot", E::stepped, {2.0f, 5.0f, 0, 0}, {0.5f, 0.5f, 0, 0}, 2.0f},
        {"stepped: the heaviest", E::stepped, {2.0f, 5.0f, 7.0f, 1.0f}, {0.1f, 0.2f, 0.4f, 0.3f}, 7.0f},
        {"stepped: no weight", E::stepped, {2.0f, 5.0f, 7.0f, 1.0f}, {0, 0, 0, 0}, 0.0f},
        {"rounded: a half goes up", E::rounded, {2.0f, 3.0f, 0, 0}, {1.0f, 1.0f, 0, 0}, 3.0f},
        {"rounded: just below a half", E::rounded, {2.4999f, 0, 0, 0}, {1.0f, 0, 0, 0}, 2.0f},
        {"rounded: -0.5", E::rounded, {-0.5f, 0, 0, 0}, {1.0f, 0, 0, 0}, 0.0f},
        {"unknown kind", 7, {2.0f, 3.0f, 0, 0}, {1.0f, 1.0f, 0, 0}, 0.0f},
        {"no filled slot", E::continuous, {2.0f, 3.0f, 0, 0}, {0, 0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CMorphEngine::blendValue(c.kind, c.values, c.weights, 4), c.expected, 1e-6f) << c.what;
}

TEST(MorphBlend, EveryParameterOfTheTableIsBlended)
{
    FakeSoundMap support;
    // Start from identical default records, then make them differ only on the three keys checked
    // below.
    PresetRecord a = support.getDefaultPreset(), b = a, out{};
    const int stepped = firstSteppedKey(support);
    ASSERT_GE(stepped, 0);
    support.table.setValue(kPortamento, 0.2f, a);
    support.table.setValue(kPortamento, 0.6f, b);
    support.table.setValue(150, 0.0f, a);
    support.table.setValue(150, 1.0f, b);
    support.table.setValue(stepped, 1.0f, a);
    support.table.setValue(stepped, 0.0f, b);
    // Slots 2 and 3 carry zero weight, so only the pair a, b can affect the result.
    const PresetRecord images[4] = {a, b, a, a};
    const float weights[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    CMorphEngine engine;
    engine.setSupport(&support);
    engine.blendPresets(out, images, weights, 4);
    EXPECT_FLOAT_EQ(support.table.getValue(kPortamento, out), 0.4f);
    EXPECT_FLOAT_EQ(support.table.getValue(150, out), 0.5f);     // internal parameters too
    EXPECT_FLOAT_EQ(support.table.getValue(stepped, out), 1.0f); // slot 0 wins the tie
}
