/*
 * Turns a font request into a scalable FreeType face and serves its text metrics, glyph indices
 * and coverage bitmaps. Create runs Load, which settles weight, character set and code page, asks
 * fontconfig for a file, opens it and finally calls SetSize; a failure on the way gives null.
 * After that the glyph methods work on demand: GlyphOfCode leads from a character code to a glyph
 * index, and GlyphMetrics and GlyphBitmap load that glyph through LoadGlyph and keep the result in
 * maps of the font. LoadGlyph leaves its outcome in the face's glyph slot, so it has to be read
 * out before the next load.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <fontconfig/fontconfig.h>
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace {

FT_Library FreeType()
{
    // The static makes initialisation run once, on the first call; a failure is remembered as
    // null, and Load then refuses every font.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            return static_cast<FT_Library>(nullptr);
        return lib;
    }();
    return library;
}

// The faces the game names, mapped to their metric-compatible stand-ins, so that layouts
// keep the widths they had even where fontconfig has no alias rules.
const char* StandInFamily(const std::string& face)
{
    struct Alias {
        const char* windows;
        const char* standIn;
    };
    static const Alias aliases[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Alias& a : aliases)
        if (strcasecmp(face.c_str(), a.windows) == 0)
            return a.standIn;
    // For a name outside the table the result points into face itself, so the caller must keep
    // that string alive while it uses the pointer.
    return face.empty() ? "Liberation Serif" : face.c_str();
}

// Languages that make fontconfig prefer a face covering the character set.
const char* LanguageOf(DWORD charSet)
{
    switch (charSet) {
    case SHIFTJIS_CHARSET:
        return "ja";
    case HANGUL_CHARSET:
    case JOHAB_CHARSET:
        return "ko";
    case GB2312_CHARSET:
        return "zh-cn";
    case CHINESEBIG5_CHARSET:
        return "zh-tw";
    default:
        return nullptr;
    }
}

// What fontconfig chose. The weight and slant are those of the file found, which may differ from
// the request; Load compares the two to decide on synthetic bold or oblique.
struct FaceFile {
    std::string path;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Builds a pattern from the request and takes fontconfig's closest match, which need not be the
// family asked for. Returns false only when fontconfig gives no match or the match names no file.
bool MatchFace(const GdiFontRequest& request, FaceFile& out)
{
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(StandInFamily(request.face)));
    // GDI weights use the OpenType scale (400 regular, 700 bold), while fontconfig has its own, so
    // the number has to be converted before it is compared.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (const char* lang = LanguageOf(request.charSet))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    // Both substitutions have to follow the last property added and precede the match: they apply
    // the configured aliases and fill in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    // The file string belongs to match, so it is copied before the pattern is destroyed. A
    // property the match lacks leaves the regular, roman or index 0 default of FaceFile in place.
    if (found) {
        out.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
    }
    FcPatternDestroy(match);
    return found;
}

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

std::unique_ptr<GdiFont> GdiFont::Create(const GdiFontRequest& request)
{
    std::unique_ptr<GdiFont> font(new GdiFont());
    if (!font->Load(request))
        return nullptr;
    return font;
}

GdiFont::~GdiFont()
{
    // Load can fail before a face is open, and Create then destroys the font with m_face still
    // null.
    if (m_face)
        FT_Done_Face(m_face);
}

bool GdiFont::IsDoubleByte() const { return MbIsDoubleByteCodePage(m_codePage); }

bool GdiFont::Load(const GdiFontRequest& request)
{
    m_request = request;
    if (m_request.weight <= 0)
        m_request.weight = FW_NORMAL;
    // The default character set becomes the one of the current code page. This must come before
    // the code page is derived and before MatchFace, which picks a language by character set.
    if (m_request.charSet == DEFAULT_CHARSET)
        m_request.charSet = CodePageToCharSet(MbGetCodePage());
    m_codePage = CharSetToCodePage(m_request.charSet);

    FaceFile file;
    FT_Library library = FreeType();
    if (!library || !MatchFace(m_request, file))
        return false;
    if (FT_New_Face(library, file.path.c_str(), file.index, &m_face) != 0) {
        // Keeps the destructor from releasing a face that was never opened.
        m_face = nullptr;
        return false;
    }
    // SetSize and the synthetic styles need outlines. The face stays in m_face here and is
    // released by the destructor when Create drops the font.
    if (!FT_IS_SCALABLE(m_face))
        return false;
    // GlyphOfCode looks glyphs up by Unicode value, so the Unicode character map has to be the
    // active one.
    FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
    // Bold is synthesised only when the file is not already heavy: a request of 700 answered by a
    // regular file is emboldened, one answered by a demibold or bold file is not.
    m_emboldenSynth = m_request.weight >= 600 && file.weight < FC_WEIGHT_DEMIBOLD;
    m_obliqueSynth = m_request.italic && file.slant == FC_SLANT_ROMAN;
    SetSize();
    return true;
}

// GDI heights: a negative height is the em (character) height, a positive one the cell
// height, ascent plus descent as the Windows metrics of the face give them.
void GdiFont::SetSize()
{
    const double upem = m_face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    // Both descents end up positive here: FreeType gives the descender as a negative number below
    // the baseline, the OS/2 table gives its Windows descent as a positive one.
    double winAscent = os2 ? os2->usWinAscent : m_face->ascender;
    double winDescent = os2 ? os2->usWinDescent : -m_face->descender;
    // The sum is a divisor below, so a face without usable values gets proportions of the em
    // instead.
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 0.9;
        winDescent = upem * 0.2;
    }
    const int cell = m_request.height == 0 ? 16 : m_request.height;
    // With 2048 units per em and Windows metrics of 1825 and 443, a height of 20 gives an em of 20
    // * 2048 / 2268, about 18.06 pixels; a height of -20 gives an em of exactly 20.
    const double em = cell < 0 ? -cell : cell * upem / (winAscent + winDescent);
    // At 72 dpi a point is a pixel, so the em in pixels goes in directly, as 26.6 fixed point. The
    // fraction is kept rather than rounded to whole pixels.
    FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72);
    const double scale = em / upem;

    TEXTMETRICA& tm = m_metrics;
    tm = {};
    if (cell > 0) {
        tm.tmAscent = RoundToInt(cell * winAscent / (winAscent + winDescent));
        // Taking the descent as the remainder makes the height exactly the cell asked for;
        // rounding both parts separately could miss it by a pixel.
        tm.tmDescent = cell - tm.tmAscent;
    } else {
        tm.tmAscent = RoundToInt(winAscent * scale);
        tm.tmDescent = RoundToInt(winDescent * scale);
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - RoundToInt(em));
    const double lineGap = m_face->height - (winAscent + winDescent);
    tm.tmExternalLeading = std::max(0, RoundToInt(lineGap * scale));
    tm.tmAveCharWidth = os2 ? RoundToInt(os2->xAvgCharWidth * scale) : 0;
    tm.tmMaxCharWidth = RoundToInt((m_face->bbox.xMax - m_face->bbox.xMin) * scale);
    tm.tmWeight = m_request.weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = m_request.italic ? 255 : 0;
    tm.tmUnderlined = m_request.underline ? 255 : 0;
    tm.tmStruckOut = m_request.strikeOut ? 255 : 0;
    const bool fixed = FT_IS_FIXED_WIDTH(m_face);
    // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts in Win32, hence the
    // inverted test. The high four bits carry the family from the request.
    tm.tmPitchAndFamily = static_cast<BYTE>((m_request.pitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                                            (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = static_cast<BYTE>(m_request.charSet);

    m_lineThickness = std::max(1, RoundToInt(m_face->underline_thickness * scale));
    // FreeType measures upwards from the baseline and these offsets downwards, hence the changed
    // sign. The minimum of 1 keeps the underline below the baseline at small sizes.
    m_underlineOffset = std::max(1, RoundToInt(-m_face->underline_position * scale));
    const double strike = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : upem * 0.26;
    m_strikeOffset = -RoundToInt(strike * scale);
}

// Looks a code up by way of Unicode. A code without a Unicode value or without a glyph in the face
// gives glyph 0, the missing-glyph shape, and that answer is cached too.
unsigned GdiFont::GlyphOfCode(unsigned code)
{
    auto found = m_glyphOfCode.find(code);
    if (found != m_glyphOfCode.end())
        return found->second;
    char32_t u = MbCodeToUnicode(m_codePage, code);
    unsigned glyph = u ? FT_Get_Char_Index(m_face, u) : 0;
    m_glyphOfCode.emplace(code, glyph);
    return glyph;
}

// Loads a glyph into the face's slot with the synthetic styles applied, so that measuring and
// rendering see the same shape. Embedded bitmaps are refused because slanting and emboldening work
// on outlines.
bool GdiFont::LoadGlyph(unsigned glyph)
{
    if (FT_Load_Glyph(m_face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (m_obliqueSynth)
        FT_GlyphSlot_Oblique(m_face->glyph);
    if (m_emboldenSynth)
        FT_GlyphSlot_Embolden(m_face->glyph);
    return true;
}

// Rounds the 26.6 values of the slot to whole pixels. The reference stays valid while the font
// lives, since the map's elements do not move when it grows; a glyph that fails to load is kept as
// all zeros.
const GdiFont::Metrics& GdiFont::GlyphMetrics(unsigned glyph)
{
    auto found = m_glyphMetrics.find(glyph);
    if (found != m_glyphMetrics.end())
        return found->second;
    Metrics m;
    if (LoadGlyph(glyph)) {
        const FT_Glyph_Metrics& gm = m_face->glyph->metrics;
        // Adding 32, half a pixel, rounds to nearest: 610 (9.53 pixels) becomes 642 >> 6 = 10.
        m.advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
        if (gm.width > 0) {
            m.abcA = static_cast<int>(gm.horiBearingX >> 6);
            // The left edge rounds down and the right edge up, so the black box covers the whole
            // outline. A bearing of 40 and a width of 500 give A = 0 and right = 603 >> 6 = 9;
            // with an advance of 10, C is 1.
            const int right = static_cast<int>((gm.horiBearingX + gm.width + 63) >> 6);
            m.abcB = right - m.abcA;
        }
        m.abcC = m.advance - m.abcA - m.abcB;
    }
    return m_glyphMetrics.emplace(glyph, m).first->second;
}

namespace {

// One row of a rendered glyph as 8-bit coverage; a one-bit row gives 0 or 255.
void CopyCoverageRow(const FT_Bitmap& bm, int row, std::uint8_t* out)
{
    // Rows are pitch bytes apart, which may be more than the pixels fill, so the step cannot use
    // the width.
    const std::uint8_t* in = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) {
        std::memcpy(out, in, bm.width);
        return;
    }
    // One-bit rows hold the leftmost pixel in the highest bit: pixel 10 is bit 5 of byte 1.
    for (unsigned x = 0; x < bm.width; ++x)
        out[x] = (in[x / 8] >> (7 - x % 8) & 1) ? 255 : 0;
}

} // namespace

// Renders on first use and copies the coverage out of the slot into tightly packed rows of width
// bytes. A glyph that cannot be rendered is kept as an empty bitmap, so drawing it does nothing
// and it is not tried again.
const GdiFont::Bitmap& GdiFont::GlyphBitmap(unsigned glyph)
{
    auto found = m_glyphBitmaps.find(glyph);
    if (found != m_glyphBitmaps.end())
        return found->second;
    Bitmap b;
    const FT_Render_Mode mode = m_request.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    if (LoadGlyph(glyph) && FT_Render_Glyph(m_face->glyph, mode) == 0) {
        const FT_Bitmap& bm = m_face->glyph->bitmap;
        b.left = m_face->glyph->bitmap_left;
        b.top = m_face->glyph->bitmap_top;
        b.width = static_cast<int>(bm.width);
        b.height = static_cast<int>(bm.rows);
        b.coverage.resize(static_cast<std::size_t>(b.width) * b.height);
        for (int row = 0; row < b.height; ++row)
            CopyCoverageRow(bm, row, &b.coverage[static_cast<std::size_t>(row) * b.width]);
    }
    return m_glyphBitmaps.emplace(glyph, std::move(b)).first->second;
}

bool GdiAddProcessFontFile(const char* path)
{
    if (!path || !FcInit())
        return false;
    // The null configuration is the current one, the same MatchFace searches, so fonts created
    // afterwards can find the file; those already created keep their face.
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}
