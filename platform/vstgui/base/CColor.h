// A colour as four bytes. Pens, fills and text are drawn opaque whatever the
// alpha byte says (several panels draw visible lines with alpha 0); alpha only
// tells the transparent colour apart. Plain value; any thread.
#pragma once

#include <cstdint>

namespace VSTGUI {

struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    // 0x00RRGGBB, the layout the layer's pixels keep their colour bits in.
    constexpr uint32_t rgb() const
    {
        return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
    }
    constexpr bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor MakeCColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
{
    return CColor{red, green, blue, alpha};
}

// Marks "no colour" (a pane without background, for example).
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
// The key colour of the pictures' transparent parts.
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};

} // namespace VSTGUI
