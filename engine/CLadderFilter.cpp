#include "engine/CLadderFilter.h"

#include "engine/FastAtan.h"
#include "engine/FiniteOr.h"
#include "engine/LogisticMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr int32_t kSemitoneSize = 241;
constexpr int32_t kSemitoneCentre = 120;
constexpr int32_t kModHistory = 2;
constexpr float kMinCutoff = 10.0f;
constexpr float kMaxEmphasis = 4.0f;
// Semitones per unit of the envelope input at full contour, and of the cutoff slots.
constexpr float kContourRange = 108.0f;
// Largest cutoff modulation handled (semitones); beyond it the table's ends apply.
constexpr float kModLimit = 240.0f;

} // namespace

CLadderFilter::CLadderFilter() = default;

CLadderFilter::~CLadderFilter() { freeBuffers(); }

int32_t CLadderFilter::init(ModuleMessage& message, int32_t, float rate)
{
    freeBuffers();
    voiceCount = kMaxVoices;
    const ModuleGeometry geometry = ModuleGeometry::of(message);
    blockLength = geometry.blockLength;
    historyLength = std::max(geometry.historyLength, kModHistory);
    bufferLength = historyLength + blockLength;
    inverseBlockLength = 1.0f / static_cast<float>(blockLength);
    setSampleRate(rate > 0.0f ? rate : 44100.0f);
    tables = &LadderTables::standard();

    modStore = new (std::nothrow) float[static_cast<size_t>(kGroup) * bufferLength]();
    noiseStore = new (std::nothrow) double[static_cast<size_t>(kGroup) * blockLength]();
    if (modStore == nullptr || noiseStore == nullptr)
        return freeBuffers(), 1;
    for (int32_t lane = 0; lane < kGroup; ++lane)
        laneMod[lane] = modStore + static_cast<size_t>(lane) * bufferLength + kModHistory;
    semitoneTable = message.semitoneTable;
    if (semitoneTable == nullptr || message.semitoneTableSize != kSemitoneSize)
    {
        ownedSemitone = new (std::nothrow) float[kSemitoneSize];
        if (ownedSemitone == nullptr)
            return freeBuffers(), 1;
        for (int32_t i = 0; i < kSemitoneSize; ++i)
            ownedSemitone[i] = static_cast<float>(std::pow(2.0, (i - kSemitoneCentre) / 12.0));
        semitoneTable = ownedSemitone;
    }
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        outputBuffer[v] = new (std::nothrow) float[bufferLength]();
        if (outputBuffer[v] == nullptr)
            return freeBuffers(), 1;
        outputPort[v] = SignalPort::signal(outputBuffer[v] + historyLength, historyLength, blockLength, 0);
        emphasis[v] = 1.0f;
        smoothCutoff[v] = 1000.0f;
        cutoffBase[v] = 1000.0f;
        voiceState[v] = previousState[v] = VOICE_IDLE;
        modInput[v] = envelopeInput[v] = audioInput[v] = nullptr;
        cutoffSlots[v].clear();
        emphasisSlots[v].clear();
        lastMod[v] = 0.0f;
        contourDepth[v] = modDepth[v] = 0.0f;
        resetLadder(v);
    }
    hasConsumer = clearRequest = consumerCount = 0;
    noiseValue = 0.1;
    driftValue = 0.1;
    driftWalk = 0.0f;
    driftDepth = 1.0f;
    driftRate = 2e-6f;
    return 0;
}

void CLadderFilter::setSampleRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    samplePeriod = 1.0f / rate;
}

void CLadderFilter::setTables(const LadderTables* replacement)
{
    tables = replacement != nullptr ? replacement : &LadderTables::standard();
}

int32_t CLadderFilter::params(ModuleMessage& message, int32_t code)
{
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case 3:
        cutoffBase[v] = std::max(finiteOr(message.cutoff, kMinCutoff), kMinCutoff);
        emphasis[v] = std::min(finiteOr(message.emphasis, 0.0f), kMaxEmphasis);
        break;
    case 4:
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && outputBuffer[v] != nullptr)
            std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
        voiceState[v] = message.state;
        break;
    case 6: contourDepth[v] = kContourRange * finiteOr(message.value, 0.0f); break;
    case 7: modDepth[v] = -60.0f * finiteOr(message.value, 0.0f); break;
    case 8: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case 9: freeRun = 1; break;
    case 10: freeRun = 0; break;
    case 11:
        driftDepth = finiteOr(message.driftDepth, 0.0f);
        driftRate = finiteOr(message.driftRate, 0.0f);
        break;
    default: break;
    }
    return 0;
}

