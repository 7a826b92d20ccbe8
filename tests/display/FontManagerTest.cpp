/*
 * Checks CFontManager from font creation to pixels on the screen, with GDI's own measurements as
 * the yardstick for sizes. Text is measured into lines and rectangles, rendered over a black or
 * white key on a surface, turned into coverage and cut into tiles for compositing. The tests take
 * these steps one at a time, then run them together through DrawText in software and in hardware
 * mode. A TextScreen supplies the screen and the text surface that most calls are given. The
 * CClipRect values have inclusive right and bottom edges.
 */
#include "display/text/FontManager.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/RenderState.h"
#include "display/text/TextComposite.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"

#include "TextScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game's font table.
const FontDescriptor GameFonts[13] = {
    {"Times New Roman", 16, 700, 0, 0, 0}, {"Times New Roman", 20, 700, 0, 0, 0}, {"Times New Roman", 30, 700, 0, 0, 0},
    {"Times New Roman", 12, 700, 0, 0, 0}, {"Times New Roman", 14, 700, 0, 0, 0}, {"Times New Roman", 25, 700, 0, 0, 0},
    {"Times New Roman", 37, 700, 0, 0, 0}, {"Times New Roman", 15, 700, 0, 1, 0}, {"Times New Roman", 20, 700, 0, 0, 0},
    {"Times New Roman", 20, 700, 0, 0, 0}, {"Times New Roman", 16, 400, 1, 0, 0}, {"Times New Roman", 16, 400, 1, 0, 1},
    {"Times New Roman", 16, 400, 1, 1, 0},
};

// Colours are written 0xAARRGGBB, and Rgb masks off the top byte so that only the colour is
// compared.
constexpr DWORD Blue = 0x00203080;
constexpr DWORD White = 0xFFFFFFFF;
constexpr DWORD Rgb = 0x00FFFFFF;

// A memory DC with one of the manager's fonts, to measure with GDI itself.
struct FontDC {
    // DeleteDC leaves the font itself alone, since it still belongs to the manager. These objects
    // should be short-lived, because GDI won't delete a font that is still selected into a DC.
    explicit FontDC(HFONT font) : dc(CreateCompatibleDC(nullptr)) { SelectObject(dc, font); }
    ~FontDC() { DeleteDC(dc); }
    TEXTMETRICA Metrics() const
    {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        return metrics;
    }
    LONG Width(const std::string& text) const
    {
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        return size.cx;
    }
    HDC dc;
};

class FontManagerTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on all 13
    // fonts.
    void SetUp() override { ASSERT_TRUE(fonts.Create(13, GameFonts, ANSI_CHARSET)); }

    TextScreen core{320, 80};
    CFontManager fonts;
};

TEST_F(FontManagerTest, TheGameTableGivesThirteenFontsWithTheirStyles)
{
    EXPECT_EQ(fonts.GetFontCount(), 13);
    EXPECT_EQ(fonts.GetCharSet(), ANSI_CHARSET);
    EXPECT_EQ(fonts.GetFont(13), nullptr);
    for (BYTE i = 0; i < 13; ++i) {
        SCOPED_TRACE(int(i));
        ASSERT_NE(fonts.GetFont(i), nullptr);
        const TEXTMETRICA metrics = FontDC(fonts.GetFont(i)).Metrics();
        // tmHeight is the cell height, internal leading included, so the table's heights are cell
        // heights too and not character heights.
        EXPECT_EQ(metrics.tmHeight, GameFonts[i].height);
        EXPECT_EQ(metrics.tmWeight, GameFonts[i].weight);
        EXPECT_EQ(metrics.tmItalic != 0, GameFonts[i].italic != 0);
        EXPECT_EQ(metrics.tmUnderlined != 0, GameFonts[i].underline != 0);
        EXPECT_EQ(metrics.tmStruckOut != 0, GameFonts[i].strikeOut != 0);
    }
    fonts.ReleaseFonts();
    EXPECT_EQ(fonts.GetFontCount(), 0);
    EXPECT_EQ(fonts.GetFont(0), nullptr);
}

