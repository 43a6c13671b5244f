// Cost of the curve pane at the motion-curve editor's size: a 364 x 168 pane
// over -1..1 with 384 points. One drag event of each preview tool rebuilds
// the curve from the stroke's base and rewrites the stroke's span (here
// nearly the whole range); one paint draws the 384-point staircase.

#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include "widgets/panes/TarnACurvePane.h"

namespace {

constexpr int kWidth = 364;
constexpr int kHeight = 168;
constexpr int kPoints = 384;
constexpr VSTGUI::CColor kBar{90, 90, 90, 255};

class BenchPane : public TarnACurvePane
{
public:
    BenchPane() : TarnACurvePane(nullptr, kWidth, kHeight, 0, 0, &kBar, &kBar, &kBar)
    {
        setPointCount(kPoints);
        setRange(-1.0f, 1.0f, -1.0f, 1.0f);
        setZoomX(1.0f);
        seedNoise(5);
        // Every one of the 384 points set: keys -192 to 191 steps.
        const float last = 1.0f - 1.0f / kPoints;
        contentMouseDown(-1.0f, -0.5f, VSTGUI::kLButton);
        contentMouseDragged(last, 0.5f, VSTGUI::kLButton);
        contentMouseUp(last, 0.5f, VSTGUI::kLButton);
    }
    void curveChanged() override {}
};

// Menu index of each tool benchmarked.
void dragOneEvent(benchmark::State& state)
{
    BenchPane pane;
    pane.setTool(static_cast<int>(state.range(0)));
    pane.contentMouseDown(-0.95f, 0.1f, VSTGUI::kLButton);
    float x = 0.9f;
    for (auto _ : state)
    {
        // Alternate between two mouse positions so every event does work.
        x = x == 0.9f ? 0.85f : 0.9f;
        pane.contentMouseDragged(x, 0.6f, VSTGUI::kLButton);
        benchmark::DoNotOptimize(pane.getCurve().size());
    }
    state.SetLabel(TarnACurvePane::kToolMenu[state.range(0)].title);
}
// Line, parable, noise, sine, square.
BENCHMARK(dragOneEvent)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

void drawStaircase(benchmark::State& state)
{
    BenchPane pane;
    VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType()));
    for (auto _ : state)
    {
        pane.draw(&context, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(pane.getCurve().size()) + " points");
}
BENCHMARK(drawStaircase)->Unit(benchmark::kMicrosecond);

} // namespace
