/*
 * Lays out a text in a device context and outputs it, all within one call of Process. The text is
 * split into paragraphs, these are broken into lines by measuring, and the lines are then aligned,
 * placed vertically and drawn. The order is fixed: breaking sets the widths and heights that
 * alignment and placement read, and output needs the offsets from both. Each line keeps a pointer
 * into the client's text, from which rectangle offsets and link zones are derived. A failing stage
 * records its error through Fail and ends the call.
 */
#include "display/text/TextManager.h"

#include "foundation/CoreLink.h"
#include "platform/gdi/CodePage.h"
#include "platform/win32/Version.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const Banner = "Vask Text Library Version 2.58.03";

const char* MessageOf(int code)
{
    switch (code) {
    case VasktextErrorNoText:
        return "No text is defined to be displayed.";
    case VasktextErrorLineAdd:
        return "Problem with hline adding. Contact the maintainer.";
    case VasktextErrorCap:
        return "Problem with cap computing. Contact the maintainer.";
    case VasktextErrorLineSize:
        return "Problem with line size computaing. Contact the maintainer.";
    default:
        return "Undefined error.";
    }
}

// The bytes of a span as the renderer sees them: without break characters when the script
// writes no spaces.
std::string SpanBytes(const char* begin, const char* end, const CTextStyle& style)
{
    // Measuring and drawing both take their bytes from here, so a line's width matches the text
    // that is drawn.
    std::string bytes(begin, end);
    if (style.noSpace)
        std::erase(bytes, style.breakChar);
    return bytes;
}

} // namespace

const char* VaskTextError(int code, int)
{
    // One buffer serves all calls: the next call overwrites the text returned before, so a caller
    // that keeps it must copy it, and threads must not call this at the same time.
    static char buffer[256];
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "VaskText Manager Error %4d\t", code);
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, MessageOf(code));
    return buffer;
}

bool CTextManager::CheckVaskTextVersion(int headerVersion)
{
    // A mismatch only shows a message; the result depends on GetVersionExA alone.
    if (headerVersion != VasktextVersion) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "VASKTD reports to be at version %d\nand LIBRARY indicates version %d.\n"
                      "Check out for updated library\nat technical direction offices.\n",
                      headerVersion, VasktextVersion);
        CCoreLink::Get().ShowMessageBox(message, "WARNING...");
    }
    versionText = Banner;
    OSVERSIONINFOA info{};
    // GetVersionExA fails unless the size is set beforehand.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return false;
    CTextStyle::s_ntFamily = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    return true;
}

int CTextManager::NextTabStop(int x) const
{
    // Takes the first stop in array order beyond x, so the stops must ascend. With stops 40 and
    // 80, x = 40 gives 80, and x = 80 gives 80 + tabStep.
    for (int i = 0; tabStops && i < tabCount; ++i)
        if (tabStops[i] > x)
            return tabStops[i];
    return x + tabStep;
}

const TextParagraph* CTextManager::FirstParagraph()
{
    m_paragraphCursor = 0;
    return NextParagraph();
}

const TextParagraph* CTextManager::NextParagraph()
{
    if (m_paragraphCursor >= paragraphs.size())
        return nullptr;
    // The paragraph stays owned by the list, and the pointer is good only until the next Process
    // clears it.
    return paragraphs[m_paragraphCursor++].get();
}

bool CTextManager::Fail(int code, int argument)
{
    // Returns false in every case so that a stage can record the error and leave in one statement.
    errorCode = code;
    errorArgument = argument;
    return false;
}

// ---- Pipeline ---------------------------------------------------------------------------

