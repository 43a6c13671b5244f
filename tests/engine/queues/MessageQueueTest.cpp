/*
 * Tests for a fixed-capacity queue of four-int messages. They cover refusal when empty or full,
 * and rejection of any message carrying the kEmpty marker in its third field. A threaded test
 * checks that one producer and one consumer pass 200000 messages whole and in order. An engine
 * test checks that a recording stop writes its loop end into a registered array before queueing.
 * Two RandomPair tests pin its first outputs for given seeds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/modules/dsp/RandomPair.h"
#include "engine/queues/AKMessageQueue.h"
#include "tests/engine/EngineHarness.h"

using tarn::test::EngineHarness;

TEST(MessageQueue, EmptyFullAndRefusal)
{
    AKMessageQueue queue(200);
    int32_t out[4] = {};
    EXPECT_FALSE(queue.pop(out));

    const int32_t started[4] = {0, 2, 0, 0};
    ASSERT_TRUE(queue.push(started));
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_FALSE(queue.pop(out));

    // A capacity of 200 accepts exactly 200 messages, and the 201st is refused.
    for (int32_t i = 0; i < 200; ++i)
    {
        const int32_t m[4] = {1, i, 5, 0};
        ASSERT_TRUE(queue.push(m)) << i;
    }
    const int32_t extra[4] = {1, 999, 0, 0};
    EXPECT_FALSE(queue.push(extra));
    // Popping one message frees a slot, so the refused message then fits. Its first field is 0,
    // confirming first-in, first-out order.
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out[1], 0);
    EXPECT_TRUE(queue.push(extra));

    AKMessageQueue fresh(4);
    // A message whose third field equals kEmpty is refused, and the queue stays empty.
    const int32_t holdsEmpty[4] = {1, 0, AKMessageQueue::kEmpty, 0};
    EXPECT_FALSE(fresh.push(holdsEmpty));
    EXPECT_FALSE(fresh.pop(out));
}

TEST(MessageQueue, TwoThreadsSeeEveryMessageWholeAndInOrder)
{
    AKMessageQueue queue(200);
    constexpr int32_t kMessages = 200000;
    std::atomic<bool> torn{false};
    // The consumer spins with yield until it has seen every message.
    std::thread consumer([&] {
        int32_t expected = 0;
        int32_t out[4] = {};
        while (expected < kMessages)
        {
            if (!queue.pop(out))
            {
                std::this_thread::yield();
                continue;
            }
            // Each field is a distinct function of the index, so a message mixing fields from two
            // pushes is caught as torn.
            if (out[0] != expected || out[1] != expected + 1 || out[2] != expected * 3 || out[3] != expected + 7)
                torn = true;
            ++expected;
        }
    });
    for (int32_t i = 0; i < kMessages;)
    {
        const int32_t m[4] = {i, i + 1, i * 3, i + 7}; // never kEmpty
        if (queue.push(m))
            ++i;
        else
            std::this_thread::yield();
    }
    consumer.join();
    EXPECT_FALSE(torn.load());
}

TEST(MessageQueue, RecordingStopStoresTheLoopEndBeforeQueueing)
{
    EngineHarness h;
    float loopPoints[8] = {};
    h->setCurveLoopPoints(loopPoints);
    h->recordingStarted(3);
    // The loop end 0.25 must already be in the array when this call returns, before the test pops
    // the message.
    h->recordingStopped(1, 42, 1, 0.25f);
    EXPECT_EQ(loopPoints[5], 0.25f);
    int32_t out[4] = {};
    ASSERT_TRUE(h->messageQueue().pop(out));
    EXPECT_EQ(out[0], CTarn::MOTION_MSG_STARTED);
    EXPECT_EQ(out[1], 3);
    ASSERT_TRUE(h->messageQueue().pop(out));
    EXPECT_EQ(out[0], CTarn::MOTION_MSG_STOPPED);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 42);
    h->setCurveLoopPoints(nullptr);
    // With the array unregistered, the stop message is still queued and carries the -1, but no
    // loop point is written.
    h->recordingStopped(2, -1, 2, 0.5f); // no array registered: only the message
    EXPECT_EQ(loopPoints[6], 0.0f);
    ASSERT_TRUE(h->messageQueue().pop(out));
    EXPECT_EQ(out[2], -1);
}

TEST(RandomPair, KnownSequenceFromZero)
{
    RandomPair pair;
    pair.seed(0u, 0u);
    float a = 0.0f;
    float b = 0.0f;
    pair.next(a, b);
    EXPECT_NEAR(a, 907633515.0 / 2147483648.0, 1e-6);
    // Both outputs are equal because both states start from the same zero seed.
    EXPECT_EQ(a, b);
    float c = 0.0f;
    float d = 0.0f;
    pair.next(c, d);
    EXPECT_NE(c, a);
    EXPECT_GE(c, -1.0f);
    EXPECT_LE(c, 1.0f);
}

TEST(RandomPair, IndependentStatesAndTheTopOfTheRange)
{
    RandomPair pair;
    // Chosen so the first step lands on 2^31 - 64: the largest values read exactly 1.
    const uint32_t target = 2147483584u;
    const uint32_t inverse = 592883229u; // 196314165^-1 modulo 2^32
    // If one step multiplies by 196314165 and adds 907633515, subtracting the addend and
    // multiplying by the inverse undoes that step. Seeding with the result therefore makes the
    // first state equal target.
    const uint32_t seed = (target - 907633515u) * inverse;
    pair.seed(seed, 5u);
    float a = 0.0f;
    float b = 0.0f;
    pair.next(a, b);
    EXPECT_EQ(a, 1.0f);
    // The second state was seeded with 5, so it must give a different value, showing the two
    // states advance independently.
    EXPECT_NE(a, b);
}
