// Routing of ModSources to ModDestinations per voice, and the engine's own
// summing destinations.

#include <algorithm>

#include "engine/CTarn.h"

namespace {
// Source slots of each destination, indexed by ModDestination.
constexpr int32_t kSlotsPerDestination[kModDestinationCount] = {
    1, 1, 6, 6,             // 0-3   osc 1 mod, bend, FM, PWM
    1, 1, 6, 6, 1,          // 4-8   osc 2 mod, bend, PWM, FM, sync
    1, 1, 6, 6, 1,          // 9-13  osc 3 mod, bend, PWM, FM, sync
    1, 1, 6, 6, 1,          // 14-18 filter mod, EG, cutoff, emphasis, audio in
    1, 1, 1, 1, 1, 1, 1,    // 19-25 mixer channels 0-6
    6, 6, 6, 6, 6,          // 26-30 mixer AM of channels 0-4
    1, 1, 6,                // 31-33 amp in, EG, AM
    6, 6,                   // 34-35 LFO FM, AM
    1, 1,                   // 36-37 envelope gates
    6, 6, 6, 6, 6, 6, 6, 6, // 38-45 envelope modulation
    1, 1, 1, 1, 1, 1, 1, 1, // 46-53 matrix inputs
    6, 6, 6,                // 54-56 glide, mod mix, wheel depth
    6, 6, 6, 6, 6,          // 57-61 combined FM, PWM, AM
    6,                      // 62 pan
    1, 1, 1, 1,             // 63-66 motion gates
    6, 6,                   // 67-68 formant X, Y
};

// The mixer channel a mixer destination feeds (its AM destinations lie in the same order).
constexpr int32_t mixerChannel(int32_t mixDestination) { return mixDestination - DST_MIX_OSC1; }

// Oscillator (0-2) and its input code for the single-oscillator destinations; -1 elsewhere.
struct OscillatorInput
{
    // Keeps a table of up to six source slots for each destination and voice, which ties
    // modulation sources to module inputs. connectLocked stores the source in the first free slot
    // and wires the source's port in through attachInput. disconnectLocked scans the slots,
    // detaches each match, frees the slot and calls releaseSource, which balances the use count
    // that sourcePort added. attachInput and detachInput dispatch by destination range to the
    // oscillators, mixer, envelopes, matrix, motion tracks, filter, amplifier, LFO, pan and
    // formant modules, or to summing ports that the engine holds itself. routeModulationMix and
    // routePitchBend build the fixed routes that follow the front-panel switches.
    int32_t oscillator;
    // The input code passed to that oscillator's attachInput and detachInput.
    int32_t code;
};
// Indexed directly by destination, which is valid only for the range DST_OSC1_MOD..DST_OSC3_SYNC.
// In this table, FM and width swap order after oscillator 1.
constexpr OscillatorInput kOscillatorInputs[14] = {
    {0, COscillator::kInputPitchMod},
    {0, COscillator::kInputBend},
    {0, COscillator::kInputFm},
    {0, COscillator::kInputWidth},
    {1, COscillator::kInputPitchMod},
    {1, COscillator::kInputBend},
    {1, COscillator::kInputWidth},
    {1, COscillator::kInputFm},
    {1, COscillator::kInputSync},
    {2, COscillator::kInputPitchMod},
    {2, COscillator::kInputBend},
    {2, COscillator::kInputWidth},
    {2, COscillator::kInputFm},
    {2, COscillator::kInputSync},
};

// Envelope modulation kinds of destinations 38-45, by pair.
constexpr int32_t kEnvelopeModKinds[4] = {
    CEnvelope::kModSustain, CEnvelope::kModAttack, CEnvelope::kModDecay, CEnvelope::kModLevel};
} // namespace

// Returns 0 for an out-of-range destination, and callers read that as "nothing can be routed
// here".
int32_t CTarn::slotsPerDestination(int32_t destination)
{
    if (destination < 0 || destination >= kModDestinationCount)
        return 0;
    return kSlotsPerDestination[destination];
}

int32_t CTarn::connect(int32_t source, int32_t destination, int32_t voice)
{
    std::lock_guard<EngineLock> lock(engineLock);
    return connectLocked(source, destination, voice);
}

void CTarn::disconnect(int32_t destination, int32_t source, int32_t voice)
{
    std::lock_guard<EngineLock> lock(engineLock);
    disconnectLocked(destination, source, voice);
}

