// Notes, voice assignment, gating and the arpeggiator. All of it runs inside
// the engine's serialisation: at the start of a block, or from a command that
// plays out a full note FIFO.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/CTarn.h"
#include "engine/tables/NoteFrequencyTable.h"

namespace {
// Note-offs are clamped into 21..127. 127 is also the top that arpNote folds down to and that
// repairVoice accepts for glide positions.
constexpr int32_t kLowestNote = 21;
constexpr int32_t kHighestNote = 127;

// A logistic-map value usable as a fraction: never exactly 0 or 1.
double usableFraction(double x)
{
    // Exact 0 and 1 are nudged inward, so a random pick that scales by count never lands on its
    // ends purely through x.
    if (x == 0.0)
        return 1e-6;
    if (x == 1.0)
        return 0.999999;
    return x;
}
} // namespace

void CTarn::flushNoteQueue()
{
    // The note FIFO is played out under engineLock, and only once init has succeeded.
    std::lock_guard<EngineLock> lock(engineLock);
    if (initialised != 0)
        drainNotes();
}

void CTarn::drainNotes()
{
    NoteFifo::Entry e{};
    // Entries are handled in FIFO order until the queue is empty. An all-notes-off entry becomes
    // noteOff with note -1.
    while (noteFifo.pop(e))
    {
        if (e.kind == NoteFifo::kNoteOn)
            noteOn(e.note, e.velocity);
        else if (e.kind == NoteFifo::kAllNotesOff)
            noteOff(-1, e.velocity);
        else
            noteOff(e.note, e.velocity);
    }
}

void CTarn::noteOn(int32_t note, int32_t velocity)
{
    // pressedBefore tells a first key of a chord from a later one. startNote keeps the previous
    // reference note so the new voice can glide from it.
    const int32_t pressedBefore = arp.pressedCount;
    ++arp.pressedCount;
    const int32_t startNote = referenceNote;
    // A key outside the chord window starts a new chord and becomes the reference note. If no key
    // was down and hold is 0 or 2, the arpeggiator is set to restart on its next step.
    if (blocksSinceNoteOn > chordWindowBlocks)
    {
        referenceNote = note;
        blocksSinceNoteOn = 0;
        if (pressedBefore == 0 && (arp.arpHold == 0 || arp.arpHold == 2))
        {
            arp.restartPending = 1;
            arp.stepAccumulator = arp.arpPeriodMs;
        }
    }
    if (arp.arpOn == 0)
    {
        assignVoice(note, velocity, keyboardMode, startNote);
        return;
    }
    if (arp.arpHold == 2)
    {
        // The first key of a new chord, with no key down, replaces the latched chord.
        if (blocksSinceNoteOn == 0 && pressedBefore == 0)
        {
            dropAllVoices();
            arp.clearLists();
        }
        // In latch mode each key inside the window also advances blocksSinceNoteOn, so keys after
        // the first do not clear the latched list again.
        if (blocksSinceNoteOn <= chordWindowBlocks)
            ++blocksSinceNoteOn;
    }
    // A key already in the lists, even one marked released by a negative value, gets its sign
    // restored instead of being inserted twice.
    bool inSorted = false;
    for (int32_t i = 0; i < arp.arpNoteCount; ++i)
    {
        if (std::abs(arp.sortedNotes[i]) == note)
        {
            arp.sortedNotes[i] = note;
            arp.sortedVelocities[i] = std::abs(arp.sortedVelocities[i]);
            inSorted = true;
        }
        if (std::abs(arp.playedNotes[i]) == note)
        {
            arp.playedNotes[i] = note;
            arp.playedVelocities[i] = std::abs(arp.playedVelocities[i]);
        }
    }
    if (inSorted)
        return;
    arpInsert(note, velocity);
}

