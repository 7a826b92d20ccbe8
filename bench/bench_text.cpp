// Laying out and drawing a dialogue-sized paragraph in the game's serif font, and turning
// rendered text into the coverage texels of a text tile. Over a started core (1024 x 768,
// 32-bit, software rendering), the same text through the text widget and the hyperlink text,
// each beside the font manager's calls it is made of. Run interleaved for ratios on a shared
// machine: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.

#include "core/CoreFolder.h"

#include "display/device/Display.h"
#include "display/input/Input.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "display/text/FontManager.h"
#include "display/text/TextComposite.h"
#include "display/text/TextManager.h"
#include "platform/gdi/CodePage.h"
#include "platform/gdi/SurfaceDC.h"
#include "ui/LinkMarkup.h"
#include "ui/LinkTextItem.h"
#include "ui/TxtItem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Text = "Le vent soufflait sur la lande depuis trois jours, et personne au village ne se "
                         "souvenait d'une tempete pareille. Les volets battaient, les chiens se taisaient, "
                         "et la vieille horloge de l'eglise avait cesse de sonner les heures.\r\n"
                         "Il fallait pourtant partir avant la nuit.";

void LayOut(benchmark::State& state, bool draw)
{
    std::vector<std::uint32_t> pixels(640 * 480);
    HDC dc = GdiCreateSurfaceDC(pixels.data(), 640 * 4, 640, 480);
    CTextManager manager;
    manager.CheckVaskTextVersion(VasktextVersion);
    manager.style.faceName = "Times New Roman";
    manager.style.height = 20;
    manager.style.width = 0;
    HFONT font = manager.style.CreateFont();
    manager.style.SelectFont(dc, font);
    manager.style.newlineMode = CTextStyle::NewlineCRLF;
    manager.breakLongWords = true;
    manager.horizontalAlign = CTextManager::AlignJustified;
    manager.box = {20, 20, 420, 460};
    manager.text = Text;
    manager.charCount = MbLength(Text);
    manager.draw = draw;
    CRectList lines;
    for (auto _ : state) {
        lines.Clear();
        manager.Process(dc, &lines, nullptr);
        benchmark::DoNotOptimize(lines.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * manager.charCount);
    GdiDeleteSurfaceDC(dc);
    DeleteObject(font);
}

void BM_LayOutParagraph(benchmark::State& state) { LayOut(state, false); }
void BM_LayOutAndDrawParagraph(benchmark::State& state) { LayOut(state, true); }

// A full 256 x 256 tile of light text over its black key: a third key, a third text colour,
// a third edge pixels.
void BM_TextPixelsToAlpha(benchmark::State& state)
{
    std::vector<DWORD> pixels(256 * 256);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 0xE0C040 : 0x705020;
    std::vector<DWORD> texels(pixels.size());
    const CColor color(0xFFE0C040);
    for (auto _ : state) {
        TextPixelsToAlpha(pixels, texels, color);
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pixels.size()));
}

//-- The widgets over a core

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Black = 0xFF000000u;
constexpr int Justified = 3;
constexpr LONG BoxLeft = 20;
constexpr LONG BoxTop = 20;
constexpr LONG BoxWidth = 400;
constexpr int LinkCount = 20;

// One core for the whole program, with the game's Times New Roman of 16 pixels as font 0.
class TextScreen {
public:
    TextScreen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.MakeCore();
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_ready = m_folder.Create() && m_folder.core->GetScreenWidth() == 1024;
    }
    bool Ready() const { return m_ready; }
    CCore& Core() { return *m_folder.core; }
    CFontManager& Fonts() { return m_folder.core->GetFontManager(); }
    Tarnwel::CDirectDrawSurface* Screen()
    {
        return dynamic_cast<Tarnwel::CDirectDrawSurface*>(m_folder.core->GetScreenSurface());
    }
    static float X(LONG pixels) { return static_cast<float>(pixels) / 1024.0f; }
    static float Y(LONG pixels) { return static_cast<float>(pixels) / 768.0f; }

    static TextScreen& Get()
    {
        static TextScreen screen;
        return screen;
    }

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

bool Prepare(benchmark::State& state)
{
    if (TextScreen::Get().Ready())
        return true;
    state.SkipWithError("the core did not start");
    return false;
}

// The text with every few words made a link, LinkCount of them, to cards 1, 2, ...
std::string LinkMarkupOf(const char* text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    const std::size_t step = words.size() / LinkCount;
    std::string markup;
    int card = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!markup.empty())
            markup += ' ';
        if (i % step == 0 && card < LinkCount)
            markup += "@" + std::to_string(++card) + "[" + words[i] + "]";
        else
            markup += words[i];
    }
    return markup;
}

void BM_TxtItemOnPaintWithShadow(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    CTxtItem item;
    if (!item.Create("Bench", Text, 0, &White, TextScreen::X(BoxLeft), TextScreen::Y(BoxTop), Justified, 0,
                     TextScreen::X(BoxWidth), -1.0f)) {
        state.SkipWithError("create failed");
        return;
    }
    item.SetShadow(true, Black);
    CDisplay::BeginScene();
    for (auto _ : state)
        item.OnPaint();
    CDisplay::EndScene();
    state.SetItemsProcessed(state.iterations() * MbLength(Text));
}

