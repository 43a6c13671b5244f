// A host's editor thread, as Ardour keeps one: every editor call (open,
// idle, close, keys) and the host's own editor windows with their X
// connection live on this thread, while the plug-in is created, fed with
// audio and parameters and deleted on others. Calls are handed over one at
// a time and the caller waits for each, so the editor sees one thread only.
// Threads: run from any thread; a call made on the editor thread itself
// (an idle's own call to the plug-in, say) runs at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

namespace testhost {

class EditorThread
{
public:
    EditorThread();
    ~EditorThread();
    EditorThread(const EditorThread&) = delete;
    EditorThread& operator=(const EditorThread&) = delete;

    // Runs `call` on the editor thread and returns once it has run.
    void run(const std::function<void()>& call);
    bool isCurrent() const { return std::this_thread::get_id() == thread.get_id(); }

    // Runs `call` on `thread` when there is one, else on the caller's thread.
    static void on(EditorThread* thread, const std::function<void()>& call)
    {
        if (thread != nullptr)
            thread->run(call);
        else
            call();
    }

    // As on, handing back what `call` answers.
    template <typename Call>
    static auto answer(EditorThread* thread, Call&& call) -> decltype(call())
    {
        if constexpr (std::is_void_v<decltype(call())>)
        {
            on(thread, call);
        }
        else
        {
            decltype(call()) result{};
            on(thread, [&] { result = call(); });
            return result;
        }
    }

private:
    void loop();

    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* pending = nullptr;
    bool done = false;
    bool quitting = false;
    std::thread thread;
};

} // namespace testhost
