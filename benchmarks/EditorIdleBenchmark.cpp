// The editor's idle as a host drives it, with the editor open in an X11
// window (run under a display; skipped without one): an idle with nothing
// to redraw, and an idle after every parameter the panels show changed and
// the whole main panel asks for a repaint (the offscreen buffer repainted
// whole and copied to the frame).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "benchmarks/BenchmarkDataFolder.h"
#include "editor/TarnBromVEdit.h"
#include "editor/panels/TarnBromVpanel.h"
#include "editor/services/UiServices.h"
#include "plugin/host/TarnBromV.h"
#include "tools/testhost/EditorWindow.h"

namespace {

struct OpenEditor
{
    OpenEditor()
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            return;
        window = testhost::EditorWindow::create(TarnBromVEdit::kWidth, TarnBromVEdit::kHeight);
        if (window == nullptr)
            return;
        plugin = std::make_unique<TarnBromV>(nullptr, UiServices::forPlugin());
        editor = dynamic_cast<TarnBromVEdit*>(plugin->getGuiEditor());
        if (editor == nullptr || !editor->open(reinterpret_cast<void*>(window->window())))
            editor = nullptr;
        else
            window->runIdles([this] { editor->idle(); }, 5, 0);
    }
    ~OpenEditor()
    {
        if (editor != nullptr)
            editor->close();
    }

    bench::DataFolder data;
    std::unique_ptr<testhost::EditorWindow> window;
    std::unique_ptr<TarnBromV> plugin;
    TarnBromVEdit* editor = nullptr;
};

void BM_EditorIdleNothingToRedraw(benchmark::State& state)
{
    OpenEditor open;
    if (open.editor == nullptr)
    {
        state.SkipWithError("no display to open the editor on");
        return;
    }
    for (auto _ : state)
        open.editor->idle();
}
BENCHMARK(BM_EditorIdleNothingToRedraw)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleAfterEveryControlChanged(benchmark::State& state)
{
    OpenEditor open;
    if (open.editor == nullptr)
    {
        state.SkipWithError("no display to open the editor on");
        return;
    }
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 0.5f ? 0.25f : 0.75f;
        for (int index = 0; index < 48; ++index)
            open.editor->setParameter(index, value);
        for (int index = 100; index < 235; ++index)
            open.editor->setParameter(index, value);
        open.editor->getMainPanel()->markDirty();
        open.editor->idle();
    }
}
BENCHMARK(BM_EditorIdleAfterEveryControlChanged)->Unit(benchmark::kMillisecond);

} // namespace
