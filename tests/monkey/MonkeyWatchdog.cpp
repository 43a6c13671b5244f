/*
 * A watcher thread started in the constructor sleeps until the last beat's deadline; beat records
 * the step and action under the mutex and moves that deadline on. When a deadline passes with no
 * beat, it prints the seed, step, last action and a replay line, runs onHang with the lock
 * released, and ends the process with status 3. The destructor sets stopping under the lock and
 * wakes the watcher so it can be joined.
 */
#include "tests/monkey/MonkeyWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace tarn::test {

MonkeyWatchdog::MonkeyWatchdog(uint32_t runSeed, std::chrono::seconds patienceGiven, std::function<void()> hang)
    : seed(runSeed), patience(patienceGiven), onHang(std::move(hang)), watcher([this] { watch(); })
{}

MonkeyWatchdog::~MonkeyWatchdog()
{
    {
        const std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
    }
    changed.notify_all();
    watcher.join();
}

void MonkeyWatchdog::beat(int newStep, const std::string& newAction)
{
    const std::lock_guard<std::mutex> guard(mutex);
    step = newStep;
    action = newAction;
    lastBeat = std::chrono::steady_clock::now();
}

void MonkeyWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping)
    {
        const auto deadline = lastBeat + patience;
        if (std::chrono::steady_clock::now() < deadline)
        {
            // beat does not notify, so on waking the loop recomputes the deadline from the newest
            // lastBeat.
            changed.wait_until(lock, deadline);
            continue;
        }
        std::fprintf(stderr,
                     "monkey watchdog: no progress for %lld s at seed %u, step %d; last action: %s\n"
                     "replay with TARN_MONKEY_SEED=%u TARN_MONKEY_STEPS=%d\n",
                     static_cast<long long>(patience.count()),
                     seed,
                     step,
                     action.c_str(),
                     seed,
                     step);
        std::fflush(stderr);
        // Unlocked so that onHang, and any beat arriving late, cannot block on this mutex.
        lock.unlock();
        if (onHang)
            onHang();
        // _Exit skips destructors and exit handlers, so the hung thread is never waited on.
        std::_Exit(3);
    }
}

} // namespace tarn::test
