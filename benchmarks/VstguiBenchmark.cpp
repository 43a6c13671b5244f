// Cost of the drawing layer's copies at the editor's sizes: one keyed knob
// frame, whole-window background copies, a page-transition blend, the toolkit
// frame's buffer into the window image, and a frame idle with nothing to draw.

#include <benchmark/benchmark.h>

#include "benchmarks/TexturedPicture.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/COffscreenContext.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/views/CControl.h"

namespace {

using namespace VSTGUI;

constexpr int kWindowWidth = 1016;
constexpr int kWindowHeight = 743;
constexpr int kToolkitHeight = 712;
constexpr int kTransitionHeight = 413;

struct Canvas
{
    CDrawContext context{juce::Image(juce::Image::ARGB, kWindowWidth, kWindowHeight, true, juce::SoftwareImageType())};
};

void BM_KeyedKnobFrame(benchmark::State& state)
{
    Canvas canvas;
    auto* strip = new CBitmap(bench::texturedPicture(45, 41 * 64, true));
    strip->setTransparentColor(kMagentaCColor);
    int frame = 0;
    for (auto _ : state)
    {
        strip->drawTransparent(&canvas.context, CRect(300, 200, 345, 241), CPoint(0, 41 * frame));
        frame = (frame + 37) % 64;
        benchmark::ClobberMemory();
    }
    strip->forget();
}
BENCHMARK(BM_KeyedKnobFrame)->Unit(benchmark::kMicrosecond);

void BM_WindowBackground(benchmark::State& state)
{
    Canvas canvas;
    auto* background = new CBitmap(bench::texturedPicture(kWindowWidth, kWindowHeight, false));
    const bool blend = state.range(0) != 0;
    for (auto _ : state)
    {
        if (blend)
            background->drawAlphaBlend(&canvas.context, CRect(0, 0, kWindowWidth, kWindowHeight), CPoint(0, 0), 255);
        else
            background->draw(&canvas.context, CRect(0, 0, kWindowWidth, kWindowHeight));
        benchmark::ClobberMemory();
    }
    background->forget();
}
BENCHMARK(BM_WindowBackground)->ArgName("alpha255")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TransitionBlend(benchmark::State& state)
{
    Canvas canvas;
    auto* frame = new CBitmap(bench::texturedPicture(kWindowWidth, kTransitionHeight, false));
    for (auto _ : state)
    {
        frame->drawAlphaBlend(&canvas.context, CRect(0, 27, kWindowWidth, 27 + kTransitionHeight), CPoint(0, 0), 128);
        benchmark::ClobberMemory();
    }
    frame->forget();
}
BENCHMARK(BM_TransitionBlend)->Unit(benchmark::kMillisecond);

void BM_OffscreenIntoFrame(benchmark::State& state)
{
    Canvas canvas;
    COffscreenContext offscreen(nullptr, kWindowWidth, kToolkitHeight);
    for (auto _ : state)
    {
        offscreen.copyFrom(&canvas.context, CRect(0, 31, kWindowWidth, kWindowHeight), CPoint(0, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OffscreenIntoFrame)->Unit(benchmark::kMillisecond);

// A frame laid out like the editor's: a bar of 40 controls over a panel.
void BM_IdleWithNothingDirty(benchmark::State& state)
{
    auto* frame = new CFrame(CRect(0, 0, kWindowWidth, kWindowHeight), nullptr, nullptr);
    auto* bar = new CViewContainer(CRect(0, 0, kWindowWidth, 31));
    for (int i = 0; i < 40; ++i)
        bar->addView(new CControl(CRect(i * 25, 0, i * 25 + 24, 24)));
    frame->addView(bar);
    frame->addView(new CControl(CRect(0, 31, kWindowWidth, kWindowHeight)));
    frame->idle();
    for (auto _ : state)
        frame->idle();
    frame->forget();
}
BENCHMARK(BM_IdleWithNothingDirty)->Unit(benchmark::kMicrosecond);

} // namespace
