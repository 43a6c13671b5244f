// The artwork generator: draws every picture of the editor, the toolkit and
// the browser into <out>/bitmaps/<id AND 0xFFFF>.png, then the review
// pictures (contact sheet, page mocks) into <out>. Fails, writing nothing it
// cannot vouch for, when a font is missing, a table is inconsistent or a
// label is too small or too faint.
//
//   tarn_artwork_generator --out <folder> --fonts <folder with DejaVuSans.ttf> [--threads n] [--draft 1]
//
// --draft writes everything even when labels fail their checks, to look at them.

#include "resources/PictureCatalog.h"
#include "resources/ReviewSheets.h"
#include "resources/drawing/ArtText.h"
#include "resources/drawing/Lettering.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarn::art;

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

int fail(const std::vector<std::string>& lines)
{
    for (const auto& l : lines)
        std::fprintf(stderr, "artwork: %s\n", l.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outFolder, fontFolder;
    int threads = 2;
    bool draft = false;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        if (key == "--out")
            outFolder = argv[i + 1];
        else if (key == "--fonts")
            fontFolder = argv[i + 1];
        else if (key == "--threads")
            threads = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--draft")
            draft = std::string(argv[i + 1]) != "0";
    }
    if (outFolder.empty() || fontFolder.empty())
    {
        std::fprintf(stderr, "usage: %s --out <folder> --fonts <folder> [--threads n]\n", argv[0]);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string fontError;
    if (!ArtText::load(fontFolder, fontError))
        return fail({fontError});

    std::vector<std::string> problems;
    const std::vector<Picture> pictures = PictureCatalog::build(problems);
    if (!problems.empty())
        return fail(problems);

    // Draw every picture, spread over the threads; each picture alone is deterministic.
    std::vector<juce::Image> drawn(pictures.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&] {
            for (size_t i = next++; i < pictures.size(); i = next++)
                drawn[i] = pictures[i].draw();
        });
    }
    for (auto& w : workers)
        w.join();

    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const Picture& p = pictures[i];
        if (!drawn[i].isValid() || drawn[i].getWidth() != p.width || drawn[i].getHeight() != p.frameHeight * p.frames)
            problems.push_back("picture " + std::to_string(p.id) + " was drawn at the wrong size");
    }
    const auto labelFailures = Lettering::failures();
    if (!draft)
        problems.insert(problems.end(), labelFailures.begin(), labelFailures.end());
    if (!problems.empty())
        return fail(problems);

    // Write the pictures; stale ones from an earlier table go first.
    const juce::File out(outFolder);
    const juce::File bitmaps = out.getChildFile("bitmaps");
    bitmaps.createDirectory();
    for (const auto& old : bitmaps.findChildFiles(juce::File::findFiles, false, "*.png"))
        old.deleteFile();
    std::atomic<bool> written{true};
    next = 0;
    workers.clear();
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&] {
            for (size_t i = next++; i < pictures.size(); i = next++)
            {
                const juce::File file = bitmaps.getChildFile(juce::String(pictures[i].id & 0xFFFF) + ".png");
                if (!writePng(drawn[i], file))
                    written = false;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    if (!written)
        return fail({"cannot write the pictures into " + bitmaps.getFullPathName().toStdString()});

    ReviewSheets::Drawn byId;
    for (size_t i = 0; i < pictures.size(); ++i)
        byId[pictures[i].id] = drawn[i];
    bool reviewed = writePng(ReviewSheets::contactSheet(pictures, byId), out.getChildFile("contact-sheet.png"));
    for (int page = 0; page < 2; ++page)
        for (int skin : {0, 100, 200})
            reviewed =
                writePng(ReviewSheets::mock(page, skin, byId),
                         out.getChildFile("mock-page" + juce::String(page) + "-skin" + juce::String(skin) + ".png"))
                && reviewed;
    if (!reviewed)
        return fail({"cannot write the review pictures into " + outFolder});

    int64_t bytes = 0;
    for (const auto& f : bitmaps.findChildFiles(juce::File::findFiles, false, "*.png"))
        bytes += f.getSize();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (draft && !labelFailures.empty())
        fail(labelFailures);
    std::printf("artwork: %zu pictures, %d labels checked, %.1f MB, %.1f s\n",
                pictures.size(),
                Lettering::printed(),
                bytes / 1048576.0,
                seconds);
    return 0;
}
