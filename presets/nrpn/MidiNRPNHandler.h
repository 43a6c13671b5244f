#pragma once

#include <cstdint>

namespace tarn {

class MidiNRPNListener;

// Registered / non-registered parameter number parser for MIDI 1.0 control
// changes. Controllers 101/100 select an RPN, 99/98 an NRPN, 6 enters data
// for the selected number and 38 (data-entry fine) is swallowed. Every
// controller the parser takes part in is consumed, so 6, 38 and 98-101 never
// reach the fixed assignments or the control maps.
//
// Audio thread only: no lock, no allocation. The listener is called
// synchronously on the same thread.
class MidiNRPNHandler
{
public:
    // The MIDI "null" value of a parameter-number byte.
    static constexpr std::uint8_t kNullByte = 127;

    // `listener` is not owned and may be null (nothing is then reported).
    explicit MidiNRPNHandler(MidiNRPNListener* listener) noexcept;

    // Feeds one control change (controller 0..127, value 0..127). Returns true
    // when the message was consumed; the caller then does nothing else with it.
    bool handleController(int controller, int value) noexcept;

private:
    void dataEntry(int value) noexcept;

    MidiNRPNListener* listener;
    std::uint8_t rpnMsb = kNullByte;
    std::uint8_t rpnLsb = kNullByte;
    std::uint8_t nrpnMsb = kNullByte;
    std::uint8_t nrpnLsb = kNullByte;
};

} // namespace tarn