void CTarn::arpInsert(int32_t note, int32_t velocity)
{
    // The sorted list stays ascending by absolute note, and the played list keeps press order.
    // Inserting 52 into 48, 55, 60 gives at = 1, shifts 55 and 60 up, and appends 52 at played
    // index 3.
    const int32_t count = arp.arpNoteCount;
    int32_t at = count;
    for (int32_t i = 0; i < count; ++i)
        if (std::abs(arp.sortedNotes[i]) > note)
        {
            at = i;
            break;
        }
    if (at < count)
    {
        // Unless the played order is being stepped (mode 4), a step at or past the insert point
        // moves up one, so the arpeggiator stays on the same note.
        if (arp.latchedMode != 4 && arp.arpStep >= at)
            ++arp.arpStep;
        // With the lists full the highest note drops out of the sorted list.
        const int32_t last = std::min(count, ArpeggiatorState::kMaxNotes - 1);
        for (int32_t i = last; i > at; --i)
        {
            arp.sortedNotes[i] = arp.sortedNotes[i - 1];
            arp.sortedVelocities[i] = arp.sortedVelocities[i - 1];
        }
        arp.sortedNotes[at] = note;
        arp.sortedVelocities[at] = velocity;
    }
    else if (count < ArpeggiatorState::kMaxNotes)
    {
        arp.sortedNotes[count] = note;
        arp.sortedVelocities[count] = velocity;
    }
    // With the lists full the count stays at kMaxNotes, and the new note overwrites the last
    // played slot.
    arp.arpNoteCount = std::min(count + 1, ArpeggiatorState::kMaxNotes);
    arp.playedNotes[arp.arpNoteCount - 1] = note;
    arp.playedVelocities[arp.arpNoteCount - 1] = velocity;
}

void CTarn::noteOff(int32_t note, int32_t)
{
    // A negative note releases everything. It zeroes the key count, frees every voice and, with
    // the arpeggiator on, empties its lists and schedules a restart.
    if (note < 0)
    {
        arp.pressedCount = 0;
        releaseNote(-1);
        if (arp.arpOn != 0)
        {
            arp.clearLists();
            arp.restartPending = 1;
            arp.stepAccumulator = arp.arpPeriodMs;
        }
        return;
    }
    arp.pressedCount = std::max(arp.pressedCount - 1, 0);
    note = std::clamp(note, kLowestNote, kHighestNote);
    if (arp.arpOn == 0)
    {
        releaseNote(note);
        return;
    }
    // With any hold mode the arpeggiator keeps released keys in its lists.
    if (arp.arpHold != 0)
        return;
    for (int32_t i = 0; i < arp.arpNoteCount; ++i)
    {
        if (arp.sortedNotes[i] == note)
        {
            // Released arpeggiator notes are negated, note and velocity alike, rather than
            // removed. arpeggiatorStep releases and removes them at its next step, so the current
            // step finishes.
            arp.sortedNotes[i] = -note;
            arp.sortedVelocities[i] = -arp.sortedVelocities[i];
        }
        if (arp.playedNotes[i] == note)
        {
            arp.playedNotes[i] = -note;
            arp.playedVelocities[i] = -arp.playedVelocities[i];
        }
    }
}

void CTarn::fillVelocity(int32_t voice)
{
    float* data = velocityPort[voice].data;
    // The fill covers the history as well as the block, so the velocity port reads as a constant
    // level with no ramp from the previous note.
    if (data != nullptr)
        std::fill(data - historyLength, data + blockLength, voiceVelocity[voice]);
}

void CTarn::repairVoice(int32_t voice)
{
    bool repaired = false;
    for (COscillator& osc : oscillator)
        repaired = osc.repairVoice(voice) || repaired;
    repaired = mixer.repairVoice(voice) || repaired;
    repaired = filter.repairVoice(voice) || repaired;
    repaired = amplifier.repairVoice(voice) || repaired;
    repaired = envelope[0].repairVoice(voice) || repaired;
    repaired = envelope[1].repairVoice(voice) || repaired;
    if (!std::isfinite(glidePosition[voice]) || glidePosition[voice] < 0.0f
        || glidePosition[voice] > static_cast<float>(kHighestNote))
    {
        // A glide position that is NaN, infinite or outside 0..127 snaps to the voice's note. A
        // released voice holds a negative note, so it snaps to 0.
        glidePosition[voice] = static_cast<float>(std::clamp(voiceNote[voice], 0, kHighestNote));
        repaired = true;
    }
    if (repaired)
        voiceRepairs.fetch_add(1, std::memory_order_relaxed);
}

