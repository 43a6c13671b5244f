/*
 * Maps a cursor on a unit pad to five formant centres for the bank, once per block. The cursor can
 * rotate about the pad centre at a fixed radius. It is then offset by the average of the per-voice
 * modulation inputs and clamped to the pad. Each vowel point gets a closeness weight; the weights
 * are normalised and smoothed, and each band's centre is the smoothed-weight sum of the points'
 * formants. Finally the bank filters the block.
 */
#include "engine/modules/filters/CFormantFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/tables/VowelTable.h"

namespace {
// Weight of a vowel point: (1 - d^2 + tiny)^32 + tiny, so no weight is ever 0.
constexpr double kWeightFloor = 1e-18;
constexpr double kWeightZero = 1e-27;
// Rotation angle per block for a rotation rate of 1.
constexpr float kRotationStep = 0.02f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
} // namespace

CFormantFilter::CFormantFilter()
{
    static_assert(kPoints == kVowelCount, "one pad point per vowel");
    for (int32_t i = 0; i < kPoints; ++i)
    {
        points[i].setVowel(i);
        points[i].setXY(kVowelTable[i].x, kVowelTable[i].y);
        float x = 0.0f;
        float y = 0.0f;
        points[i].read(x, y);
    }
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        modXInput[v].clear();
        modYInput[v].clear();
    }
}

void CFormantFilter::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    bank.setSampleRate(rate);
}

// Each voice's slots add onto the running total, over the first voiceCount voices only. A
// non-finite total counts as no modulation.
float CFormantFilter::modulationSum(const InputSlotsOf<kModSlots> (&inputs)[kMaxVoices]) const
{
    float sum = 0.0f;
    for (int32_t v = 0; v < voiceCount; ++v)
        sum = inputs[v].sum(sum);
    return std::isfinite(sum) ? sum : 0.0f;
}

void CFormantFilter::computeWeights()
{
    double w[kPoints];
    double total = 0.0;
    for (int32_t j = 0; j < kPoints; ++j)
    {
        const double dx = static_cast<double>(modX) - clamp01(points[j].getX());
        const double dy = static_cast<double>(modY) - clamp01(points[j].getY());
        const double d2 = dx * dx + dy * dy;
        // Every term stays at least 1e-18, so total is never 0. The power sharpens closeness: d^2
        // = 0 gives about 1, while d^2 = 0.5 gives 0.5^32, about 2.3e-10, so the nearest point
        // takes almost all the weight.
        w[j] = std::pow(1.0 - d2 + kWeightFloor, 32) + kWeightFloor;
        if (std::fabs(w[j]) <= kWeightZero)
            w[j] = 0.0;
        total += w[j];
    }
    for (int32_t j = 0; j < kPoints; ++j)
        weights[j] = static_cast<float>(w[j] / total);
}

void CFormantFilter::process(float* left, float* right, int32_t count)
{
    // When switched off, the cursor goes back to its last computed place and the audio is left
    // untouched.
    if (on == 0)
    {
        cursor.setXY(cursorX, cursorY);
        updateRadius();
        return;
    }

    float x = 0.5f;
    float y = 0.5f;
    cursor.read(x, y);
    cursorX = x;
    cursorY = y;
    float u = cursorX - 0.5f;
    float v = cursorY - 0.5f;
    if (rotating != 0)
    {
        u = u * rotationCos - v * rotationSin;
        v = u * rotationSin + v * rotationCos;
    }
    const float d = std::sqrt(u * u + v * v);
    // Rescaling to the stored radius keeps the cursor at its distance from the centre while
    // rotation moves it. A cursor exactly at the centre stays there. For example, radius 0.3 with
    // the cursor at (0.8, 0.5) gives d = 0.3 and scale 1.
    const float scale = d > 0.0f ? radius / d : 1.0f;
    cursor.setXY(clamp01(0.5f + u * scale), clamp01(0.5f + v * scale));
    cursorX = cursor.getX();
    cursorY = cursor.getY();
    updateRadius();

    modX = cursorX;
    modY = cursorY;
    // The sum runs over voiceCount voices but is divided by the number of sounding voices, so the
    // offset is an average over the voices sounding.
    if (activeVoices > 0)
    {
        modX += modulationSum(modXInput) / static_cast<float>(activeVoices);
        modY += modulationSum(modYInput) / static_cast<float>(activeVoices);
    }
    modX = clamp01(modX);
    modY = clamp01(modY);

    computeWeights();
    for (int32_t k = 0; k < CFormantBank::kBands; ++k)
    {
        float hertz = 0.0f;
        for (int32_t j = 0; j < kPoints; ++j)
        {
            // Weights are smoothed once per block, during the first band only. Starting from 0,
            // the smoothed weights sum to 0.9 after the first block, so the centres then sit at
            // 90% of the blend.
            if (k == 0)
                smoothedWeights[j] += (weights[j] - smoothedWeights[j]) * weightSmoothing;
            hertz += smoothedWeights[j] * points[j].getFormants()[k];
        }
        bank.setCentre(k, hertz);
    }
    bank.process(left, right, count);
}

int32_t CFormantFilter::connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId)
{
    if (kind != kModX && kind != kModY)
        return 1;
    const int32_t v = clampVoice(voice);
    InputSlotsOf<kModSlots>& inputs = kind == kModX ? modXInput[v] : modYInput[v];
    return inputs.attach(port, sourceId);
}

void CFormantFilter::disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId)
{
    if (kind != kModX && kind != kModY)
        return;
    const int32_t v = clampVoice(voice);
    InputSlotsOf<kModSlots>& inputs = kind == kModX ? modXInput[v] : modYInput[v];
    inputs.detach(sourceId);
}

void CFormantFilter::setMix(float v) { bank.setMix(v); }

void CFormantFilter::setResonance(float q)
{
    if (!std::isfinite(q))
        return;
    q = std::clamp(q, 0.0f, 1.0f);
    // q = 0 gives 5.05 tenths of an octave and q = 1 gives 0.05. The bank applies the new width at
    // its next centre update.
    bank.setBandwidth((1.0f - q) * 5.0f + 0.05f);
}

void CFormantFilter::setLfoRate(float r)
{
    if (!std::isfinite(r))
        return;
    rotationRate = r;
    // r = 1 turns the cursor 0.02 rad, about 1.15 degrees, per block.
    rotationCos = std::cos(kRotationStep * r);
    rotationSin = std::sin(kRotationStep * r);
}

void CFormantFilter::setVoiceCount(int32_t n) { voiceCount = std::clamp(n, 0, kMaxVoices); }

void CFormantFilter::setActiveVoices(int32_t n) { activeVoices = std::clamp(n, 0, kMaxVoices); }

CVowelPoint* CFormantFilter::pointAt(int32_t i) { return (i >= 0 && i < kPoints) ? &points[i] : &cursor; }

void CFormantFilter::setPointX(int32_t i, float v)
{
    pointAt(i)->setX(v);
    updateRadius();
}

void CFormantFilter::setPointY(int32_t i, float v)
{
    pointAt(i)->setY(v);
    updateRadius();
}

void CFormantFilter::setPoint(int32_t i, float x, float y)
{
    pointAt(i)->setXY(x, y);
    updateRadius();
}

// A negative index reads point 0 here, whereas the setters map it to the cursor.
bool CFormantFilter::getPoint(int32_t i, float& x, float& y) { return pointAt(i < 0 ? 0 : i)->read(x, y); }

void CFormantFilter::updateRadius()
{
    const float dx = cursor.getX() - 0.5f;
    const float dy = cursor.getY() - 0.5f;
    radius = std::sqrt(dx * dx + dy * dy);
}
