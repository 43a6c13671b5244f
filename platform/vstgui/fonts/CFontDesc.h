// A font as the drawing context takes it: a name, a size in pixels (the text
// line's height) and face bits (CTxtFace). Every text of the layer is drawn in
// DejaVu Sans whatever the name says, so headless and windowed runs, and every
// machine, give the same pixels. Plain value; any thread.
#pragma once

#include <string>

#include "platform/vstgui/base/VstguiTypes.h"

namespace VSTGUI {

class CFontDesc
{
public:
    explicit CFontDesc(const char* name = "DejaVu Sans", CCoord size = 12, int32_t style = kNormalFace);

    const std::string& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setSize(CCoord newSize) { size = newSize; }
    void setStyle(int32_t newStyle) { style = newStyle; }

private:
    std::string name;
    CCoord size;
    int32_t style;
};

using CFontRef = const CFontDesc*;

// The standard faces: plain, 12 and 11 pixels.
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;

} // namespace VSTGUI
