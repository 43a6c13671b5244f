#pragma once

// Vocal filter: a cursor on a pad of five vowel points blends their formant
// sets by distance; the cursor can rotate and be modulated per voice, and a
// bank of band-pass filters shapes the stereo sum.

#include <cstdint>

#include "engine/CFormantBank.h"
#include "engine/CVowelPoint.h"
#include "engine/EngineConstants.h"
#include "engine/SignalPort.h"

class CFormantFilter
{
public:
    static constexpr int32_t kPoints = 5;
    static constexpr int32_t kModSlots = 32;
    static constexpr int32_t kModX = 1;
    static constexpr int32_t kModY = 2;

    // Setup thread: creates the bank, the points and the cursor.
    CFormantFilter();
    ~CFormantFilter();
    CFormantFilter(const CFormantFilter&) = delete;
    CFormantFilter& operator=(const CFormantFilter&) = delete;

    void setSampleRate(float rate);
    // Audio thread: one block in place.
    void process(float* left, float* right, int32_t count);

    // Routing, serialised with the block. 0 attached, 1 refused.
    int32_t connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId);
    void disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId);

    // Parameter thread.
    void setOn(int32_t v) { on = v; }
    void setMix(float v);
    void setResonance(float q);
    void setLfoRate(float r);
    void setLfoOn(float v) { rotating = v > 0.5f ? 1 : 0; }
    void setPointX(int32_t i, float v);
    void setPointY(int32_t i, float v);
    void setPoint(int32_t i, float x, float y);
    // Audio thread, every block.
    void setVoiceCount(int32_t n) { voiceCount = n; }
    void setActiveVoices(int32_t n) { activeVoices = n; }

    // Editor thread.
    bool getPoint(int32_t i, float& x, float& y);
    float getRadius() const { return radius; }

private:
    CVowelPoint* pointAt(int32_t i);
    void updateRadius();

    int32_t on = 0;
    CFormantBank* bank = nullptr;
    CVowelPoint* points[kPoints] = {};
    float weights[kPoints] = {};
    float smoothedWeights[kPoints] = {};
    CVowelPoint* cursor = nullptr;
    float weightSmoothing = 0.9f;
    int32_t voiceCount = 0;
    SignalPort* modX[kMaxVoices][kModSlots] = {};
    int32_t modXId[kMaxVoices][kModSlots] = {};
    SignalPort* modY[kMaxVoices][kModSlots] = {};
    int32_t modYId[kMaxVoices][kModSlots] = {};
    float cursorX = 0.5f;
    float cursorY = 0.5f;
    int32_t activeVoices = 0;
    float rotationRate = 0.0f;
    float radius = 0.0f;
    float sampleRate = 44100.0f;
    int32_t rotating = 0;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
};
