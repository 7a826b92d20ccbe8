#include "display/text/TextManager.h"

#include "FakeRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// offset is the list's user value, the byte position in the text where the line starts. "aaa bbb
// ccc" in 75 pixels gives 0 and 8, as the space at the break belongs to neither line.
struct LineRect {
    int x, y, width, height;
    DWORD offset;
    bool operator==(const LineRect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineRect& r)
{
    return out << "{" << r.x << "," << r.y << "," << r.width << "," << r.height << " @" << r.offset << "}";
}

std::vector<LineRect> Rects(const CRectList& list)
{
    std::vector<LineRect> out;
    for (UINT i = 0; i < list.GetCount(); ++i) {
        RECT r{};
        DWORD user = 0;
        list.GetRect(i, &r);
        list.GetUser(i, &user);
        out.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top, user});
    }
    return out;
}

struct Settings {
    RECT box{0, 0, 75, 100};
    int hAlign = CTextManager::AlignLeft;
    int vAlign = CTextManager::AlignTop;
    int margins[4] = {0, 0, 0, 0}; // left, right, top, bottom
    int spacing = 100;
    int extraLineHeight = 0;
    bool breakLongWords = true;
    bool clip = false;
    bool strict = false;
    bool justifyLastLine = false;
    int newlineMode = CTextStyle::NewlineLF;
};

// Uses a new manager for each call, so no state carries over between cases. The check is an EXPECT
// because ASSERT needs a function that returns void; after a failure the caller still compares
// whatever the list holds. With draw off, no device context is needed.
std::vector<LineRect> Layout(const char* text, const Settings& s)
{
    CTextManager manager;
    UseFakeRenderer(manager);
    SetText(manager, text);
    manager.box = s.box;
    manager.horizontalAlign = s.hAlign;
    manager.verticalAlign = s.vAlign;
    manager.marginLeft = s.margins[0];
    manager.marginRight = s.margins[1];
    manager.marginTop = s.margins[2];
    manager.marginBottom = s.margins[3];
    manager.lineSpacing = s.spacing;
    manager.extraLineHeight = s.extraLineHeight;
    manager.breakLongWords = s.breakLongWords;
    manager.clipBottom = s.clip;
    manager.strictBox = s.strict;
    manager.justifyLastLine = s.justifyLastLine;
    manager.style.newlineMode = s.newlineMode;
    manager.draw = false;
    CRectList list;
    EXPECT_TRUE(manager.Process(nullptr, &list, nullptr)) << text;
    return Rects(list);
}

// Takes a plain function pointer, which a lambda converts to as long as it captures nothing.
Settings With(void (*change)(Settings&))
{
    Settings s;
    change(s);
    return s;
}

