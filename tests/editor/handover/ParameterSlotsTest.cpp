// The lock-free hand-over from other threads to the editor's idle: values
// per parameter index and held notes. Also built under ThreadSanitizer
// (tools/editor_tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "editor/handover/KeySlots.h"
#include "editor/handover/ParameterSlots.h"

namespace {

// Drains every pending value through take, keeping them in the order the callback receives them.
std::vector<std::pair<int, float>> takeAll(ParameterSlots& slots)
{
    std::vector<std::pair<int, float>> taken;
    slots.take([&](int index, float value) { taken.emplace_back(index, value); });
    return taken;
}

TEST(ParameterSlots, PendingValuesComeOutOnceInIndexOrderWithTheLatestValue)
{
    ParameterSlots slots;
    EXPECT_TRUE(slots.post(200, 0.2f));
    EXPECT_TRUE(slots.post(3, 0.1f));
    EXPECT_TRUE(slots.post(3, 0.3f));
    EXPECT_TRUE(slots.post(64, 0.6f));
    EXPECT_TRUE(slots.post(0, 0.0f));
    EXPECT_TRUE(slots.post(255, 1.0f));
    // The values come out in ascending index order, not in posting order. The two posts to index 3
    // come out once, with the later value 0.3. A second take finds nothing left.
    EXPECT_EQ(takeAll(slots),
              (std::vector<std::pair<int, float>>{{0, 0.0f}, {3, 0.3f}, {64, 0.6f}, {200, 0.2f}, {255, 1.0f}}));
    EXPECT_TRUE(takeAll(slots).empty());
}

TEST(ParameterSlots, IndicesOutsideTheTableAreRefused)
{
    ParameterSlots slots;
    // -1, kSlots and 100000 are refused, so valid indices run from 0 to kSlots - 1. isPending and
    // withdraw on those indices do nothing.
    for (int index : {-1, ParameterSlots::kSlots, 100000})
    {
        EXPECT_FALSE(slots.post(index, 0.5f)) << index;
        EXPECT_FALSE(slots.isPending(index)) << index;
        slots.withdraw(index);
    }
    EXPECT_TRUE(takeAll(slots).empty());
}

TEST(ParameterSlots, AWithdrawnOrClearedValueNeverComesOut)
{
    ParameterSlots slots;
    slots.post(7, 0.7f);
    slots.post(8, 0.8f);
    // withdraw removes one pending value and clear removes all of them. Neither stops values
    // posted afterwards.
    slots.withdraw(7);
    EXPECT_FALSE(slots.isPending(7));
    EXPECT_TRUE(slots.isPending(8));
    EXPECT_EQ(takeAll(slots), (std::vector<std::pair<int, float>>{{8, 0.8f}}));
    slots.post(9, 0.9f);
    slots.clear();
    EXPECT_TRUE(takeAll(slots).empty());
}

TEST(ParameterSlots, AProducerThreadNeverMakesAValueGoBackwards)
{
    ParameterSlots slots;
    constexpr int kRounds = 20000;
    std::atomic<bool> done{false};
    // The producer posts rising round numbers to every 17th slot. The consumer checks that no slot
    // ever reports less than it did before.
    std::thread producer([&] {
        for (int round = 1; round <= kRounds; ++round)
            for (int index = 0; index < ParameterSlots::kSlots; index += 17)
                slots.post(index, static_cast<float>(round));
        done = true;
    });
    // Starting at 0, below round 1, means the first value seen can never count as going backwards.
    std::vector<float> last(ParameterSlots::kSlots, 0.0f);
    bool backwards = false;
    auto consume = [&] {
        slots.take([&](int index, float value) {
            backwards = backwards || value < last[static_cast<size_t>(index)];
            last[static_cast<size_t>(index)] = value;
        });
    };
    while (!done.load())
        consume();
    producer.join();
    // This final drain after join must see kRounds in every slot posted to, so the producer's last
    // post is never lost.
    consume();
    EXPECT_FALSE(backwards);
    for (int index = 0; index < ParameterSlots::kSlots; index += 17)
        EXPECT_EQ(last[static_cast<size_t>(index)], static_cast<float>(kRounds)) << index;
}

TEST(KeySlots, EachPendingNoteComesOutOnceWithItsLastState)
{
    KeySlots keys;
    EXPECT_TRUE(keys.post(60, true));
    EXPECT_TRUE(keys.post(64, true));
    EXPECT_TRUE(keys.post(60, false));
    EXPECT_TRUE(keys.post(127, true));
    // Notes 0 to 127 are accepted. 128 and -1 are refused. Note 60 goes down and then up, and
    // comes out once, as up.
    EXPECT_FALSE(keys.post(128, true));
    EXPECT_FALSE(keys.post(-1, true));
    std::vector<std::pair<int, bool>> taken;
    keys.take([&](int note, bool down) { taken.emplace_back(note, down); });
    EXPECT_EQ(taken, (std::vector<std::pair<int, bool>>{{60, false}, {64, true}, {127, true}}));
    taken.clear();
    keys.post(1, true);
    keys.clear();
    keys.take([&](int note, bool down) { taken.emplace_back(note, down); });
    EXPECT_TRUE(taken.empty());
}

TEST(KeySlots, TheLastStateOfAPlayedNoteSurvivesARacingIdle)
{
    KeySlots keys;
    std::atomic<bool> done{false};
    // Rounds 0 to 19999 alternate down and up, ending on up because round 19999 is odd. The even
    // notes are then pressed again. So the final state must be down (1) for even notes and up (0)
    // for odd ones.
    std::thread player([&] {
        for (int round = 0; round < 20000; ++round)
            for (int note = 36; note < 96; ++note)
                keys.post(note, round % 2 == 0);
        for (int note = 36; note < 96; note += 2)
            keys.post(note, true);
        done = true;
    });
    // -1 marks a note that was never reported, so a lost last state fails the check below.
    std::vector<int> shown(KeySlots::kNotes, -1);
    auto idle = [&] { keys.take([&](int note, bool down) { shown[static_cast<size_t>(note)] = down ? 1 : 0; }); };
    while (!done.load())
        idle();
    player.join();
    idle();
    for (int note = 36; note < 96; ++note)
        EXPECT_EQ(shown[static_cast<size_t>(note)], note % 2 == 0 ? 1 : 0) << note;
}

} // namespace
