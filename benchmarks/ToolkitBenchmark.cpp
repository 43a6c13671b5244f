// Cost of the component tree in its frame at the editor's sizes: a root of
// 1016 x 712 whose background is blended from a 1016 x 743 picture, with
// 150 knob-sized leaves that paint the background under them and a keyed
// 45 x 41 strip frame. Three cases: the first paint into a fresh buffer
// with the copy into the window, an idle with nothing to paint, and an idle
// after one leaf changed (that leaf repainted, the visible area copied).

#include <benchmark/benchmark.h>

#include "benchmarks/EditorPicture.h"
#include "benchmarks/TexturedPicture.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/frame/CFrame.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"

namespace {

using namespace VSTGUI;

using bench::kBar;
using bench::kWindowHeight;
using bench::kWindowWidth;
using bench::PictureRoot;
constexpr int kKnobWidth = 45;
constexpr int kKnobHeight = 41;
constexpr int kKnobFrames = 64;
constexpr int kColumns = 15;
constexpr int kRows = 10;

class KnobLeaf : public AComponent
{
public:
    KnobLeaf(CBitmap* strip, int x, int y, int frame) : strip(strip), frame(frame)
    {
        setBounds(x, y, kKnobWidth, kKnobHeight);
    }
    void draw(CDrawContext* context, int atX, int atY) override
    {
        ++draws;
        const CRect rect(atX, atY, atX + width, atY + height);
        if (APanel* panel = getParentPanel())
            panel->drawBackground(context, rect, CPoint(x, y), 255);
        strip->drawTransparent(context, rect, CPoint(0, frame * kKnobHeight));
    }
    void step()
    {
        frame = (frame + 1) % kKnobFrames;
        markDirty();
    }
    int draws = 0;

private:
    CBitmap* strip;
    int frame;
};

struct Editor
{
    Editor()
    {
        background = new CBitmap(bench::texturedPicture(kWindowWidth, kWindowHeight, false));
        strip = new CBitmap(bench::texturedPicture(kKnobWidth, kKnobHeight * kKnobFrames, true));
        strip->setTransparentColor(kMagentaCColor);
        cframe = new CFrame(CRect(0, 0, kWindowWidth, kWindowHeight), nullptr, nullptr);
        frame =
            new AFrame(CRect(0, kBar, kWindowWidth, kWindowHeight), nullptr, 0, CPoint(0, 0), cframe, nullptr, nullptr);
        root = new PictureRoot(background);
        // Laid out with gaps, as the panels are, so one knob's repaint touches
        // no other.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                leaves.push_back(
                    new KnobLeaf(strip, 20 + column * 65, 20 + row * 68, (row * kColumns + column) % kKnobFrames));
                root->add(leaves.back());
            }
        frame->setRoot(root);
        cframe->addView(frame);
    }
    ~Editor()
    {
        root->deleteAll();
        cframe->forget();
        strip->forget();
        background->forget();
    }
    void idle()
    {
        frame->idle(0, 0);
        cframe->idle();
    }
    // Until the tree is up to date: after the first full paint the dirty
    // children repaint over a few idles.
    void settle()
    {
        for (int i = 0; i < 1000 && (i < 2 || !root->isUpToDate() || frame->isDirty()); ++i)
            idle();
    }
    int totalDraws() const
    {
        int total = 0;
        for (const KnobLeaf* leaf : leaves)
            total += leaf->draws;
        return total;
    }

    CBitmap* background;
    CBitmap* strip;
    CFrame* cframe;
    AFrame* frame;
    PictureRoot* root;
    std::vector<KnobLeaf*> leaves;
};

void BM_ToolkitFullRepaintIntoFreshBuffer(benchmark::State& state)
{
    Editor editor;
    editor.settle();
    for (auto _ : state)
    {
        state.PauseTiming();
        editor.frame->detach(); // drops the buffer (and hides the leaves, which draw regardless)
        state.ResumeTiming();
        editor.frame->draw(editor.cframe->getDrawContext());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToolkitFullRepaintIntoFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_ToolkitIdleNothingDirty(benchmark::State& state)
{
    Editor editor;
    editor.settle();
    const int before = editor.totalDraws();
    for (auto _ : state)
    {
        editor.idle();
        benchmark::ClobberMemory();
    }
    if (editor.totalDraws() != before)
        state.SkipWithError("an idle with nothing dirty drew");
}
BENCHMARK(BM_ToolkitIdleNothingDirty)->Unit(benchmark::kMicrosecond);

void BM_ToolkitIdleOneLeafChanged(benchmark::State& state)
{
    Editor editor;
    editor.settle();
    const int before = editor.totalDraws();
    int64_t idles = 0;
    for (auto _ : state)
    {
        editor.leaves[77]->step();
        editor.idle();
        ++idles;
        benchmark::ClobberMemory();
    }
    if (editor.totalDraws() - before != idles)
        state.SkipWithError("more than the changed leaf was repainted");
}
BENCHMARK(BM_ToolkitIdleOneLeafChanged)->Unit(benchmark::kMillisecond);

} // namespace
