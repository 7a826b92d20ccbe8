#pragma once

// The text library: lays a text out in a box of a device context and, in one pass, draws it,
// reports the rectangle of every line and computes the zones of its links. Its client sets
// the public settings directly, selects a font through the style and calls Process.

#include "display/text/RectList.h"
#include "display/text/TextLinks.h"
#include "display/text/TextStyle.h"
#include "platform/gdi/Gdi.h"

#include <memory>
#include <string>
#include <vector>

constexpr int VasktextVersion = 25803;
constexpr int VasktextErrorNoText = -7425;
constexpr int VasktextErrorLineAdd = -7430;
constexpr int VasktextErrorCap = -7440;
constexpr int VasktextErrorLineSize = -7450;

// The message of an error code, after the prefix "VaskText Manager Error %4d\t". The
// buffer is library-wide and overwritten by the next call.
const char* VaskTextError(int code, int argument);

struct TextParagraph {
    const char* source; // first byte in the client's text
    std::string text;   // own copy, without the line end
};

struct TextRun {
    int x = 0; // left edge, before the line's x offset
    int height = 0;
    int width = 0;
    std::string text; // own copy of the line's bytes
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    bool transparent = true;
    const char* source = nullptr; // first byte in the client's text
};

struct TextLine {
    int width = 0;
    int xOffset = 0;
    int yOffset = 0;
    int extraWidth = 0; // justification pixels over the break characters
    int lineGap = 0;
    int remainder = 0; // lines that get one more pixel of advance
    int height = 0;
    const char* source = nullptr;
    bool paragraphEnd = false;
    std::vector<std::unique_ptr<TextRun>> runs;
};

class CTextManager {
public:
    enum HorizontalAlign { AlignLeft = 0, AlignRight = 1, AlignCentre = 2, AlignJustified = 3, AlignNatural = 4 };
    enum VerticalAlign { AlignTop = 0, AlignBottom = 1, AlignMiddle = 2, AlignSpread = 3 };

    CTextManager() = default;
    ~CTextManager() = default;
    CTextManager(const CTextManager&) = delete;
    CTextManager& operator=(const CTextManager&) = delete;

    // Warns (once per call) when the client was built against another version; records
    // whether the platform is of the NT family. False only when the version query fails.
    bool CheckVaskTextVersion(int headerVersion);
    // Lays the text out; draws with the draw flag, appends one rectangle per visible line to
    // lines (user value: the line's byte offset in the text), computes the zones of links.
    bool Process(HDC dc, CRectList* lines, CTextLinks* links);
    const char* GetErrorText() const { return VaskTextError(errorCode, errorArgument); }
    // The first tab stop after x, or x plus the default step.
    int NextTabStop(int x) const;
    const TextParagraph* FirstParagraph();
    const TextParagraph* NextParagraph();

    const char* versionText = nullptr;
    int errorCode = 0;
    int errorArgument = 0;
    CTextStyle style;
    RECT box{};
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    int tabCount = 0;
    const int* tabStops = nullptr;
    int tabStep = 40;
    int charCount = 0;
    const char* text = "";
    COLORREF textColor = RGB(255, 255, 255);
    COLORREF bkColor = 0;
    bool transparent = true;
    int lineSpacing = 100; // percent
    int extraLineHeight = 0;
    int horizontalAlign = AlignLeft;
    int verticalAlign = AlignTop;
    bool justifyLastLine = false;
    std::vector<std::unique_ptr<TextParagraph>> paragraphs;
    bool saveDC = true;
    bool breakLongWords = false;
    bool clipBottom = false;
    bool strictBox = false;
    bool draw = true;
    HDC dc = nullptr;

private:
    using Lines = std::vector<std::unique_ptr<TextLine>>;
    struct Span {
        int right; // x0 plus the span's width
        int height;
    };
    struct SavedState {
        UINT textAlign = 0;
        int mapMode = 0;
        COLORREF textColor = 0;
        COLORREF bkColor = 0;
        int bkMode = 0;
        HGDIOBJ object = nullptr;
    };

    bool Fail(int code, int argument);
    bool SplitParagraphs();
    bool BreakLines(Lines& lines);
    bool MeasureSpan(const char* begin, const char* end, int x0, Span& span);
    bool AddLine(Lines& lines, int index, const Span& span, int x0, const char* begin, const char* end,
                 const char* source, bool paragraphEnd);
    void AlignLines(Lines& lines) const;
    void PlaceLines(Lines& lines) const;
    bool IsInsideBox(int x, int y, const TextLine& line) const;
    void OutputLines(Lines& lines, CRectList* rects, CTextLinks* links);
    void SaveState();
    void RestoreState();

    SavedState m_saved;
    std::size_t m_paragraphCursor = 0;
};