TEST_F(FontManagerTest, OneLineMeasuresAsGdiMeasuresIt)
{
    struct Case {
        BYTE font;
        const char* text;
    };
    const Case cases[] = {{3, "Fendral"}, {0, "Le jardin"}, {2, "Hello world"}, {6, "Wq"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FontDC gdi(fonts.GetFont(c.font));
        const LONG height = gdi.Metrics().tmHeight;
        const CClipRect rect = fonts.MeasureText(1000, 500, &core.text(), c.text, c.font, 0, 0, false, nullptr);
        // With inclusive edges, a text 48 pixels wide and 12 high gives a rectangle from 0,0 to
        // 47,11.
        EXPECT_EQ(rect, CClipRect(0, 0, gdi.Width(c.text) - 1, height - 1));
        EXPECT_EQ(fonts.lineCount, 1);
        EXPECT_EQ(fonts.GetLineRects(1000, &core.text(), c.text, c.font, 0, 0, false, nullptr), height);
    }
}

TEST_F(FontManagerTest, LinesWrapAndAdvanceByTheirHeightPlusOne)
{
    const LONG height = FontDC(fonts.GetFont(0)).Metrics().tmHeight;
    CRectList lines;
    const int pixels = fonts.GetLineRects(60, &core.text(), "one two three four", 0, 0, 0, false, &lines);
    const int count = fonts.lineCount;
    ASSERT_GE(count, 3);
    // The extra pixel lies between lines only: three lines of 16 give 3 x 16 + 2 = 50, and the
    // second starts at 17.
    EXPECT_EQ(pixels, count * height + count - 1);
    ASSERT_EQ(lines.GetCount(), UINT(count));
    RECT second{};
    lines.GetRect(1, &second);
    EXPECT_EQ(second.top, height + 1);
    DWORD offset = 0;
    // The user value of a line's rectangle is the offset where that line starts in the text.
    lines.GetUser(1, &offset);
    // The second line starts at a word of the text, after a space.
    ASSERT_GT(offset, 0u);
    EXPECT_EQ("one two three four"[offset - 1], ' ');

    const CClipRect centred = fonts.MeasureText(200, 100, &core.text(), "a\r\nb", 0, 2, 2, false, nullptr);
    EXPECT_EQ(fonts.lineCount, 2);
    EXPECT_EQ(centred.Height(), 2 * height + 1);
    // Centring counts a gap after the last line too. With a font height of 16 the block takes 34
    // pixels, so top is (100 - 34) / 2 = 33, while the height checked above leaves that last gap
    // out.
    EXPECT_EQ(centred.top, (100 - (2 * height + 2)) / 2);
}

TEST_F(FontManagerTest, EmptyTextBadFontAndNullTextMeasureNothing)
{
    CRectList lines;
    EXPECT_EQ(fonts.MeasureText(100, 100, &core.text(), "", 0, 0, 0, false, &lines), CClipRect{});
    EXPECT_EQ(fonts.lineCount, 0);
    EXPECT_EQ(fonts.GetLineRects(100, &core.text(), "", 0, 0, 0, false, &lines), 0);
    EXPECT_EQ(lines.GetCount(), 0u);

    Tarnwel::CDirectDrawSurface::Clear(&core.text(), CColor(Blue));
    const DWORD color = White;
    EXPECT_EQ(fonts.MeasureText(100, 100, &core.text(), "x", 13, 0, 0, false, nullptr), CClipRect{});
    EXPECT_EQ(fonts.GetLineRects(100, &core.text(), nullptr, 0, 0, 0, false, nullptr), 0);
    EXPECT_FALSE(fonts.RenderText(&core.text(), "x", 13, &color, 100, 40, 0, 0, false, nullptr));
    EXPECT_FALSE(fonts.RenderText(&core.text(), nullptr, 0, &color, 100, 40, 0, 0, false, nullptr));
    CFontManager::Box box{0, 0, -1, -1};
    EXPECT_FALSE(fonts.LayoutText(&box, &core.text(), "x", 13, 0, 0, false));
    EXPECT_FALSE(fonts.LayoutText(nullptr, &core.text(), "x", 0, 0, 0, false));
    EXPECT_TRUE(ChangedBox(ReadPixels(core.text()), 320, Blue, Rgb).IsEmpty());
}

// A width and height of -1 ask for no limit, and LayoutText writes the size it found back into the
// same box; x and y stay 0.
TEST_F(FontManagerTest, LayoutWithoutLimitGivesTheTextsOwnBox)
{
    const FontDC gdi(fonts.GetFont(1));
    const LONG width = gdi.Width("Menu");
    const LONG height = gdi.Metrics().tmHeight;
    struct Case {
        LONG width;
        LONG height;
    };
    for (const Case c : {Case{-1, -1}}) {
        CFontManager::Box box{0, 0, c.width, c.height};
        ASSERT_TRUE(fonts.LayoutText(&box, &core.screen, "Menu", 1, 0, 0, false));
        EXPECT_EQ(box.x, 0);
        EXPECT_EQ(box.y, 0);
        // The library's item rectangles end one past the text.
        EXPECT_EQ(box.width, width + 1);
        EXPECT_EQ(box.height, height + 1);
    }
}

TEST_F(FontManagerTest, LinkPiecesKeepTheirFullLengthAndSplitOverLines)
{
    const std::string link(300, 'a');
    const std::string text = "go " + link + " now";
    TextLinkList links;
    // On the way in, text points into the string being laid out and length says how far the link
    // runs; here it skips the 3 characters of "go ". After the layout, text reads as exactly the
    // piece, without the " now" that follows it in the source.
    links.push_back(TextLinkEntry{7, text.c_str() + 3, link.size(), {}, nullptr});
    const CFontManager::Box wide{0, 0, 100000, 100};
    ASSERT_TRUE(fonts.LayoutLinkText(&wide, &core.text(), text.c_str(), links, 3, 0, 0, false));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].id, 7u);
    EXPECT_EQ(links[0].length, 300u);
    EXPECT_EQ(std::string(links[0].text), link);
    EXPECT_GT(links[0].rect.left, 0);

    const std::string two = "see the red door here";
    links.clear();
    links.push_back(TextLinkEntry{2, two.c_str() + 8, 8, {}, nullptr}); // "red door"
    // The box is just as wide as "see the red", so the line breaks inside the link. One entry
    // becomes two with the same id, and the space at the break belongs to neither.
    const CFontManager::Box narrow{0, 0, FontDC(fonts.GetFont(0)).Width("see the red"), 200};
    ASSERT_TRUE(fonts.LayoutLinkText(&narrow, &core.text(), two.c_str(), links, 0, 0, 0, false));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(std::string(links[0].text), "red");
    EXPECT_EQ(std::string(links[1].text), "door");
    EXPECT_EQ(links[1].id, 2u);
    EXPECT_GT(links[1].rect.top, links[0].rect.top);
    ClearTextLinks(links);
    EXPECT_TRUE(links.empty());
}

