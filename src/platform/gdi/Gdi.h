#pragma once

// The part of GDI that the engine's text code calls: fonts, device contexts and their text
// state, text metrics and character widths, character placement and text output. Values and
// record layouts follow the documented Win32 ones; the objects behind the handles are ours
// (FreeType faces found through fontconfig, DCs over 32-bit pixels).

#include "platform/win32/Types.h"

using WCHAR = char16_t;
using LPWSTR = WCHAR*;

// Mapping modes, background modes, text alignment.
constexpr int MM_TEXT = 1;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_RTLREADING = 0x0080;

// Font weights, qualities, pitches and families.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FIXED_PITCH = 1;
constexpr DWORD VARIABLE_PITCH = 2;
constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for variable-pitch fonts, as GDI documents
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

// Character sets.
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD SHIFTJIS_CHARSET = 128;
constexpr DWORD HANGUL_CHARSET = 129;
constexpr DWORD JOHAB_CHARSET = 130;
constexpr DWORD GB2312_CHARSET = 134;
constexpr DWORD CHINESEBIG5_CHARSET = 136;
constexpr DWORD GREEK_CHARSET = 161;
constexpr DWORD TURKISH_CHARSET = 162;
constexpr DWORD VIETNAMESE_CHARSET = 163;
constexpr DWORD HEBREW_CHARSET = 177;
constexpr DWORD ARABIC_CHARSET = 178;
constexpr DWORD BALTIC_CHARSET = 186;
constexpr DWORD RUSSIAN_CHARSET = 204;
constexpr DWORD THAI_CHARSET = 222;
constexpr DWORD EASTEUROPE_CHARSET = 238;

// Font language information and character placement.
constexpr DWORD GCP_DBCS = 0x0001;
constexpr DWORD GCP_REORDER = 0x0002;
constexpr DWORD GCP_GLYPHSHAPE = 0x0010;
constexpr DWORD FLI_MASK = 0x103B;
constexpr DWORD GCP_CLASSIN = 0x00080000;
constexpr BYTE GCPCLASS_POSTBOUNDRTL = 0x10;
constexpr WCHAR GCPGLYPH_LINKAFTER = 0x4000;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

struct GCP_RESULTSA {
    DWORD lStructSize;
    LPSTR lpOutString;
    UINT* lpOrder;
    int* lpDx;
    int* lpCaretPos;
    LPSTR lpClass;
    LPWSTR lpGlyphs;
    UINT nGlyphs;
    int nMaxFit;
};

// Device contexts. A memory DC without a DIB section selected (GdiDraw.h) has no pixels: it
// measures, and its output goes nowhere.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Fonts and object selection.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// DC state.
int GetMapMode(HDC dc);
int SetMapMode(HDC dc, int mode);
UINT GetTextAlign(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
COLORREF GetTextColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
int GetBkMode(HDC dc);
int SetBkMode(HDC dc, int mode);
BOOL SetTextJustification(HDC dc, int extra, int count);

// Metrics and measuring, in the code page of the selected font's character set.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int byteCount, SIZE* size);
DWORD GetFontLanguageInfo(HDC dc);
DWORD GetCharacterPlacementA(HDC dc, LPCSTR text, int byteCount, int maxExtent, GCP_RESULTSA* results, DWORD flags);

// Text output at (x, y), the top left of the first character cell (text alignment 0).
// advances: one entry per byte (per glyph with ETO_GLYPH_INDEX, where text holds WCHAR
// glyph indices), or null for the font's own advances.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* clip, LPCSTR text, UINT count, const INT* advances);

// Adds a font file for this process only (never installed system-wide); true when
// fontconfig accepted it.
bool GdiAddProcessFontFile(const char* path);
