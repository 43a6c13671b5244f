#pragma once

namespace tarn {

class ControlGlideTable;

// The audio-side and learn-queue operations of one control map.
//
// Threads: as each operation says (the audio thread's never wait).
class ControlMapInterface
{
public:
    virtual ~ControlMapInterface() = default;

    // Audio thread: queues a learn request (dropped when the queue is full).
    virtual void pushAssignmentRequest(int type, int number, int parameter, float value) noexcept = 0;

    // Audio thread: scales a controller value (0..1) into every parameter the
    // controller drives and sets those glide targets. Never waits: false when
    // the map was busy and nothing was set (the caller keeps the value).
    virtual bool applyControllerValue(ControlGlideTable* glides, int type, int number, float value) noexcept = 0;

    // UI thread: carries out the queued learn requests, oldest first.
    // Returns how many of them assigned their parameter.
    virtual int processAssignmentRequests(ControlGlideTable* glides) = 0;
};

} // namespace tarn
