// Engine commands, direct setters and editor getters.

#include <algorithm>
#include <cmath>

#include "engine/CTarn.h"
#include "engine/tables/NoteFrequencyTable.h"

namespace {
// Footage codes 0-5 -> octave factor.
constexpr float kFootageFactor[6] = {1.0f / 128.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// Turns engine commands and direct calls into engine state and module parameters, and answers
// editor queries. handleEngineMessage takes the engine lock and handleLocked routes each command
// type either to a field or to a helper such as setRange, setWave or setArpeggiator. Most helpers
// fill a member message struct (oscillatorMessage, filterMessage and others) and pass it to a
// module's params; fields a command leaves unset keep the values of the last command that used
// that struct. Pitch is kept as four factors per oscillator and voice, and updateFrequencyFactor
// must be called whenever one of them changes. The motion and formant setters each take the lock
// themselves.
constexpr int32_t kTuneIndexMin = -48;
constexpr int32_t kTuneIndexMax = 71;
constexpr float kMaxWidth = 0.99f;
constexpr float kDriftRate = 2e-6f;
constexpr float kDefaultTempo = 120.0f;
// Fixed chorus voicing.
constexpr float kChorusSpreadRate = 0.02f;
constexpr float kChorusSpread = 0.25f;
constexpr float kChorusBaseDelayMs = 20.0f;

} // namespace

// Public entry point. Every *Locked method expects the caller to hold engineLock already, so the
// lock is taken once here.
void CTarn::handleEngineMessage(EngineCommand& command, int32_t type)
{
    std::lock_guard<EngineLock> lock(engineLock);
    handleLocked(command, type);
}

// Returns without effect for commands that arrive before initialisation, except the sample rate.
// Unknown types fall through to the default case and are ignored.
void CTarn::handleLocked(EngineCommand& c, int32_t type)
{
    // Before init only the rate can be stored; everything else needs the modules.
    if (initialised == 0 && type != CMD_SAMPLE_RATE)
        return;
    switch (type)
    {
    case CMD_NOTE: pushNote(c); break;
    case CMD_SAMPLE_RATE: applySampleRateLocked(c.sampleRate); break;
    // Only the voice's stored cutoff and emphasis change here; no module is told at this point.
    case CMD_FILTER:
    {
        const int32_t v = clampVoice(c.voice);
        cutoff[v] = c.cutoff;
        emphasis[v] = c.emphasis;
        break;
    }
    // The three range commands are consecutive, so type minus CMD_OSC1_RANGE gives oscillator 0, 1
    // or 2. The fine and wave cases below use the same scheme.
    case CMD_OSC1_RANGE:
    case CMD_OSC2_RANGE:
    case CMD_OSC3_RANGE: setRange(type - CMD_OSC1_RANGE, c); break;
    // Fine tune is one of the four pitch factors, so the combined factor of that oscillator and
    // voice is rebuilt straight away.
    case CMD_OSC1_FINE:
    case CMD_OSC2_FINE:
    case CMD_OSC3_FINE:
    {
        const int32_t k = type - CMD_OSC1_FINE;
        const int32_t v = clampVoice(c.voice);
        fine[k][v] = c.tune;
        updateFrequencyFactor(k, v);
        break;
    }
    case CMD_OSC1_WAVE:
    case CMD_OSC2_WAVE:
    case CMD_OSC3_WAVE: setWave(type - CMD_OSC1_WAVE, c); break;
    // These switches apply to every voice slot, not only the sounding ones. Re-routing has to
    // follow each write, because routeModulationMix reads the modulation flags and routePitchBend
    // reads the keyboard flags.
    case CMD_MOD_SWITCHES:
        modulationMix = c.mix;
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            osc3Keyboard[v] = c.osc3Keyboard;
            osc2Keyboard[v] = c.osc2Keyboard;
            filterModulationOn[v] = c.flag;
            oscModulationOn[v] = c.oscModulation;
            routeModulationMix(v);
            routePitchBend(v);
        }
        break;
    case CMD_VOICE_COUNT: setVoiceCountLocked(c.count); break;
    // The voice is clamped here but not in the volume and matrix cases, which pass c.voice on
    // unchanged.
    case CMD_FILTER_CONTOUR:
        filterMessage.voice = clampVoice(c.voice);
        filterMessage.value = c.amount;
        filter.params(filterMessage, CLadderFilter::kContour);
        break;
    case CMD_VOLUME:
        amplifierMessage.voice = c.voice;
        amplifierMessage.value = c.value;
        amplifier.params(amplifierMessage, CAmplifier::kVolume);
        break;
    case CMD_MATRIX_AMOUNT:
        matrixMessage.voice = c.voice;
        matrixMessage.channel = c.slot;
        matrixMessage.value = c.value;
        matrix.params(matrixMessage, CModMatrix::kAmount);
        break;
    // A glide time of zero is a special case with coefficient 1 and glideTime20 set to 1. Any
    // other time goes through rate(); for example, 50 ms gives glideTime20 = 1000.
    case CMD_GLIDE:
        if (c.glideMs == 0.0f)
        {
            glideBaseCoefficient = 1.0f;
            glideTimeMs = 0.0f;
            glideTime20 = 1.0f;
        }
        else
        {
            glideTimeMs = c.glideMs;
            glideBaseCoefficient = rate(c.glideMs);
            glideTime20 = 20.0f * c.glideMs;
        }
        glideOn = c.flag;
        break;
    // Exactly six stage values are copied from c.stage. Slot 0 addresses envelope 0, and any slot
    // of 1 or more addresses envelope 1.
    case CMD_ENVELOPE:
    {
        envelopeMessage.voice = c.voice;
        std::copy(c.stage, c.stage + 6, envelopeMessage.values);
        envelope[c.slot >= 1 ? 1 : 0].params(envelopeMessage, CEnvelope::kStageValues);
        break;
    }
    case CMD_KBD_FOLLOW:
        keyboardFollowAmount = c.amount;
        keyboardFollowOn = c.flag;
        break;
    // The spread rate, spread and base delay are fixed constants, and only the tap mode, rate,
    // depth and mix come from the command.
    case CMD_CHORUS:
        chorusMessage.tapMode = c.type;
        chorusMessage.rate = c.rate;
        chorusMessage.depth = c.amount;
        chorusMessage.spreadRate = kChorusSpreadRate;
        chorusMessage.spread = kChorusSpread;
        chorusMessage.baseDelay = kChorusBaseDelayMs;
        chorusMessage.mix = c.chorusMix;
        chorus.params(chorusMessage, CChorus::kSettings);
        // The dry level is the complement of the wet mix. For example, a mix of 0.3 gives a dry
        // level of 0.7.
        chorusDry = 1.0f - c.chorusMix;
        // The chorus buffer is cleared only on the switch from on to off. Staying off, or turning
        // on, leaves it as it is.
        if (c.enable == 0 && chorusOn != 0)
            chorus.clear();
        chorusOn = c.enable;
        break;
    // A negative note is channel pressure: it is stored and sent to every active voice. A note of
    // 0 or more reaches only the active voices that are playing that note.
    case CMD_AFTERTOUCH:
        if (c.note < 0)
            channelPressure = c.pressure;
        for (int32_t v = 0; v < kMaxVoices; ++v)
            if (voiceState[v] == VOICE_ACTIVE && (c.note < 0 || voiceNote[v] == c.note))
                pressureTarget[v] = c.pressure;
        break;
    case CMD_VOICE_MODE: setVoiceMode(c); break;
    // Sets the wheel target, then re-routes each voice slot and recomputes its wheel depth.
    case CMD_MOD_WHEEL:
        wheelTarget = c.wheel;
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            routeModulationMix(v);
            applyModWheelLocked(v, wheelTarget);
        }
        break;
    case CMD_PITCH_BEND: bendTarget = c.bend; break;
    case CMD_MIXER_LEVEL:
        mixerMessage.voice = c.voice;
        mixerMessage.channel = c.slot;
        mixerMessage.value = c.value;
        mixer.params(mixerMessage, CMixer::kLevel);
        break;
    case CMD_ARPEGGIATOR: setArpeggiator(c); break;
    case CMD_SUSTAIN: setSustain(c.flag); break;
    // bendOn has to be set before the routing pass, because routePitchBend reads it. The new range
    // is then sent to all three oscillators.
    case CMD_BEND_RANGE:
        bendOn = c.flag;
        for (int32_t v = 0; v < kMaxVoices; ++v)
            routePitchBend(v);
        oscillatorMessage.bend = c.bend;
        for (auto& osc : oscillator)
            osc.params(oscillatorMessage, COscillator::kBendRange);
        break;
    case CMD_VOICE_SPREAD: setVoiceSpread(c.tune); break;
    case CMD_NOISE:
        noiseMessage.colour = c.flag;
        noise.params(noiseMessage, CNoise::kColour);
        break;
    // Master tune is shared by every pitch factor, so all 3 × kMaxVoices combined factors are
    // rebuilt.
    case CMD_MASTER_TUNE:
        masterTune = c.tune;
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t v = 0; v < kMaxVoices; ++v)
                updateFrequencyFactor(k, v);
        break;
    // With pedal mode off, the flag sets glide directly. With pedal mode on, glide follows the
    // sustain pedal in setSustain.
    case CMD_GLIDE_ENABLE:
        glidePedalMode = c.enable;
        if (c.enable == 0)
            glideOn = c.flag;
        break;
    // The same enable value is sent to the mixer, for the channel in c.slot, and to the amplifier.
    case CMD_SOFT_CLIP:
        mixerMessage.channel = c.slot;
        mixerMessage.flag = c.enable;
        mixer.params(mixerMessage, CMixer::kSoftClip);
        amplifierMessage.flag = c.enable;
        amplifier.params(amplifierMessage, CAmplifier::kSoftClip);
        break;
    case CMD_OSC_SYNC: osc2Sync[clampVoice(c.voice)] = c.sync; break;
    case CMD_LFO:
        lfoMessage.wave = c.type;
        lfoMessage.rate = c.rate;
        lfoMessage.syncOn = c.tempoSync;
        lfoMessage.tempo = c.hostTempo;
        lfoMessage.syncRatio = c.syncRatio;
        lfo.params(lfoMessage, CLfo::kSettings);
        break;
    // As with the chorus, the delay buffer is cleared only when delay goes from on to off.
    case CMD_DELAY_MIX:
        delayMessage.mix = c.amount;
        delay.params(delayMessage, CDelay::kMix);
        if (c.enable == 0 && delayOn != 0)
            delay.clear();
        delayOn = c.enable;
        break;
    // Both sides share one delayMessage, and the side is chosen only by the params code.
    case CMD_DELAY_RIGHT:
    case CMD_DELAY_LEFT:
        delayMessage.timeMs = c.periodMs;
        delayMessage.syncRatio = c.syncRatio;
        delayMessage.feedback = c.value;
        delayMessage.syncOn = c.tempoSync;
        delayMessage.tempo = c.hostTempo;
        delay.params(delayMessage, type == CMD_DELAY_RIGHT ? CDelay::kRight : CDelay::kLeft);
        break;
    // Same scheme as the glide enable: with pedal mode off the flag sets release directly, and
    // otherwise release follows the sustain pedal.
    case CMD_RELEASE_ENABLE:
        releasePedalMode = c.enable;
        if (c.enable == 0)
            releaseOn = c.flag;
        break;
    case CMD_A440: referenceToneOn = c.flag; break;
    // The oscillators and the filter get the same drift rate and the same depth, which is ten
    // times c.tune.
    case CMD_VOICE_DETUNE:
        oscillatorMessage.driftRate = filterMessage.driftRate = kDriftRate;
        oscillatorMessage.driftDepth = filterMessage.driftDepth = 10.0f * c.tune;
        for (auto& osc : oscillator)
            osc.params(oscillatorMessage, COscillator::kDrift);
        filter.params(filterMessage, CLadderFilter::kDrift);
        break;
    case CMD_EXPRESSION: expressionTarget = c.wheel; break;
    case CMD_VOICE_PARAM_276: osc3Sync[clampVoice(c.voice)] = c.sync3; break;
    default: break;
    }
}

