/*
 * Filters each event by channel, then routes it by status kind: notes and all-notes-off go to the
 * note queue, and everything else goes to the Host interface. While the record is being replaced,
 * kinds 0xA0 to 0xE0 (other than all-notes-off) are held instead, and later go through the same
 * dispatch.
 */
#include "plugin/midi/MidiIntake.h"

#include "plugin/midi/NoteQueue.h"
#include "plugin/params/ParamId.h"

namespace {

namespace param = tarn::param;

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kPolyPressure = 0xA0;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kTimingClock = 0xF8;
// Bank select on channel 16 is taken as a program change on channel 1.
constexpr uint8_t kProgramByBankSelect = 0xBF;
constexpr uint8_t kDataMask = 0x7F;
constexpr float kDataRange = 127.0f;
constexpr float kBendRange = 16384.0f;

} // namespace

int32_t MidiIntake::processEvents(const vst::VstEvents* events, bool holdControls)
{
    if (events == nullptr)
        return 1;
    // The host allocates numEvents entries behind the declared two.
    const vst::VstEvent* const* list = events->events;
    for (vst::VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const vst::VstEvent* event = list[i];
        // Only MIDI-type events carry midiData, so other event types are skipped, as are null
        // entries.
        if (event == nullptr || event->type != vst::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        handleMidi(static_cast<uint8_t>(midi->midiData[0]),
                   static_cast<uint8_t>(midi->midiData[1]),
                   static_cast<uint8_t>(midi->midiData[2]),
                   midi->deltaFrames,
                   holdControls);
    }
    return 1;
}

void MidiIntake::takeHeldEvents()
{
    for (const HeldMidiEvents::Event& e : held)
        dispatch(e.status, e.data1, e.data2, e.status & 0x0F, 0, false);
    held.clear();
}

void MidiIntake::handleMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames, bool holdControls)
{
    data1 &= kDataMask;
    data2 &= kDataMask;
    // Example: controller 0 on channel 16 with value 5 becomes program change 5 on channel 1, so
    // the channel filter then checks channel 1.
    if (status == kProgramByBankSelect && data1 == 0)
    {
        status = kProgramChange;
        data1 = data2;
    }
    const int32_t channel = status & 0x0F;
    // The filter runs before holding, so events of other channels are never held.
    if (!queue.accepts(channel))
        return;
    dispatch(status, data1, data2, channel, deltaFrames, holdControls);
}

void MidiIntake::dispatch(uint8_t status, uint8_t data1, uint8_t data2, int32_t channel, int32_t deltaFrames,
                          bool holdControls)
{
    if (status == kTimingClock)
    {
        host.clockTick(deltaFrames);
        return;
    }
    const uint8_t kind = status & 0xF0;
    // Controllers 123 and up end notes, so they are not delayed behind the record change.
    const bool takenAtOnce = kind == kNoteOff || kind == kNoteOn || (kind == kController && data1 >= kFirstAllNotesOff);
    if (holdControls && !takenAtOnce)
    {
        // Only what the intake acts on is held: system messages are ignored anyway.
        if (kind >= kPolyPressure && kind <= kPitchBend)
            held.hold(status, data1, data2);
        return;
    }
    switch (kind)
    {
    case kNoteOff:
    case kNoteOn:
        // A note-off is queued with velocity 0, which the queue reads as an off whatever its
        // release velocity.
        queue.push(data1, (status & 0xF0) == kNoteOff ? 0 : data2, channel, deltaFrames);
        host.markMidiActivity();
        break;
    case kPolyPressure:
        host.markMidiActivity();
        host.sendPressure(data1, static_cast<float>(data2) / kDataRange);
        break;
    case kChannelPressure:
        host.markMidiActivity();
        host.sendPressure(-1, static_cast<float>(data1) / kDataRange);
        break;
    case kPitchBend:
        host.markMidiActivity();
        // The 14-bit bend 0..16383 is divided by 16384: the centre, 8192, gives 0.5, and full up
        // gives about 0.99994.
        host.changeParameter(param::PITCH_WHEEL_CONTROL, static_cast<float>(data2 * 128 + data1) / kBendRange);
        break;
    case kController: handleController(data1, data2, channel, deltaFrames); break;
    case kProgramChange:
        host.markMidiActivity();
        host.programChange(data1);
        break;
    default: break; // system messages other than the clock
    }
}

void MidiIntake::handleController(int32_t number, int32_t value, int32_t channel, int32_t deltaFrames)
{
    // The RPN/NRPN parser sees each controller first; a controller it consumes has no other
    // effect.
    if (host.parseController(number, value))
    {
        host.markMidiActivity();
        return;
    }
    if (number >= kFirstAllNotesOff)
    {
        queue.push(NoteQueue::kAllNotesOff, 0, channel, deltaFrames);
        host.markMidiActivity();
        return;
    }
    // These wheels set parameters and are still passed on to the host's controller handling below.
    if (number == kModulationWheel)
        host.changeParameter(param::MODULATION_WHEEL_CONTROL, static_cast<float>(value) / kDataRange);
    else if (number == kFootController || number == kExpression)
        host.changeParameter(param::FOOT_WHEEL_CONTROL, static_cast<float>(value) / kDataRange);
    host.markMidiActivity();
    host.handleController(number, value);
}
