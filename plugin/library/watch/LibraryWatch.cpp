#include "plugin/library/watch/LibraryWatch.h"

#include "plugin/library/LibraryAllocationScope.h"
#include "presets/library/PresetTree.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <semaphore.h>
#include <thread>

namespace tarn {

namespace {

using Clock = std::chrono::steady_clock;

struct Watch
{
    // A semaphore wakes the thread: posting one neither locks nor
    // allocates, so the audio thread may ask for a read.
    Watch() { ::sem_init(&wake, 0, 0); }
    // Stops the thread at the process's end too, before the library's own
    // statics go (they were made before the first member).
    ~Watch()
    {
        stop();
        ::sem_destroy(&wake);
    }

    void start()
    {
        stopping = false;
        thread = std::thread([this] { run(); });
    }

    void stop()
    {
        stopping = true;
        ::sem_post(&wake);
        if (thread.joinable())
            thread.join();
        // Posts nobody took are no reason to look at the next start.
        while (::sem_trywait(&wake) == 0)
        {}
    }

    void run()
    {
        while (!stopping.load())
        {
            sleepUntilWoken();
            if (stopping.load())
                return;
            // A read asked for goes to an editor that idles; else to this thread.
            if (editorIdledLately())
                continue;
            const bool asked = readWanted.exchange(false);
            if (asked || active.load() > 0)
                readLibraryAgain();
        }
    }

    // Waits for the next look: the interval, or a post.
    void sleepUntilWoken()
    {
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += static_cast<long>(LibraryWatch::kIntervalMilliseconds) * 1000000L;
        until.tv_sec += until.tv_nsec / 1000000000L;
        until.tv_nsec %= 1000000000L;
        while (::sem_timedwait(&wake, &until) != 0 && errno == EINTR)
        {}
    }

    bool editorIdledLately() const
    {
        const Clock::rep last = lastEditorIdle.load();
        return last != kNever
               && Clock::now().time_since_epoch() - Clock::duration(last)
                      < std::chrono::milliseconds(LibraryWatch::kEditorQuietMilliseconds);
    }

    static void readLibraryAgain()
    {
        const LibraryAllocationScope scope;
        try
        {
            // Every member's instance holds a share of the tree: it lives.
            if (PresetTree* tree = PresetTree::get())
                tree->pollForChanges();
        }
        catch (...)
        {
            // A folder that cannot be read now is read at a later look.
        }
    }

    std::mutex lifecycle; // members joining and leaving
    int members = 0;
    sem_t wake{};
    std::atomic<bool> stopping{false};
    std::atomic<bool> readWanted{false};
    std::thread thread;
    std::atomic<int> active{0};
    static constexpr Clock::rep kNever = 0;
    std::atomic<Clock::rep> lastEditorIdle{kNever};
};

Watch& watch()
{
    static Watch w;
    return w;
}

} // namespace

LibraryWatch::Member::Member()
{
    Watch& w = watch();
    const std::lock_guard<std::mutex> l(w.lifecycle);
    if (w.members++ == 0)
        w.start();
}

LibraryWatch::Member::~Member()
{
    setActive(false);
    Watch& w = watch();
    const std::lock_guard<std::mutex> l(w.lifecycle);
    if (--w.members == 0)
        w.stop();
}

void LibraryWatch::Member::setActive(bool on)
{
    if (active.exchange(on) != on)
        watch().active.fetch_add(on ? 1 : -1);
}

void LibraryWatch::editorIdled() { watch().lastEditorIdle.store(Clock::now().time_since_epoch().count()); }

void LibraryWatch::requestRead()
{
    Watch& w = watch();
    // One post per request that nobody took yet.
    if (!w.readWanted.exchange(true))
        ::sem_post(&w.wake);
}

bool LibraryWatch::takeReadRequest() { return watch().readWanted.exchange(false); }

} // namespace tarn