// Note-on events clamp the note to 21..127 and the velocity to 0..126. Any other event with note
// -1 becomes all-notes-off, and the rest are note-offs with the note clamped to 0..127.
void CTarn::pushNote(const EngineCommand& c)
{
    int32_t note = 0;
    int32_t velocity = c.velocity;
    int32_t kind = NoteFifo::kNoteOff;
    if (c.flag == NOTE_EVENT_ON)
    {
        kind = NoteFifo::kNoteOn;
        note = std::clamp(c.note, 21, 127);
        // A velocity of 127 or more becomes 126, so a note-on never carries 127.
        velocity = velocity < 0 ? 0 : (velocity >= 127 ? 126 : velocity);
    }
    else if (c.note == -1)
    {
        kind = NoteFifo::kAllNotesOff;
        note = -1;
    }
    else
    {
        note = std::clamp(c.note, 0, 127);
    }
    // A full FIFO is played out at once (we hold the engine lock, so this is
    // what the next block would do first): no note event is ever lost.
    if (!noteFifo.push(note, velocity, kind))
    {
        // Draining empties the FIFO, so the retried push has room.
        drainNotes();
        noteFifo.push(note, velocity, kind);
    }
}

// Combines the footage, fine, voice-detune and master-tune factors. A change to any one of them
// needs this call before it is heard.
void CTarn::updateFrequencyFactor(int32_t k, int32_t v)
{
    frequencyFactor[k][v] = footage[k][v] * fine[k][v] * detune[v] * masterTune;
}