int32_t CLadderFilter::attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputMod: modInput[v] = port; return 0;
    case kInputEnvelope: envelopeInput[v] = port; return 0;
    case kInputAudio: audioInput[v] = port; return 0;
    case kInputCutoff: return cutoffSlots[v].attach(port, key);
    case kInputEmphasis: return emphasisSlots[v].attach(port, key);
    default: return 1;
    }
}

int32_t CLadderFilter::attachAudioInput(SignalPort* port, int32_t voice)
{
    audioInput[clampVoice(voice)] = port;
    return 0;
}

void CLadderFilter::detachInput(int32_t code, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputMod: modInput[v] = nullptr; break;
    case kInputEnvelope: envelopeInput[v] = nullptr; break;
    case kInputAudio: audioInput[v] = nullptr; break;
    case kInputCutoff: cutoffSlots[v].detach(key); break;
    case kInputEmphasis: emphasisSlots[v].detach(key); break;
    default: break;
    }
}

SignalPort* CLadderFilter::sourcePort(int32_t voice)
{
    ++consumerCount;
    hasConsumer = 1;
    clearRequest = 1;
    return &outputPort[clampVoice(voice)];
}

void CLadderFilter::releasePort(int32_t)
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
    }
}

void CLadderFilter::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] outputBuffer[v];
        outputBuffer[v] = nullptr;
        outputPort[v].data = nullptr;
    }
    delete[] modStore;
    delete[] noiseStore;
    modStore = nullptr;
    noiseStore = nullptr;
    for (float*& lane : laneMod)
        lane = nullptr;
    delete[] ownedSemitone;
    ownedSemitone = nullptr;
    semitoneTable = nullptr;
}

void CLadderFilter::resetLadder(int32_t v)
{
    for (int32_t s = 0; s < 4; ++s)
        stageIn[s][v] = stageOut[s][v] = 0.0;
    inputHistory1[v] = inputHistory2[v] = 0.0;
}

float CLadderFilter::semitoneRatio(float m) const
{
    const float* t = semitoneTable + kSemitoneCentre;
    if (m > 120.0f)
        return t[120];
    if (m < -120.0f)
        return t[-120];
    const int32_t i = std::clamp(static_cast<int32_t>(m), -120, 119);
    // Negative fractions extrapolate from the pair above.
    const float f = m - static_cast<float>(i);
    return (1.0f - f) * t[i] + f * t[i + 1];
}

void CLadderFilter::gatherCutoffModulation(int32_t v, float* m)
{
    const int32_t n = blockLength;
    modConstant = 1;
    const SignalPort* env = envelopeInput[v];
    if (env != nullptr && env->data != nullptr)
    {
        const float depth = contourDepth[v];
        const int32_t back = std::min(kModHistory, env->historyLength);
        for (int32_t i = -back; i < n; ++i)
            m[i] = env->data[i] * depth;
        for (int32_t i = -kModHistory; i < -back; ++i)
            m[i] = m[-back];
        if (std::fabs(lastMod[v] - m[0]) > 0.5f)
            modConstant = 0;
        for (int32_t i = 1; i < n && modConstant != 0; ++i)
            if (std::fabs(m[i] - m[i - 1]) > 0.5f)
                modConstant = 0;
    }
    else
        std::fill(m - kModHistory, m + n, 0.0f);

    float offset = cutoffSlots[v].sum() * kContourRange;
    const SignalPort* mod = modInput[v];
    if (mod != nullptr && mod->data != nullptr)
    {
        if (mod->controlRate != 0)
            offset += modDepth[v] * mod->data[0];
        else
        {
            modConstant = 0;
            const int32_t back = std::min(kModHistory, mod->historyLength);
            for (int32_t i = -back; i < n; ++i)
                m[i] += mod->data[i] * modDepth[v];
        }
    }
    for (int32_t i = -kModHistory; i < n; ++i)
        m[i] = std::clamp(finiteOr(m[i] + offset, 0.0f), -kModLimit, kModLimit);
    if (modConstant != 0 && std::fabs(lastMod[v] - m[0]) > 0.5f)
    {
        const float from = std::isfinite(lastMod[v]) ? lastMod[v] : 0.0f;
        const float step = (m[0] - from) * inverseBlockLength;
        for (int32_t i = 0; i < n; ++i)
            m[i] = from + static_cast<float>(i + 1) * step;
        m[-1] = m[-2] = from;
    }
    lastMod[v] = m[n - 1];
}

