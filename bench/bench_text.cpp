// Laying out and drawing a dialogue-sized paragraph in the game's serif font, and turning
// rendered text into the coverage texels of a text tile. Over a started core (1024 x 768,
// 32-bit, software rendering), the same text through the text widget and the hyperlink text,
// each beside the font manager's calls it is made of, and a list box's lines beside the same
// calls; and the keyboard queue's repeat. Run interleaved for ratios on a shared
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
#include "ui/KeyboardBuffer.h"
#include "ui/LstBoxItem.h"
#include "ui/TxtItem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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

//-- The list box and the keyboard queue

constexpr int ListLines = 100;
constexpr int VisibleLines = 15;
constexpr int HoveredLine = 3;

// A list of 100 saved games, 15 shown in white on black with their shadows, the first one
// selected and the mouse over the fourth; null when the core did not start.
std::unique_ptr<CLstBoxItem> MakeList(benchmark::State& state)
{
    if (!Prepare(state))
        return nullptr;
    auto list = std::make_unique<CLstBoxItem>();
    const float height = VisibleLines * CLstBoxItem::ScriptLineHeight + 0.001f;
    list->Create("Bench", TextScreen::X(BoxLeft), TextScreen::Y(BoxTop), TextScreen::X(BoxWidth), height, 0,
                 CLstBoxItem::ScriptLineHeight, White, Black, CLstBoxItem::ScriptDisabledColour, CLstBoxItem::NoLimit,
                 White);
    list->SetShadow(true);
    for (int i = 0; i < ListLines; ++i)
        list->AddString(("Partie " + std::to_string(i + 1) + " - le manoir, au soir du troisieme jour").c_str());
    const LONG linePixels = static_cast<LONG>(768 * CLstBoxItem::ScriptLineHeight);
    g_mouse.x = BoxLeft + 80;
    g_mouse.y = static_cast<LONG>(768 * list->GetTextTop()) + HoveredLine * linePixels + linePixels / 2;
    if (list->GetVisibleLines() != VisibleLines) {
        state.SkipWithError("the list does not show 15 lines");
        return nullptr;
    }
    return list;
}

void BM_LstBoxOnPaint(benchmark::State& state)
{
    std::unique_ptr<CLstBoxItem> list = MakeList(state);
    if (!list)
        return;
    CDisplay::BeginScene();
    for (auto _ : state)
        list->OnPaint();
    CDisplay::EndScene();
    state.SetItemsProcessed(state.iterations() * VisibleLines);
}

// The yardstick: the font manager's DrawText of the same lines, each shadow then its text.
void BM_DrawTextOfTheListLines(benchmark::State& state)
{
    std::unique_ptr<CLstBoxItem> list = MakeList(state);
    if (!list)
        return;
    TextScreen& screen = TextScreen::Get();
    const LONG top = static_cast<LONG>(768 * list->GetTextTop());
    const LONG left = static_cast<LONG>(1024 * list->GetTextLeft());
    const LONG width = static_cast<LONG>(1024 * (list->GetTextRight() - list->GetTextLeft()));
    const LONG linePixels = static_cast<LONG>(768 * CLstBoxItem::ScriptLineHeight);
    CDisplay::BeginScene();
    for (auto _ : state)
        for (int line = 0; line < VisibleLines; ++line) {
            const char* text = list->GetString(line).c_str();
            const LONG y = top + line * linePixels;
            const DWORD colour = line == 0 || line == HoveredLine ? White : Black;
            for (const auto& [x, shade] : {std::pair{left + 1, CLstBoxItem::ShadowColour}, std::pair{left, colour}}) {
                screen.Fonts().firstLine = 0;
                screen.Fonts().lineList = nullptr;
                screen.Fonts().DrawText(screen.Screen(), text, 0, &shade, x, y, width, linePixels, 4, 0, false);
            }
        }
    CDisplay::EndScene();
    state.SetItemsProcessed(state.iterations() * VisibleLines);
}

// The focused receiver's repeat once a frame of 16 ms, a key held all along.
void BM_KeyboardBufferUpdateHeld(benchmark::State& state)
{
    CKeyboardBuffer& buffer = *CKeyboardBuffer::GetInstance();
    buffer.PushKey(CKeyboardBuffer::Down);
    std::uint32_t now = 0;
    for (auto _ : state) {
        buffer.Update(now += 16);
        if (buffer.GetCount() == CKeyboardBuffer::QueueSize)
            buffer.Clear();
        benchmark::DoNotOptimize(buffer.GetHeldTime());
    }
    CKeyboardBuffer::DestroyInstance();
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
BENCHMARK(BM_LstBoxOnPaint);
BENCHMARK(BM_DrawTextOfTheListLines);
BENCHMARK(BM_KeyboardBufferUpdateHeld);