// Returns 0 on success and 1 on refusal. It refuses before initialisation, for an unknown source,
// for a destination without slots, and when every slot is taken.
int32_t CTarn::connectLocked(int32_t source, int32_t destination, int32_t voice)
{
    if (initialised == 0)
        return 1;
    const int32_t v = clampVoice(voice);
    // A negative destination means "remove this source from every destination of the voice", and
    // it reports success.
    if (destination < 0)
    {
        disconnectLocked(-1, source, v);
        return 0;
    }
    // A source outside the table would attach no port: refused.
    if (source < 0 || source >= kModSourceCount)
        return 1;
    const int32_t slots = slotsPerDestination(destination);
    if (slots == 0)
        return 1;
    int8_t* row = routes[destination][v];
    int32_t freeSlot = -1;
    // The first free slot is used. Nothing stops one source from filling several slots of the same
    // destination.
    for (int32_t s = 0; s < slots; ++s)
        if (row[s] == -1)
        {
            freeSlot = s;
            break;
        }
    if (freeSlot < 0)
        return 1;
    // sourcePort counts engine-owned sources, so each successful connect must be matched by one
    // releaseSource.
    SignalPort* port = sourcePort(source, v);
    row[freeSlot] = static_cast<int8_t>(source);
    attachInput(destination, port, v, source);
    return 0;
}

// A negative destination removes the given source from all destinations. A destination of 0 or
// more with a negative source removes every source of that destination. Otherwise only the
// matching source is removed. Each removal detaches the port, frees the slot and releases the
// source, in that order.
void CTarn::disconnectLocked(int32_t destination, int32_t source, int32_t voice)
{
    if (initialised == 0)
        return;
    const int32_t v = clampVoice(voice);
    const int32_t first = destination < 0 ? 0 : destination;
    const int32_t last = destination < 0 ? kModDestinationCount - 1 : destination;
    // Destinations beyond the table do nothing.
    if (destination >= kModDestinationCount)
        return;
    for (int32_t d = first; d <= last; ++d)
    {
        const int32_t slots = slotsPerDestination(d);
        for (int32_t s = 0; s < slots; ++s)
        {
            const int32_t held = routes[d][v][s];
            if (held == -1)
                continue;
            if (destination < 0 ? held != source : (source >= 0 && held != source))
                continue;
            detachInput(d, v, held);
            routes[d][v][s] = -1;
            releaseSource(held, v);
        }
    }
}

// Returns the port that feeds a destination. The engine-owned ports and the VCA-out port raise
// engineSourceUses. The voice-number and sample-hold ports are not counted. Wheel, bend, foot,
// external-in and LFO have one port shared by all voices.
SignalPort* CTarn::sourcePort(int32_t source, int32_t v)
{
    switch (source)
    {
    case SRC_OSC1: return oscillator[0].sourcePort(COscillator::kPortAudio, v);
    case SRC_OSC1_SYNC: return oscillator[0].sourcePort(COscillator::kPortSync, v);
    case SRC_OSC2: return oscillator[1].sourcePort(COscillator::kPortAudio, v);
    case SRC_OSC3: return oscillator[2].sourcePort(COscillator::kPortAudio, v);
    case SRC_NOISE: return noise.sourcePort(v);
    case SRC_FILTER: return filter.sourcePort(v);
    case SRC_AMP: return amplifier.sourcePort(CAmplifier::kPortA, v);
    case SRC_EG_VCF: return envelope[0].outputPort(v);
    case SRC_EG_VCA: return envelope[1].outputPort(v);
    case SRC_MIX: return mixer.sourcePort(CMixer::kAudioMixChannel, v);
    case SRC_MOD_MIX: return mixer.sourcePort(CMixer::kModMixChannel, v);
    case SRC_KBD_FOLLOW: ++engineSourceUses; return &keyboardFollowPort[v];
    case SRC_GATE: ++engineSourceUses; return &gatePort[v];
    case SRC_MOD_WHEEL: ++engineSourceUses; return &wheelPort;
    case SRC_VELOCITY: ++engineSourceUses; return &velocityPort[v];
    case SRC_AFTERTOUCH: ++engineSourceUses; return &pressurePort[v];
    case SRC_PITCH_BEND: ++engineSourceUses; return &bendPort;
    case SRC_FOOT: ++engineSourceUses; return &expressionPort;
    case SRC_LFO: return lfo.outputPort(CLfo::kOutput);
    case SRC_VCA_OUT: ++engineSourceUses; return amplifier.sourcePort(CAmplifier::kPortB, v);
    case SRC_EXT_IN: ++engineSourceUses; return &externalInputPort;
    case SRC_VOICE_NUM: return &voiceNumberPort[v];
    case SRC_SH1: return &sampleHold1Port[v];
    case SRC_SH2: return &sampleHold2Port[v];
    default: break;
    }
    // The matrix and motion sources are contiguous ranges, so each port is found by its offset
    // from the first one.
    if (source >= SRC_MATRIX1 && source <= SRC_MATRIX8)
        return matrix.sourcePort(source - SRC_MATRIX1, v);
    if (source >= SRC_MOTION1 && source <= SRC_MOTION4)
        return motionTrack[source - SRC_MOTION1]->outputPort(v);
    return nullptr;
}

