// Collects one shape's runs before they are written, so that a pixel covered
// by several runs (the pen's squares along a line, a filled shape's outline)
// is written once. Needed for XOR drawing, where a second write would undo
// the first. The outline's colour wins over the fill's. The buffer is kept
// between shapes. Threads: the drawing context's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/drawing/PixelCanvas.h"

namespace VSTGUI {

class CoverageMask : public SpanSink
{
public:
    // Starts a shape; runs outside `area` are dropped.
    void begin(const CRect& area);
    void span(int y, int x0, int x1, SpanRole role) override;
    // Writes every covered pixel once, in its role's colour.
    void applyTo(PixelCanvas& canvas) const;

private:
    CRect area;
    std::vector<uint8_t> cells; // 0 empty, 1 fill, 2 frame
};

} // namespace VSTGUI
