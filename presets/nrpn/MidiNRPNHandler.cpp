/*
 * Turns MIDI control changes into RPN and NRPN reports. handleController stores the selected
 * parameter-number bytes, and on data entry dataEntry works out which kind is selected and calls
 * the listener. Setting either RPN byte clears both NRPN bytes, and the reverse, so both kinds are
 * never selected at once.
 */
#include "presets/nrpn/MidiNRPNHandler.h"

#include "presets/nrpn/MidiNRPNListener.h"

namespace tarn {

namespace {

// The largest pitch-bend sensitivity reported, in semitones.
constexpr int kMaxBendSemitones = 96;

enum Controller
{
    kDataEntry = 6,
    kDataEntryFine = 38,
    kNrpnLsb = 98,
    kNrpnMsb = 99,
    kRpnLsb = 100,
    kRpnMsb = 101
};

// Keeps the low seven bits, so 200 becomes 72.
std::uint8_t toByte(int value) noexcept { return static_cast<std::uint8_t>(value & 0x7F); }

} // namespace

MidiNRPNHandler::MidiNRPNHandler(MidiNRPNListener* listenerToUse) noexcept : listener(listenerToUse) {}

bool MidiNRPNHandler::handleController(int controller, int value) noexcept
{
    switch (controller)
    {
    case kRpnMsb:
        rpnMsb = toByte(value);
        nrpnMsb = nrpnLsb = kNullByte;
        return true;
    case kRpnLsb:
        rpnLsb = toByte(value);
        nrpnMsb = nrpnLsb = kNullByte;
        return true;
    case kNrpnMsb:
        nrpnMsb = toByte(value);
        rpnMsb = rpnLsb = kNullByte;
        return true;
    case kNrpnLsb:
        nrpnLsb = toByte(value);
        rpnMsb = rpnLsb = kNullByte;
        return true;
    case kDataEntry: dataEntry(value); return true;
    case kDataEntryFine: return true;
    default: return false;
    }
}

void MidiNRPNHandler::dataEntry(int value) noexcept
{
    // An RPN counts as selected unless both its bytes are null. A half-selected RPN, such as MSB 0
    // with the LSB still 127, takes the RPN path and is ignored.
    const bool rpnNull = rpnMsb == kNullByte && rpnLsb == kNullByte;

    if (rpnNull)
    {
        const bool nrpnNull = nrpnMsb == kNullByte && nrpnLsb == kNullByte;

        if (!nrpnNull && listener != nullptr)
            listener->nrpnReceived(nrpnMsb * 128 + nrpnLsb, value);
        return;
    }

    // RPN 0/0 is pitch-bend sensitivity; every other RPN is ignored.
    if (rpnMsb == 0 && rpnLsb == 0 && listener != nullptr)
    {
        // A value of 120 reports 96.
        const int semitones = value < 0 ? 0 : (value > kMaxBendSemitones ? kMaxBendSemitones : value);
        listener->pitchBendRangeReceived(semitones);
    }
}

} // namespace tarn
