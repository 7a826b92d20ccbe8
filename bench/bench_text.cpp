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
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/PdfWriter.h"
#include "platform/gdi/WinSpool.h"
#include "platform/gdi/SurfaceDC.h"
#include "ui/widgets/LinkMarkup.h"
#include "ui/widgets/LinkTextItem.h"
#include "ui/widgets/KeyboardBuffer.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/print/PrintManager.h"
#include "ui/widgets/TxtItem.h"

#include "pictures/JpegWriter.h"
#include "support/RecordingSpooler.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    // The data folder, for files the benchmarks read through the core.
    CoreFolder& Folder() { return m_folder; }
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

// ---------------------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------------------

// CPrintManager::DrawCard of a card with a 640 x 480 picture and a page of body text onto a
// 300 dpi A4 page through the recording spooler, beside the work no card page can skip: its
// white fill, its frame, one StretchDIBits of the picture and one DrawTextA of the body, at the
// places and in the font DrawCard used. Both hand their page to the print layer's thread as they
// end it; the CPU time is the drawing thread's. Then a whole ten-page card as a job, and the PDF
// assembly of ten such pages, the print thread's work.

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;
// Pages are added to one document; it is dropped and started again every so many, outside the
// timing, so that the print thread's queue never fills and a long run keeps no pages.
constexpr std::int64_t PagesPerDocument = 8;

// The recording spooler, keeping the page images only when asked: A4 pages of 2480 x 3507.
class PageSpooler : public RecordingSpooler {
public:
    PageSpooler() { device = GdiDeviceInfo{21000, 29700, 0, 0, 0, 0, true}; }
    bool WantsPageImages() const override { return keepPages; }
    bool keepPages = false;
};

// Top half red, bottom half blue, 24-bit rows top first.
std::vector<std::uint8_t> CardPixels()
{
    std::vector<std::uint8_t> pixels(std::size_t(PictureWidth) * PictureHeight * 3);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            pixels[(std::size_t(y) * PictureWidth + std::size_t(x)) * 3 + (y < PictureHeight / 2 ? 0 : 2)] = 255;
    return pixels;
}

std::string CardBody(int paragraphs)
{
    std::string body;
    for (int i = 0; i < paragraphs; ++i)
        body += std::string(Text) + "\r\n";
    return body;
}

// One card printed whole first: its page image and its calls for the yardstick and the PDF.
struct CardPrint {
    PageSpooler spooler;
    CPrintManager manager;
    std::string body = CardBody(5);
    // Enough text for the ten pages a card prints at most.
    std::string longBody = CardBody(150);
    std::vector<GdiRecordedCall> calls;
    GdiPageImage page;
    bool ready = false;
    bool tenPages = false;

    CardPrint()
    {
        if (!TextScreen::Get().Ready())
            return;
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(CardPixels(), PictureWidth, PictureHeight, 3);
        TextScreen::Get().Folder().root.Write("Datas/CMN/CMN/Pic/Card.jpg", std::string(jpeg.begin(), jpeg.end()));
        manager.Create();
        spooler.keepPages = true;
        GdiRecordPrinterCalls(&calls);
        const bool printed = Draw(true, body);
        GdiRecordPrinterCalls(nullptr);
        const bool printedLong = Draw(true, longBody);
        spooler.keepPages = false;
        std::vector<GdiPrintDocument>& documents = spooler.Documents();
        if (!printed || !printedLong || documents.size() != 2 || documents[0].pages.size() != 1)
            return;
        page = documents[0].pages[0];
        tenPages = documents[1].pages.size() == 10;
        documents.clear();
        ready = Find(GdiRecordedCall::Kind::StretchBlt) && Find(GdiRecordedCall::Kind::DrawText, DT_WORDBREAK);
    }

    // The card as a job of its own, or as one more page of the open document.
    bool Draw(bool job, const std::string& text)
    {
        const char* const texts[] = {"Bestiaire",    "Oiseaux",           "Le heron",
                                     text.c_str(),   "Vu au bord du lac", "Dessin d'apres nature",
                                     "Pic\\Card.jpg"};
        return job ? manager.PrintCard(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6])
                   : manager.DrawCard(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]);
    }

    // The first drawing call of that kind (and format bits), measuring calls left out.
    const GdiRecordedCall* Find(GdiRecordedCall::Kind kind, unsigned format = 0) const
    {
        for (const GdiRecordedCall& call : calls)
            if (call.kind == kind && (call.format & format) == format && (call.format & DT_CALCRECT) == 0)
                return &call;
        return nullptr;
    }

    bool StartDocument()
    {
        const DOCINFOA info{20, "PrintCard", nullptr, nullptr, 0};
        return StartDocA(manager.GetPrinterDC(), &info) > 0;
    }
    // Drops the document every PagesPerDocument pages, and lets the print thread settle, outside
    // the timing.
    void Restart(benchmark::State& state, std::int64_t pages)
    {
        if (pages % PagesPerDocument != 0)
            return;
        state.PauseTiming();
        AbortDoc(manager.GetPrinterDC());
        GdiWaitForPrintJobs();
        StartDocument();
        state.ResumeTiming();
    }

    static CardPrint& Get()
    {
        static CardPrint print;
        return print;
    }
};