// Gives read access to engine-owned ports without counting a use. Module sources give nullptr.
const SignalPort* CTarn::peekSourcePort(int32_t source, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    switch (source)
    {
    case SRC_KBD_FOLLOW: return &keyboardFollowPort[v];
    case SRC_GATE: return &gatePort[v];
    case SRC_MOD_WHEEL: return &wheelPort;
    case SRC_VELOCITY: return &velocityPort[v];
    case SRC_AFTERTOUCH: return &pressurePort[v];
    case SRC_PITCH_BEND: return &bendPort;
    case SRC_FOOT: return &expressionPort;
    case SRC_EXT_IN: return &externalInputPort;
    case SRC_VOICE_NUM: return &voiceNumberPort[v];
    case SRC_SH1: return &sampleHold1Port[v];
    case SRC_SH2: return &sampleHold2Port[v];
    default: return nullptr;
    }
}

// Undoes sourcePort's accounting. The engine-use count never drops below 0, and sources with no
// case and outside both ranges do nothing.
void CTarn::releaseSource(int32_t source, int32_t v)
{
    switch (source)
    {
    case SRC_OSC1: oscillator[0].releasePort(COscillator::kPortAudio, v); return;
    case SRC_OSC1_SYNC: oscillator[0].releasePort(COscillator::kPortSync, v); return;
    case SRC_OSC2: oscillator[1].releasePort(COscillator::kPortAudio, v); return;
    case SRC_OSC3: oscillator[2].releasePort(COscillator::kPortAudio, v); return;
    case SRC_NOISE: noise.releasePort(v); return;
    case SRC_FILTER: filter.releasePort(v); return;
    case SRC_EG_VCF: envelope[0].releaseOutput(); return;
    case SRC_EG_VCA: envelope[1].releaseOutput(); return;
    case SRC_MIX: mixer.releasePort(CMixer::kAudioMixChannel); return;
    case SRC_MOD_MIX: mixer.releasePort(CMixer::kModMixChannel); return;
    case SRC_KBD_FOLLOW:
    case SRC_GATE:
    case SRC_MOD_WHEEL:
    case SRC_VELOCITY:
    case SRC_AFTERTOUCH:
    case SRC_PITCH_BEND:
    case SRC_FOOT:
    case SRC_VCA_OUT:
    case SRC_EXT_IN: engineSourceUses = std::max(engineSourceUses - 1, 0); return;
    case SRC_LFO: lfo.releaseOutput(CLfo::kOutput); return;
    default: break;
    }
    if (source >= SRC_MATRIX1 && source <= SRC_MATRIX8)
        matrix.releasePort(source - SRC_MATRIX1);
    else if (source >= SRC_MOTION1 && source <= SRC_MOTION4)
        motionTrack[source - SRC_MOTION1]->releaseOutput();
}

// Maps the summing destinations from glide to mod wheel onto 0, 1, 2…, and anything else onto -1.
int32_t CTarn::engineDestinationIndex(int32_t destination) const
{
    if (destination >= DST_GLIDE && destination <= DST_MOD_WHEEL)
        return destination - DST_GLIDE;
    return -1;
}

// Writes the number of attached sources. With none attached it returns 0 without reading the port,
// so the count tells "no route" apart from a sum of zero.
float CTarn::engineDestinationSum(int32_t index, int32_t voice, int32_t& sources) const
{
    sources = destinationCount[index][voice];
    return sources == 0 ? 0.0f : destinationPort[index][voice].sum();
}

