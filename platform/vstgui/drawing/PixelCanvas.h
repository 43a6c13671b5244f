// The pixels of one ARGB image as the drawing context writes them: a clip
// rectangle (inside the image), a fill and a frame colour and a copy or XOR
// mode. Every write is clipped, so nothing lands outside the image. Pixels
// stay opaque: copy stores the colour with alpha 255, XOR flips colour bits.
// Threads: the drawing context's.
#pragma once

#include <cstdint>

#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/base/VstguiTypes.h"
#include "platform/vstgui/drawing/SpanSink.h"

namespace VSTGUI {

class PixelCanvas : public SpanSink
{
public:
    PixelCanvas() = default;
    // `stride` counts pixels from one row to the next.
    PixelCanvas(uint32_t* pixels, int width, int height, int stride);

    int width() const { return imageWidth; }
    int height() const { return imageHeight; }
    uint32_t* row(int y) const { return pixels + static_cast<intptr_t>(y) * stride; }
    int rowStride() const { return stride; }

    // Clipped to the image; may grow again up to the whole image.
    void setClip(const CRect& rect);
    const CRect& getClip() const { return clip; }

    // Colours as 0x00RRGGBB.
    void setColours(uint32_t fillRgb, uint32_t frameRgb);
    void setMode(CDrawMode newMode) { mode = newMode; }
    CDrawMode getMode() const { return mode; }

    void span(int y, int x0, int x1, SpanRole role) override;
    // One run in an explicit colour (0x00RRGGBB), same clip and mode.
    void spanInColour(int y, int x0, int x1, uint32_t rgb);

private:
    uint32_t* pixels = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    int stride = 0;
    CRect clip;
    uint32_t colours[2] = {0, 0};
    CDrawMode mode = kCopyMode;
};

} // namespace VSTGUI
