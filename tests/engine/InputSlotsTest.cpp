/*
 * Tests InputSlots as a fixed set of kInputSlots port slots, each tagged with a key. attach takes
 * the first free slot, detach frees every slot holding a given key, and sum adds the attached
 * ports' values to a base. Each test port holds a distinct constant, so a sum shows which slots
 * are filled.
 */
#include <gtest/gtest.h>

#include "engine/plumbing/InputSlots.h"
#include "tests/support/engine/ModuleRig.h"

namespace {
struct SlotsRig
{
    InputSlots slots;
    // One port more than the slot count, used to attach when every slot is taken.
    modulerig::TestPort ports[kInputSlots + 1];

    SlotsRig()
    {
        slots.clear();
        for (int32_t s = 0; s <= kInputSlots; ++s)
            ports[s].fill(static_cast<float>(s + 1));
    }
};
} // namespace

TEST(InputSlots, FillsEmptySlotsAndRefusesWhenFull)
{
    SlotsRig rig;
    EXPECT_FALSE(rig.slots.any());
    EXPECT_EQ(rig.slots.sum(), 0.0f);
    for (int32_t s = 0; s < kInputSlots; ++s)
        EXPECT_EQ(rig.slots.attach(&rig.ports[s].port, 10 + s), 0);
    // Attaching to a full set returns 1, and the sum stays at 21.
    EXPECT_EQ(rig.slots.attach(&rig.ports[kInputSlots].port, 99), 1);
    EXPECT_TRUE(rig.slots.any());
    EXPECT_EQ(rig.slots.sum(), 21.0f); // 1 + 2 + ... + 6
    EXPECT_EQ(rig.slots.sum(100.0f), 121.0f);
}

TEST(InputSlots, DetachFreesEverySlotWithTheKeyForReuse)
{
    SlotsRig rig;
    rig.slots.attach(&rig.ports[0].port, 5);
    rig.slots.attach(&rig.ports[1].port, 7);
    rig.slots.attach(&rig.ports[2].port, 5);
    // Keys need not be unique: key 5 held slots 0 and 2, and both are freed, so only port 1 (value
    // 2) is left in the sum.
    EXPECT_EQ(rig.slots.detach(5), 2);
    EXPECT_EQ(rig.slots.detach(5), 0);
    EXPECT_EQ(rig.slots.detach(42), 0);
    EXPECT_EQ(rig.slots.sum(), 2.0f);
    // The freed first slot is taken again before the later ones.
    EXPECT_EQ(rig.slots.attach(&rig.ports[3].port, 8), 0);
    EXPECT_EQ(rig.slots.port[0], &rig.ports[3].port);
    EXPECT_EQ(rig.slots.key[0], 8);
    EXPECT_EQ(rig.slots.detach(7), 1);
    rig.slots.clear();
    EXPECT_FALSE(rig.slots.any());
}
