// Receives a shape as horizontal runs of pixels, each run labelled with the
// colour it takes: the fill colour inside, the frame colour on the outline.
// Coordinates are the image's; runs may reach outside it and may overlap.
//
// Threads: the thread that draws (the UI thread, or a test's).
#pragma once

namespace VSTGUI {

enum class SpanRole
{
    fill = 0,
    frame = 1
};

class SpanSink
{
public:
    virtual ~SpanSink() = default;
    // Pixels x0..x1 of row y, both included.
    virtual void span(int y, int x0, int x1, SpanRole role) = 0;
};

} // namespace VSTGUI