void CTarn::gateVoice(int32_t note, int32_t voice, int32_t startedFree)
{
    repairVoice(voice);
    voicePitch[voice] = NoteFrequencyTable[std::clamp(note, 0, kHighestNote)];
    fillVelocity(voice);
    // Pressure held before the key went down counts from its first block.
    pressure[voice] = pressureTarget[voice] = channelPressure;
    random.next(sampleHold1[voice], sampleHold2[voice]);
    VoiceGate& g = voiceGates[voice];
    // A voice still gated, or still releasing, is marked for retrigger rather than started from
    // rest.
    if (g.gate == 1 || g.release == 1)
        g.retrigger = 1;
    // A voice that was stolen rather than free is gated as legato.
    g.legato = 1 - startedFree;
    g.gate = 1;
    // The glide step is 127 divided by glideTime20.
    voiceGlideStep[voice] = 127.0f / glideTime20;
}

void CTarn::retuneVoice(int32_t note, int32_t voice)
{
    // The voice is retuned without touching its gate, which mono legato and note hand-over depend
    // on.
    voiceNote[voice] = note;
    voicePitch[voice] = NoteFrequencyTable[std::clamp(note, 0, kHighestNote)];
    fillVelocity(voice);
    voiceGlideStep[voice] = 127.0f / glideTime20;
}

void CTarn::releaseVoice(int32_t voice)
{
    // Negating the note frees the voice and remembers its last note, which KBD_REUSE matches as
    // -note.
    if (voiceNote[voice] > 0)
        voiceNote[voice] = -voiceNote[voice];
    voiceGates[voice] = VoiceGate{0, 0, 0, 1};
}

void CTarn::dropAllVoices()
{
    heldCount = activeCount = 0;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        releaseVoice(v);
    std::fill(std::begin(heldNotes), std::end(heldNotes), -1);
}

