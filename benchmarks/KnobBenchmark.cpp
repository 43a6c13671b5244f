// Cost of drawing knobs at the editor's sizes: one AKnob showing a 45 x 41
// frame of a 64-frame keyed strip over its parent's 1016 x 743 picture,
// without and with an overlay strip; and a preset load, where all 150 knobs
// of a panel get a new value at once and the next editor idle repaints them
// and copies the result into the window.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchmarks/EditorPicture.h"
#include "benchmarks/TexturedPicture.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/AFrame.h"
#include "widgets/knobs/AKnob.h"

namespace {

using namespace VSTGUI;

constexpr int kKnobWidth = 45;
constexpr int kKnobHeight = 41;
constexpr int kKnobFrames = 64;
// 15 columns by 10 rows gives the 150 knobs of the preset-load benchmark. Each strip is 41 * 64 =
// 2624 pixels tall.
constexpr int kColumns = 15;
constexpr int kRows = 10;

struct KnobPanel
{
    explicit KnobPanel(bool withOverlay, int knobCount)
    {
        // The instrument and gui are linked in both directions before any knob is built from them.
        instrument.setGuiInterface(&gui);
        gui.setInstrumentInterface(&instrument);
        background = new CBitmap(bench::texturedPicture(bench::kWindowWidth, bench::kWindowHeight, false));
        strip = new CBitmap(bench::texturedPicture(kKnobWidth, kKnobHeight * kKnobFrames, true));
        overlay =
            withOverlay ? new CBitmap(bench::texturedPicture(kKnobWidth, kKnobHeight * kKnobFrames, true)) : nullptr;
        image = std::make_unique<KnobImage>(strip, kKnobWidth, kKnobHeight, kKnobFrames, true, overlay);
        cframe = new CFrame(CRect(0, 0, bench::kWindowWidth, bench::kWindowHeight), nullptr, nullptr);
        // The outer frame covers the whole window, while this frame starts kBar rows down,
        // matching PictureRoot's offset of its picture.
        frame = new AFrame(CRect(0, bench::kBar, bench::kWindowWidth, bench::kWindowHeight),
                           nullptr,
                           0,
                           CPoint(0, 0),
                           cframe,
                           &instrument,
                           &gui);
        root = new bench::PictureRoot(background, &instrument, &gui);
        for (int k = 0; k < knobCount; ++k)
        {
            // Knob k starts at frame k % 64; for example, knob 70 starts at 6 / 64.
            instrument.values[k] = static_cast<float>(k % kKnobFrames) / kKnobFrames;
            knobs.push_back(std::make_unique<AKnob>(image.get(), &instrument, k, -1, true));
            // Knob k sits in column k % 15 at a 65-pixel pitch and row k / 15 at a 68-pixel pitch.
            // The last knob, 149, lands at (930, 632), and its far corner at (975, 673) stays
            // inside the 1016 x 712 root.
            knobs.back()->setPosition(20 + (k % kColumns) * 65, 20 + (k / kColumns) * 68);
            root->add(knobs.back().get());
        }
        frame->setRoot(root);
        cframe->addView(frame);
        settle();
    }
    ~KnobPanel()
    {
        // The root detaches the knobs before the unique_ptrs delete them; the overlay bitmap is
        // skipped when it is null.
        root->removeAll();
        knobs.clear();
        cframe->forget();
        for (CBitmap* bitmap : {background, strip, overlay})
            if (bitmap != nullptr)
                bitmap->forget();
    }
    void idle()
    {
        frame->idle(0, 0);
        cframe->idle();
    }
    void settle()
    {
        // Runs at least two idles, then keeps going until the root is up to date and the frame is
        // clean, with a cap of 1000 idles.
        for (int i = 0; i < 1000 && (i < 2 || !root->isUpToDate() || frame->isDirty()); ++i)
            idle();
    }

    tarn::test::RecordingInstrument instrument;
    GuiInterface gui;
    CBitmap* background;
    CBitmap* strip;
    CBitmap* overlay;
    std::unique_ptr<KnobImage> image;
    CFrame* cframe;
    AFrame* frame;
    bench::PictureRoot* root;
    std::vector<std::unique_ptr<AKnob>> knobs;
};

void drawOneKnob(benchmark::State& state, bool withOverlay)
{
    KnobPanel panel(withOverlay, 1);
    CDrawContext context(juce::Image(
        juce::Image::ARGB, bench::kWindowWidth, bench::kWindowHeight - bench::kBar, true, juce::SoftwareImageType()));
    AKnob& knob = *panel.knobs.front();
    knob.setPosition(400, 300);
    int value = 0;
    for (auto _ : state)
    {
        // The value change is untimed, so only the draw is measured; the value cycles through all
        // 64 frames.
        state.PauseTiming();
        knob.parameterChanged(0, static_cast<float>(value++ % kKnobFrames) / kKnobFrames);
        state.ResumeTiming();
        knob.draw(&context, 400, 300);
        benchmark::ClobberMemory();
    }
}

void BM_KnobDraw(benchmark::State& state) { drawOneKnob(state, false); }
BENCHMARK(BM_KnobDraw)->Unit(benchmark::kMicrosecond);

void BM_KnobDrawWithOverlay(benchmark::State& state) { drawOneKnob(state, true); }
BENCHMARK(BM_KnobDrawWithOverlay)->Unit(benchmark::kMicrosecond);

// Every knob to another frame, as a preset load does, then one idle.
void BM_KnobsAllDirtyRepaint(benchmark::State& state)
{
    KnobPanel panel(false, kColumns * kRows);
    int shift = 1;
    for (auto _ : state)
    {
        // shift grows by one each iteration, so every knob moves to a new frame each time. Knob 0,
        // for example, steps through 1/64, 2/64 and onward.
        for (int k = 0; k < static_cast<int>(panel.knobs.size()); ++k)
            panel.gui.parameterChanged(k, static_cast<float>((k + shift) % kKnobFrames) / kKnobFrames);
        ++shift;
        panel.idle();
        benchmark::ClobberMemory();
    }
    // A single idle per iteration must leave the root up to date; if not, the run is marked as
    // failed.
    if (!panel.root->isUpToDate())
        state.SkipWithError("one idle left knobs unpainted");
}
BENCHMARK(BM_KnobsAllDirtyRepaint)->Unit(benchmark::kMillisecond);

} // namespace
