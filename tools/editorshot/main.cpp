// Opens a plug-in's editor in a host window on the X display and saves a
// screenshot of it:
//
//   tarn_editor_shot --plugin <library> --out <png> [--idles N] [--click X,Y]...
//
// The editor gets N idles (default 10) after opening, each click (window
// coordinates, left button) followed by N more, then the shot is taken and
// the editor closed. Without TARN_DATA_DIR the plug-in runs on an empty data
// folder of its own. Exit status 0 on success.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

namespace {

struct Options
{
    std::string plugin;
    std::string out;
    int idles = 10;
    std::vector<std::pair<int, int>> clicks;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--plugin")
        {
            options.plugin = value;
        }
        else if (key == "--out")
        {
            options.out = value;
        }
        else if (key == "--idles")
        {
            options.idles = std::atoi(value.c_str());
        }
        else if (key == "--click")
        {
            int x = 0;
            int y = 0;
            if (std::sscanf(value.c_str(), "%d,%d", &x, &y) != 2)
                return false;
            options.clicks.emplace_back(x, y);
        }
        else
        {
            return false;
        }
    }
    return argc % 2 == 1 && !options.plugin.empty() && !options.out.empty() && options.idles >= 0;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "tarn_editor_shot: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return fail("usage: tarn_editor_shot --plugin <library> --out <png> [--idles N] [--click X,Y]...");

    std::filesystem::path ownData;
    if (std::getenv("TARN_DATA_DIR") == nullptr)
    {
        ownData = std::filesystem::temp_directory_path() / ("tarn-editor-shot-" + std::to_string(getpid()));
        std::filesystem::create_directories(ownData);
        setenv("TARN_DATA_DIR", ownData.c_str(), 1);
    }

    int status = 0;
    {
        std::string error;
        std::unique_ptr<testhost::LoadedPlugin> plugin =
            testhost::LoadedPlugin::load(options.plugin, testhost::HostConfig{}, &error);
        if (plugin == nullptr)
            return fail("cannot load " + options.plugin + ": " + error);
        plugin->start();
        vst::ERect rect{};
        if (!plugin->editorRect(rect))
            return fail("the plug-in has no editor rectangle");
        std::unique_ptr<testhost::EditorWindow> window =
            testhost::EditorWindow::create(rect.right - rect.left, rect.bottom - rect.top, 40, 40, &error);
        if (window == nullptr)
            return fail(error);
        if (!plugin->openEditor(window->window()))
            return fail("the editor did not open");
        auto idle = [&] { plugin->idleEditor(); };
        window->runIdles(idle, options.idles);
        for (const auto& [x, y] : options.clicks)
        {
            window->click(x, y);
            window->runIdles(idle, options.idles);
        }
        if (!window->grab().writePng(options.out))
            status = fail("cannot write " + options.out);
        plugin->closeEditor();
    }
    if (!ownData.empty())
        std::filesystem::remove_all(ownData);
    return status;
}
