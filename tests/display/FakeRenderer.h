/*
 * Replaces GDI text measuring and drawing with plain arithmetic and a record of the calls, so
 * layout tests don't depend on installed fonts. UseFakeRenderer installs the renderer in a manager
 * together with a line breaker and matching font sizes, and SetText supplies the text. The test
 * can then read draws, or set failMeasure to make measuring fail.
 */
#pragma once

// A renderer of fixed widths for layout tests: every character is 10 pixels wide except
// "W" (30), every span 12 pixels high; justification is shared evenly over the spaces.

#include "display/text/TextManager.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <string>
#include <vector>

class FakeRenderer : public CTextRenderer {
public:
    struct DrawCall {
        std::string text;
        int x;
        int y;
        int extra;
        COLORREF color;
    };

    using CTextRenderer::CTextRenderer;

    static int WidthOf(char c) { return c == 'W' ? 30 : 10; }

    bool Init(HDC) override { return true; }
    bool Measure(HDC, const char* text, int byteCount, SIZE* size, int extra, int startByte, int charCount) override
    {
        if (failMeasure)
            return false;
        // Succeeds without touching size, so the caller's values stay.
        if (charCount == 0)
            return true;
        int end = startByte;
        // Steps over whole characters, and a negative charCount runs to byteCount. The widths
        // below are summed per byte, so a two-byte character counts both.
        for (int n = 0; end < byteCount && (charCount < 0 || n < charCount); ++n)
            end = static_cast<int>(MbNext(text + end) - text);
        int width = 0;
        for (int i = startByte; i < end; ++i)
            width += WidthOf(text[i]);
        // The share is taken over the spaces of the whole text: with extra 9 and three spaces, a
        // range holding one gets 3. The division drops remainders.
        const auto spaces = std::count(text, text + byteCount, ' ');
        if (spaces > 0)
            width += static_cast<int>(extra * std::count(text + startByte, text + end, ' ') / spaces);
        size->cx = width;
        size->cy = 12;
        return true;
    }
    bool Draw(HDC dc, const char* text, int charCount, int x, int y, bool, int extra) override
    {
        draws.push_back(
            {std::string(text, MbByteCount(text, static_cast<std::size_t>(charCount))), x, y, extra, GetTextColor(dc)});
        return true;
    }

    bool failMeasure = false;
    std::vector<DrawCall> draws;
};

// Puts a manager on the fake renderer with the whitespace breaker and a 12-pixel font.
inline FakeRenderer& UseFakeRenderer(CTextManager& manager)
{
    auto renderer = std::make_unique<FakeRenderer>(&manager.style);
    // The style takes ownership below, so this reference lasts only as long as the style keeps the
    // renderer.
    FakeRenderer& ref = *renderer;
    manager.style.renderer = std::move(renderer);
    manager.style.breaker = std::make_unique<CDefaultLineBreaker>(&manager.style);
    manager.style.aveCharWidth = 10;
    manager.style.lineHeight = 12;
    return ref;
}

inline void SetText(CTextManager& manager, const char* text)
{
    manager.text = text;
    manager.charCount = MbLength(text);
}