float CLadderFilter::gatherEmphasisModulation(int32_t v)
{
    const float s = emphasisSlots[v].sum();
    float r = s != 0.0f ? emphasis[v] + 4.0f * s : emphasis[v];
    if (r > kMaxEmphasis)
    {
        r = kMaxEmphasis;
        noiseAmount = 0.0128;
        modLeak = 0.005;
    }
    else if (r > 0.0f)
    {
        modLeak = 0.00125 * r;
        noiseAmount = 5e-5 * static_cast<double>(r) * r * r * r;
    }
    else
    {
        r = 0.0f; // NaN lands here too
        noiseAmount = modLeak = 0.0;
    }
    return r;
}

void CLadderFilter::prepareVoice(int32_t v, int32_t lane)
{
    driftValue = logisticStep(driftValue, driftMapRate);
    driftWalk -= (driftWalk - static_cast<float>(1.0 - 2.0 * driftValue)) * driftRate;
    smoothCutoff[v] -= (smoothCutoff[v] - (driftWalk * driftDepth + 1.0f) * cutoffBase[v]) * 0.9f;
    if (!std::isfinite(smoothCutoff[v]))
        smoothCutoff[v] = cutoffBase[v];

    float* buffer = outputBuffer[v];
    std::memmove(buffer, buffer + blockLength, sizeof(float) * static_cast<size_t>(historyLength));
    gatherCutoffModulation(v, laneMod[lane]);
    laneEmphasis[lane] = gatherEmphasisModulation(v);
    laneNoiseAmount[lane] = noiseAmount;
    laneLeak[lane] = modLeak;
    // The shared noise map is drawn voice after voice, a block at a time.
    double* noise = noiseStore + static_cast<size_t>(lane) * blockLength;
    if (laneEmphasis[lane] != 0.0f)
        for (int32_t i = 0; i < blockLength; ++i)
        {
            noiseValue = logisticStep(noiseValue, noiseRate);
            noise[i] = (2.0 * noiseValue - 1.0) * noiseAmount;
        }
    else
        std::fill(noise, noise + blockLength, 0.0);
}

