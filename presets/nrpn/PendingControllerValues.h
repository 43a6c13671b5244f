#pragma once

namespace tarn {

// Controller values that the audio thread could not hand to the control map
// because a lock was busy: the latest value of each controller, in the order
// the controllers first came, kept for the next render step. Fixed size, so
// keeping a value never allocates.
//
// Threads: audio thread only.
class PendingControllerValues
{
public:
    // More controllers than move at once in any MIDI stream.
    static constexpr int kCapacity = 256;

    struct Value
    {
        int type = 0;
        int number = -1;
        float value = 0.0f;
    };

    // Keeps `value` as the controller's latest. False only when the
    // controller is not pending yet and the store is full.
    bool keep(int type, int number, float value) noexcept;

    // Hands the values to `apply` in order until it answers false (the map
    // is busy again); those it took are forgotten.
    template <typename Apply>
    void drain(Apply apply) noexcept
    {
        int taken = 0;
        while (taken < count && apply(values[taken]))
            ++taken;
        for (int i = taken; i < count; ++i)
            values[i - taken] = values[i];
        count -= taken;
    }

    bool empty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }

private:
    Value values[kCapacity];
    int count = 0;
};

} // namespace tarn