void CTarn::assignVoice(int32_t note, int32_t velocity, int32_t mode, int32_t startNote)
{
    // Velocity is clamped into the table, so out-of-range values map to the end entries.
    const float v = VelocityTable[std::clamp(velocity, 0, kVelocityCount - 1)];
    const int32_t n = voiceCount;

    // A note held already: gate its voice again.
    int32_t seen = 0;
    bool held = false;
    // The scan stops once heldCount notes have been seen, skipping empty (-1) slots.
    for (int32_t i = 0; i < 128 && seen < heldCount; ++i)
    {
        if (heldNotes[i] == -1)
            continue;
        ++seen;
        if (heldNotes[i] == note)
        {
            held = true;
            break;
        }
    }
    // A repeated key regates whichever voice still plays it, as legato, and takes no new slot or
    // voice.
    if (held)
    {
        for (int32_t voice = 0; voice < n; ++voice)
            if (voiceNote[voice] == note)
            {
                gateVoice(note, voice, 0);
                break;
            }
        return;
    }
    // The note takes the first empty held slot. If all 128 slots are in use it is not recorded and
    // heldCount stays the same.
    for (int32_t i = 0; i < 128; ++i)
        if (heldNotes[i] == -1)
        {
            heldNotes[i] = note;
            ++heldCount;
            break;
        }

    auto start = [&](int32_t voice, int32_t startedFree, bool glideFromStart) {
        voiceNote[voice] = note;
        voiceVelocity[voice] = v;
        gateVoice(note, voice, startedFree);
        if (glideFromStart && startNote > 0)
            glidePosition[voice] = static_cast<float>(startNote);
    };

    switch (mode)
    {
    case KBD_RANDOM:
    {
        // Only free voices are candidates. For example, 3 free voices and x = 0.7 give pick 2.
        // With none free the note sounds nowhere, though it stays in the held slots.
        int32_t freeVoices[kMaxVoices];
        int32_t freeCount = 0;
        for (int32_t voice = 0; voice < n; ++voice)
            if (voiceNote[voice] < 0)
                freeVoices[freeCount++] = voice;
        if (freeCount == 0)
            return;
        const double x = usableFraction(stepChaos());
        chaos = x;
        const int32_t pick = std::min(static_cast<int32_t>(freeCount * x), freeCount - 1);
        ++activeCount;
        start(freeVoices[pick], 1, true);
        return;
    }
    case KBD_POLY:
    {
        int32_t voice = -1;
        int32_t startedFree = 1;
        for (int32_t k = 1; k <= n; ++k)
        {
            // The search starts one past the last voice used. If no voice is free, that next voice
            // is stolen and gated as legato.
            const int32_t candidate = (roundRobinVoice + k) % n;
            if (voiceNote[candidate] < 0)
            {
                voice = candidate;
                break;
            }
        }
        if (voice >= 0)
            ++activeCount;
        else
        {
            voice = (roundRobinVoice + 1) % n;
            startedFree = 0;
        }
        start(voice, startedFree, true);
        roundRobinVoice = voice;
        return;
    }
    case KBD_REUSE:
    case KBD_FIRST_FREE:
    {
        int32_t voice = -1;
        // Reuse first looks for the voice whose last, released note was this one, and otherwise
        // takes the lowest free voice. With none free, the last voice is stolen.
        if (mode == KBD_REUSE)
            for (int32_t k = 0; k < n && voice < 0; ++k)
                if (voiceNote[k] == -note)
                    voice = k;
        for (int32_t k = 0; k < n && voice < 0; ++k)
            if (voiceNote[k] < 0)
                voice = k;
        int32_t startedFree = 1;
        if (voice >= 0)
            ++activeCount;
        else
        {
            voice = n - 1;
            startedFree = 0;
        }
        start(voice, startedFree, false);
        return;
    }
    case KBD_LOW:
    case KBD_HIGH:
    case KBD_LAST:
    {
        // In the mono modes every voice plays the same note. Low-note priority ignores a key above
        // the sounding note, and high-note priority ignores one at or below it.
        const bool first = mode == KBD_LAST ? activeCount == 0 : activeCount < 1;
        if (first)
            activeCount = 1;
        else if (mode == KBD_LOW || mode == KBD_HIGH)
        {
            int32_t highest = voiceNote[0];
            int32_t lowest = voiceNote[0];
            for (int32_t k = 1; k < n; ++k)
            {
                highest = std::max(highest, voiceNote[k]);
                lowest = std::min(lowest, voiceNote[k]);
            }
            if (mode == KBD_LOW && note > highest)
                return;
            if (mode == KBD_HIGH && note <= lowest)
                return;
        }
        for (int32_t voice = 0; voice < n; ++voice)
        {
            voiceNote[voice] = note;
            voiceVelocity[voice] = v;
            // With legato mode 1, keys after the first only retune the voices, and the first key
            // sets the glide position to its own note so it does not glide.
            if (legatoMode == 0 || first)
                gateVoice(note, voice, first ? 1 : 0);
            else
                retuneVoice(note, voice);
            if (legatoMode == 1 && first)
                glidePosition[voice] = static_cast<float>(note);
        }
        roundRobinVoice = 0;
        return;
    }
    default: return;
    }
}