// firstLine is an index into lineList, whose stored offset tells where measuring starts. The five
// lines start at offsets 0, 5, 10, 17 and 23, so index 3 starts at 17 and leaves "four" and
// "five". For "a\r\nb", which is 4 characters long, 17 is out of range.
TEST_F(FontManagerTest, TheFirstShownLineIsAnOffsetCheckedAgainstTheText)
{
    const char* text = "one\r\ntwo\r\nthree\r\nfour\r\nfive";
    CRectList lines;
    ASSERT_GT(fonts.GetLineRects(300, &core.text(), text, 0, 0, 0, false, &lines), 0);
    ASSERT_EQ(lines.GetCount(), 5u);
    // The manager is given a bare pointer, so this list must stay alive and unchanged while the
    // cases run; the calls below pass null for their own list.
    fonts.lineList = &lines;
    struct Case {
        int firstLine;
        const char* text;
        int lines;
    };
    const Case cases[] = {
        {3, text, 2}, // from "four"
        {5, text, 5}, // past the list: the whole text
        {0, text, 5},
        {3, "a\r\nb", 2}, // the offset lies past this text's end: the whole text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        fonts.firstLine = c.firstLine;
        fonts.MeasureText(300, 300, &core.text(), c.text, 0, 0, 0, false, nullptr);
        EXPECT_EQ(fonts.lineCount, c.lines);
    }
}

