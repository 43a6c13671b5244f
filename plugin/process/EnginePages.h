// The engines of a process's live instances, for the host's idles. An
// instance's audio thread asks for the pages of the rings its sound runs
// (see CTarn::pagesWanted), and the host's next idle commits them off the
// audio thread. Any instance's idle (its editor's or its own) commits what
// every instance asked for: a host idles only the editors that are open, so
// an instance that plays with its editor closed gets its pages too, and a
// further editor that opens finds its instance's pages committed already
// (they are the instance's memory, not the editor's).
// Each instance holds one object, its place in the process's list (linked
// through the objects themselves: joining allocates nothing).
// Threads: any but an audio thread.
#pragma once

class CTarn;

class EnginePages
{
public:
    // `engine` is in the list while this object lives (it outlives this).
    explicit EnginePages(CTarn& engine);
    ~EnginePages();
    EnginePages(const EnginePages&) = delete;
    EnginePages& operator=(const EnginePages&) = delete;

    // Commits the pages every listed engine's audio thread asked for.
    static void commitWanted();

private:
    CTarn& engine;
    EnginePages* previous = nullptr;
    EnginePages* next = nullptr;
};