// Returns 0 when attached and nonzero when refused. The ranges are tested in order, and the
// engine-index check must come before the switch, because the summing destinations have no case
// there.
int32_t CTarn::attachInput(int32_t destination, SignalPort* port, int32_t v, int32_t source)
{
    if (destination >= DST_OSC1_MOD && destination <= DST_OSC3_SYNC)
    {
        const OscillatorInput in = kOscillatorInputs[destination];
        return oscillator[in.oscillator].attachInput(in.code, port, v, source);
    }
    if (destination >= DST_MIX_OSC1 && destination <= DST_MODMIX_NOISE)
        return mixer.attachInput(mixerChannel(destination), port, v);
    // The AM destinations map onto the mixer channels in their table order. The mixer's result is
    // not checked, and 0 is returned.
    if (destination >= DST_OSC1_AM && destination <= DST_EXT_AM)
    {
        mixer.attachAm(destination - DST_OSC1_AM, port, v, source);
        return 0;
    }
    // Even offsets address envelope 0 and odd offsets envelope 1, and offset / 2 picks the kind.
    // For example, offset 5 gives envelope 1 with kModDecay.
    if (destination >= DST_EG_VCF_SUSTAIN && destination <= DST_EG_VCA_LEVEL)
    {
        const int32_t offset = destination - DST_EG_VCF_SUSTAIN;
        return envelope[offset % 2].connectModulation(kEnvelopeModKinds[offset / 2], port, v, source);
    }
    if (destination >= DST_MATRIX1 && destination <= DST_MATRIX8)
    {
        matrix.attachInput(destination - DST_MATRIX1, port, v);
        return 0;
    }
    if (destination >= DST_MOTION1_GATE && destination <= DST_MOTION4_GATE)
        return motionTrack[destination - DST_MOTION1_GATE]->connectGate(CMotionTrack::kGate, port, v);
    const int32_t engineIndex = engineDestinationIndex(destination);
    if (engineIndex >= 0)
    {
        // The source count rises only when the port accepts the source.
        if (destinationPort[engineIndex][v].attach(port, source) != 0)
            return 1;
        ++destinationCount[engineIndex][v];
        return 0;
    }
    switch (destination)
    {
    case DST_FILTER_MOD: return filter.attachInput(CLadderFilter::kInputMod, port, v, source);
    case DST_FILTER_EG: return filter.attachInput(CLadderFilter::kInputEnvelope, port, v, source);
    case DST_FILTER_CUTOFF: return filter.attachInput(CLadderFilter::kInputCutoff, port, v, source);
    case DST_FILTER_EMPHASIS: return filter.attachInput(CLadderFilter::kInputEmphasis, port, v, source);
    case DST_FILTER_IN: return filter.attachAudioInput(port, v);
    case DST_AMP_IN: return amplifier.attachInput(CAmplifier::kInputAudio, port, v, source);
    case DST_AMP_EG: return amplifier.attachInput(CAmplifier::kInputEnvelope, port, v, source);
    case DST_AMP_AM: return amplifier.attachInput(CAmplifier::kInputAm, port, v, source);
    case DST_LFO_FM: return lfo.connectModulation(CLfo::kModRate, port, v, source);
    case DST_LFO_AM: return lfo.connectModulation(CLfo::kModAmplitude, port, v, source);
    case DST_EG_VCF_GATE: return envelope[0].connectGate(CEnvelope::kGate, port, v);
    case DST_EG_VCA_GATE: return envelope[1].connectGate(CEnvelope::kGate, port, v);
    // One source feeds oscillators 1 and 2, or all three. The results are ORed, so the call
    // reports 1 if any oscillator refused, even if others took the source.
    case DST_OSC12_FM:
    case DST_OSC123_FM:
    case DST_OSC12_PWM:
    case DST_OSC123_PWM:
    {
        const int32_t code = (destination == DST_OSC12_FM || destination == DST_OSC123_FM) ? COscillator::kInputFm
                                                                                           : COscillator::kInputWidth;
        const int32_t count = (destination == DST_OSC12_FM || destination == DST_OSC12_PWM) ? 2 : 3;
        int32_t result = 0;
        for (int32_t k = 0; k < count; ++k)
            result |= oscillator[k].attachInput(code, port, v, source);
        return result;
    }
    // Feeds the AM of mixer channels 0 and 1.
    case DST_OSC12_AM:
        mixer.attachAm(mixerChannel(DST_MIX_OSC1), port, v, source);
        mixer.attachAm(mixerChannel(DST_MIX_OSC2), port, v, source);
        return 0;
    case DST_PAN: return panModulator.attach(v, port, source);
    case DST_FORMANT_X: return formantFilter->connectModulation(CFormantFilter::kModX, port, v, source);
    case DST_FORMANT_Y: return formantFilter->connectModulation(CFormantFilter::kModY, port, v, source);
    // Unknown destinations are refused.
    default: return 1;
    }
}

