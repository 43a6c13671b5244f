/*
 * Wraps a CTarn engine and one reusable EngineCommand, so each helper sets only the fields its
 * message needs and sends it through handleEngineMessage. Fields set by earlier calls stay in the
 * command. The constructor initialises the engine with the channel count, then sends the sample
 * rate as a separate message. Audio comes either block by block through renderBlock, or through
 * the renderReplacing pull entry in host-sized pieces. playingVoices reads back which voices hold
 * a note.
 */
#pragma once

// A headless engine (44100 Hz unless told otherwise) driven through its
// commands, for the engine tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/CTarn.h"

namespace tarn::test {

class EngineHarness
{
public:
    // init reads the channel count from command.count, so that field is set first. The rate
    // message is sent whether or not init succeeded, and init's result is kept in initResult for
    // tests to check.
    explicit EngineHarness(int32_t channels = 2, float sampleRate = 44100.0f) : engine(std::make_unique<CTarn>())
    {
        command.count = channels;
        initResult = engine->init(command);
        command.sampleRate = sampleRate;
        send(CMD_SAMPLE_RATE);
    }

    CTarn& operator*() { return *engine; }
    CTarn* operator->() { return engine.get(); }

    void send(int32_t type) { engine->handleEngineMessage(command, type); }

    void noteOn(int32_t note, int32_t velocity = 100)
    {
        command.flag = NOTE_EVENT_ON;
        command.note = note;
        command.velocity = velocity;
        send(CMD_NOTE);
    }

    void noteOff(int32_t note)
    {
        command.flag = NOTE_EVENT_OFF;
        command.note = note;
        command.velocity = 0;
        send(CMD_NOTE);
    }

    void voiceMode(int32_t mode, int32_t legato = 0)
    {
        command.keyboardMode = mode;
        command.legatoMode = legato;
        send(CMD_VOICE_MODE);
    }

    void voiceCount(int32_t n)
    {
        // This overwrites the channel count the constructor left in command.count, so any later
        // send that reads count sees the voice count.
        command.count = n;
        send(CMD_VOICE_COUNT);
    }

    void blocks(int32_t n = 1)
    {
        // These are scratch buffers: the audio is thrown away and only the engine's state moves on
        // by n blocks.
        float left[kBlockLength];
        float right[kBlockLength];
        for (int32_t i = 0; i < n; ++i)
            engine->renderBlock(left, right);
    }

    // Renders total samples through the pull entry in host blocks of hostBlock.
    void render(std::vector<float>& left, std::vector<float>& right, int32_t total, int32_t hostBlock)
    {
        left.assign(static_cast<size_t>(total), 0.0f);
        right.assign(static_cast<size_t>(total), 0.0f);
        for (int32_t start = 0; start < total; start += hostBlock)
        {
            // The last host block may be short: a total of 100 at hostBlock 37 asks for 37, then
            // 37, then 26.
            const int32_t wanted = std::min(hostBlock, total - start);
            int32_t done = 0;
            // Each call renders at most one engine block and reports the number of samples written
            // back in count, so one host block can take several calls.
            while (done < wanted)
            {
                int32_t count = wanted - done;
                int32_t more = 0;
                engine->renderReplacing(left.data() + start + done, right.data() + start + done, count, more);
                // A call that writes nothing would otherwise loop forever; the rest of that host
                // block is left at zero.
                if (count == 0)
                    break;
                done += count;
            }
        }
    }

    // Every voice: oscillator 1 saw (width 0.5) at sawLevel and noise at
    // noiseLevel into the mixer, the filter at cutoff and emphasis, both
    // envelopes 1 ms attack, 200 ms decay, full sustain.
    void plainPatch(float sawLevel = 1.0f, float noiseLevel = 0.0f, float cutoffHz = 12000.0f,
                    float emphasisValue = 0.0f)
    {
        voiceMode(KBD_POLY);
        // Every voice keeps its own oscillator, mixer, filter and envelope settings, so all
        // kMaxVoices are set one by one, with command.voice choosing the target.
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            command.voice = v;
            command.sawSwitch = 1;
            command.pulseSwitch = 0;
            command.triangleSwitch = 0;
            command.width = 0.5f;
            send(CMD_OSC1_WAVE);
            // Slot 0 takes the saw level and slot 3 the noise level.
            command.slot = 0;
            command.value = sawLevel;
            send(CMD_MIXER_LEVEL);
            command.slot = 3;
            command.value = noiseLevel;
            send(CMD_MIXER_LEVEL);
            command.cutoff = cutoffHz;
            command.emphasis = emphasisValue;
            send(CMD_FILTER);
            const float stage[6] = {1.0f, 200.0f, 200.0f, 0.0f, 1.0f, 1.0f};
            std::copy(stage, stage + 6, command.stage);
            // Both envelope slots, 0 and 1, get the same stage values.
            for (int32_t e : {0, 1})
            {
                command.slot = e;
                send(CMD_ENVELOPE);
            }
        }
    }

    // The left channel of the next blocks, rendered block by block.
    std::vector<float> renderLeft(int32_t count)
    {
        std::vector<float> out;
        float l[kBlockLength];
        float r[kBlockLength];
        for (int32_t b = 0; b < count; ++b)
        {
            engine->renderBlock(l, r);
            out.insert(out.end(), l, l + kBlockLength);
        }
        return out;
    }

    // Voices 0..n-1 whose note is sounding (positive).
    std::vector<int32_t> playingVoices(int32_t n = kMaxVoices) const
    {
        std::vector<int32_t> voices;
        for (int32_t v = 0; v < n; ++v)
            if (engine->getVoiceNote(v) > 0)
                voices.push_back(v);
        return voices;
    }

    std::unique_ptr<CTarn> engine;
    EngineCommand command;
    // Stays -1 until the constructor stores init's result.
    int32_t initResult = -1;
};

} // namespace tarn::test
