// The process lock: a counter that mutes block processing while it is above 0
// (a preset or the sound map is replacing the record). Every raise waits
// until no processing call that began before it is still running, so that
// once `raise` returns no processing call touches the engine or the record
// until the count is back at 0, however many writers hold it.
// Threads: raise/lower on any thread (a raise from inside this instance's own
// processing call does not wait for itself); enterProcessing/leaveProcessing/
// isRaised on the audio thread, around each processing call and each event
// intake.
#pragma once

#include <atomic>
#include <cstdint>

class ProcessLockImpl
{
public:
    ProcessLockImpl() = default;
    ProcessLockImpl(const ProcessLockImpl&) = delete;
    ProcessLockImpl& operator=(const ProcessLockImpl&) = delete;

    void raise();
    void lower();

    // Raises the lock for one scope and lowers it on every way out of it,
    // exceptions included.
    class Hold
    {
    public:
        explicit Hold(ProcessLockImpl& lock) : held(lock) { held.raise(); }
        ~Hold() { held.lower(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ProcessLockImpl& held;
    };

    // Brackets one processing call or event intake on the audio thread.
    class Call
    {
    public:
        explicit Call(ProcessLockImpl& lock) : bracketed(lock) { bracketed.enterProcessing(); }
        ~Call() { bracketed.leaveProcessing(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        ProcessLockImpl& bracketed;
    };

    bool isRaised() const { return presetLoadCount.load() > 0; }
    int32_t getCount() const { return presetLoadCount.load(); }

    // A processing call brackets itself with these; while raised it must output silence.
    void enterProcessing();
    void leaveProcessing();
    // Waits until no processing call is running (for callers that raised a
    // flag the processing call checks first).
    void waitForProcessingToEnd() const;

    // Whether this thread is inside one of this lock's processing calls, or
    // holds a raise of it (lowered on the thread that raised it): either way
    // no processing call of this instance renders while this thread works.
    bool isProcessingHere() const;
    bool isHeldHere() const;

private:
    std::atomic<int32_t> presetLoadCount{0};
    std::atomic<int32_t> runningCalls{0};
};
