// The library lock's guards nest per lock and per thread: a guard of one
// lock passes without locking only when its thread already holds that very
// lock, never because it holds another one.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "presets/library/LibraryLock.h"

namespace tarn {
namespace {

// Whether another thread could read `lock` at this moment.
bool anotherThreadCanRead(LibraryLock& lock)
{
    bool owned = false;
    std::thread([&] {
        LibraryLock::TryReadGuard attempt(lock);
        owned = attempt.owns();
    }).join();
    return owned;
}

TEST(LibraryLock, HoldingOneLockTakesAnotherForReal)
{
    LibraryLock first, second;
    LibraryLock::WriteGuard holdFirst(first);
    {
        LibraryLock::WriteGuard holdSecond(second);
        EXPECT_FALSE(anotherThreadCanRead(second));
    }
    {
        LibraryLock::ReadGuard readSecond(second);
        EXPECT_TRUE(anotherThreadCanRead(second)); // shared
    }
    EXPECT_TRUE(anotherThreadCanRead(second));
    EXPECT_FALSE(anotherThreadCanRead(first));
}

TEST(LibraryLock, TryingALockHeldElsewhereFailsWhateverThisThreadHolds)
{
    LibraryLock mine, theirs;
    std::promise<void> taken, release;
    std::thread writer([&] {
        LibraryLock::WriteGuard editing(theirs);
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    {
        LibraryLock::ReadGuard reading(mine);
        LibraryLock::TryReadGuard attempt(theirs);
        EXPECT_FALSE(attempt.owns());
    }
    release.set_value();
    writer.join();
}

TEST(LibraryLock, GuardsOfTheSameLockNestOnOneThread)
{
    LibraryLock lock;
    {
        LibraryLock::WriteGuard outer(lock);
        LibraryLock::WriteGuard inner(lock);
        LibraryLock::ReadGuard read(lock);
        LibraryLock::TryReadGuard attempt(lock);
        EXPECT_TRUE(attempt.owns());
        EXPECT_FALSE(anotherThreadCanRead(lock));
    }
    {
        LibraryLock::ReadGuard outer(lock);
        LibraryLock::TryReadGuard attempt(lock);
        EXPECT_TRUE(attempt.owns());
    }
    EXPECT_TRUE(anotherThreadCanRead(lock));
}

// From before a change of the lists until its listeners were told, a try
// fails even between its write guards; blocking readers still read.
TEST(LibraryLock, ATryFailsWhileAChangeIsUnderWay)
{
    LibraryLock lock;
    {
        LibraryLock::ChangeGuard changing(lock);
        {
            LibraryLock::WriteGuard editing(lock);
        }
        EXPECT_FALSE(anotherThreadCanRead(lock));
        {
            LibraryLock::ChangeGuard nested(lock);
        }
        EXPECT_FALSE(anotherThreadCanRead(lock));
        std::thread([&] { LibraryLock::ReadGuard reading(lock); }).join(); // does not wait
    }
    EXPECT_TRUE(anotherThreadCanRead(lock));
}

} // namespace
} // namespace tarn