TEST(TextLayoutTest, LinesAlignAndPlaceInTheBox)
{
    struct Case {
        const char* name;
        const char* text;
        Settings settings;
        std::vector<LineRect> lines;
    };
    // The 75-pixel box leaves 5 pixels beside "aaa bbb" and 45 beside "ccc", so centring gives 5 /
    // 2 = 2 and 45 / 2 = 22, rounded down. Two lines are 24 high, so in 100 pixels bottom
    // alignment starts at 76 and middle at 38, while spreading puts the last line at 100 - 12 =
    // 88.
    const Case cases[] = {
        {"left", "aaa bbb ccc", Settings{}, {{0, 0, 70, 12, 0}, {0, 12, 30, 12, 8}}},
        {"right", "aaa bbb ccc", With([](Settings& s) { s.hAlign = 1; }), {{5, 0, 70, 12, 0}, {45, 12, 30, 12, 8}}},
        {"centre", "aaa bbb ccc", With([](Settings& s) { s.hAlign = 2; }), {{2, 0, 70, 12, 0}, {22, 12, 30, 12, 8}}},
        {"justified, last line left",
         "aaa bbb ccc",
         With([](Settings& s) { s.hAlign = 3; }),
         {{0, 0, 75, 12, 0}, {0, 12, 30, 12, 8}}},
        {"justified with the last line",
         "aaa bbb ccc",
         With([](Settings& s) {
             s.hAlign = 3;
             // The single word has no space to widen, yet its rectangle still takes the full 75
             // pixels.
             s.justifyLastLine = true;
         }),
         {{0, 0, 75, 12, 0}, {0, 12, 75, 12, 8}}},
        {"natural is left",
         "aaa bbb ccc",
         With([](Settings& s) { s.hAlign = 4; }),
         {{0, 0, 70, 12, 0}, {0, 12, 30, 12, 8}}},
        {"unknown alignment leaves lines",
         "aaa bbb ccc",
         With([](Settings& s) {
             // Values outside the known alignments act like left and top.
             s.hAlign = 9;
             s.vAlign = 9;
         }),
         {{0, 0, 70, 12, 0}, {0, 12, 30, 12, 8}}},
        {"bottom", "aaa bbb ccc", With([](Settings& s) { s.vAlign = 1; }), {{0, 76, 70, 12, 0}, {0, 88, 30, 12, 8}}},
        {"middle", "aaa bbb ccc", With([](Settings& s) { s.vAlign = 2; }), {{0, 38, 70, 12, 0}, {0, 50, 30, 12, 8}}},
        {"spread", "aaa bbb ccc", With([](Settings& s) { s.vAlign = 3; }), {{0, 0, 70, 12, 0}, {0, 88, 30, 12, 8}}},
        {"spread, one line stays on top", "aaa", With([](Settings& s) { s.vAlign = 3; }), {{0, 0, 30, 12, 0}}},
        {"margins",
         "aaa bbb ccc",
         With([](Settings& s) {
             // The margins leave 90 pixels, from x = 15 to 105. The whole text needs 110, so the
             // break stays after "bbb".
             s.box = {10, 20, 110, 100};
             s.margins[0] = 5;
             s.margins[1] = 5;
             s.margins[2] = 3;
         }),
         {{15, 23, 70, 12, 0}, {15, 35, 30, 12, 8}}},
        {"long word is cut",
         "abcdefghij",
         With([](Settings& s) {
             s.box = {0, 0, 45, 100};
         }),
         {{0, 0, 40, 12, 0}, {0, 12, 40, 12, 4}, {0, 24, 20, 12, 8}}},
        {"wide character alone",
         "aWb",
         With([](Settings& s) {
             // W is wider than the box, but a line takes at least one character, or the layout
             // could not move on.
             s.box = {0, 0, 25, 100};
         }),
         {{0, 0, 10, 12, 0}, {0, 12, 30, 12, 1}, {0, 24, 10, 12, 2}}},
        {"long word kept whole",
         "abcdefghij kl",
         With([](Settings& s) {
             // Without cutting, the word keeps its 100 pixels and sticks out of the box; the next
             // line starts after the space at 10.
             s.box = {0, 0, 45, 100};
             s.breakLongWords = false;
         }),
         {{0, 0, 100, 12, 0}, {0, 12, 20, 12, 11}}},
        {"CR LF ends a paragraph",
         "word\r\n",
         With([](Settings& s) { s.newlineMode = 2; }),
         {{0, 0, 40, 12, 0}, {0, 12, 0, 12, 6}}},
        {"a lone CR is text in CR LF mode",
         "ab\rcd",
         With([](Settings& s) { s.newlineMode = 2; }),
         {{0, 0, 50, 12, 0}}},
        {"LF mode", "ab\ncd", Settings{}, {{0, 0, 20, 12, 0}, {0, 12, 20, 12, 3}}},
        {"extra line height",
         "a\nb\nc",
         With([](Settings& s) { s.extraLineHeight = 1; }),
         {{0, 0, 10, 12, 0}, {0, 13, 10, 12, 2}, {0, 26, 10, 12, 4}}},
        {"spacing rounds out over the lines",
         "a\nb\nc",
         With([](Settings& s) {
             // A line step is (12 + 1) * 1.5 = 19.5. The tops are rounded from the running total,
             // so 19.5 becomes 20 and 39 stays; rounding each step would put the third line at 40.
             s.extraLineHeight = 1;
             s.spacing = 150;
         }),
         {{0, 0, 10, 12, 0}, {0, 20, 10, 12, 2}, {0, 39, 10, 12, 4}}},
        {"bottom cut without clip",
         "a\nb\nc",
         With([](Settings& s) {
             s.box = {0, 0, 75, 30};
         }),
         {{0, 0, 10, 12, 0}, {0, 12, 10, 12, 2}, {0, 24, 10, 12, 4}}},
        {"clip drops the crossing line",
         "a\nb\nc",
         With([](Settings& s) {
             // The third line runs from 24 to 36 and so crosses the bottom at 30.
             s.box = {0, 0, 75, 30};
             s.clip = true;
         }),
         {{0, 0, 10, 12, 0}, {0, 12, 10, 12, 2}}},
        {"strict box drops the wide line",
         "abcdefghij kl",
         With([](Settings& s) {
             // The wide first line is left out, but the second keeps y = 12 as though it were
             // there.
             s.box = {0, 0, 45, 100};
             s.breakLongWords = false;
             s.strict = true;
         }),
         {{0, 12, 20, 12, 11}}},
        {"spaced question mark moves with its word",
         "aaa bbb ?",
         With([](Settings& s) {
             // All nine characters need 90 pixels. "aaa bbb" would fit, but the question mark may
             // not start a line, so "bbb" goes down with it.
             s.box = {0, 0, 85, 100};
         }),
         {{0, 0, 30, 12, 0}, {0, 12, 50, 12, 4}}},
        {"unspaced question mark stays on its word", "aaa bbb?", Settings{}, {{0, 0, 30, 12, 0}, {0, 12, 40, 12, 4}}},
        // A cut at the last character is a broken line; the paragraph ends with an empty one.
        {"zero width box",
         "ab",
         With([](Settings& s) {
             s.box = {0, 0, 0, 100};
         }),
         {{0, 0, 10, 12, 0}, {0, 12, 10, 12, 1}, {0, 24, 0, 12, 2}}},
        // A break that leaves only break characters still breaks the line: an empty line
        // of the font's height ends the paragraph, and the broken line stays justified.
        {"trailing space at the break",
         "aaa bbb ",
         With([](Settings& s) {
             s.box = {0, 0, 75, 100};
         }),
         {{0, 0, 70, 12, 0}, {0, 12, 0, 12, 8}}},
        {"trailing spaces at the break, justified",
         "aaa bbb   ",
         With(
             [](Settings& s) {
                 // The empty last line starts at 10, past all three spaces, and the seven
                 // characters before them are widened from 70 to 75.
                 s.box = {0, 0, 75, 100};
                 s.hAlign = 3;
             }),
         {{0, 0, 75, 12, 0}, {0, 12, 0, 12, 10}}},
        {"negative width box",
         "ab",
         With(
             [](Settings& s) {
                 // A negative width gives the same lines as a width of zero.
                 s.box = {0, 0, -20, 100};
             }),
         {{0, 0, 10, 12, 0}, {0, 12, 10, 12, 1}, {0, 24, 0, 12, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout(c.text, c.settings), c.lines) << c.name;
}

// Line breaks have to follow the measured widths: an average of 0 gives the same lines as the
// plain left-aligned case.
TEST(TextLayoutTest, ZeroAverageWidthStillLaysOut)
{
    CTextManager manager;
    UseFakeRenderer(manager);
    manager.style.aveCharWidth = 0;
    SetText(manager, "aaa bbb ccc");
    manager.box = {0, 0, 75, 100};
    manager.draw = false;
    CRectList list;
    ASSERT_TRUE(manager.Process(nullptr, &list, nullptr));
    EXPECT_EQ(Rects(list), (std::vector<LineRect>{{0, 0, 70, 12, 0}, {0, 12, 30, 12, 8}}));
}

TEST(TextLayoutTest, DrawsEachVisibleLineInTheTextColour)
{
    CTextManager manager;
    FakeRenderer& renderer = UseFakeRenderer(manager);
    SetText(manager, "aaa bbb ccc\nd");
    manager.box = {5, 0, 80, 30};
    manager.horizontalAlign = CTextManager::AlignJustified;
    manager.textColor = RGB(10, 20, 30);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(manager.Process(dc, nullptr, nullptr));
    ASSERT_EQ(renderer.draws.size(), 3u); // "d" starts inside the box, though it ends below
    EXPECT_EQ(renderer.draws[0].text, "aaa bbb");
    EXPECT_EQ(renderer.draws[0].x, 5);
    // Justifying hands the renderer the 75 - 70 = 5 spare pixels. "ccc" ends its paragraph, so it
    // gets none.
    EXPECT_EQ(renderer.draws[0].extra, 5);
    EXPECT_EQ(renderer.draws[0].color, RGB(10, 20, 30));
    EXPECT_EQ(renderer.draws[1].text, "ccc");
    EXPECT_EQ(renderer.draws[1].y, 12);
    EXPECT_EQ(renderer.draws[1].extra, 0);
    EXPECT_EQ(renderer.draws[2].y, 24);

    renderer.draws.clear();
    // With draw off, even a valid device context is left alone, while the list still gets its
    // lines.
    manager.draw = false;
    CRectList list;
    ASSERT_TRUE(manager.Process(dc, &list, nullptr));
    EXPECT_TRUE(renderer.draws.empty());
    EXPECT_EQ(list.GetCount(), 3u);
    DeleteDC(dc);
}

TEST(TextLayoutTest, NoSpaceScriptsLeaveBreakCharactersOut)
{
    CTextManager manager;
    UseFakeRenderer(manager);
    manager.style.noSpace = true;
    manager.horizontalAlign = CTextManager::AlignJustified; // becomes left
    SetText(manager, "ab cd");
    manager.box = {0, 0, 100, 100};
    manager.draw = false;
    CRectList list;
    ASSERT_TRUE(manager.Process(nullptr, &list, nullptr));
    // The space is left out of the line's width, which leaves four characters of 10 pixels.
    EXPECT_EQ(Rects(list), (std::vector<LineRect>{{0, 0, 40, 12, 0}}));
}

TEST(TextLayoutTest, FailuresReportTheirCodes)
{
    CTextManager manager;
    FakeRenderer& renderer = UseFakeRenderer(manager);
    manager.box = {0, 0, 100, 100};
    CRectList list;

    manager.text = nullptr;
    // The count of 3 shows that a null pointer is refused for itself and not as an empty text.
    manager.charCount = 3;
    EXPECT_FALSE(manager.Process(nullptr, &list, nullptr));
    EXPECT_EQ(manager.errorCode, VasktextErrorNoText);

    SetText(manager, "");
    EXPECT_FALSE(manager.Process(nullptr, &list, nullptr));
    EXPECT_EQ(manager.errorCode, VasktextErrorNoText);
    EXPECT_STREQ(manager.GetErrorText(), "VaskText Manager Error -7425\tNo text is defined to be displayed.");

    SetText(manager, "abc");
    renderer.failMeasure = true;
    EXPECT_FALSE(manager.Process(nullptr, &list, nullptr));
    EXPECT_EQ(manager.errorCode, VasktextErrorLineSize);
    EXPECT_EQ(list.GetCount(), 0u);

    renderer.failMeasure = false;
    EXPECT_TRUE(manager.Process(nullptr, &list, nullptr));
    EXPECT_EQ(manager.errorCode, 0); // reset by every call
    EXPECT_EQ(manager.errorArgument, 0);
}

TEST(TextLayoutTest, ErrorTextsAreBounded)
{
    struct Case {
        int code;
        const char* text;
    };
    // The code is padded to four places, as the 0 shows, and the smallest int gives the longest
    // number. It is written as a subtraction because 2147483648 does not fit an int. The argument
    // 99 appears in none of the texts.
    const Case cases[] = {
        {-7425, "VaskText Manager Error -7425\tNo text is defined to be displayed."},
        {-7430, "VaskText Manager Error -7430\tProblem with hline adding. Contact the maintainer."},
        {-7440, "VaskText Manager Error -7440\tProblem with cap computing. Contact the maintainer."},
        {-7450, "VaskText Manager Error -7450\tProblem with line size computaing. Contact the maintainer."},
        {0, "VaskText Manager Error    0\tUndefined error."},
        {-2147483647 - 1, "VaskText Manager Error -2147483648\tUndefined error."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(VaskTextError(c.code, 99), c.text);
}

// source points into the caller's own text, so that text must stay alive while the paragraphs are
// used. The newline at the end opens a third, empty paragraph at offset 8.
TEST(TextLayoutTest, ParagraphsKeepTheirSourcePositions)
{
    CTextManager manager;
    UseFakeRenderer(manager);
    const char* text = "one\ntwo\n";
    SetText(manager, text);
    manager.box = {0, 0, 100, 100};
    manager.draw = false;
    ASSERT_TRUE(manager.Process(nullptr, nullptr, nullptr));
    std::vector<std::string> texts;
    std::vector<long> sources;
    for (const TextParagraph* p = manager.FirstParagraph(); p; p = manager.NextParagraph()) {
        texts.push_back(p->text);
        sources.push_back(p->source - text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", ""}));
    EXPECT_EQ(sources, (std::vector<long>{0, 4, 8}));

    const int stops[] = {10, 50};
    manager.tabStops = stops;
    manager.tabCount = 2;
    // A position already on a stop moves on to the next one. Past the last stop the final gap
    // repeats: 50 + (50 - 10) = 90.
    EXPECT_EQ(manager.NextTabStop(0), 10);
    EXPECT_EQ(manager.NextTabStop(10), 50);
    EXPECT_EQ(manager.NextTabStop(50), 90);
}

} // namespace

namespace {

// Double-byte text: the fake renderer gives a two-byte character 20 pixels.
TEST(TextLayoutTest, DoubleByteCharactersAreNeverSplit)
{
    // The code page is set outside the manager and affects how bytes pair up, so it is put back to
    // 1252 once the layout is done.
    MbSetCodePage(932);
    CTextManager manager;
    UseFakeRenderer(manager);
    manager.style.breaker = std::make_unique<CJapaneseLineBreaker>(&manager.style);
    // Five kana, then a full stop that may hang past the end of the line.
    const char* text = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x42";
    SetText(manager, text);
    // Two characters of 20 pixels fit in 45, so each line takes four bytes, and the offsets 0, 4
    // and 8 all fall on the first byte of a pair.
    manager.box = {0, 0, 45, 100};
    manager.draw = false;
    CRectList list;
    ASSERT_TRUE(manager.Process(nullptr, &list, nullptr));
    MbSetCodePage(1252);
    EXPECT_EQ(Rects(list), (std::vector<LineRect>{{0, 0, 40, 12, 0}, {0, 12, 40, 12, 4}, {0, 24, 40, 12, 8}}));
}

} // namespace