// The strongest channel of the text colour decides the key and the channel that is read. At 200 or
// 129 the key is black and coverage is pixel x 192 / colour; at 120 or 80 it is white and coverage
// is (pixel - 255) x 255 / (colour - 255). Results are clamped to 0xFF, and the texel's colour
// stays white. A pixel equal to the text colour counts as full, though 200 x 192 / 200 would give
// only 192.
TEST(TextCompositeTest, PixelsBecomeCoverageOverWhite)
{
    struct Case {
        DWORD color;
        DWORD pixel;
        DWORD texel;
    };
    // In the last row, reading blue would give full coverage: its pixel value is 0, so (0 - 255) x
    // 255 / (80 - 255) = 371, clamped. Only reading green gives 80, which is 0x50.
    const Case cases[] = {
        {0xFFC82828, 0x000000, 0x00FFFFFF}, // the black key
        {0xFFC82828, 0xC82828, 0xFFFFFFFF}, // the text colour
        {0xFFC82828, 0x640000, 0x60FFFFFF}, // red 100: 100 x 192 / 200
        {0xFF810000, 0xFF0000, 0xFFFFFFFF}, // 255 x 192 / 129 clamped
        {0xFF141478, 0xFFFFFF, 0x00FFFFFF}, // the white key
        {0xFF141478, 0x8080C8, 0x67FFFFFF}, // blue 200: (200 - 255) x 255 / (120 - 255)
        {0xFF141478, 0x000064, 0xFFFFFFFF}, // blue 100 lies beyond the text colour: clamped
        {0xFF141478, 0x0000FF, 0x00FFFFFF}, // blue 255 off the key: no coverage
        {0xFF305050, 0x00C800, 0x50FFFFFF}, // green ties blue and wins: (200 - 255) x 255 / (80 - 255)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        DWORD texel = 0;
        TextPixelsToAlpha(std::span(&c.pixel, 1), std::span(&texel, 1), CColor(c.color));
        EXPECT_EQ(texel, c.texel);
    }
}

// A tile is the smallest of 16, 32, 64, 128 and 256 that is larger than the longer side, not equal
// to it: 15 takes 16, but 16 takes 32. From 128 on it stays at 256.
TEST(TextCompositeTest, ClipsAreCutIntoSquareTilesOfFiveSizes)
{
    struct Size {
        LONG width;
        LONG height;
        LONG tile;
    };
    const Size sizes[] = {{1, 1, 16},    {15, 3, 16},     {16, 2, 32},   {40, 63, 64},
                          {64, 10, 128}, {127, 127, 128}, {128, 1, 256}, {900, 5, 256}};
    for (const Size& s : sizes)
        EXPECT_EQ(TextTileSize(s.width, s.height), s.tile) << s.width << " x " << s.height;

    std::vector<CClipRect> tiles;
    // The clip is 309 - 10 + 1 = 300 wide: one tile of 256 covers 10 to 265, and the other 44
    // columns follow from 266.
    ForEachTextTile(CClipRect(10, 5, 309, 24), [&](const CClipRect& tile) { tiles.push_back(tile); });
    EXPECT_EQ(tiles, (std::vector<CClipRect>{CClipRect(10, 5, 265, 24), CClipRect(266, 5, 309, 24)}));

    tiles.clear();
    // The callback gets the part of the clip that a tile covers, so 40 x 40 pixels come back as
    // they are and not as a 64-pixel square.
    ForEachTextTile(CClipRect(0, 0, 39, 39), [&](const CClipRect& tile) { tiles.push_back(tile); });
    EXPECT_EQ(tiles, (std::vector<CClipRect>{CClipRect(0, 0, 39, 39)}));
}

