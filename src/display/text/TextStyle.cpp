/*
 * Turns a font into what the text library needs to lay out its script. SelectFont puts the font
 * into the device context, ReadMetrics derives the line height, break character and script class
 * from it, and SetUpObjects picks the line breaker, renderer and script flags by that class or by
 * the language override. The order matters, as each step reads what the one before has stored.
 */
#include "display/text/TextStyle.h"

// Shared by all styles; it decides the renderer of script class 5, so it has to be set before such
// a font is selected.
bool CTextStyle::s_ntFamily = false;

// Each call makes a new font that the style doesn't keep; the caller owns the handle.
HFONT CTextStyle::CreateFont() const
{
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}

HGDIOBJ CTextStyle::SelectFont(HDC dc, HFONT newFont)
{
    HGDIOBJ replaced = SelectObject(dc, newFont);
    doubleByte = false;
    const bool fontChanged = newFont != font;
    // A renderer holds data of one font, such as its width table, so another handle drops it.
    if (fontChanged)
        renderer.reset();
    font = newFont;
    ReadMetrics(dc);
    rightToLeft = false;
    noSpace = false;
    breaker.reset();
    SetUpObjects(fontChanged, dc);
    return replaced;
}

void CTextStyle::ReadMetrics(HDC dc)
{
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA tm{};
    // If the query fails, the metrics and the script class keep their earlier values.
    if (GetTextMetricsA(dc, &tm)) {
        aveCharWidth = tm.tmAveCharWidth;
        breakChar = static_cast<char>(tm.tmBreakChar);
        lineHeight = tm.tmHeight;
        scriptClass = ScriptClassOf(tm.tmCharSet);
    }
    if (previous)
        SelectObject(dc, previous);
}

int CTextStyle::ScriptClassOf(unsigned set)
{
    switch (set) {
    case ANSI_CHARSET:
        return 8;
    case SHIFTJIS_CHARSET:
        return 1;
    case HANGUL_CHARSET:
        return 4;
    case JOHAB_CHARSET:
        return 9;
    case GB2312_CHARSET:
        return 2;
    case CHINESEBIG5_CHARSET:
        return 3;
    case GREEK_CHARSET:
        return 10;
    case TURKISH_CHARSET:
        return 11;
    case VIETNAMESE_CHARSET:
        return 12;
    case HEBREW_CHARSET:
        return 5;
    case ARABIC_CHARSET:
        return 6;
    case BALTIC_CHARSET:
        return 15;
    case RUSSIAN_CHARSET:
        return 14;
    case THAI_CHARSET:
        return 7;
    case EASTEUROPE_CHARSET:
        return 13;
    default:
        return 0;
    }
}

// The breaker, the renderer (when the style has none) and the flag of the script: by the
// language override when one is set (2 to 8 stand for classes 1 to 7), else by the class.
void CTextStyle::SetUpObjects(bool fontChanged, HDC dc)
{
    int row = scriptClass;
    bool byOverride = languageOverride != 0;
    // An override outside that range gives row 0, the default breaker with ABC widths, whatever
    // the font's charset.
    if (byOverride)
        row = (languageOverride >= 2 && languageOverride <= 8) ? languageOverride - 1 : 0;

    auto useRenderer = [this](auto make) {
        if (!renderer)
            renderer = make();
    };
    // The renderers keep a pointer to this style, so it must stay at its address while they live.
    auto abc = [this] { return std::make_unique<CAbcTextRenderer>(this); };
    auto placement = [this] { return std::make_unique<CPlacementTextRenderer>(this); };
    auto extent = [this] { return std::make_unique<CExtentTextRenderer>(this); };

    switch (row) {
    case 1:
        doubleByte = true;
        breaker = std::make_unique<CJapaneseLineBreaker>(this);
        useRenderer(abc);
        break;
    case 2:
        doubleByte = true;
        breaker = std::make_unique<CSimplifiedChineseLineBreaker>(this);
        useRenderer(placement);
        break;
    case 3:
        doubleByte = true;
        breaker = std::make_unique<CTraditionalChineseLineBreaker>(this);
        // Class 3 is the row where an override changes the renderer: an override of 4 gives
        // placement, the charset alone gives extents.
        if (byOverride)
            useRenderer(placement);
        else
            useRenderer(extent);
        break;
    case 4:
        doubleByte = true;
        breaker = std::make_unique<CKoreanLineBreaker>(this);
        useRenderer(placement);
        break;
    case 5:
        rightToLeft = true;
        breaker = std::make_unique<CDefaultLineBreaker>(this);
        if (s_ntFamily)
            useRenderer(abc);
        else
            useRenderer(extent);
        break;
    case 6:
        rightToLeft = true;
        breaker = std::make_unique<CDefaultLineBreaker>(this);
        useRenderer(placement);
        break;
    case 7:
        noSpace = true;
        breaker = std::make_unique<CDefaultLineBreaker>(this);
        useRenderer(placement);
        break;
    default:
        breaker = std::make_unique<CDefaultLineBreaker>(this);
        useRenderer(abc);
        break;
    }
    // Comes after the switch because the ABC renderer sizes its table by doubleByte, which the
    // switch sets.
    if (fontChanged)
        renderer->Init(dc);
}

bool CTextStyle::IsLineEnd(const char* position) const
{
    if (!position)
        return false;
    switch (newlineMode) {
    case NewlineCR:
        return *position == '\r';
    case NewlineLF:
        return *position == '\n';
    case NewlineCRLF:
        // The second byte is read only after a '\r', so a terminating zero is never passed. The
        // match is at the '\r'; a lone '\r' or '\n' is no line end in this mode.
        return position[0] == '\r' && position[1] == '\n';
    default:
        return false;
    }
}

void CTextStyle::ReleaseObjects()
{
    renderer.reset();
    breaker.reset();
}