// The footage code is clamped to 0..5 and the tune index to -48..71, so the table index 48 +
// tuneIndex stays within 0..119. For example, code 4 with tune index 0 gives 2.0 ×
// PitchRatioTable[48].
void CTarn::setRange(int32_t k, const EngineCommand& c)
{
    const int32_t v = clampVoice(c.voice);
    const int32_t code = std::clamp(c.footage, 0, 5);
    const int32_t tuneIndex = std::clamp(c.tuneIndex, kTuneIndexMin, kTuneIndexMax);
    footage[k][v] = kFootageFactor[code] * PitchRatioTable[48 + tuneIndex];
    updateFrequencyFactor(k, v);
    oscillatorMessage.voice = v;
    oscillatorMessage.mono = c.enable;
    oscillator[k].params(oscillatorMessage, COscillator::kMono);
    // Only oscillator 3 has a low-frequency flag. It is set by code 0, whose factor is 1/128.
    if (k == 2)
        osc3LowFrequency[v] = code == 0 ? 1 : 0;
}

void CTarn::setWave(int32_t k, EngineCommand& c)
{
    const int32_t v = clampVoice(c.voice);
    // The width is clamped to 0..0.99 and written back into the command, so the caller's command
    // sees the clamped value.
    c.width = std::clamp(c.width, 0.0f, kMaxWidth);
    width[k][v] = c.width;
    oscillatorMessage.voice = v;
    oscillatorMessage.sawOn = c.sawSwitch;
    oscillatorMessage.pulseOn = c.pulseSwitch;
    oscillatorMessage.triangleOn = c.triangleSwitch;
    // Tri-saw applies only to oscillators 1 and 2, and invert only to oscillator 3; for the other
    // oscillators the field is sent as 0.
    oscillatorMessage.triSaw = k < 2 ? c.triSawSwitch : 0;
    oscillatorMessage.invert = k < 2 ? 0 : c.enable;
    oscillator[k].params(oscillatorMessage, COscillator::kWaveform);
}