TEST_F(FontManagerTest, RenderTextClearsItsClipToTheKeyAndDrawsInTheColour)
{
    // Every backing, in the 32-bit format and in the 16-bit one of the default display.
    struct Case {
        DWORD flags; // a Direct3D surface, in system memory, or a texture
        DWORD format;
        DWORD colourBits;
    };
    const DWORD kinds[] = {0, Tarnwel::DrawableSystemMemory, Tarnwel::DrawableTexture};
    std::vector<Case> cases;
    for (const DWORD flags : kinds) {
        cases.push_back({flags, PF_X8R8G8B8, Rgb});
        cases.push_back({flags, PF_R5G6B5, 0xFFFF});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", format " << c.format);
        Tarnwel::CDirectDrawSurface surface;
        surface.Create(100, 40, c.format, c.flags);
        Tarnwel::CDirectDrawSurface::Clear(&surface, CColor(Blue));
        const DWORD red = 0xFFC82828;
        const CClipRect clip(-20, -5, 60, 30); // partly off the surface
        ASSERT_TRUE(fonts.RenderText(&surface, "Hi", 2, &red, 100, 40, 0, 0, false, &clip));
        EXPECT_FALSE(surface.IsLocked());
        const std::vector<DWORD> pixels = ReadPixels(surface);
        bool sawText = false;
        for (DWORD y = 0; y < 40; ++y)
            for (DWORD x = 0; x < 100; ++x) {
                const DWORD p = pixels[y * 100 + x] & c.colourBits;
                // Column 60 and row 30 still belong to the clip, whose edges are inclusive; beyond
                // them the blue must be untouched.
                if (x > 60 || y > 30) {
                    EXPECT_EQ(p, PackColor(c.format, Blue)) << x << "," << y;
                }
                sawText |= p == PackColor(c.format, red);
            }
        // The font is 30 pixels high and fills rows 0 to 29, so row 30 lies below the text and
        // shows whether the clear reached the clip's last row.
        EXPECT_EQ(pixels[30 * 100 + 59] & c.colourBits, 0u); // the black key under light text
        EXPECT_TRUE(sawText);
    }
}

TEST_F(FontManagerTest, ALockedSurfaceIsLockedAgainAfterward)
{
    Tarnwel::CDirectDrawSurface surface;
    surface.Create(64, 32, PF_X8R8G8B8, 0);
    // The write flag is set before VirtualLock and cleared before VirtualUnlock at the end, so
    // RenderText meets a surface that its caller already holds locked for writing.
    surface.flags |= Tarnwel::SurfaceLockWrite;
    surface.VirtualLock(0);
    const DWORD black = 0xFF000000;
    ASSERT_TRUE(fonts.RenderText(&surface, "a", 0, &black, 64, 32, 0, 0, true, nullptr));
    EXPECT_TRUE(surface.flags & Tarnwel::SurfaceLockWrite);
    // The lock was given up and taken again during the call, so bits has to be read anew from the
    // surface; a pointer kept from before may be stale.
    ASSERT_NE(surface.bits, nullptr);
    // The white key under dark text, read through the caller's lock.
    EXPECT_EQ(static_cast<const DWORD*>(surface.bits)[20 * surface.pitch + 40] & Rgb, Rgb);
    bool sawText = false;
    for (LONG y = 0; y < 32; ++y)
        for (LONG x = 0; x < 64; ++x)
            sawText |= (static_cast<const DWORD*>(surface.bits)[y * surface.pitch + x] & Rgb) == 0;
    EXPECT_TRUE(sawText);
    surface.flags &= Tarnwel::SurfaceUnlockMask;
    surface.VirtualUnlock();
}

