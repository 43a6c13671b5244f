/*
 * Owns a formant bank, five vowel points at default pad positions and one cursor point. All are
 * created in the constructor and deleted in the destructor. Mix and resonance are clamped to 0..1
 * and passed on to the bank. Point setters reach a vowel point by index, or the cursor for any
 * other index, and then recompute the cursor's distance from the pad centre. X and Y modulation
 * ports sit in fixed per-voice slot arrays, keyed by source id, where -1 marks a free slot.
 */
#include "engine/CFormantFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Default pad positions of the vowels A, E, I, O, U.
constexpr float kDefaultPoints[CFormantFilter::kPoints][2] = {
    {0.5f, 0.1f}, {0.7f, 0.3f}, {0.6f, 0.7f}, {0.4f, 0.7f}, {0.3f, 0.3f}};
}

CFormantFilter::CFormantFilter()
{
    bank = new CFormantBank();
    for (int32_t i = 0; i < kPoints; ++i)
    {
        points[i] = new CVowelPoint();
        points[i]->setVowel(i);
        points[i]->setXY(kDefaultPoints[i][0], kDefaultPoints[i][1]);
        float x = 0.0f;
        float y = 0.0f;
        points[i]->read(x, y);
    }
    cursor = new CVowelPoint();
    for (int32_t v = 0; v < kMaxVoices; ++v)
        for (int32_t s = 0; s < kModSlots; ++s)
            modXId[v][s] = modYId[v][s] = -1;
}

CFormantFilter::~CFormantFilter()
{
    delete cursor;
    for (auto*& p : points)
    {
        delete p;
        p = nullptr;
    }
    delete bank;
}

void CFormantFilter::setSampleRate(float rate)
{
    sampleRate = rate;
    bank->setSampleRate(rate);
}

void CFormantFilter::process(float* left, float* right, int32_t count)
{
    // Placeholder: dry unless switched on, and the bank is dry for now.
    if (on != 0)
        bank->process(left, right, count);
}

int32_t CFormantFilter::connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId)
{
    if (kind != kModX && kind != kModY)
        return 1;
    // An out-of-range voice is moved to the nearest valid voice instead of being refused.
    const int32_t v = std::clamp(voice, 0, kMaxVoices - 1);
    SignalPort** slots = kind == kModX ? modX[v] : modY[v];
    int32_t* ids = kind == kModX ? modXId[v] : modYId[v];
    // The first empty slot takes the port. Duplicate source ids are not checked, and 1 is returned
    // only when all kModSlots slots are taken.
    for (int32_t s = 0; s < kModSlots; ++s)
        if (slots[s] == nullptr)
        {
            slots[s] = port;
            ids[s] = sourceId;
            return 0;
        }
    return 1;
}

void CFormantFilter::disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId)
{
    if (kind != kModX && kind != kModY)
        return;
    const int32_t v = std::clamp(voice, 0, kMaxVoices - 1);
    SignalPort** slots = kind == kModX ? modX[v] : modY[v];
    int32_t* ids = kind == kModX ? modXId[v] : modYId[v];
    // Every slot whose id matches is cleared, so a source attached twice is removed completely.
    for (int32_t s = 0; s < kModSlots; ++s)
        if (ids[s] == sourceId)
        {
            slots[s] = nullptr;
            ids[s] = -1;
        }
}

void CFormantFilter::setMix(float v) { bank->setMix(std::clamp(v, 0.0f, 1.0f)); }

void CFormantFilter::setResonance(float q)
{
    q = std::clamp(q, 0.0f, 1.0f);
    // Higher resonance gives narrower bands: q 0 gives bandwidth 5.05 and q 1 gives 0.05.
    bank->setBandwidth((1.0f - q) * 5.0f + 0.05f);
}

void CFormantFilter::setLfoRate(float r)
{
    rotationRate = r;
    // Precomputes a rotation step of 0.02 * r radians; for example, r 1 gives cos 0.9998 and sin
    // 0.0200.
    rotationCos = std::cos(0.02f * r);
    rotationSin = std::sin(0.02f * r);
}

// Any index outside 0..kPoints-1, negative ones included, selects the cursor.
CVowelPoint* CFormantFilter::pointAt(int32_t i) { return (i >= 0 && i < kPoints) ? points[i] : cursor; }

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

// Unlike the setters, a negative index reads vowel point 0. Only indices of kPoints or more read
// the cursor.
bool CFormantFilter::getPoint(int32_t i, float& x, float& y) { return pointAt(i < 0 ? 0 : i)->read(x, y); }

void CFormantFilter::updateRadius()
{
    // Distance of the cursor from the pad centre (0.5, 0.5); a cursor at (0.8, 0.9) gives
    // sqrt(0.09 + 0.16) = 0.5.
    const float dx = cursor->getX() - 0.5f;
    const float dy = cursor->getY() - 0.5f;
    radius = std::sqrt(dx * dx + dy * dy);
}