// The count is clamped to 1..kMaxVoices and sent to every module. Detune is then re-centred on the
// new set of sounding voices, and all voices are dropped.
void CTarn::setVoiceCountLocked(int32_t count)
{
    voiceCount = std::clamp(count, 1, kMaxVoices);
    oscillatorMessage.count = filterMessage.count = envelopeMessage.count = voiceCount;
    mixerMessage.count = amplifierMessage.count = matrixMessage.count = lfoMessage.count = voiceCount;
    for (auto& osc : oscillator)
        osc.params(oscillatorMessage, COscillator::kVoiceCount);
    filter.params(filterMessage, CLadderFilter::kVoiceCount);
    envelope[0].params(envelopeMessage, CEnvelope::kVoiceCount);
    envelope[1].params(envelopeMessage, CEnvelope::kVoiceCount);
    mixer.params(mixerMessage, CMixer::kVoiceCount);
    amplifier.params(amplifierMessage, CAmplifier::kVoiceCount);
    matrix.params(matrixMessage, CModMatrix::kVoiceCount);
    lfo.params(lfoMessage, CLfo::kVoiceCount);
    spreadVoices();
    dropAllVoices();
}

void CTarn::setVoiceMode(const EngineCommand& c)
{
    legatoMode = c.legatoMode;
    keyboardMode = c.keyboardMode;
    const bool unison = keyboardMode == KBD_LOW || keyboardMode == KBD_HIGH || keyboardMode == KBD_LAST;
    // Mono style is chosen for the low, high and last modes, and for any mode while fewer than
    // four voices are set. It uses voiceCount as it stands when this command arrives.
    monoStyle = (unison || voiceCount < 4) ? 1 : 0;
    for (auto& osc : oscillator)
        osc.params(oscillatorMessage, monoStyle != 0 ? COscillator::kFreeRunOn : COscillator::kFreeRunOff);
    mixer.params(mixerMessage, monoStyle != 0 ? CMixer::kFreeRunOn : CMixer::kFreeRunOff);
    filter.params(filterMessage, monoStyle != 0 ? CLadderFilter::kFreeRunOn : CLadderFilter::kFreeRunOff);
    amplifier.params(amplifierMessage, monoStyle != 0 ? CAmplifier::kFreeRunOn : CAmplifier::kFreeRunOff);
}

