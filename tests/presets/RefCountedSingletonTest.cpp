// A process-wide object whose construction throws: the failure reaches the
// caller, and the next request makes the object afresh.
#include <gtest/gtest.h>

#include <stdexcept>

#include "presets/midilearn/RefCountedSingleton.h"

namespace tarn {
namespace {

struct FailsFirstTime
{
    static inline int attempts = 0;
    FailsFirstTime()
    {
        if (++attempts == 1)
            throw std::runtime_error("no room");
    }
};

TEST(RefCountedSingleton, AFailedConstructionLeavesTheNextOneFree)
{
    using Singleton = RefCountedSingleton<FailsFirstTime>;
    EXPECT_THROW(Singleton::getInstance(), std::runtime_error);
    EXPECT_FALSE(Singleton::exists());

    auto reference = Singleton::getInstance();
    EXPECT_TRUE(reference);
    EXPECT_TRUE(Singleton::exists());
    EXPECT_EQ(FailsFirstTime::attempts, 2);
    reference.reset();
    EXPECT_FALSE(Singleton::exists());
}

} // namespace
} // namespace tarn
