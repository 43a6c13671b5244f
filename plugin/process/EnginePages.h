// The engines of a process's live instances, for the host's idles. An
// instance's audio thread asks for the pages of the rings its sound runs
// (see CTarn::pagesWanted), and the host's next idle commits them off the
// audio thread. Any instance's idle (its editor's or its own) commits what
// every instance asked for: a host idles only the editors that are open, so
// an instance that plays with its editor closed gets its pages too, and a
// further editor that opens finds its instance's pages committed already
// (they are the instance's memory, not the editor's).
// Threads: any but an audio thread.
#pragma once

class CTarn;

class EnginePages
{
public:
    // `engine` is live from add to remove.
    static void add(CTarn& engine);
    static void remove(CTarn& engine);
    // Commits the pages every live engine's audio thread asked for.
    static void commitWanted();
};