namespace {

// A device surface that answers as the one it wraps, except that it reports a failed release
// of its context, or fails the locks asked for after that release, as a device lost between
// the calls would.
class FailingSurface final : public IDirect3DSurface9 {
public:
    // Takes over the caller's reference to inner and gives it back when its own count reaches
    // zero.
    FailingSurface(IDirect3DSurface9* inner, bool failRelease, bool failRelock)
        : m_inner(inner), m_failRelease(failRelease), m_failRelock(failRelock)
    {
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        if (--m_references != 0)
            return m_references;
        m_inner->Release();
        delete this;
        return 0;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_inner->GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return m_inner->GetType(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override { return m_inner->GetDesc(desc); }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        // The test's own lock comes before any context release and must succeed; only a lock after
        // one fails.
        if (m_failRelock && m_released)
            return D3DERR_INVALIDCALL;
        return m_inner->LockRect(locked, rect, flags);
    }
    HRESULT UnlockRect() override { return m_inner->UnlockRect(); }
    HRESULT GetDC(HDC* dc) override { return m_inner->GetDC(dc); }
    HRESULT ReleaseDC(HDC dc) override
    {
        m_released = true;
        // The inner surface's context is really released even when a failure is reported, since a
        // surface with an open context can't be locked again.
        const HRESULT result = m_inner->ReleaseDC(dc);
        return m_failRelease ? D3DERR_DEVICELOST : result;
    }

private:
    IDirect3DSurface9* m_inner;
    bool m_failRelease;
    bool m_failRelock;
    bool m_released = false;
    ULONG m_references = 1;
};

} // namespace

// The layout reports success in both cases, and the failure shows only as one log line. When only
// the release fails, the surface comes back locked; when the relock fails, it comes back unlocked.
TEST_F(FontManagerTest, AFailingContextReleaseOrRelockIsLoggedAndNeverThrown)
{
    struct Case {
        bool failRelease;
        bool failRelock;
        const char* line;
    };
    const Case cases[] = {
        {true, false, "CFontManager : echec de la liberation du contexte de la surface"},
        {false, true, "CFontManager : echec du reverrouillage de la surface"},
    };
    const std::string path = testing::TempDir() + "font_manager_release.log";
    std::string enginePath = path;
    for (char& c : enginePath)
        c = c == '/' ? '\\' : c;
    core.logEnabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IDirect3DSurface9* plain = nullptr;
        ASSERT_EQ(CDisplay::GetD3DDevice()->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                        &plain, nullptr),
                  D3D_OK);
        CDirect3DSurface backing(CDisplay::GetDevice(), new FailingSurface(plain, c.failRelease, c.failRelock));
        Tarnwel::CDirectDrawSurface surface;
        surface.Attach(&backing);
        surface.flags |= Tarnwel::SurfaceLockWrite;
        surface.VirtualLock(0);
        // Each case starts its log again, after the surface was locked, so that only lines from
        // the layout can follow the opening ones.
        InitDebugLog(enginePath.c_str(), true, false);

        CFontManager::Box box{0, 0, 64, 32};
        EXPECT_NO_THROW(EXPECT_TRUE(fonts.LayoutText(&box, &surface, "a", 0, 0, 0, true)));
        // A failed relock leaves the surface unlocked, not marked locked over no pixels.
        EXPECT_EQ(surface.IsLocked(), !c.failRelock);
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // The first five lines are not part of the check, and this size test keeps begin() + 5
        // within the vector. Comparing the whole rest also catches a second message.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), std::vector<std::string>{c.line});
        if (surface.IsLocked()) {
            surface.flags &= Tarnwel::SurfaceUnlockMask;
            surface.VirtualUnlock();
        }
    }
    InitDebugLog(nullptr, true, true);
    std::remove(path.c_str());
}

