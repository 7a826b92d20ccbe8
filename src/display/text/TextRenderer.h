#pragma once

// The text library's renderers: they measure and draw runs of multibyte text through GDI,
// spreading a justification extra over the break characters. Three ways for the three kinds
// of script support GDI offers: ABC widths, character placement and plain text extents.

#include "platform/gdi/Gdi.h"

#include <string>
#include <vector>

class CTextStyle;

class CTextRenderer {
public:
    explicit CTextRenderer(const CTextStyle* style) : m_style(style) {}
    virtual ~CTextRenderer() = default;

    // Prepares for the style's current font.
    virtual bool Init(HDC dc) = 0;
    // The size of charCount characters of text beginning at startByte, the whole text being
    // byteCount bytes long and justified by extra pixels; -1 counts every character from
    // startByte, 0 leaves size untouched.
    virtual bool Measure(HDC dc, const char* text, int byteCount, SIZE* size, int extra, int startByte,
                         int charCount) = 0;
    // Draws charCount characters at (x, y), justified by extra pixels.
    virtual bool Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra) = 0;

protected:
    const CTextStyle* m_style;
};

class CAbcTextRenderer : public CTextRenderer {
public:
    using CTextRenderer::CTextRenderer;
    bool Init(HDC dc) override;
    bool Measure(HDC dc, const char* text, int byteCount, SIZE* size, int extra, int startByte, int charCount) override;
    bool Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra) override;
    // One advance per byte: a double-byte character's width on its trail byte, the first
    // and last characters' overhangs taken in, the extra spread over the break characters.
    void Place(const char* text, int byteCount, int extra, bool rightToLeft, std::vector<int>& advances) const;
    std::size_t TableSize() const { return m_widths.size(); }

private:
    ABC AbcOf(unsigned code) const; // codes outside the table have width 0
    int WidthOf(unsigned code) const;
    std::vector<ABC> m_widths;
};

class CPlacementTextRenderer : public CTextRenderer {
public:
    using CTextRenderer::CTextRenderer;
    bool Init(HDC dc) override;
    bool Measure(HDC dc, const char* text, int byteCount, SIZE* size, int extra, int startByte, int charCount) override;
    bool Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra) override;

    // GetCharacterPlacementA's answer for n bytes, with the extra spread over its dx.
    struct Placement {
        std::string outString;
        std::vector<UINT> order;
        std::vector<int> dx;
        std::vector<char> classes;
        std::vector<WCHAR> glyphs;
        GCP_RESULTSA results{};
    };
    void Place(HDC dc, const char* text, int byteCount, int extra, bool rightToLeft, Placement& out) const;

private:
    DWORD m_flags = 0;
    bool m_glyphShaping = false;
};

class CExtentTextRenderer : public CTextRenderer {
public:
    using CTextRenderer::CTextRenderer;
    bool Init(HDC) override { return true; }
    bool Measure(HDC dc, const char* text, int byteCount, SIZE* size, int extra, int startByte, int charCount) override;
    bool Draw(HDC dc, const char* text, int charCount, int x, int y, bool rightToLeft, int extra) override;
    int CountBreakChars(const char* text, int byteCount) const;
};