// While either pedal mode is on, the pedal drives glide and/or release, and the envelope hold
// stays 0. Otherwise the pedal is the hold for both envelopes.
void CTarn::setSustain(int32_t flag)
{
    if (glidePedalMode != 0)
        glideOn = flag;
    if (releasePedalMode != 0)
        releaseOn = flag;
    sustainPedal = (glidePedalMode != 0 || releasePedalMode != 0) ? 0 : flag;
    envelope[0].setHold(sustainPedal);
    envelope[1].setHold(sustainPedal);
}

double CTarn::stepChaos()
{
    chaos = chaosRate * 4.0 * chaos * (1.0 - chaos);
    return chaos;
}

void CTarn::setVoiceSpread(float spread)
{
    const double r = spread;
    // A spread of 0.1 gives a width of zero. Lower values make it negative.
    spreadWidth = (r - 0.1) * kSpreadDepth;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // One chaos step per voice slot gives each voice its own pitch offset and pan.
        const double x = stepChaos();
        voiceOffset[v] = x * kVoiceOffsetDepth;
        // The right and left pans are 0.5 ± s, so for every voice they add up to 1.
        const float s = static_cast<float>((0.1 * r + 0.01) * centred(x));
        panRight[v] = 0.5f + s;
        panLeft[v] = 0.5f - s;
    }
    spreadVoices();
}

void CTarn::spreadVoices()
{
    // The places are centred on the voices that sound (0..voiceCount-1), so a
    // stack of any size is heard at its note, its copies to either side.
    double centre = 0.0;
    for (int32_t v = 0; v < voiceCount; ++v)
        centre += spreadPlace(v);
    // The mean place of the sounding voices. With one voice, the centre is that voice's own place,
    // so its detune is 1 plus its offset.
    centre /= static_cast<double>(voiceCount);
    // Detune is written for every slot up to kMaxVoices, including silent ones, so a later rise in
    // the voice count already finds them centred on the same mean.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        detune[v] = static_cast<float>(1.0 + (spreadPlace(v) - centre) * spreadWidth + voiceOffset[v]);
        for (int32_t k = 0; k < 3; ++k)
            updateFrequencyFactor(k, v);
    }
}

