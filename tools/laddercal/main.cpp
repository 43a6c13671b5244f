// Ladder filter calibration: builds the cutoff, feedback and gain tables from
// anchor values (interpolated in log frequency and linearly in emphasis), then
// measures the implemented ladder: at full emphasis the self-oscillation pitch
// of every axis point below 8 kHz is tuned onto the requested cutoff by secant
// steps on the cutoff table (anchors stay fixed), and the response at emphasis
// 0 is reported. Usage: tarn_laddercal [output.cpp]

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/modules/filters/CLadderFilter.h"
#include "engine/tables/LadderTables.h"

namespace {
constexpr float kRate = 44100.0f;
constexpr int kRows = LadderTables::kRows;
constexpr int kPoints = LadderTables::kPoints;

struct Anchor
{
    float hz;
    float value;
};

// Cutoff anchors as used/requested ratios; a ratio of 1 holds up to the first anchor.
const std::vector<Anchor> kCutoffE0 = {{13000, 1.0f},
                                       {15000, 15500.0f / 15000},
                                       {17000, 18000.0f / 17000},
                                       {19000, 20500.0f / 19000},
                                       {20000, 22000.0f / 20000}};
const std::vector<Anchor> kCutoffE05At20k = {{20000, 23500.0f / 20000}};
const std::vector<Anchor> kCutoffE1 = {
    {550, 1.0f}, {1000, 1.015f}, {5000, 1.04f}, {10000, 1.06f}, {15000, 17000.0f / 15000}, {20000, 24500.0f / 20000}};
const std::vector<Anchor> kCutoffE2 = {{550, 1.0f}, {1000, 1.0175f}, {5000, 1.06f}, {10000, 1.14f}, {20000, 1.35f}};
const std::vector<Anchor> kCutoffE4 = {{550, 1.0f},
                                       {1000, 1.02f},
                                       {5000, 1.09f},
                                       {8000, 1.15f},
                                       {10000, 1.19f},
                                       {15000, 20000.0f / 15000},
                                       {20000, 1.475f}};
const std::vector<Anchor> kFeedbackE1 = {
    {90, 0.9f}, {100, 0.99f}, {200, 1.0f}, {300, 1.0f}, {1000, 0.97f}, {5000, 0.88f}, {10000, 0.82f}, {20000, 0.6f}};
const std::vector<Anchor> kFeedbackE4 = {
    {90, 0.9f}, {100, 0.99f}, {200, 1.0f}, {300, 1.0f}, {1000, 0.97f}, {5000, 0.85f}, {10000, 0.76f}, {20000, 0.57f}};
const std::vector<Anchor> kGainE1 = {{400, 1.0f}, {1000, 0.99f}, {5000, 0.94f}, {10000, 0.91f}, {20000, 0.8f}};
const std::vector<Anchor> kGainE4 = {{400, 1.0f}, {1000, 0.99f}, {5000, 0.88f}, {10000, 0.81f}, {20000, 0.66f}};

float curveAt(const std::vector<Anchor>& anchors, float hz)
{
    if (hz <= anchors.front().hz)
        return anchors.front().value;
    for (size_t i = 1; i < anchors.size(); ++i)
        if (hz <= anchors[i].hz)
        {
            const float t = std::log(hz / anchors[i - 1].hz) / std::log(anchors[i].hz / anchors[i - 1].hz);
            return anchors[i - 1].value + t * (anchors[i].value - anchors[i - 1].value);
        }
    return anchors.back().value;
}

bool isAnchor(const std::vector<Anchor>& anchors, float hz)
{
    for (const Anchor& a : anchors)
        if (a.hz == hz)
            return true;
    return false;
}

void buildFromAnchors(LadderTables& t)
{
    for (int k = 0; k < kPoints; ++k)
    {
        const float hz = LadderTables::axisFrequency(k);
        const float r0 = curveAt(kCutoffE0, hz);
        const float r1 = curveAt(kCutoffE1, hz);
        const float r2 = curveAt(kCutoffE2, hz);
        const float r4 = curveAt(kCutoffE4, hz);
        const float ratios[kRows] = {r0,
                                     0.5f * (r0 + r1),
                                     r1,
                                     0.5f * (r1 + r2),
                                     r2,
                                     0.75f * r2 + 0.25f * r4,
                                     0.5f * (r2 + r4),
                                     0.25f * r2 + 0.75f * r4,
                                     r4};
        for (int row = 0; row < kRows; ++row)
        {
            float ratio = ratios[row];
            if (row == 1 && hz == 20000.0f)
                ratio = kCutoffE05At20k.front().value;
            t.cutoff[row][k] = hz * ratio;
            const float w = row <= 2 ? 0.0f : (row * 0.5f - 1.0f) / 3.0f;
            t.feedback[row][k] = row == 0 ? 1.0f : (1.0f - w) * curveAt(kFeedbackE1, hz) + w * curveAt(kFeedbackE4, hz);
            t.gain[row][k] = row == 0 ? 1.0f : (1.0f - w) * curveAt(kGainE1, hz) + w * curveAt(kGainE4, hz);
        }
        for (int row = 0; row < kRows; ++row)
            for (int pad = kPoints; pad < LadderTables::kStride; ++pad)
                t.cutoff[row][pad] = t.feedback[row][pad] = t.gain[row][pad] = 0.0f;
    }
}

// One voice of the filter, driven block by block.
struct Bench
{
    CLadderFilter filter;
    ModuleMessage message;
    std::vector<float> input;
    SignalPort port;
    SignalPort* out = nullptr;

