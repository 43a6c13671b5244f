// The environment's look for JUCE messages, which an editor's idle makes
// before it lets JUCE dispatch: a message posted from another thread shows at
// a later look and stays until dispatched, and once it is, looks find nothing
// again (an idle with nothing waiting skips JUCE).
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/process/JuceEnvironment.h"
#include "plugin/process/PluginUi.h"

namespace {

// Looks until the answer is `wanted` (bounded, so that a broken look fails
// the test instead of hanging it).
bool looksShow(bool wanted)
{
    for (int i = 0; i < 400; ++i)
    {
        if (JuceEnvironment::hasPendingMessages() == wanted)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(JuceEnvironmentMessages, APostedMessageShowsUntilDispatchedThenNothingDoes)
{
    JuceEnvironment::start(PluginUi{});
    JuceEnvironment::dispatchPendingMessages();
    ASSERT_TRUE(looksShow(false)) << "nothing was posted";

    for (int round = 0; round < 3; ++round)
    {
        std::atomic<int> ran{0};
        std::thread poster([&] { juce::MessageManager::callAsync([&] { ++ran; }); });
        poster.join();
        EXPECT_TRUE(looksShow(true)) << "round " << round;
        EXPECT_TRUE(JuceEnvironment::hasPendingMessages()) << "it stays until dispatched";
        EXPECT_EQ(ran.load(), 0);
        JuceEnvironment::dispatchPendingMessages();
        EXPECT_EQ(ran.load(), 1);
        EXPECT_TRUE(looksShow(false)) << "round " << round;
    }
    JuceEnvironment::stop();
}

// A connection JUCE starts watching later (as the X server's is, at the
// first window) is looked at as well; one that closes and gives its number
// to a new one is looked at as the new one.
TEST(JuceEnvironmentMessages, ConnectionsRegisteredLaterShowTheirData)
{
    JuceEnvironment::start(PluginUi{});
    JuceEnvironment::dispatchPendingMessages();
    ASSERT_TRUE(looksShow(false)) << "nothing was posted";

    for (int round = 0; round < 2; ++round)
    {
        int ends[2] = {-1, -1};
        ASSERT_EQ(pipe(ends), 0);
        int taken = 0;
        juce::LinuxEventLoop::registerFdCallback(ends[0], [&taken](int fd) {
            char byte = 0;
            if (read(fd, &byte, 1) == 1)
                ++taken;
        });
        EXPECT_TRUE(looksShow(false)) << "round " << round << ": nothing written yet";
        ASSERT_EQ(write(ends[1], "x", 1), 1);
        EXPECT_TRUE(looksShow(true)) << "round " << round;
        JuceEnvironment::dispatchPendingMessages();
        EXPECT_EQ(taken, 1) << "round " << round;
        EXPECT_TRUE(looksShow(false)) << "round " << round << ": read by its callback";
        juce::LinuxEventLoop::unregisterFdCallback(ends[0]);
        close(ends[0]);
        close(ends[1]);
    }
    JuceEnvironment::stop();
}

} // namespace