// The timing settings are always updated. Only an actual on/off change resets the arpeggiator
// state.
void CTarn::setArpeggiator(EngineCommand& c)
{
    arp.arpHold = c.arpHold;
    if (c.tempoSync != 0)
    {
        // A host tempo of 0 becomes 120 BPM, and the change is written back into the command.
        if (c.hostTempo == 0.0f)
            c.hostTempo = kDefaultTempo;
        const float r = c.syncRatio;
        const float t = c.hostTempo;
        if (r >= 0.0f)
        {
            // A non-negative ratio counts periods per beat. For example, a ratio of 1 at 120 BPM
            // gives 500 ms and a ratio of 2 gives 250 ms. A ratio of 0 leaves the period
            // unchanged.
            if (r * t > 0.0f)
                arp.arpPeriodMs = 60000.0f / (r * t);
        }
        else if (t > 0.0f)
        {
            // A negative ratio counts beats per period. For example, a ratio of -2 at 120 BPM
            // gives 1000 ms.
            arp.arpPeriodMs = -r * 60000.0f / t;
        }
    }
    else
    {
        arp.arpPeriodMs = c.periodMs;
    }
    arp.arpOctaves = c.arpOctaves;
    arp.arpRepeats = c.arpRepeats;
    arp.arpMode = c.arpMode;
    if (c.arpOn == arp.arpOn)
        return;
    // The switch discards queued notes, the arpeggiator lists and the sounding voices, so no note
    // is left hanging across the mode change.
    arp.arpOn = c.arpOn;
    noteFifo.clear();
    arp.clearLists();
    dropAllVoices();
}

// Locking wrapper for callers outside the engine lock.
void CTarn::applyModWheel(int32_t voice, float value)
{
    std::lock_guard<EngineLock> lock(engineLock);
    applyModWheelLocked(voice, value);
}

void CTarn::applyModWheelLocked(int32_t voice, float x)
{
    float d = 0.0f;
    // Inputs of 1 or more give full depth, and negative inputs keep a depth of 0.
    if (x >= 1.0f)
        d = 1.0f;
    else if (x >= 0.0f)
    {
        // The position on the curve is the input times 10, and the segment index is capped at the
        // second-to-last point. For example, 0.25 gives position 2.5, which is half way between
        // WheelDepthCurve[2] and WheelDepthCurve[3].
        const float position = x * 10.0f;
        const int32_t i = std::min(static_cast<int32_t>(position), kWheelDepthPoints - 2);
        const float f = position - static_cast<float>(i);
        d = (1.0f - f) * WheelDepthCurve[i] + f * WheelDepthCurve[i + 1];
    }
    filterMessage.voice = clampVoice(voice);
    // The filter gets the depth with a minus sign, and the oscillators get it positive.
    filterMessage.value = -d;
    filter.params(filterMessage, CLadderFilter::kWheelDepth);
    oscillatorMessage.voice = clampVoice(voice);
    oscillatorMessage.modDepth = d;
    for (auto& osc : oscillator)
        osc.params(oscillatorMessage, COscillator::kWheelDepth);
}

// ---------------------------------------------------------------- direct setters

namespace {
// A track is valid when it lies in 0..kMotionTracks-1. Every motion setter and getter checks this.
bool validTrack(int32_t k) { return k >= 0 && k < CTarn::kMotionTracks; }
} // namespace

// Only the pointer is stored, so the caller keeps the array.
void CTarn::setMotionCurve(int32_t k, float* curve)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionCurve[k] = curve;
}

// The motion setters below each take the lock and ignore an invalid track.
void CTarn::setMotionAmount(int32_t k, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionTrack[k]->setAmount(v);
}

void CTarn::setMotionLoopPoint(int32_t k, int32_t which, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionTrack[k]->setLoopPoint(which, v);
}

// Values above 0.5 switch the loop on, and anything else switches it off.
void CTarn::setMotionLoop(int32_t k, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionTrack[k]->setLoop(v > 0.5f ? 1 : 0);
}

void CTarn::setMotionQuantize(int32_t k, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionTrack[k]->setQuantize(v);
}

void CTarn::setMotionRead(int32_t, float) {}

// The speed is 8 to the power of (2v - 1). For example, v = 0 gives 1/8, v = 0.5 gives 1 and v = 1
// gives 8.
void CTarn::setMotionSpeed(int32_t k, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionTrack[k]->setSpeed(static_cast<float>(std::pow(8.0, 2.0 * v - 1.0)));
}

