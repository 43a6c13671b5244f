/*
 * Wraps a FreeType face, read from a file's bytes, as a juce::CustomTypeface. load reads the file,
 * opens it as a face and insists on a scalable one with positive height. The constructor then sets
 * the ascent as a fraction of ascender minus descender. JUCE calls loadGlyphIfPossible for each
 * character it lacks: the glyph is loaded unscaled and unhinted, its outline becomes a juce::Path
 * in units of that height, and kerning pairs are added for right characters below kKerningLimit.
 * FreeType owns the bytes, the library and the face.
 */
#include "platform/vstgui/fonts/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace VSTGUI {

struct FreeTypeFace::FreeType
{
    juce::MemoryBlock data; // FreeType reads the face from it for as long as it lives
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~FreeType()
    {
        // The face belongs to the library, so it is freed before the library.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
    // This is the face's full height in font units. Every coordinate and advance is divided by it,
    // so a JUCE height of 1.0 spans ascender to descender.
    float unitsPerHeight() const { return static_cast<float>(face->ascender - face->descender); }
};

namespace {

// The glyph's outline in units of the face's height, y downwards, with the
// curves as the outline gives them. False for an outline it cannot follow.
bool outlineToPath(const FT_Outline& outline, float scale, juce::Path& path)
{
    auto x = [&](int point) { return scale * static_cast<float>(outline.points[point].x); };
    // FreeType's y points up, and the negation gives JUCE's downward y.
    auto y = [&](int point) { return -scale * static_cast<float>(outline.points[point].y); };
    auto tag = [&](int point) { return FT_CURVE_TAG(outline.tags[point]); };
    for (int c = 0; c < outline.n_contours; ++c)
    {
        // contours holds the index of each contour's last point, so each contour starts one past
        // the previous one's end.
        const int start = c == 0 ? 0 : outline.contours[c - 1] + 1;
        const int end = outline.contours[c];
        for (int p = start; p <= end; ++p)
        {
            if (p == start)
            {
                if (tag(p) == FT_CURVE_TAG_CONIC)
                {
                    // A contour that starts off the curve starts where its
                    // last point, or the middle of the two, lies.
                    float x2 = x(end);
                    float y2 = y(end);
                    // If the last point is on the curve, the contour starts there. If it is also a
                    // conic control, the implied on-curve point midway between the two is the
                    // start.
                    if (tag(end) != FT_CURVE_TAG_ON)
                    {
                        x2 = (x(p) + x2) * 0.5f;
                        y2 = (y(p) + y2) * 0.5f;
                    }
                    path.startNewSubPath(x2, y2);
                }
                else
                {
                    path.startNewSubPath(x(p), y(p));
                }
            }
            if (tag(p) == FT_CURVE_TAG_ON)
            {
                // The start point has already been moved to, so it adds no line.
                if (p != start)
                    path.lineTo(x(p), y(p));
            }
            else if (tag(p) == FT_CURVE_TAG_CONIC)
            {
                // The last point's successor wraps to the contour's first point.
                const int next = p == end ? start : p + 1;
                float x2 = x(next);
                float y2 = y(next);
                const float cx = x(p);
                const float cy = y(p);
                // Two conic controls in a row imply an on-curve point midway between them.
                // Otherwise the next point is the on-curve end, and ++p consumes it here.
                if (tag(next) == FT_CURVE_TAG_CONIC)
                {
                    x2 = (cx + x2) * 0.5f;
                    y2 = (cy + y2) * 0.5f;
                }
                else
                {
                    ++p;
                }
                path.quadraticTo(cx, cy, x2, y2);
            }
            else if (tag(p) == FT_CURVE_TAG_CUBIC)
            {
                const int next1 = p + 1;
                // When the pair ends at the contour's last point, the end point wraps to the
                // start.
                const int next2 = p == end - 1 ? start : p + 2;
                // A cubic needs two controls followed by an on-curve point. Anything else makes
                // the whole glyph unloadable.
                if (p >= end || tag(next1) != FT_CURVE_TAG_CUBIC || tag(next2) != FT_CURVE_TAG_ON)
                    return false;
                path.cubicTo(x(p), y(p), x(next1), y(next1), x(next2), y(next2));
                // The end point is consumed by cubicTo, so it must not add a lineTo as well.
                p += 2;
            }
        }
        path.closeSubPath();
    }
    return true;
}

} // namespace

juce::Typeface::Ptr FreeTypeFace::load(const juce::File& file)
{
    auto freeType = std::make_unique<FreeType>();
    // An empty file is refused before FreeType sees it. On every early return, the unique_ptr's
    // destructor frees whatever was set up.
    if (!file.loadFileAsData(freeType->data) || freeType->data.getSize() == 0
        || FT_Init_FreeType(&freeType->library) != 0)
        return nullptr;
    if (FT_New_Memory_Face(freeType->library,
                           static_cast<const FT_Byte*>(freeType->data.getData()),
                           static_cast<FT_Long>(freeType->data.getSize()),
                           0,
                           &freeType->face)
        != 0)
    {
        // With the face reset, the destructor releases only the library.
        freeType->face = nullptr;
        return nullptr;
    }
    // Bitmap-only faces have no outlines. A height of zero or less would make the scale divide by
    // zero or flip the glyphs.
    if ((freeType->face->face_flags & FT_FACE_FLAG_SCALABLE) == 0 || freeType->unitsPerHeight() <= 0)
        return nullptr;
    return new FreeTypeFace(std::move(freeType));
}

FreeTypeFace::FreeTypeFace(std::unique_ptr<FreeType> made) : freeType(std::move(made))
{
    const FT_Face face = freeType->face;
    // Space is given as the default character.
    setCharacteristics(juce::String::fromUTF8(face->family_name),
                       juce::String::fromUTF8(face->style_name),
                       static_cast<float>(face->ascender) / freeType->unitsPerHeight(),
                       L' ');
}

FreeTypeFace::~FreeTypeFace() = default;

bool FreeTypeFace::loadGlyphIfPossible(juce::juce_wchar character)
{
    const FT_Face face = freeType->face;
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
    // NO_SCALE leaves the coordinates in font units for the scale below, and no hinting keeps the
    // outlines as designed.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING)
            != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const float scale = 1.0f / freeType->unitsPerHeight();
    juce::Path shape;
    if (!outlineToPath(face->glyph->outline, scale, shape))
        return false;
    addGlyph(character, shape, static_cast<float>(face->glyph->metrics.horiAdvance) * scale);
    if ((face->face_flags & FT_FACE_FLAG_KERNING) == 0)
        return true;
    FT_UInt right = 0;
    // This walks the face's character map in ascending code order and stops at kKerningLimit, or
    // when right comes back as 0 at the map's end. Only pairs with this character on the left are
    // added here.
    for (FT_ULong next = FT_Get_First_Char(face, &right); right != 0 && next < kKerningLimit;
         next = FT_Get_Next_Char(face, next, &right))
    {
        FT_Vector kerning{};
        // Pairs whose kerning is zero are not stored.
        if (FT_Get_Kerning(face, glyph, right, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
            addKerningPair(character, static_cast<juce::juce_wchar>(next), static_cast<float>(kerning.x) * scale);
    }
    return true;
}

} // namespace VSTGUI
