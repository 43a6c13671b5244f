// The 48 host parameters as a host sees them: names, and values that come
// back as they were set.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/LoadedInstrument.h"
#include "tools/testhost/LoadedPlugin.h"

TEST(HostParameters, EveryHostParameterHasANameAndKeepsItsValue)
{
    auto plugin = tarn::test::loadInstrument();
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->dispatchString(vst::effGetParamName, 0), "Volume");
    for (int32_t index = 0; index < 48; ++index)
    {
        EXPECT_FALSE(plugin->dispatchString(vst::effGetParamName, index).empty()) << index;
        const float value = 0.25f + index / 200.0f;
        plugin->setParameter(index, value);
        EXPECT_FLOAT_EQ(plugin->getParameter(index), value) << index;
    }
    EXPECT_EQ(plugin->dispatchString(vst::effGetParamName, 48), "");
}