// The mirror of attachInput, range by range. It returns nothing, and disconnectLocked frees the
// slot whatever happens here.
void CTarn::detachInput(int32_t destination, int32_t v, int32_t source)
{
    if (destination >= DST_OSC1_MOD && destination <= DST_OSC3_SYNC)
    {
        const OscillatorInput in = kOscillatorInputs[destination];
        oscillator[in.oscillator].detachInput(in.code, v, source);
        return;
    }
    if (destination >= DST_MIX_OSC1 && destination <= DST_MODMIX_NOISE)
    {
        mixer.detachInput(mixerChannel(destination), v);
        return;
    }
    if (destination >= DST_OSC1_AM && destination <= DST_EXT_AM)
    {
        mixer.detachAm(destination - DST_OSC1_AM, v, source);
        return;
    }
    if (destination >= DST_EG_VCF_SUSTAIN && destination <= DST_EG_VCA_LEVEL)
    {
        const int32_t offset = destination - DST_EG_VCF_SUSTAIN;
        envelope[offset % 2].disconnectModulation(kEnvelopeModKinds[offset / 2], v, source);
        return;
    }
    if (destination >= DST_MATRIX1 && destination <= DST_MATRIX8)
    {
        matrix.detachInput(destination - DST_MATRIX1, v);
        return;
    }
    // The default gate routes of the motion tracks stay attached.
    if (destination >= DST_MOTION1_GATE && destination <= DST_MOTION4_GATE)
        return;
    // The count drops by the number of entries actually detached, and never goes below 0.
    const int32_t engineIndex = engineDestinationIndex(destination);
    if (engineIndex >= 0)
    {
        const int32_t detached = destinationPort[engineIndex][v].detach(source);
        destinationCount[engineIndex][v] = std::max(destinationCount[engineIndex][v] - detached, 0);
        // Once the last routed source leaves the mod-wheel destination for a voice, that voice's
        // wheel depth is recomputed from the wheel target.
        if (destination == DST_MOD_WHEEL && destinationCount[engineIndex][v] == 0)
            applyModWheelLocked(v, wheelTarget);
        return;
    }
    switch (destination)
    {
    case DST_FILTER_MOD: filter.detachInput(CLadderFilter::kInputMod, v, source); break;
    case DST_FILTER_EG: filter.detachInput(CLadderFilter::kInputEnvelope, v, source); break;
    case DST_FILTER_CUTOFF: filter.detachInput(CLadderFilter::kInputCutoff, v, source); break;
    case DST_FILTER_EMPHASIS: filter.detachInput(CLadderFilter::kInputEmphasis, v, source); break;
    case DST_FILTER_IN: filter.detachInput(CLadderFilter::kInputAudio, v, source); break;
    case DST_AMP_IN: amplifier.detachInput(CAmplifier::kInputAudio, v, source); break;
    case DST_AMP_EG: amplifier.detachInput(CAmplifier::kInputEnvelope, v, source); break;
    case DST_AMP_AM: amplifier.detachInput(CAmplifier::kInputAm, v, source); break;
    case DST_LFO_FM: lfo.disconnectModulation(CLfo::kModRate, v, source); break;
    case DST_LFO_AM: lfo.disconnectModulation(CLfo::kModAmplitude, v, source); break;
    case DST_EG_VCF_GATE: envelope[0].disconnectGate(CEnvelope::kGate, v); break;
    case DST_EG_VCA_GATE: envelope[1].disconnectGate(CEnvelope::kGate, v); break;
    case DST_OSC12_FM:
    case DST_OSC123_FM:
    case DST_OSC12_PWM:
    case DST_OSC123_PWM:
    {
        const int32_t code = (destination == DST_OSC12_FM || destination == DST_OSC123_FM) ? COscillator::kInputFm
                                                                                           : COscillator::kInputWidth;
        const int32_t count = (destination == DST_OSC12_FM || destination == DST_OSC12_PWM) ? 2 : 3;
        for (int32_t k = 0; k < count; ++k)
            oscillator[k].detachInput(code, v, source);
        break;
    }
    case DST_OSC12_AM:
        mixer.detachAm(mixerChannel(DST_MIX_OSC1), v, source);
        mixer.detachAm(mixerChannel(DST_MIX_OSC2), v, source);
        break;
    case DST_PAN: panModulator.detach(v, source); break;
    case DST_FORMANT_X: formantFilter->disconnectModulation(CFormantFilter::kModX, v, source); break;
    case DST_FORMANT_Y: formantFilter->disconnectModulation(CFormantFilter::kModY, v, source); break;
    default: break;
    }
}

