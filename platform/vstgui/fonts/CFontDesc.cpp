/*
 * Defines the font description's constructor and the two standard descriptions, which kNormalFont
 * and kNormalFontSmall point to as file-scope objects that live for the whole program.
 */
#include "platform/vstgui/fonts/CFontDesc.h"

namespace VSTGUI {

// A null name becomes an empty string, because std::string cannot be built from a null pointer.
CFontDesc::CFontDesc(const char* fontName, CCoord fontSize, int32_t fontStyle)
    : name(fontName != nullptr ? fontName : ""), size(fontSize), style(fontStyle)
{}

namespace {
const CFontDesc normalFont("DejaVu Sans", 12, kNormalFace);
const CFontDesc normalFontSmall("DejaVu Sans", 11, kNormalFace);
} // namespace

const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;

} // namespace VSTGUI