bool CTextManager::Process(HDC hdc, CRectList* rects, CTextLinks* links)
{
    errorCode = 0;
    errorArgument = 0;
    dc = hdc;
    // The lines last only for this call, while paragraphs is a member and can be walked
    // afterwards.
    Lines lines;
    paragraphs.clear();
    m_paragraphCursor = 0;

    // The caller's DC state comes back on every way out, failures included.
    struct RestoreOnExit {
        CTextManager* manager;
        bool active;
        ~RestoreOnExit()
        {
            if (active)
                manager->RestoreState();
        }
    } restore{this, saveDC};
    // Must come before the mode and font calls below, since it reads the state they replace.
    // Without saveDC those settings stay in the DC.
    if (saveDC)
        SaveState();

    SetMapMode(dc, MM_TEXT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    if (style.font)
        SelectObject(dc, style.font);

    if (!SplitParagraphs())
        return false;
    // ScanRun appends, so zones of an earlier layout would otherwise remain in the list.
    // OutputLines appends to rects as well, and that list is not cleared here.
    if (links)
        links->ClearZones();
    if (!BreakLines(lines))
        return false;
    AlignLines(lines);
    PlaceLines(lines);
    OutputLines(lines, rects, links);
    return true;
}

void CTextManager::SaveState()
{
    m_saved.mapMode = GetMapMode(dc);
    m_saved.textAlign = GetTextAlign(dc);
    m_saved.textColor = GetTextColor(dc);
    m_saved.bkColor = GetBkColor(dc);
    m_saved.bkMode = GetBkMode(dc);
    // Selecting the font is how the previous one is obtained. Process selects it again, which also
    // covers the case without saveDC, and must not store that second result. A null here makes
    // RestoreState leave the font alone.
    m_saved.object = style.font ? SelectObject(dc, style.font) : nullptr;
}

void CTextManager::RestoreState()
{
    SetBkMode(dc, m_saved.bkMode);
    SetBkColor(dc, m_saved.bkColor);
    SetTextColor(dc, m_saved.textColor);
    SetTextAlign(dc, m_saved.textAlign);
    SetMapMode(dc, m_saved.mapMode);
    if (m_saved.object)
        SelectObject(dc, m_saved.object);
}

// A paragraph ends at a line end or at the terminator; CR LF counts as one line end.
bool CTextManager::SplitParagraphs()
{
    // charCount only tells an empty text from a filled one here; the walk ends at '\0' or the
    // terminator.
    if (!text || charCount == 0)
        return Fail(VasktextErrorNoText, 0);
    const char* start = text;
    const char* p = text;
    for (;;) {
        const bool atEnd = *p == '\0' || *p == style.terminator;
        if (atEnd || style.IsLineEnd(p)) {
            // A text that ends with a line end gets an empty last paragraph: "a" and a line feed,
            // in a mode that ends lines there, give "a" and "".
            auto paragraph = std::make_unique<TextParagraph>();
            paragraph->source = start;
            paragraph->text.assign(start, p);
            paragraphs.push_back(std::move(paragraph));
            if (atEnd)
                return true;
            p += style.newlineMode == CTextStyle::NewlineCRLF ? 2 : 1;
            start = p;
            continue;
        }
        // Stepping by whole characters keeps a trail byte from being taken for a line end or the
        // terminator.
        p = MbNext(p);
    }
}

bool CTextManager::MeasureSpan(const char* begin, const char* end, int x0, Span& span)
{
    if (begin == end) {
        // An empty span ends where it begins and has no height; AddLine puts in the font's line
        // height.
        span = {x0, 0};
        return true;
    }
    if (end < begin)
        return Fail(VasktextErrorCap, static_cast<int>(end - begin));
    const std::string bytes = SpanBytes(begin, end, style);
    SIZE size{};
    // Measured with no extra width, because AlignLines works that out later from the natural
    // width.
    if (!style.renderer || !style.renderer->Measure(dc, bytes.c_str(), static_cast<int>(bytes.size()), &size, 0, 0, -1))
        return Fail(VasktextErrorLineSize, 0);
    span = {x0 + size.cx, size.cy};
    return true;
}

bool CTextManager::AddLine(Lines& lines, int index, const Span& span, int x0, const char* begin, const char* end,
                           const char* source, bool paragraphEnd)
{
    const auto byteCount = static_cast<int>(end - begin);
    if (byteCount < 0)
        return Fail(VasktextErrorLineAdd, byteCount);
    // BreakLines raises the index with every call, so each line gets one run there. A repeated
    // index would add a run to the line, summing the widths and keeping the greatest height.
    while (lines.size() <= static_cast<std::size_t>(index))
        lines.push_back(std::make_unique<TextLine>());
    TextLine& line = *lines[static_cast<std::size_t>(index)];

    auto run = std::make_unique<TextRun>();
    run->x = x0;
    run->height = byteCount == 0 ? style.lineHeight : span.height; // an empty line keeps the font's height
    run->text = SpanBytes(begin, end, style);
    run->width = span.right - x0;
    run->textColor = textColor;
    run->bkColor = bkColor;
    run->transparent = transparent;
    run->source = source;

    line.width += run->width;
    line.source = source;
    line.height = std::max(line.height, run->height);
    line.paragraphEnd = paragraphEnd;
    line.runs.push_back(std::move(run));
    return true;
}

// Each line: a first guess of its length from the average width, then one character more or
// less at a time to the first character that does not fit, then the breaker's choice.
bool CTextManager::BreakLines(Lines& lines)
{
    const int x0 = box.left + marginLeft;
    const int limit = box.right - marginRight;
    // The lower bound of 1 prevents a division by zero. A usable width of 200 and an average of 8
    // give a guess of 25 characters.
    const int average = std::max(1, style.aveCharWidth);
    const int guess = std::max(0, (limit - x0) / average);
    int index = 0;

    for (const auto& paragraph : paragraphs) {
        const char* s = paragraph->text.c_str();
        const char* e = s + paragraph->text.size();
        // Lines are searched in the paragraph's copy; equal byte offsets lead back to the client's
        // text.
        auto sourceOf = [&](const char* at) { return paragraph->source + (at - s); };
        const char* lineStart = s;
        for (;;) {
            const char* p = lineStart;
            for (int n = 0; n < guess && p < e; ++n)
                p = MbNext(p);
            Span span{};
            if (!MeasureSpan(lineStart, p, x0, span))
                return false;
            // Both branches leave p one past the first character that does not fit, as FindBreak
            // expects. With characters 10 wide and 45 available, a guess of 4 grows to 5 (50 >
            // 45), and a guess of 9 shrinks to 5, since 4 fit.
            if (span.right <= limit) {
                while (p < e && span.right <= limit) {
                    p = MbNext(p);
                    if (!MeasureSpan(lineStart, p, x0, span))
                        return false;
                }
            } else {
                while (p > lineStart) {
                    const char* shorter = MbPrev(lineStart, p);
                    Span fit{};
                    if (!MeasureSpan(lineStart, shorter, x0, fit))
                        return false;
                    if (fit.right <= limit)
                        break;
                    p = shorter;
                    span = fit;
                }
                // Reached when x0 itself lies past the limit, so that even an empty span
                // overflows. One character is taken so that the line makes progress.
                if (p == lineStart && p < e) {
                    p = MbNext(p);
                    if (!MeasureSpan(lineStart, p, x0, span))
                        return false;
                }
            }

            // An empty rest ends the paragraph even in a box of negative width.
            if (span.right <= limit || lineStart == e) {
                // span covers everything up to e here: the search ends with a fitting span only
                // when p has reached e.
                if (!AddLine(lines, index++, span, x0, lineStart, e, sourceOf(lineStart), true))
                    return false;
                break;
            }

            int skip = 0;
            // The search starts from the paragraph, not the line, so the result may belong to an
            // earlier line; only b > lineStart counts as a break. Without a breaker, s fails that
            // test too.
            const char* b = style.breaker ? style.breaker->FindBreak(s, p, &skip) : s;
            const char* lineEnd = nullptr;
            const char* next = nullptr;
            if (b > lineStart) {
                lineEnd = b;
                next = b;
                for (int k = 0; k < skip && next < e; ++k)
                    next = MbNext(next);
            } else if (breakLongWords) {
                // The line ends before the first character that does not fit, but always
                // takes at least one character.
                lineEnd = MbPrev(lineStart, p);
                if (lineEnd == lineStart)
                    lineEnd = p;
                next = lineEnd;
            } else {
                // No break opportunity and no cutting: the word overflows the box whole.
                lineEnd = p;
                while (lineEnd < e && *lineEnd != style.breakChar && *lineEnd != style.tabChar)
                    lineEnd = MbNext(lineEnd);
                next = lineEnd;
            }
            while (next < e && *next == style.breakChar)
                next = MbNext(next);
            // A break that leaves only break characters, or a cut at the last character,
            // is still a broken line: the paragraph then ends with an empty line of its own.
            Span part{};
            // Measured again because the chosen end usually differs from p, and alignment needs
            // the exact width.
            if (!MeasureSpan(lineStart, lineEnd, x0, part) ||
                !AddLine(lines, index++, part, x0, lineStart, lineEnd, sourceOf(lineStart), false))
                return false;
            // All three cases end the line past lineStart, so every pass moves on and the loop
            // ends.
            lineStart = next;
        }
    }
    return true;
}

void CTextManager::AlignLines(Lines& lines) const
{
    const int available = box.right - marginRight - marginLeft - box.left;
    const int paragraphEndMode = style.rightToLeft ? AlignRight : AlignLeft;
    int mode = horizontalAlign;
    if (mode == AlignNatural)
        mode = paragraphEndMode;
    // The runs of such a style hold no break characters, so justified text falls back to the left.
    if (mode == AlignJustified && style.noSpace)
        mode = AlignLeft;
    for (auto& line : lines) {
        int lineMode = mode;
        if (lineMode == AlignJustified && horizontalAlign == AlignJustified && !justifyLastLine && line->paragraphEnd)
            lineMode = paragraphEndMode;
        switch (lineMode) {
        case AlignLeft:
            line->xOffset = 0;
            line->extraWidth = 0;
            break;
        case AlignRight:
            // With 200 available and a width of 150, right gives 50, centre 25, and justified an
            // extra width of 50. A line wider than the box gets a negative offset when
            // right-aligned or centred and starts left of the margin.
            line->xOffset = available - line->width;
            line->extraWidth = 0;
            break;
        case AlignCentre:
            line->xOffset = (available - line->width) / 2;
            line->extraWidth = 0;
            break;
        case AlignJustified:
            line->xOffset = 0;
            line->extraWidth = available - line->width;
            break;
        default:
            break;
        }
    }
}

void CTextManager::PlaceLines(Lines& lines) const
{
    const int available = box.bottom - marginBottom - marginTop - box.top;
    long long scaledSum = 0;
    long long heights = 0;
    for (const auto& line : lines) {
        const int h = line->height + extraLineHeight;
        scaledSum += static_cast<long long>(h) * lineSpacing / 100;
        heights += h;
    }
    const auto total = static_cast<int>(lineSpacing * heights / 100);
    // The pixels lost by truncating each line separately. Three lines of 15 at spacing 110 give 16
    // each, 48 in all, while the total is 4950 / 100 = 49, so rounding is 1.
    const auto rounding = static_cast<int>(total - scaledSum);
    const int free = available - total;
    const int n = static_cast<int>(lines.size());

    int yOffset = 0, gap = 0, remainder = rounding;
    switch (verticalAlign) {
    case AlignTop:
        break;
    case AlignBottom:
        yOffset = free;
        break;
    case AlignMiddle:
        yOffset = free / 2;
        break;
    case AlignSpread:
        // A single line has no gap to widen, and n - 1 would be a zero divisor. Three lines with
        // 11 pixels free get gaps of 5, and the odd pixel joins the remainder.
        if (n > 1) {
            gap = free / (n - 1);
            remainder = free % (n - 1) + rounding;
        }
        break;
    default:
        return;
    }
    for (auto& line : lines) {
        line->yOffset = yOffset;
        line->lineGap = gap;
        line->remainder = remainder;
    }
}

bool CTextManager::IsInsideBox(int x, int y, const TextLine& line) const
{
    // Tests the whole line with its justification width, not just the run; the - 1 compares the
    // last pixel covered.
    return x >= box.left + marginLeft && x + (line.width + line.extraWidth) - 1 <= box.right - marginRight &&
           y >= box.top + marginTop && y + line.height - 1 <= box.bottom - marginBottom;
}

void CTextManager::OutputLines(Lines& lines, CRectList* rects, CTextLinks* links)
{
    if (lines.empty())
        return;
    const int bottom = box.bottom - marginBottom;
    int y = box.top + marginTop + lines.front()->yOffset;
    int counter = lines.front()->remainder;
    int index = 0;
    for (auto& line : lines) {
        bool rectangleAdded = false;
        for (auto& run : line->runs) {
            const int x = line->xOffset + run->x;
            // With bottom = 100, a run of height 10 at y = 95 is left out under clipBottom and
            // otherwise still output, since it starts above the edge.
            bool visible = clipBottom ? y + run->height <= bottom : y < bottom;
            if (strictBox)
                visible = visible && IsInsideBox(x, y, *line);
            if (!visible)
                continue;
            // With draw off the rectangles and link zones are still produced, so a layout can be
            // computed without painting.
            if (draw && style.renderer) {
                SetTextColor(dc, run->textColor);
                SetBkColor(dc, run->bkColor);
                SetBkMode(dc, run->transparent ? TRANSPARENT : OPAQUE);
                style.renderer->Draw(dc, run->text.c_str(), MbLength(run->text.c_str()), x, y, style.rightToLeft,
                                     line->extraWidth);
            }
            // One rectangle for each line, taken at its first visible run. A hidden line adds
            // none, so positions in rects can differ from the line indices given to the zones.
            if (rects && !rectangleAdded) {
                rects->Add(x, y, line->width + line->extraWidth, line->height, static_cast<DWORD>(line->source - text));
                rectangleAdded = true;
            }
            if (links) {
                const int edge = style.rightToLeft ? x + run->width + line->extraWidth : x;
                links->ScanRun(dc, style, index, *run, edge, y, line->extraWidth);
            }
        }
        // Must truncate exactly as scaledSum does in PlaceLines, or counter no longer makes up the
        // difference. The three lines of 15 at spacing 110 advance by 17, 16 and 16, which is the
        // total of 49.
        y += (line->height + extraLineHeight) * lineSpacing / 100 + line->lineGap;
        // The pixels lost to truncation go one to a line to the first lines.
        if (counter > 0) {
            ++y;
            --counter;
        }
        ++index;
    }
}
