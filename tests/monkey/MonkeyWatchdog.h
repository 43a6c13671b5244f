// Ends a run that stops making progress: the run beats at every step with
// what it is about to do; when no beat comes for the patience given, the
// watchdog prints the seed, the step and the last action (and whatever the
// run asked to be said), saves what the screen shows and ends the process,
// so a hung editor fails its ctest entry with the place to replay instead of
// holding the suite until ctest's own timeout.
// Threads: beat from the run's thread; the watchdog waits on its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tarn::test {

class MonkeyWatchdog
{
public:
    // `onHang` runs on the watchdog's thread before the process ends (a
    // screenshot, say); it must not wait for the hung thread.
    MonkeyWatchdog(uint32_t seed, std::chrono::seconds patience, std::function<void()> onHang = {});
    ~MonkeyWatchdog();
    MonkeyWatchdog(const MonkeyWatchdog&) = delete;
    MonkeyWatchdog& operator=(const MonkeyWatchdog&) = delete;

    void beat(int step, const std::string& action);

private:
    void watch();

    const uint32_t seed;
    const std::chrono::seconds patience;
    const std::function<void()> onHang;
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    std::string action = "starting";
    std::chrono::steady_clock::time_point lastBeat = std::chrono::steady_clock::now();
    bool stopping = false;
    std::thread watcher;
};

} // namespace tarn::test