// The whole road of screen text: measured on the text surface, rendered there over its key,
// composited in the colour onto the screen at (x, y).
TEST(FontManagerScreenTest, DrawTextPutsTheLineWhereItWasMeasured)
{
    struct Case {
        DWORD format;
        DWORD white;
        DWORD mask;
    };
    const Case cases[] = {{PF_X8R8G8B8, 0x00FFFFFF, Rgb}, {PF_R5G6B5, 0xFFFF, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TextScreen core(320, 80, c.format);
        CFontManager fonts;
        ASSERT_TRUE(fonts.Create(13, GameFonts, ANSI_CHARSET));
        Tarnwel::CDirectDrawSurface::Clear(&core.screen, CColor(Blue));
        const DWORD fill = PackColor(c.format, CColor(Blue)) & c.mask;
        // Guards the comparisons below: if the clear gave another value, untouched pixels would
        // count as changed.
        ASSERT_EQ(ReadPixels(core.screen)[0] & c.mask, fill);
        const DWORD white = White;
        // Measured in a box at the origin. DrawText gets the same 200 x 40 box at 30,20, so the
        // glyphs must fall within the measured rectangle moved by that much.
        const CClipRect measured = fonts.MeasureText(200, 40, &core.screen, "Fendral", 2, 0, 0, false, nullptr);
        ASSERT_TRUE(fonts.DrawText(&core.screen, "Fendral", 2, &white, 30, 20, 200, 40, 0, 0, false));

        const std::vector<DWORD> pixels = ReadPixels(core.screen);
        const CClipRect changed = ChangedBox(pixels, 320, fill, c.mask);
        ASSERT_FALSE(changed.IsEmpty());
        EXPECT_GE(changed.left, 30 + measured.left);
        EXPECT_LE(changed.right, 30 + measured.right);
        EXPECT_GE(changed.top, 20 + measured.top);
        EXPECT_LE(changed.bottom, 20 + measured.bottom);
        EXPECT_LT(changed.left, 30 + 6); // the "F" starts near the left of its box
        EXPECT_GT(changed.right, 30 + measured.right - 6);
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [&](DWORD p) { return (p & c.mask) == c.white; }));
        EXPECT_FALSE(core.screen.IsLocked());
        EXPECT_FALSE(core.text().IsLocked());
    }
}

// DrawText returns true in all three cases, even for font 13, which RenderText refuses with false;
// so true doesn't mean that something was drawn.
TEST(FontManagerScreenTest, TextOutsideTheScreenDrawsNothing)
{
    // The screen is 60 rows high, while the first text is aligned to the bottom of a box of 1000
    // with a 16-pixel font, so it lands near row 984.
    TextScreen core(160, 60);
    CFontManager fonts;
    ASSERT_TRUE(fonts.Create(13, GameFonts, ANSI_CHARSET));
    Tarnwel::CDirectDrawSurface::Clear(&core.screen, CColor(Blue));
    Tarnwel::CDirectDrawSurface::Clear(&core.text(), CColor(Blue));
    const DWORD white = White;
    // Bottom-aligned in a tall box: the measured line lies below the screen.
    EXPECT_TRUE(fonts.DrawText(&core.screen, "low", 0, &white, 0, 0, 100, 1000, 0, 1, false));
    EXPECT_TRUE(fonts.DrawText(&core.screen, "", 0, &white, 0, 0, 100, 40, 0, 0, false));
    EXPECT_TRUE(fonts.DrawText(&core.screen, "bad", 13, &white, 0, 0, 100, 40, 0, 0, false));
    EXPECT_TRUE(ChangedBox(ReadPixels(core.screen), 160, Blue, Rgb).IsEmpty());
    EXPECT_TRUE(ChangedBox(ReadPixels(core.text()), 160, Blue, Rgb).IsEmpty());
}

int g_displayDraws = 0;

// Counts the call, then passes it on to CDisplay::Draw, so the device still draws.
void CountDisplayDraw()
{
    ++g_displayDraws;
    CDisplay::Draw();
}

