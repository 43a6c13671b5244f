#include "plugin/library/LibraryWatch.h"

#include "plugin/library/LibraryAllocationScope.h"
#include "presets/library/PresetTree.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tarn {

namespace {

using Clock = std::chrono::steady_clock;

struct Watch
{
    // Stops the thread at the process's end too, before the library's own
    // statics go (they were made before the first member).
    ~Watch() { stop(); }

    void start()
    {
        const std::lock_guard<std::mutex> l(wake);
        stopping = false;
        thread = std::thread([this] { run(); });
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> l(wake);
            stopping = true;
        }
        woken.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        std::unique_lock<std::mutex> l(wake);
        while (!woken.wait_for(
            l, std::chrono::milliseconds(LibraryWatch::kIntervalMilliseconds), [this] { return stopping; }))
        {
            if (active.load() == 0 || editorIdledLately())
                continue;
            l.unlock();
            readLibraryAgain();
            l.lock();
        }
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
    std::mutex wake;
    std::condition_variable woken;
    bool stopping = false;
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

} // namespace tarn