void CLadderFilter::renderGroup(const int32_t* voices, int32_t count)
{
    for (int32_t lane = 0; lane < count; ++lane)
        prepareVoice(voices[lane], lane);

    // Lanes are vectors over the group's voices; unused lanes run on silence
    // with zero coefficients and are never stored.
    typedef double Lanes __attribute__((vector_size(sizeof(double) * kGroup)));
    const LadderTables& t = *tables;
    const double eightRate = 8.0 * static_cast<double>(sampleRate);
    Lanes in1 = {}, in2 = {}, in3 = {}, in4 = {};
    Lanes y1 = {}, y2 = {}, y3 = {}, y4 = {};
    Lanes p1 = {}, p2 = {};
    Lanes e = {}, k = {}, g = {}, h = {};
    float lastM[kGroup];
    const float* in[kGroup] = {};
    float* out[kGroup] = {};
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const int32_t v = voices[lane];
        in1[lane] = stageIn[0][v];
        in2[lane] = stageIn[1][v];
        in3[lane] = stageIn[2][v];
        in4[lane] = stageIn[3][v];
        y1[lane] = stageOut[0][v];
        y2[lane] = stageOut[1][v];
        y3[lane] = stageOut[2][v];
        y4[lane] = stageOut[3][v];
        p1[lane] = inputHistory1[v];
        p2[lane] = inputHistory2[v];
        lastM[lane] = std::numeric_limits<float>::quiet_NaN();
        in[lane] = audioInput[v]->data;
        out[lane] = outputBuffer[v] + historyLength;
    }

    for (int32_t i = 0; i < blockLength; ++i)
    {
        Lanes u = {};
        for (int32_t lane = 0; lane < count; ++lane)
        {
            const float m = laneMod[lane][i];
            const float r = laneEmphasis[lane];
            // Coefficients are recomputed only when the cutoff modulation moves.
            if (!(m == lastM[lane]))
            {
                lastM[lane] = m;
                const float a = semitoneRatio(m) * smoothCutoff[voices[lane]];
                float cutoffHz, feedbackFactor, gainFactor;
                t.lookup(a, r, cutoffHz, feedbackFactor, gainFactor);
                e[lane] = gainFactor;
                k[lane] = r != 0.0f ? feedbackFactor * r / e[lane] : 0.0;
                const double omega = 2.0 * M_PI * cutoffHz;
                g[lane] = 1.0 - eightRate / omega;
                h[lane] = 1.0 / (2.0 - g[lane]);
            }
            const double x = in[lane][i];
            u[lane] = r != 0.0f ? noiseStore[static_cast<size_t>(lane) * blockLength + i] + x + m * laneLeak[lane] : x;
        }

        const Lanes sub[4] = {(0.875 * p1 + 0.28125 * p2 - 0.03125 * u) * e, (1.5 * p1 + 0.125 * p2 - 0.125 * u) * e,
                              (2.375 * p1 + 0.03125 * p2 - 0.25125 * u) * e, u * e};
        p2 = p1;
        p1 = u;
        Lanes sum = {};
        for (const Lanes& s : sub)
        {
            const Lanes x = s - fastAtanLanes(y4) * k;
            y1 = (x + in1 - g * y1) * h;
            in1 = x;
            y2 = (y1 + in2 - g * y2) * h;
            in2 = y1;
            y3 = (y2 + in3 - g * y3) * h;
            in3 = y2;
            y4 = (y3 + in4 - g * y4) * h;
            in4 = y3;
            sum += y4;
        }
        for (int32_t lane = 0; lane < count; ++lane)
        {
            float o = static_cast<float>(0.5 * sum[lane]);
            if (std::fabs(o) < 1e-37f)
                o = 0.0f;
            out[lane][i] = o;
        }
    }

    auto flush = [](double s) { return std::fabs(s) < 1e-38 ? 0.0 : s; };
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const int32_t v = voices[lane];
        if (!(std::isfinite(y1[lane]) && std::isfinite(y2[lane]) && std::isfinite(y3[lane]) &&
              std::isfinite(y4[lane]) && std::isfinite(p1[lane]) && std::isfinite(p2[lane])))
        {
            // A non-finite input or cutoff would poison the ladder for good: restart it silent.
            std::fill(out[lane], out[lane] + blockLength, 0.0f);
            resetLadder(v);
            lastMod[v] = 0.0f;
            continue;
        }
        stageIn[0][v] = in1[lane];
        stageIn[1][v] = in2[lane];
        stageIn[2][v] = in3[lane];
        stageIn[3][v] = in4[lane];
        stageOut[0][v] = flush(y1[lane]);
        stageOut[1][v] = flush(y2[lane]);
        stageOut[2][v] = flush(y3[lane]);
        stageOut[3][v] = flush(y4[lane]);
        inputHistory1[v] = p1[lane];
        inputHistory2[v] = p2[lane];
    }
}

void CLadderFilter::process()
{
    if (modStore == nullptr || outputBuffer[0] == nullptr)
        return;
    if (hasConsumer == 0)
    {
        if (clearRequest != 0)
        {
            clearRequest = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
                std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
        }
        return;
    }
    int32_t group[kGroup];
    int32_t count = 0;
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        if (freeRun != 0 || voiceState[v] == VOICE_ACTIVE)
        {
            if (audioInput[v] != nullptr && audioInput[v]->data != nullptr)
            {
                group[count++] = v;
                if (count == kGroup)
                {
                    renderGroup(group, count);
                    count = 0;
                }
            }
            previousState[v] = VOICE_ACTIVE;
        }
        else
        {
            if (previousState[v] == VOICE_ACTIVE)
                std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
            previousState[v] = VOICE_IDLE;
        }
    }
    if (count > 0)
        renderGroup(group, count);
}
