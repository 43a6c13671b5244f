// A picture drawn into drawing contexts: a resource of the libraries, looked
// up as (id AND 0xFFFF), or a picture made in code. A missing or unreadable
// resource gives a 0 x 0 bitmap that draws nothing.
//
// A resource is read lazily: construction learns only its size; each band of
// its rows (see BitmapResources) is decoded, straight into the pixels draws
// copy from, the first time a draw reads from it, and stays until
// releasePixels. So a film strip of which one frame is shown holds little
// more than that frame, and a bitmap that is never drawn holds nothing.
//
// Every draw takes a destination rectangle (half-open, in the context's
// offset coordinates) and the source point of the picture that lands on its
// top-left corner; a film strip's frame k of height h is drawn from (0, k * h).
// Only the part of the source that lies inside the picture is drawn, and the
// context's clip applies.
//
// Threads: construction and drawing on any one thread at a time per context;
// a bitmap may be drawn from several threads into different contexts (the
// first decode of a band is locked). setTransparentColor and releasePixels
// belong to the UI thread, while no other thread draws the bitmap.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/vstgui/base/CColor.h"
#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/base/CReferenceCounter.h"
#include "platform/vstgui/drawing/PictureMemory.h"

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CReferenceCounter
{
public:
    // The resource (id AND 0xFFFF) of the libraries.
    explicit CBitmap(int32_t resourceId);
    // A picture made in code (converted to opaque ARGB), kept whole.
    explicit CBitmap(const juce::Image& picture);

    int32_t getResourceID() const { return resourceId; }
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }

    // Opaque copy.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0)) const;
    // Copy that skips the transparent colour's pixels (an opaque copy when no
    // transparent colour is set).
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0)) const;
    // Mixes alpha/255 of the picture with the rest of what is there, per
    // channel, rounded; the transparent colour's pixels are skipped. Alpha 255
    // is the plain (keyed) copy, 0 draws nothing.
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                        uint8_t alpha = 128) const;

    // Pixels of this colour (its red, green and blue) are skipped when keyed.
    void setTransparentColor(const CColor& color);
    const CColor& getTransparentColor() const { return transparentColor; }
    bool hasTransparentColor() const { return keyed; }

    // Gives back the decoded pixels of a resource; the bands decode again when
    // next drawn. A picture made in code keeps its pixels.
    void releasePixels();
    // How many of the picture's rows are decoded now.
    int32_t getDecodedRows() const;
    // The pixel at (x, y) as 0xAARRGGBB, decoding its band if need be; 0
    // outside the picture.
    uint32_t getPixel(int32_t x, int32_t y) const;

protected:
    ~CBitmap() override = default;

private:
    // The pixels with rows [top, bottom) decoded, or null when there are none.
    const uint32_t* rowsFor(int top, int bottom) const;
    void decodeBands(int first, int last) const;
    template <typename RowCopy>
    void blit(CDrawContext* context, const CRect& rect, const CPoint& offset, RowCopy&& copyRow) const;

    int32_t resourceId = -1;
    CCoord width = 0;
    CCoord height = 0;
    int bandRows = 0;
    int bandCount = 0;
    bool madeInCode = false;
    mutable PictureMemory memory;
    mutable std::unique_ptr<std::atomic<bool>[]> bandReady;
    mutable std::mutex decoding;
    CColor transparentColor = kTransparentCColor;
    bool keyed = false;
};

} // namespace VSTGUI