    explicit Bench(const LadderTables* tables, float cutoff, float emphasis)
    {
        message.blockLength = 44;
        message.historyLength = 9;
        filter.init(message, CLadderFilter::kSizesFromMessage, kRate);
        filter.setTables(tables);
        message.driftDepth = 0.0f;
        message.driftRate = 0.0f;
        filter.params(message, CLadderFilter::kDrift);
        message.voice = 0;
        message.cutoff = cutoff;
        message.emphasis = emphasis;
        filter.params(message, CLadderFilter::kCutoffEmphasis);
        message.state = VOICE_ACTIVE;
        filter.params(message, CLadderFilter::kVoiceState);
        input.assign(9 + 44, 0.0f);
        port.controlRate = 0;
        port.data = input.data() + 9;
        port.historyLength = 9;
        port.blockLength = 44;
        filter.attachAudioInput(&port, 0);
        out = filter.sourcePort(0);
    }

    // Renders n blocks of a signal given per sample.
    template <typename Source>
    std::vector<float> run(int blocks, Source source)
    {
        std::vector<float> result;
        int n = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 44; ++i)
                port.data[i] = source(n++);
            filter.process();
            result.insert(result.end(), out->data, out->data + 44);
        }
        return result;
    }
};

// Frequency of a sustained oscillation by interpolated rising zero crossings.
double pitchOf(const std::vector<float>& x, size_t from)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            else
                ++count;
            last = t;
        }
    return count > 0 ? count * kRate / (last - first) : 0.0;
}

double selfOscillation(const LadderTables& t, float cutoff)
{
    Bench bench(&t, cutoff, 4.0f);
    const std::vector<float> y = bench.run(600, [](int) { return 0.0f; });
    return pitchOf(y, y.size() / 2);
}

double responseDb(const LadderTables& t, float cutoff, float emphasis, double hz)
{
    Bench bench(&t, cutoff, emphasis);
    const std::vector<float> y =
        bench.run(200, [hz](int n) { return 0.1f * static_cast<float>(std::sin(2.0 * M_PI * hz * n / kRate)); });
    double sum = 0.0;
    for (size_t i = y.size() / 2; i < y.size(); ++i)
        sum += static_cast<double>(y[i]) * y[i];
    const double rms = std::sqrt(sum / static_cast<double>(y.size() / 2));
    return 20.0 * std::log10(rms / (0.1 / std::sqrt(2.0)));
}

