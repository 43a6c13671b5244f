// An undo history of whole snapshots: the newest undo snapshot is the state
// as last committed, undo steps back to the one before it and redo forward
// again; a new commit ends every redo. Unbounded.
// Threads: its owner's.
#pragma once

#include <cstddef>
#include <deque>

template <typename Snapshot>
class SnapshotHistory
{
public:
    explicit SnapshotHistory(const Snapshot& base = Snapshot()) { reset(base); }

    // Forgets every step: `base` is the only snapshot.
    void reset(const Snapshot& base)
    {
        undos.assign(1, base);
        redos.clear();
    }
    // `state` becomes the newest snapshot unless it equals it; false then.
    bool commit(const Snapshot& state)
    {
        if (state == undos.back())
            return false;
        undos.push_back(state);
        redos.clear();
        return true;
    }
    // One step back (false with nothing to undo): newest() is then the state
    // to restore.
    bool undo()
    {
        if (!canUndo())
            return false;
        redos.push_back(std::move(undos.back()));
        undos.pop_back();
        return true;
    }
    // One step forward again (false with nothing to redo).
    bool redo()
    {
        if (!canRedo())
            return false;
        undos.push_back(std::move(redos.back()));
        redos.pop_back();
        return true;
    }

    const Snapshot& newest() const { return undos.back(); }
    bool canUndo() const { return undos.size() > 1; }
    bool canRedo() const { return !redos.empty(); }
    std::size_t undoCount() const { return undos.size(); }
    std::size_t redoCount() const { return redos.size(); }

private:
    std::deque<Snapshot> undos;
    std::deque<Snapshot> redos;
};