void CTarn::releaseNote(int32_t note)
{
    // A negative note frees every voice and clears every held slot.
    if (note < 0)
    {
        dropAllVoices();
        return;
    }
    const int32_t n = voiceCount;
    auto freeSlots = [this, note]() {
        for (int32_t i = 0; i < 128; ++i)
            if (heldNotes[i] == note)
            {
                heldNotes[i] = -1;
                heldCount = std::max(heldCount - 1, 0);
            }
    };

    // When each held note has its own voice, the released note's voices are simply freed.
    if (heldCount == activeCount)
    {
        freeSlots();
        for (int32_t voice = 0; voice < n; ++voice)
            if (voiceNote[voice] == note)
            {
                releaseVoice(voice);
                activeCount = std::max(activeCount - 1, 0);
            }
        return;
    }

    bool played = false;
    for (int32_t voice = 0; voice < n; ++voice)
        played = played || voiceNote[voice] == note;
    // A held note that no voice plays only gives up its slot.
    if (!played)
    {
        freeSlots();
        return;
    }

    // Hand the voices to a held note that has none: the highest in high-note
    // priority, the lowest otherwise.
    for (int32_t i = 0; i < 128; ++i)
        if (heldNotes[i] == note)
            heldNotes[i] = -1;
    // The replacement is a held note that no voice plays: the highest one under high-note
    // priority, otherwise the lowest. For example, with 60 and 64 unvoiced, KBD_LOW picks 60.
    int32_t replacement = -1;
    for (int32_t i = 0; i < 128; ++i)
    {
        const int32_t candidate = heldNotes[i];
        if (candidate < 0)
            continue;
        bool voiced = false;
        for (int32_t voice = 0; voice < n && !voiced; ++voice)
            voiced = voiceNote[voice] == candidate;
        if (voiced)
            continue;
        if (replacement < 0 || (keyboardMode == KBD_HIGH ? candidate > replacement : candidate < replacement))
            replacement = candidate;
    }
    heldCount = std::max(heldCount - 1, 0);
    for (int32_t voice = 0; voice < n; ++voice)
    {
        if (voiceNote[voice] != note)
            continue;
        // Only a positive replacement note is handed over.
        if (replacement > 0)
            retuneVoice(replacement, voice);
        else
        {
            // Counts out of step: nothing to hand over, so the voice is released.
            releaseVoice(voice);
            activeCount = std::max(activeCount - 1, 0);
        }
    }
}

// ---------------------------------------------------------------- arpeggiator

int32_t CTarn::arpNote(int32_t note, int32_t octave)
{
    // Octaves above the keyboard fold back down so the pitch table is never overrun.
    int32_t n = note + octave * 12;
    // For example, note 120 one octave up gives 132, which folds to 120.
    while (n > kHighestNote)
        n -= 12;
    return n;
}

void CTarn::arpRemoveReleased()
{
    auto removeFrom = [this](int32_t* notes, int32_t* velocities, bool adjustStep) {
        int32_t count = arp.arpNoteCount;
        for (int32_t i = 0; i < count;)
        {
            // Entries of -1 are empty padding and stay put. Only released notes, which are below
            // -1, are removed, and the tail is refilled with -1.
            if (notes[i] >= -1)
            {
                ++i;
                continue;
            }
            for (int32_t k = i; k < count - 1; ++k)
            {
                notes[k] = notes[k + 1];
                velocities[k] = velocities[k + 1];
            }
            --count;
            notes[count] = -1;
            velocities[count] = -1;
            // The step is moved back only in the list being stepped, so it keeps pointing at the
            // same note after a removal.
            if (adjustStep && i <= arp.arpStep)
                arp.arpStep = std::max(arp.arpStep - 1, 0);
        }
        return count;
    };
    const int32_t sortedCount = removeFrom(arp.sortedNotes, arp.sortedVelocities, arp.latchedMode != 4);
    const int32_t playedCount = removeFrom(arp.playedNotes, arp.playedVelocities, arp.latchedMode == 4);
    // The two lists can differ in length after a full-list insert, so the larger count is kept.
    arp.arpNoteCount = std::max(sortedCount, playedCount);
}

