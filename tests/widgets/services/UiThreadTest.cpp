// Which thread counts as the UI thread, for the assertions that keep values
// and learn states from reaching the widgets on any other: JUCE's message
// thread while JUCE runs, any thread while it does not (headless tools and
// tests, where one thread drives the tree).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

#include "widgets/services/UiThread.h"

namespace {

bool onOtherThread()
{
    bool answer = true;
    std::thread other([&] { answer = isUiThread(); });
    other.join();
    return answer;
}

TEST(UiThread, JucesMessageThreadOnlyWhileJuceRuns)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE(isUiThread());
    EXPECT_TRUE(onOtherThread()) << "no JUCE: whichever thread drives the tree";

    juce::MessageManager::getInstance(); // this thread becomes the message thread
    EXPECT_TRUE(isUiThread());
    EXPECT_FALSE(onOtherThread());
    juce::MessageManager::deleteInstance();
    EXPECT_TRUE(onOtherThread());
}

} // namespace
