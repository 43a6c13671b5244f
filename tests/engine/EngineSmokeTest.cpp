/*
 * Checks that a freshly initialised two-channel engine renders one block of exact zeros before any
 * note is played.
 */
#include <gtest/gtest.h>

#include "engine/CTarn.h"

TEST(EngineSmoke, InitialisesAndRendersSilence)
{
    CTarn engine;
    EngineCommand command;
    command.count = 2;
    ASSERT_EQ(engine.init(command), 0);
    float left[kBlockLength];
    float right[kBlockLength];
    engine.renderBlock(left, right);
    for (int32_t k = 0; k < kBlockLength; ++k)
    {
        EXPECT_EQ(left[k], 0.0f);
        EXPECT_EQ(right[k], 0.0f);
    }
}