// The whole road in hardware mode: the text measured on the text surface, rendered there,
// and composited by the device into the back buffer. The software road into a surface of the
// same format gives the same pixels, up to the device's rounding of the blend.
TEST(FontManagerHardwareTest, ALineOfTextReachesTheBackBufferAsTheSoftwareRoadDrawsIt)
{
    TextScreen core(0, 0, PF_X8R8G8B8, TextScreen::Screen::BackBuffer);
    core.hardwareRendering = true;
    // With the back buffer as the screen, the sizes are read from the surface and checked, because
    // the 56 x 30 box at 4,10 needs 60 columns and 40 rows.
    const auto width = LONG(core.screen.width);
    const auto height = LONG(core.screen.height);
    ASSERT_GE(width, 64);
    ASSERT_GE(height, 40);
    CFontManager fonts;
    ASSERT_TRUE(fonts.Create(13, GameFonts, ANSI_CHARSET));
    const DWORD colour = 0xFFE0C040;
    const LONG x = 4;
    const LONG y = 10;
    const CClipRect measured = fonts.MeasureText(56, 30, &core.screen, "Fen", 3, 0, 0, false, nullptr);
    ASSERT_FALSE(measured.IsEmpty());

    CDisplay::Clear(3, CColor(Blue), 1.0f, 0);
    CDisplay::BeginScene();
    CRenderState::Push(false);
    CRenderState::SetViewport(CClipRect(0, 0, width - 1, height - 1));
    CRenderState::SetDrawHandler(CountDisplayDraw);
    g_displayDraws = 0;
    // The result is kept and asserted only after the handler, the render state and the scene are
    // put back; a failing ASSERT returns at once and would leave them set.
    const bool drawn = fonts.DrawText(&core.screen, "Fen", 3, &colour, x, y, 56, 30, 0, 0, false);
    CRenderState::SetDrawHandler(CDisplay::Draw);
    CRenderState::Pop();
    CDisplay::EndScene();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(g_displayDraws, 1); // one tile, drawn by the device
    const std::vector<DWORD> hardware = ReadPixels(core.screen);

    // Both roads get the same text, colour, box and blue background, so their pixels can be
    // compared one to one.
    core.hardwareRendering = false;
    Tarnwel::CDirectDrawSurface reference;
    reference.Create(DWORD(width), DWORD(height), PF_X8R8G8B8, 0);
    Tarnwel::CDirectDrawSurface::Clear(&reference, CColor(Blue));
    ASSERT_TRUE(fonts.DrawText(&reference, "Fen", 3, &colour, x, y, 56, 30, 0, 0, false));
    const std::vector<DWORD> software = ReadPixels(reference);

    // Glyph pixels only inside the measured box moved to (x, y), and some in the colour.
    const CClipRect changed = ChangedBox(hardware, DWORD(width), Blue, Rgb);
    ASSERT_FALSE(changed.IsEmpty());
    EXPECT_GE(changed.left, x + measured.left);
    EXPECT_LE(changed.right, x + measured.right);
    EXPECT_GE(changed.top, y + measured.top);
    EXPECT_LE(changed.bottom, y + measured.bottom);
    EXPECT_LT(changed.left, x + 4); // the "F" starts at the left of its box
    EXPECT_GT(changed.right, x + measured.right - 4);
    EXPECT_TRUE(std::any_of(hardware.begin(), hardware.end(), [](DWORD p) { return (p & Rgb) == 0xE0C040; }));
    int differing = 0;
    // Compares blue, green and red separately and leaves out the top byte. A channel may differ by
    // 2; each larger difference is counted, but only the first five are reported.
    for (std::size_t i = 0; i < hardware.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8) {
            const int h = int((hardware[i] >> shift) & 0xFF);
            const int s = int((software[i] >> shift) & 0xFF);
            if (std::abs(h - s) > 2 && differing++ < 5)
                ADD_FAILURE() << "pixel " << i % DWORD(width) << "," << i / DWORD(width) << std::hex << ": "
                              << hardware[i] << " against " << software[i];
        }
    EXPECT_EQ(differing, 0);
}

} // namespace