void writeTables(const LadderTables& t, FILE* out)
{
    std::fprintf(out, "// Generated by tools/laddercal. Do not edit.\n\n#include \"engine/tables/LadderTables.h\"\n\n");
    std::fprintf(out, "const LadderTables kLadderTables = {\n");
    const char* names[3] = {"cutoff (Hz)", "feedback", "gain"};
    const float(*tables[3])[LadderTables::kStride] = {t.cutoff, t.feedback, t.gain};
    for (int which = 0; which < 3; ++which)
    {
        std::fprintf(out, "    // %s; rows: emphasis 0, 0.5, ..., 4\n    {\n", names[which]);
        for (int row = 0; row < kRows; ++row)
        {
            std::fprintf(out, "        {");
            for (int k = 0; k < LadderTables::kStride; ++k)
                std::fprintf(out,
                             "%s%.7g",
                             k == 0 ? "" : (k % 10 == 0 ? ",\n         " : ", "),
                             static_cast<double>(tables[which][row][k]));
            std::fprintf(out, "},\n");
        }
        std::fprintf(out, "    },\n");
    }
    std::fprintf(out, "};\n");
}
} // namespace

int main(int argc, char** argv)
{
    static LadderTables tables;
    buildFromAnchors(tables);

    // Tune the self-oscillating row onto the requested pitch between the anchors.
    std::printf("self-oscillation at emphasis 4 (requested -> table -> measured):\n");
    for (int k = 9; k < kPoints; ++k)
    {
        const float hz = LadderTables::axisFrequency(k);
        if (hz > 8000.0f)
            break;
        float& entry = tables.cutoff[kRows - 1][k];
        // Up to 500 Hz the table keeps the requested cutoff; anchors stay as given.
        if (hz > 500.0f && !isAnchor(kCutoffE4, hz))
        {
            double x0 = entry, f0 = selfOscillation(tables, hz) - hz;
            double x1 = entry * (1.0 + 0.01), f1 = 0.0;
            for (int step = 0; step < 6 && std::fabs(f0) > 0.0005 * hz; ++step)
            {
                entry = static_cast<float>(x1);
                f1 = selfOscillation(tables, hz) - hz;
                if (f1 == f0)
                    break;
                const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
                x0 = x1;
                f0 = f1;
                x1 = x2;
            }
            entry = static_cast<float>(x0);
        }
        std::printf("  %7.0f -> %8.1f -> %8.1f Hz\n", hz, entry, selfOscillation(tables, hz));
    }
    // Keep the rows between full emphasis and emphasis 2 consistent with the tuned row.
    for (int k = 0; k < kPoints; ++k)
    {
        const float r2 = tables.cutoff[4][k];
        const float r4 = tables.cutoff[8][k];
        tables.cutoff[5][k] = 0.75f * r2 + 0.25f * r4;
        tables.cutoff[6][k] = 0.5f * (r2 + r4);
        tables.cutoff[7][k] = 0.25f * r2 + 0.75f * r4;
    }

    std::printf("emphasis 0, cutoff 1044 Hz: %.2f dB at 1000 Hz, %.2f dB at 4176 Hz (relative to 20 Hz: %.2f dB)\n",
                responseDb(tables, 1044.0f, 0.0f, 1000.0) - responseDb(tables, 1044.0f, 0.0f, 20.0),
                responseDb(tables, 1044.0f, 0.0f, 4176.0) - responseDb(tables, 1044.0f, 0.0f, 20.0),
                responseDb(tables, 1044.0f, 0.0f, 20.0));
    {
        const double dc = responseDb(tables, 1000.0f, 0.0f, 20.0);
        double lo = 100.0, hi = 1000.0;
        for (int i = 0; i < 30; ++i)
        {
            const double mid = std::sqrt(lo * hi);
            (responseDb(tables, 1000.0f, 0.0f, mid) - dc > -3.0 ? lo : hi) = mid;
        }
        std::printf(
            "emphasis 0, cutoff 1000 Hz: -3 dB point at %.1f Hz, pass-band gain %.3f\n", lo, std::pow(10.0, dc / 20.0));
    }
    if (argc > 1)
    {
        FILE* out = std::fopen(argv[1], "w");
        if (out == nullptr)
        {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
        writeTables(tables, out);
        std::fclose(out);
    }
    return 0;
}