// The yardstick: the shadow's and the text's DrawText, in the widget's box.
void BM_DrawTextTwice(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    TextScreen& screen = TextScreen::Get();
    CTxtItem item;
    item.Create("Bench", Text, 0, &White, TextScreen::X(BoxLeft), TextScreen::Y(BoxTop), Justified, 0,
                TextScreen::X(BoxWidth), -1.0f);
    const auto height = static_cast<int>(item.GetHeight() * 768.0f + 0.5f);
    CFontManager& fonts = screen.Fonts();
    fonts.firstLine = 0;
    fonts.lineList = nullptr;
    CDisplay::BeginScene();
    for (auto _ : state) {
        fonts.DrawText(screen.Screen(), Text, 0, &Black, BoxLeft + 1, BoxTop, BoxWidth, height, Justified, 0, false);
        fonts.DrawText(screen.Screen(), Text, 0, &White, BoxLeft, BoxTop, BoxWidth, height, Justified, 0, false);
    }
    CDisplay::EndScene();
    state.SetItemsProcessed(state.iterations() * MbLength(Text));
}

void BM_BuildTextLink(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    const std::string markup = LinkMarkupOf(Text);
    CLinkTextItem item;
    if (!item.Create("Bench", markup.c_str(), 0, TextScreen::X(BoxLeft), TextScreen::Y(BoxTop), TextScreen::X(BoxWidth),
                     -1.0f) ||
        item.GetLinkCount() < LinkCount) {
        state.SkipWithError("build failed");
        return;
    }
    for (auto _ : state) {
        item.BuildTextLink(markup.c_str(), 3, 0);
        benchmark::DoNotOptimize(item.GetLinkCount());
    }
    state.counters["pieces"] = static_cast<double>(item.GetLinkCount());
}

// The yardstick: the link layout and one rendering of the plain text, into a surface made
// once.
void BM_LayoutLinkTextAndRenderText(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    TextScreen& screen = TextScreen::Get();
    const LinkMarkup read = ReadLinkMarkup(LinkMarkupOf(Text).c_str(), 1252);
    CFontManager& fonts = screen.Fonts();
    fonts.firstLine = 0;
    fonts.lineList = nullptr;
    const int height =
        fonts.GetLineRects(BoxWidth, screen.Screen(), read.text.c_str(), 0, Justified, 0, false, nullptr);
    Tarnwel::CDirectDrawSurface surface;
    if (!surface.Create(BoxWidth, DWORD(height), PF_X8R8G8B8, Tarnwel::DrawableSystemMemory)) {
        state.SkipWithError("no surface");
        return;
    }
    const CFontManager::Box box{0, 0, BoxWidth, height};
    for (auto _ : state) {
        TextLinkList links(read.links.size());
        for (std::size_t i = 0; i < links.size(); ++i) {
            links[i].id = DWORD(i);
            links[i].text = read.text.c_str() + read.links[i].start;
            links[i].length = read.links[i].length;
        }
        fonts.LayoutLinkText(&box, &surface, read.text.c_str(), links, 0, Justified, 0, false);
        fonts.RenderText(&surface, read.text.c_str(), 0, &White, BoxWidth, height, Justified, 0, false, nullptr);
        benchmark::DoNotOptimize(links.size());
    }
}

void BM_LinkTextOnPaintHovered(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    const std::string markup = LinkMarkupOf(Text);
    CLinkTextItem item;
    if (!item.Create("Bench", markup.c_str(), 0, TextScreen::X(BoxLeft), TextScreen::Y(BoxTop), TextScreen::X(BoxWidth),
                     -1.0f)) {
        state.SkipWithError("build failed");
        return;
    }
    // The first link under the mouse.
    const CLinkTextEntry& link = item.GetLink(0);
    g_mouse.x = BoxLeft + (link.left + link.right) / 2;
    g_mouse.y = BoxTop + (link.top + link.bottom) / 2;
    item.UpdateTime(0);
    if (item.GetLink(0).state != CLinkTextEntry::Hovered) {
        state.SkipWithError("the link is not hovered");
        return;
    }
    CDisplay::BeginScene();
    item.OnPaint();
    for (auto _ : state)
        item.OnPaint();
    CDisplay::EndScene();
    state.counters["pieces"] = static_cast<double>(item.GetLinkCount());
}

// The yardstick: the plain text's surface put on the screen.
void BM_CompositeTextOfTheLinkSurface(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    const std::string markup = LinkMarkupOf(Text);
    CLinkTextItem item;
    item.Create("Bench", markup.c_str(), 0, TextScreen::X(BoxLeft), TextScreen::Y(BoxTop), TextScreen::X(BoxWidth),
                -1.0f);
    CDisplay::BeginScene();
    item.OnPaint();
    for (auto _ : state)
        CFontManager::CompositeText(item.GetSurface(), item.GetTextRect(), BoxLeft, BoxTop, &White);
    CDisplay::EndScene();
}

} // namespace

BENCHMARK(BM_TextPixelsToAlpha);
BENCHMARK(BM_LayOutParagraph);
BENCHMARK(BM_LayOutAndDrawParagraph);
BENCHMARK(BM_TxtItemOnPaintWithShadow);
BENCHMARK(BM_DrawTextTwice);
BENCHMARK(BM_BuildTextLink);
BENCHMARK(BM_LayoutLinkTextAndRenderText);
BENCHMARK(BM_LinkTextOnPaintHovered);
BENCHMARK(BM_CompositeTextOfTheLinkSurface);