// The OSC3 and noise feeds into the mod mix stay while either modulation switch is on. The mod mix
// reaches oscillators 1 and 2 only with oscillator modulation, and reaches the filter only with
// filter modulation. Each of these destinations has one slot, so repeating a connect while the
// route stands is refused, not doubled.
void CTarn::routeModulationMix(int32_t v)
{
    if (filterModulationOn[v] != 0 || oscModulationOn[v] != 0)
    {
        connectLocked(SRC_OSC3, DST_MODMIX_OSC3, v);
        connectLocked(SRC_NOISE, DST_MODMIX_NOISE, v);
    }
    else
    {
        disconnectLocked(DST_MODMIX_OSC3, SRC_OSC3, v);
        disconnectLocked(DST_MODMIX_NOISE, SRC_NOISE, v);
    }
    if (oscModulationOn[v] != 0)
    {
        connectLocked(SRC_MOD_MIX, DST_OSC1_MOD, v);
        connectLocked(SRC_MOD_MIX, DST_OSC2_MOD, v);
    }
    else
    {
        disconnectLocked(DST_OSC1_MOD, SRC_MOD_MIX, v);
        disconnectLocked(DST_OSC2_MOD, SRC_MOD_MIX, v);
    }
    if (filterModulationOn[v] != 0)
        connectLocked(SRC_MOD_MIX, DST_FILTER_MOD, v);
    else
        disconnectLocked(DST_FILTER_MOD, SRC_MOD_MIX, v);
}

// The bendConnected flags keep this method from connecting a group twice. Group 0 covers
// oscillators 1 and 2, group 1 covers oscillator 3 when keyboard-tracked, and group 2 covers
// oscillator 2 when keyboard-tracked.
void CTarn::routePitchBend(int32_t v)
{
    if (bendOn != 0)
    {
        if (bendConnected[0][v] == 0)
        {
            connectLocked(SRC_PITCH_BEND, DST_OSC1_BEND, v);
            connectLocked(SRC_PITCH_BEND, DST_OSC2_BEND, v);
            bendConnected[0][v] = 1;
        }
        if (osc3Keyboard[v] != 0 && bendConnected[1][v] == 0)
        {
            connectLocked(SRC_PITCH_BEND, DST_OSC3_BEND, v);
            bendConnected[1][v] = 1;
        }
        if (osc2Keyboard[v] != 0 && bendConnected[2][v] == 0)
        {
            connectLocked(SRC_PITCH_BEND, DST_OSC2_BEND, v);
            bendConnected[2][v] = 1;
        }
        return;
    }
    // With bend off, every group that is flagged is disconnected and its flag is cleared.
    if (bendConnected[0][v] != 0)
    {
        disconnectLocked(DST_OSC1_BEND, SRC_PITCH_BEND, v);
        disconnectLocked(DST_OSC2_BEND, SRC_PITCH_BEND, v);
        bendConnected[0][v] = 0;
    }
    if (bendConnected[1][v] != 0)
    {
        disconnectLocked(DST_OSC3_BEND, SRC_PITCH_BEND, v);
        bendConnected[1][v] = 0;
    }
    if (bendConnected[2][v] != 0)
    {
        disconnectLocked(DST_OSC2_BEND, SRC_PITCH_BEND, v);
        bendConnected[2][v] = 0;
    }
}
