// A picture drawn into drawing contexts: a resource of the libraries, looked
// up as (id AND 0xFFFF) and decoded once at construction, or a picture made
// in code. A missing or unreadable resource gives a 0 x 0 bitmap that draws
// nothing.
//
// Every draw takes a destination rectangle (half-open, in the context's
// offset coordinates) and the source point of the picture that lands on its
// top-left corner; a film strip's frame k of height h is drawn from (0, k * h).
// Only the part of the source that lies inside the picture is drawn, and the
// context's clip applies.
//
// Threads: construction and drawing on any one thread at a time per context;
// a decoded bitmap may be drawn from several threads into different contexts.
// setTransparentColor belongs to the UI thread (it changes a shared picture).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/CReferenceCounter.h"

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CReferenceCounter
{
public:
    // The resource (id AND 0xFFFF) of the libraries.
    explicit CBitmap(int32_t resourceId);
    // A picture made in code (converted to opaque ARGB).
    explicit CBitmap(const juce::Image& picture);

    int32_t getResourceID() const { return resourceId; }
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }
    const juce::Image& getImage() const { return picture; }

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

protected:
    ~CBitmap() override = default;

private:
    void adopt(const juce::Image& decoded);
    template <typename RowCopy>
    void blit(CDrawContext* context, const CRect& rect, const CPoint& offset, RowCopy&& copyRow) const;

    int32_t resourceId = -1;
    juce::Image picture;
    const uint32_t* pixels = nullptr;
    int stride = 0; // pixels per row
    CCoord width = 0;
    CCoord height = 0;
    CColor transparentColor = kTransparentCColor;
    bool keyed = false;
};

} // namespace VSTGUI