bool PrepareCard(benchmark::State& state)
{
    if (CardPrint::Get().ready && CardPrint::Get().StartDocument())
        return true;
    state.SkipWithError("the card did not print on one page");
    return false;
}

void BM_DrawCard(benchmark::State& state)
{
    if (!PrepareCard(state))
        return;
    CardPrint& print = CardPrint::Get();
    std::int64_t pages = 0;
    for (auto _ : state) {
        if (!print.Draw(false, print.body)) {
            state.SkipWithError("DrawCard failed");
            break;
        }
        print.Restart(state, ++pages);
    }
    AbortDoc(print.manager.GetPrinterDC());
}

RECT RectOf(const GdiRecordedCall& call)
{
    return RECT{LONG(call.left), LONG(call.top), LONG(call.right), LONG(call.bottom)};
}

// The yardstick: the page's fill and frame, the picture and the body where DrawCard put them.
void BM_CardPageDrawing(benchmark::State& state)
{
    if (!PrepareCard(state))
        return;
    CardPrint& print = CardPrint::Get();
    HDC dc = print.manager.GetPrinterDC();
    const GdiRecordedCall& placed = *print.Find(GdiRecordedCall::Kind::StretchBlt);
    const GdiRecordedCall& body = *print.Find(GdiRecordedCall::Kind::DrawText, DT_WORDBREAK);
    HFONT font = CreateFontA(body.fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    HGDIOBJ previous = SelectObject(dc, font);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const std::vector<std::uint8_t> pixels = CardPixels();
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), PictureWidth, -PictureHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const RECT page{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    const RECT picture = RectOf(placed);
    RECT text = RectOf(body);
    std::int64_t pages = 0;
    for (auto _ : state) {
        StartPage(dc);
        FillRect(dc, &page, white);
        FrameRect(dc, &page, black);
        StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top, 0, 0,
                      PictureWidth, PictureHeight, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(DrawTextA(dc, body.text.c_str(), -1, &text, body.format));
        EndPage(dc);
        print.Restart(state, ++pages);
    }
    AbortDoc(dc);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteObject(white);
    DeleteObject(black);
}

// A ten-page card printed as the script function prints it, the document handed to the print
// thread; that thread's assembly and hand-over waited for outside the timing, and counted.
void BM_TenPageCard(benchmark::State& state)
{
    CardPrint& print = CardPrint::Get();
    if (!print.tenPages) {
        state.SkipWithError("the long card did not print on ten pages");
        return;
    }
    double assembly = 0;
    for (auto _ : state) {
        if (!print.Draw(true, print.longBody)) {
            state.SkipWithError("PrintCard failed");
            break;
        }
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        GdiWaitForPrintJobs();
        assembly += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        print.spooler.Documents().clear();
        state.ResumeTiming();
    }
    state.counters["left_for_the_print_thread_s"] = assembly / double(state.iterations());
}

// Ten pages of the card's image into one PDF on A4 media, and the document finished.
void BM_TenPagePdf(benchmark::State& state)
{
    CardPrint& print = CardPrint::Get();
    if (!print.ready) {
        state.SkipWithError("the card did not print on one page");
        return;
    }
    const GdiPageImage& page = print.page;
    std::size_t bytes = 0;
    for (auto _ : state) {
        GdiPdfWriter writer;
        for (int i = 0; i < 10; ++i)
            writer.AddPage(page.pixels.data(), page.width, page.height, 300, 595.28, 841.89, 0, 0);
        if (!writer.Finish()) {
            state.SkipWithError("cairo failed");
            break;
        }
        bytes = writer.Bytes().size();
    }
    state.counters["pdf_bytes"] = double(bytes);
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
BENCHMARK(BM_DrawCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardPageDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenPageCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenPagePdf)->Unit(benchmark::kMillisecond);