void CTarn::arpeggiatorStep()
{
    // With no notes the timer is preloaded to one full period. The next note then plays at the
    // first block where the accumulator passes the period.
    if (arp.arpNoteCount < 1)
    {
        arp.stepAccumulator = arp.arpPeriodMs;
        arp.restartPending = 1;
        return;
    }
    // Time accrues per block, and the overshoot carries into the next period. At 1.451 ms per
    // block and a 100 ms period, a step fires on the 69th block.
    arp.stepAccumulator += arp.msPerBlock;
    if (!(arp.stepAccumulator > arp.arpPeriodMs))
        return;
    arp.stepAccumulator -= arp.arpPeriodMs;

    // Voices of released notes are freed at the current octave before the lists are compacted.
    for (int32_t i = 0; i < arp.arpNoteCount; ++i)
        if (arp.sortedNotes[i] < -1)
            releaseNote(arpNote(-arp.sortedNotes[i], arp.currentOctave));
    arpRemoveReleased();
    if (arp.arpNoteCount == 0)
    {
        arp.restartPending = 1;
        return;
    }
    const int32_t count = arp.arpNoteCount;
    arp.arpStep = std::clamp(arp.arpStep, 0, count - 1);

    const int32_t last = arp.latchedMode == 4 ? arp.playedNotes[arp.arpStep] : arp.sortedNotes[arp.arpStep];
    // The note the previous step started is released before the next one sounds.
    if (last != -1)
        releaseNote(arpNote(std::abs(last), arp.currentOctave));

    // The mode is latched here, so a mode change mid-step only affects which list later insertions
    // and removals adjust.
    arp.latchedMode = arp.arpMode;
    const bool restarting = arp.restartPending != 0;
    if (restarting)
    {
        arp.arpStep = 0;
        arp.descending = 0;
        arp.currentRepeat = 0;
        arp.currentOctave = 0;
    }
    const int32_t octaves = std::max(arp.arpOctaves, 1);
    auto endOfRun = [&]() {
        if (!restarting)
            ++arp.currentRepeat;
        if (arp.currentRepeat >= arp.arpRepeats)
        {
            arp.currentRepeat = 0;
            if (!restarting && ++arp.currentOctave >= octaves)
                arp.currentOctave = 0;
        }
    };

    switch (arp.arpMode)
    {
    // Modes 0 and 4 step upward through the sorted list and the played list respectively. Each
    // wrap counts a repeat, and after arpRepeats repeats the octave moves up.
    case 0:
    case 4:
        if (!restarting)
            ++arp.arpStep;
        if (arp.arpStep >= count)
        {
            arp.arpStep = 0;
            endOfRun();
        }
        break;
    case 1:
        // Stepping down from a restart at 0 wraps to the top note at the highest octave.
        if (--arp.arpStep < 0)
        {
            arp.arpStep = count - 1;
            if (restarting)
                arp.currentOctave = octaves - 1;
            if (!restarting)
                ++arp.currentRepeat;
            if (arp.currentRepeat >= arp.arpRepeats)
            {
                arp.currentRepeat = 0;
                if (--arp.currentOctave < 0)
                    arp.currentOctave = octaves - 1;
            }
        }
        break;
    case 2:
        // Up-down with 3 notes plays steps 0, 1, 2, 1, 0, 1, 2. With 2 notes it alternates 0, 1,
        // and each return to 0 ends a run.
        if (arp.descending == 0)
        {
            if (!restarting)
                ++arp.arpStep;
            if (arp.arpStep >= count)
            {
                arp.descending = 1;
                arp.arpStep = count - 2;
                if (arp.arpStep <= 0)
                {
                    arp.arpStep = 0;
                    arp.descending = 0;
                    endOfRun();
                }
            }
        }
        else if (--arp.arpStep <= 0)
        {
            arp.arpStep = 0;
            arp.descending = 0;
            endOfRun();
        }
        break;
    case 3:
    {
        const double x = usableFraction(stepChaos());
        chaos = x;
        ++arp.currentRepeat;
        // For example, 4 notes and x = 0.4 give 3 × 0.4 + 0.5 = 1.7, which truncates to step 1.
        arp.arpStep = static_cast<int32_t>((count - 1) * x + 0.5);
        if (arp.currentRepeat >= arp.arpRepeats)
        {
            arp.currentRepeat = 0;
            if (++arp.currentOctave >= octaves)
                arp.currentOctave = 0;
        }
        break;
    }
    default: return;
    }
    arp.restartPending = 0;

    arp.arpStep = std::clamp(arp.arpStep, 0, count - 1);
    const int32_t note = arp.arpMode == 4 ? arp.playedNotes[arp.arpStep] : arp.sortedNotes[arp.arpStep];
    const int32_t velocity = arp.arpMode == 4 ? arp.playedVelocities[arp.arpStep] : arp.sortedVelocities[arp.arpStep];
    // Entries still marked released, or with a non-positive velocity, are skipped for this step.
    // The note is played through assignVoice in the current keyboard mode.
    if (note > 0 && velocity > 0)
        assignVoice(arpNote(note, arp.currentOctave), velocity, keyboardMode, referenceNote);
}