void CTarn::setMotionRecord(int32_t k, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    if (validTrack(k))
        motionTrack[k]->setRecord(v);
}

// Every track is offered every parameter change, and each track decides for itself whether to use
// it.
void CTarn::feedMotionRecorders(int32_t parameter, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    for (auto* track : motionTrack)
        track->offerParameter(parameter, v);
}

void CTarn::setMotionRecorderOn(float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    motionRecorderOn = v > 0.5f ? 1 : 0;
}

// The formant setters below take the lock and pass the value straight to the formant filter.
void CTarn::setFormantOn(int32_t on)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setOn(on);
}

void CTarn::setFormantMix(float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setMix(v);
}

void CTarn::setFormantResonance(float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setResonance(v);
}

void CTarn::setFormantLfoRate(float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setLfoRate(v);
}

void CTarn::setFormantLfoOn(float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setLfoOn(v);
}

void CTarn::setFormantPointX(int32_t i, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setPointX(i, v);
}

void CTarn::setFormantPointY(int32_t i, float v)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setPointY(i, v);
}

void CTarn::setFormantPoint(int32_t i, float x, float y)
{
    std::lock_guard<EngineLock> lock(engineLock);
    formantFilter->setPoint(i, x, y);
}

void CTarn::clearMotionPlayheads()
{
    std::lock_guard<EngineLock> lock(engineLock);
    for (auto* track : motionTrack)
        track->clearPlayheads();
}

// Only the pointer is kept. recordingStopped writes to index kMotionTracks + slot, so the array
// needs at least 2 × kMotionTracks entries.
void CTarn::setCurveLoopPoints(float* points)
{
    std::lock_guard<EngineLock> lock(engineLock);
    curveLoopPoints = points;
}

// ---------------------------------------------------------------- getters

float CTarn::getMotionQuantize(int32_t k) const { return motionTrack[validTrack(k) && k < 3 ? k : 3]->getQuantize(); }

// An invalid track reads as state 0.
int32_t CTarn::getMotionRecordState(int32_t k) const { return validTrack(k) ? motionTrack[k]->getRecordState() : 0; }

// Returns nullptr for an invalid track.
const float* CTarn::getMotionPlayheads(int32_t k) const
{
    return validTrack(k) ? motionTrack[k]->getPlayheads() : nullptr;
}

// Returns 1 as soon as any track reports changed playheads.
int32_t CTarn::motionDisplayChanged() const
{
    for (const auto* track : motionTrack)
        if (track->playheadsChangedFlag() != 0)
            return 1;
    return 0;
}

int32_t CTarn::takeOverload() { return mixer.takeOverload(); }

// Always returns 1 after writing the radius.
int32_t CTarn::getFormantRadius(float& out) const
{
    out = formantFilter->getRadius();
    return 1;
}

bool CTarn::getFormantPoint(int32_t i, float& x, float& y) { return formantFilter->getPoint(i, x, y); }

// Returns 0 before initialisation and for an index outside 0..kMaxVoices-1.
int32_t CTarn::getVoiceGate(int32_t i) const
{
    if (initialised == 0 || i < 0 || i >= kMaxVoices)
        return 0;
    return voiceGates[i].gate;
}

// ---------------------------------------------------------------- motion-recorder events

void CTarn::recordingStarted(int32_t track)
{
    // The message ints are the message kind, the track and two zeros.
    const int32_t message[AKMessageQueue::kMessageInts] = {MOTION_MSG_STARTED, track, 0, 0};
    queue.push(message);
}

void CTarn::recordingStopped(int32_t track, int32_t parameterIndex, int32_t loopSlot, float loopEnd)
{
    // The loop end is stored only when a table is set and the slot is within 0..kMotionTracks-1.
    if (curveLoopPoints != nullptr && loopSlot >= 0 && loopSlot < kMotionTracks)
        curveLoopPoints[kMotionTracks + loopSlot] = loopEnd;
    const int32_t message[AKMessageQueue::kMessageInts] = {MOTION_MSG_STOPPED, track, parameterIndex, 0};
    queue.push(message);
}
