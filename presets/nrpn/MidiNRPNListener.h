#pragma once

namespace tarn {

// What the RPN/NRPN parser reports to the plug-in. Called synchronously on the
// audio thread from MidiNRPNHandler::handleController; implementations must
// not block or allocate.
class MidiNRPNListener
{
public:
    virtual ~MidiNRPNListener() = default;

    // A data entry for NRPN `number` (MSB * 128 + LSB, 0..16383) with the
    // 7-bit data-entry value as received (0..127).
    virtual void nrpnReceived(int number, int value) = 0;

    // A data entry for RPN 0/0 (pitch-bend sensitivity), clamped to 0..96.
    virtual void pitchBendRangeReceived(int semitones) = 0;
};

} // namespace tarn
