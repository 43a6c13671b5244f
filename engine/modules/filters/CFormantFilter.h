#pragma once

// Vocal filter: a cursor on a pad of five vowel points blends their formant
// sets by closeness (weights (1 - d^2)^32, normalised), the cursor can rotate
// around the pad centre and be moved per voice, and a bank of five band-pass
// filters at the blended formants shapes the stereo sum.

#include <cstdint>

#include "engine/modules/filters/CFormantBank.h"
#include "engine/modules/filters/CVowelPoint.h"
#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/InputSlots.h"
#include "engine/plumbing/SignalPort.h"

class CFormantFilter
{
public:
    static constexpr int32_t kPoints = 5;
    static constexpr int32_t kModSlots = 32;
    static constexpr int32_t kModX = 1;
    static constexpr int32_t kModY = 2;

    // Setup thread: the bank, the five vowel points at their default places
    // and the cursor at the centre. Allocates nothing.
    CFormantFilter();
    ~CFormantFilter() = default;
    CFormantFilter(const CFormantFilter&) = delete;
    CFormantFilter& operator=(const CFormantFilter&) = delete;

    // Setup thread, serialised with the block.
    void setSampleRate(float rate);
    // Audio thread: one block in place. Switched off the audio passes unchanged.
    void process(float* left, float* right, int32_t count);

    // Routing, serialised with the block. 0 attached, 1 refused.
    int32_t connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId);
    void disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId);

    // Parameter thread. Non-finite values are ignored.
    void setOn(int32_t v) { on = v; }
    void setMix(float v);       // dry/wet 0..1
    void setResonance(float q); // 0..1: 0.505 octave .. 0.005 octave bands
    void setLfoRate(float r);   // cursor rotation, 0.02 r radian per block
    void setLfoOn(float v) { rotating = v > 0.5f ? 1 : 0; }
    // Point i 0-4 is a vowel, any other i the cursor; coordinates clamp to 0..1.
    void setPointX(int32_t i, float v);
    void setPointY(int32_t i, float v);
    void setPoint(int32_t i, float x, float y);
    // Audio thread, every block: voices scanned for modulation, voices sounding.
    void setVoiceCount(int32_t n);
    void setActiveVoices(int32_t n);

    // Editor thread.
    bool getPoint(int32_t i, float& x, float& y);
    float getRadius() const { return radius; }
    // Any thread (inspection): the centre of band k in hertz, the cursor in use.
    float getCentre(int32_t band) const { return bank.getCentre(band); }
    float getModX() const { return modX; }
    float getModY() const { return modY; }

private:
    CVowelPoint* pointAt(int32_t i);
    void updateRadius();
    float modulationSum(const InputSlotsOf<kModSlots> (&inputs)[kMaxVoices]) const;
    void computeWeights();

    int32_t on = 0;
    CFormantBank bank;
    CVowelPoint points[kPoints];
    float weights[kPoints] = {};
    float smoothedWeights[kPoints] = {};
    CVowelPoint cursor;
    float weightSmoothing = 0.9f;
    int32_t voiceCount = 0;
    InputSlotsOf<kModSlots> modXInput[kMaxVoices];
    InputSlotsOf<kModSlots> modYInput[kMaxVoices];
    float cursorX = 0.5f;
    float cursorY = 0.5f;
    float modX = 0.5f;
    float modY = 0.5f;
    int32_t activeVoices = 0;
    float rotationRate = 0.0f;
    float radius = 0.0f;
    float sampleRate = 44100.0f;
    int32_t rotating = 0;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
};
