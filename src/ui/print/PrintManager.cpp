/*
 * Lays out encyclopedia cards and a window capture in device pixels and prints them through GDI.
 * Each public job calls CreatePrinter for a fresh device context, then StartDocument, draws its
 * pages and ends the document. PrintCard, PrintChapter and PrintDatabase all end in DrawCard,
 * which computes the rectangles, loads the picture and splits the body text before it starts a
 * page, so a card it refuses leaves no page behind. Screenshot bypasses the card layout and shares
 * only the aspect fitting and the grey conversion. The printer handle and device context are
 * members that outlive the job, until the next CreatePrinter or Release.
 */
#include "ui/print/PrintManager.h"

#include "core/Core.h"
#include "display/image/ImageBuffer.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"
#include "platform/gdi/PrintSpooler.h"
#include "platform/gdi/WinSpool.h"
#include "platform/win32/MbCodePage.h"
#include "platform/win32/ProfileStrings.h"
#include "platform/win32/Window.h"
#include "ui/JpegFile.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

constexpr UINT NameFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
constexpr UINT LineFormat = DT_SINGLELINE | DT_VCENTER;
constexpr UINT BodyFormat = DT_WORDBREAK | DT_NOCLIP;
// Has the same wrapping flags as BodyFormat plus DT_CALCRECT. The two must stay in step, or text
// would be measured with other line breaks than it is drawn with.
constexpr UINT MeasureFormat = DT_CALCRECT | DT_WORDBREAK | DT_NOCLIP;
// Caps a card at ten pages, since each body piece after the first takes a page of its own.
constexpr int MaxBodyPieces = 10;
constexpr LONG PicturePixelsPerMetre = 3936;

// Thousandths of a side, rounded down by the integer division: a height of 3300 with k = 36 gives
// 118800 / 1000 = 118.
int PerMille(int side, int k) { return static_cast<int>(static_cast<unsigned>(side) * k / 1000u); }

// The lengths of a card page, in device pixels.
struct PageLengths {
    // For a page 3000 pixels high, my is 60, chapterLine 108, subChapterLine 90, titleLine 78, L
    // 48 and picture 948. L is the height of one caption or legend line.
    int W, H, mx, my, chapterLine, subChapterLine, titleLine, L, picture;

    PageLengths(int width, int height)
        : W(width), H(height), mx(PerMille(width, 20)), my(PerMille(height, 20)), chapterLine(PerMille(height, 36)),
          subChapterLine(PerMille(height, 30)), titleLine(PerMille(height, 26)), L(PerMille(height, 16)),
          picture(PerMille(height, 316))
    {
    }
};

// The six fonts of a card, deleted with it.
struct CardFonts {
    // Each font's share of the page height is no larger than that of the line it is drawn in, for
    // example 28 thousandths in a 30 thousandths sub-chapter line, so changing one side means
    // checking PageLengths too.
    HFONT chapter, subChapter, title, body, caption, legend;

    CardFonts(int H, DWORD charSet)
        : chapter(Make(PerMille(H, 36), charSet)), subChapter(Make(PerMille(H, 28), charSet)),
          title(Make(PerMille(H, 26), charSet)), body(Make(PerMille(H, 20), charSet)),
          caption(Make(PerMille(H, 14), charSet)), legend(Make(PerMille(H, 14), charSet))
    {
    }
    ~CardFonts()
    {
        for (HFONT font : {chapter, subChapter, title, body, caption, legend})
            DeleteObject(font);
    }
    // A copy would hold the same six handles and delete them a second time.
    CardFonts(const CardFonts&) = delete;
    CardFonts& operator=(const CardFonts&) = delete;

    static HFONT Make(int height, DWORD charSet)
    {
        // A positive height asks GDI for the cell height, internal leading included, which is what
        // lets a font be matched to the height of its line.
        return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, 0, 0, NONANTIALIASED_QUALITY, VARIABLE_PITCH,
                           "Arial");
    }
};

// A picture loaded into a memory DC for one card, released with it.
struct CardPicture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;

    ~CardPicture()
    {
        // The order matters: GDI does not delete a bitmap that is still selected into a device
        // context, so the old object goes back first. The checks cover a card without a picture
        // and a load that stopped halfway.
        if (dc && previous)
            SelectObject(dc, previous);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
};

// Returns the bottom coordinate of the wrapped text, not its height, so callers compare it with
// the bottom of a rectangle. DT_CALCRECT rewrites the rectangle, which is taken by value to leave
// the caller's one alone.
int TextHeight(HDC dc, HFONT font, const char* text, RECT rect)
{
    HGDIOBJ previous = SelectObject(dc, font);
    DrawTextA(dc, text, -1, &rect, MeasureFormat);
    SelectObject(dc, previous);
    return rect.bottom;
}

void DrawIn(HDC dc, HFONT font, const char* text, int length, RECT rect, UINT format)
{
    HGDIOBJ previous = SelectObject(dc, font);
    DrawTextA(dc, text, length, &rect, format);
    SelectObject(dc, previous);
}

// A picture of pw x ph fitted to the height, then limited by the width.
void FitPicture(int& pw, int& ph, float aspect, int widest)
{
    // The incoming ph is the greatest height, and pw is purely a result. With ph = 948 and aspect
    // 1.5, pw becomes 1422; if widest is 1000, pw drops to 1000 and ph to 666, keeping the
    // proportions.
    pw = static_cast<int>(static_cast<float>(ph) * aspect);
    if (pw > widest) {
        pw = widest;
        ph = static_cast<int>(static_cast<float>(pw) / aspect);
    }
}

// The number of caption lines, from 1 to 4, whose rectangle holds the measured caption.
int CaptionLines(HDC dc, HFONT font, const char* caption, const RECT& picture, int L)
{
    // Tries one, two and three lines and stops at the first that holds the caption. Four is
    // returned without measuring, so a longer caption still gets four lines and runs on below
    // them.
    int k = 1;
    for (; k < 4; ++k) {
        const RECT rect{picture.left, picture.bottom, picture.right, picture.bottom + k * L};
        if (TextHeight(dc, font, caption, rect) <= rect.bottom)
            break;
    }
    return k;
}

struct BodyPiece {
    const char* start;
    int count;
};

// A line break does not count as blank, so FitText cuts only at spaces and tabs. The terminating
// zero is not blank either, which ends its loop over trailing blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text the table does not hold prints nothing.
const char* TextOf(const CStringManager& strings, std::uint32_t id)
{
    const char* text = strings.GetString(id);
    return text == CStringManager::NoEntryText ? nullptr : text;
}

void FillAndFrame(HDC dc, const RECT& page, HBRUSH white, HBRUSH black)
{
    FillRect(dc, &page, white);
    FrameRect(dc, &page, black);
}

// Serves both as the report hook and as a direct call from EndDocument. It works from its
// arguments alone, because the hook can run on the print layer's thread.
void LogRefusedDocument(const std::string& document, const std::string& error)
{
    DebugLog("CPrintManager \\ %s : Le document n'a pas pu être imprimé (%s) !\n", document.c_str(), error.c_str());
}

} // namespace

// The report hook is shared outside this object, so the one found here is kept and put back by the
// destructor. Managers with overlapping lifetimes must therefore be destroyed in reverse order of
// creation.
CPrintManager::CPrintManager() : m_previousReport(GdiSetPrintReport(LogRefusedDocument)) {}

CPrintManager::~CPrintManager()
{
    Release();
    GdiSetPrintReport(m_previousReport);
}

bool CPrintManager::Create()
{
    Release();
    return true;
}

bool CPrintManager::Release()
{
    if (m_printerDC)
        DeleteDC(m_printerDC);
    if (m_printer)
        ClosePrinter(m_printer);
    // Clearing both handles makes repeated calls harmless; CreatePrinter relies on that when it
    // releases at its start and again on its failure paths.
    m_printerDC = nullptr;
    m_printer = nullptr;
    return true;
}

void CPrintManager::SetQuality(int level)
{
    switch (level) {
    case 0:
        m_printQuality = DMRES_HIGH;
        break;
    case 1:
        m_printQuality = DMRES_MEDIUM;
        break;
    case 2:
        m_printQuality = DMRES_LOW;
        break;
    default:
        m_printQuality = DMRES_DRAFT;
        break;
    }
}

int CPrintManager::GetQuality() const
{
    // The DMRES constants run from -4 for high to -1 for draft, so adding 4 gives back the level
    // passed to SetQuality. For example, DMRES_LOW is -2 and yields 2. A value outside that range
    // reads as level 0.
    const int level = m_printQuality + 4;
    return level >= 0 && level <= 3 ? level : 0;
}

bool CPrintManager::CreatePrinter()
{
    Release();
    char entry[120];
    // The entry has the form "device,driver,port". The fallback of bare commas contains no token,
    // so a missing entry ends in the null check below.
    GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
    // The device name is cut at the comma alone because it may contain spaces, while the driver
    // and port are also cut at spaces. The three pointers refer into entry, so it must stay alive
    // until CreateDCA.
    char* device = std::strtok(entry, ",");
    char* driver = std::strtok(nullptr, ", ");
    char* port = std::strtok(nullptr, ", ");
    if (!device || !driver || !port) {
        DebugLog("CPrintManager \\ CreatePrinter : Aucune imprimante par défaut !\n");
        return false;
    }
    if (!OpenPrinterA(device, &m_printer, nullptr)) {
        DebugLog("CPrintManager \\ CreatePrinter : Impossible d'ouvrir l'imprimante par défaut !\n");
        return false;
    }
    std::vector<std::uint8_t> buffer;
    try {
        // With no buffers and mode 0 the call returns the size needed, which includes the driver's
        // private data behind DEVMODEA. A failure returns a negative number; the lower bound turns
        // that into a plain DEVMODEA, and the next call decides.
        const LONG size = DocumentPropertiesA(nullptr, m_printer, device, nullptr, nullptr, 0);
        buffer.assign(static_cast<std::size_t>(std::max<LONG>(size, sizeof(DEVMODEA))), 0);
    } catch (const std::exception&) {
        Release();
        DebugLog("CPrintManager \\ CreatePrinter : Erreur d'allocation mémoire de la structure DEVMODE !\n");
        return false;
    }
    auto* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    if (DocumentPropertiesA(nullptr, m_printer, device, mode, nullptr, DM_OUT_BUFFER) != IDOK) {
        Release();
        DebugLog("CPrintManager \\ CreatePrinter : Impossible de récupérer les propriétés de l'imprimante par défaut "
                 "!\n");
        return false;
    }
    // dmFields tells which members the driver has filled in, so a setting the printer lacks is
    // left untouched.
    if (mode->dmFields & DM_COLOR)
        mode->dmColor = m_monochrome ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    if (mode->dmFields & DM_ORIENTATION)
        mode->dmOrientation = m_landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (mode->dmFields & DM_PRINTQUALITY)
        mode->dmPrintQuality = static_cast<short>(m_printQuality);
    // Passing the structure as both input and output lets the driver merge the changed members and
    // correct combinations it cannot print before the device context is made from them.
    if (DocumentPropertiesA(nullptr, m_printer, device, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
        Release();
        DebugLog("CPrintManager \\ CreatePrinter : Impossible de modifier les propriétés de l'imprimante par défaut "
                 "!\n");
        return false;
    }
    m_printerDC = CreateDCA(driver, device, port, mode);
    if (!m_printerDC) {
        Release();
        return false;
    }
    // Pictures and captures are sent as bitmaps, so a device that cannot transfer them, such as a
    // plotter, is turned down before any document starts.
    if (!(GetDeviceCaps(m_printerDC, RASTERCAPS) & RC_BITBLT)) {
        Release();
        DebugLog("CPrintManager \\ CreatePrinter : L'imprimante par défaut n'est pas capable d'imprimer une image !\n");
        return false;
    }
    return true;
}

bool CPrintManager::StartDocument(const char* name)
{
    const DOCINFOA info{20, name, nullptr, nullptr, 0};
    return StartDocA(m_printerDC, &info) > 0;
}

bool CPrintManager::EndDocument(const char* job)
{
    if (EndDoc(m_printerDC) > 0)
        return true;
    LogRefusedDocument(job, GdiPrintError());
    return false;
}

bool CPrintManager::PrintCard(const char* chapterName, const char* subChapterName, const char* title, const char* body,
                              const char* caption, const char* legend, const char* pictureFile)
{
    if (!CreatePrinter())
        return false;
    StartDocument("PrintCard");
    // The outcome is kept rather than returned at once, because the document opened above has to
    // be ended even when the card could not be drawn.
    const bool drawn = DrawCard(chapterName, subChapterName, title, body, caption, legend, pictureFile);
    const bool sent = EndDocument("PrintCard");
    return drawn && sent;
}

bool CPrintManager::PrintChapter(std::uint32_t chapter, bool withPictures)
{
    if (!CreatePrinter())
        return false;
    StartDocument("PrintChapter");
    const bool printed = PrintChapterCards(chapter, withPictures);
    const bool sent = EndDocument("PrintChapter");
    return printed && sent;
}

bool CPrintManager::PrintDatabase(bool withPictures)
{
    if (!CreatePrinter())
        return false;
    // Checked before StartDocument, so that this early return leaves no document open.
    CCore* core = CCore::GetInstance();
    if (!core)
        return false;
    StartDocument("PrintDatabase");
    // The results of the chapters are ignored: one that fails does not stop the others, and the
    // answer depends only on ending the document.
    for (std::uint32_t chapter : core->GetDataBase().GetChapterList())
        PrintChapterCards(chapter, withPictures);
    return EndDocument("PrintDatabase");
}

bool CPrintManager::PrintChapterCards(std::uint32_t chapter, bool withPictures)
{
    CCore* core = CCore::GetInstance();
    if (!m_printerDC || !core)
        return false;
    CDataBase& database = core->GetDataBase();
    const CStringManager& strings = core->GetStringManager();
    const CChapter* found = database.GetChapterByHandle(chapter);
    if (!found)
        return false;
    for (const auto& [subHandle, subChapter] : found->subChapters) {
        // The chapter and sub-chapter names go to the first card of each sub-chapter. Later cards
        // get null for both, which moves their title up to the top margin.
        bool first = true;
        for (const CCardEntry* entry : subChapter.cards) {
            const CCard& card = entry->second;
            const char* chapterName = first ? database.GetChapterName(chapter) : nullptr;
            const char* subChapterName = first ? database.GetSubChapterName(chapter, subHandle) : nullptr;
            first = false;
            // The result is dropped so that one unprintable card does not end the chapter. Without
            // pictures the legend and file are null, which switches off the picture part in
            // DrawCard.
            DrawCard(chapterName, subChapterName, TextOf(strings, card.titleId), TextOf(strings, card.textId),
                     withPictures ? TextOf(strings, card.pictureTextId1) : nullptr,
                     withPictures ? TextOf(strings, card.pictureTextId2) : nullptr,
                     withPictures ? card.picture.c_str() : nullptr);
        }
    }
    return true;
}

bool CPrintManager::DrawCard(const char* chapterName, const char* subChapterName, const char* title, const char* body,
                             const char* caption, const char* legend, const char* pictureFile)
{
    // The two parts are independent: a card may have text, a picture or both, and is refused only
    // when neither is complete. Chapter names and the caption are optional extras.
    const bool textPart = title && body;
    const bool picturePart = pictureFile && legend;
    if ((!textPart && !picturePart) || !m_printerDC)
        return false;
    const PageLengths g(GetDeviceCaps(m_printerDC, HORZRES), GetDeviceCaps(m_printerDC, VERTRES));
    const bool bothNames = chapterName && subChapterName;

    RECT chapterRect{g.mx, g.my, g.W - g.mx, g.my + g.chapterLine};
    RECT subChapterRect{g.mx, chapterRect.bottom, g.W - g.mx, chapterRect.bottom + g.subChapterLine};
    // The title starts below whichever names are present. On a page 3000 pixels high with both
    // names, they end at 60 + 108 + 90 = 258, the title starts at 258 + 120 = 378 and ends at 456.
    RECT titleRect{g.mx, g.my, g.W - g.mx, 0};
    if (bothNames)
        titleRect.top = subChapterRect.bottom + 2 * g.my;
    else if (chapterName)
        titleRect.top = chapterRect.bottom + 2 * g.my;
    titleRect.bottom = titleRect.top + g.titleLine;

    CardFonts fonts(g.H, CCore::GetInstance() ? CCore::GetInstance()->GetCharSet() : DEFAULT_CHARSET);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    CardPicture picture;
    RECT pictureRect{}, captionRect{}, legendRect{};
    bool loaded = true;
    if (picturePart) {
        picture.dc = CreateCompatibleDC(m_printerDC);
        picture.bitmap =
            picture.dc ? LoadPicture(pictureFile, picture.dc, picture.width, picture.height, m_greyscale) : nullptr;
        loaded = picture.bitmap != nullptr;
    }
    // The fonts and the picture free themselves on return, but the two brushes have no owner and
    // must be deleted on each way out.
    if (!loaded) {
        DeleteObject(white);
        DeleteObject(black);
        return false;
    }
    if (picturePart) {
        picture.previous = SelectObject(picture.dc, picture.bitmap);
        const float aspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
        const int freeHeight = g.H - 2 * g.my;
        // Beside text the picture gets a fixed share of the page. Alone it gets the free height
        // minus one legend line and, with a caption, four caption lines: for a height of 3000,
        // 2880 - 48 - 192 = 2640.
        int pw = 0, ph = textPart ? g.picture : freeHeight - g.L - (caption ? 4 * g.L : 0);
        FitPicture(pw, ph, aspect, g.W - 2 * g.mx);
        const int top = textPart ? titleRect.bottom + g.my : g.my;
        pictureRect = {(g.W - pw) / 2, top, (g.W - pw) / 2 + pw, top + ph};
        const int lines = caption ? CaptionLines(m_printerDC, fonts.caption, caption, pictureRect, g.L) : 0;
        captionRect = {pictureRect.left, pictureRect.bottom, pictureRect.right, pictureRect.bottom + lines * g.L};
        if (!textPart) {
            // Centres the block once the real number of caption lines is known. With ph = 2640 and
            // a one-line caption, (2880 - 2640 - 48 - 48) / 2 = 72 pixels. The legend needs no
            // shift, as it is placed afterwards from the moved rectangles.
            const int shift = (freeHeight - ph - g.L - lines * g.L) / 2;
            pictureRect.top += shift;
            pictureRect.bottom += shift;
            captionRect.top += shift;
            captionRect.bottom += shift;
        }
        const int legendTop = caption ? captionRect.bottom : pictureRect.bottom;
        legendRect = {pictureRect.left, legendTop, pictureRect.right, legendTop + g.L};
    }

    const RECT firstBody{g.mx, (picturePart ? legendRect.bottom : titleRect.bottom) + g.my, g.W - g.mx, g.H - g.my};
    const RECT margins{g.mx, g.my, g.W - g.mx, g.H - g.my};
    // A copy, because the markup is removed in place. The pieces below point into this string, so
    // it must not change between here and the last page.
    std::string text = textPart ? body : "";
    StripLinkMarkup(text);
    std::vector<BodyPiece> pieces;
    const char* next = textPart && !text.empty() ? text.c_str() : nullptr;
    // The first piece gets what is left under the title or legend, and later ones the whole area
    // inside the margins. The loop ends when FitText leaves no rest.
    while (next && static_cast<int>(pieces.size()) < MaxBodyPieces) {
        int count = 0;
        const char* rest = nullptr;
        FitText(next, m_printerDC, pieces.empty() ? firstBody : margins, fonts.body, count, rest);
        if (count == 0)
            break;
        pieces.push_back({next, count});
        next = rest;
    }
    // Something is left here only if the piece limit or an empty piece stopped the loop. The
    // number logged counts bytes, so a double-byte character counts twice.
    if (next && *next)
        DebugLog("CPrintManager \\ DrawCard : Texte trop long, %zu caractères non imprimés !\n", std::strlen(next));

    const RECT page{0, 0, g.W, g.H};
    StartPage(m_printerDC);
    FillAndFrame(m_printerDC, page, white, black);
    if (textPart) {
        if (chapterName)
            DrawIn(m_printerDC, fonts.chapter, chapterName, -1, chapterRect, NameFormat);
        if (bothNames)
            DrawIn(m_printerDC, fonts.subChapter, subChapterName, -1, subChapterRect, NameFormat);
        DrawIn(m_printerDC, fonts.title, title, -1, titleRect, LineFormat);
        if (!pieces.empty())
            DrawIn(m_printerDC, fonts.body, pieces[0].start, pieces[0].count, firstBody, BodyFormat);
    }
    if (picturePart) {
        StretchBlt(m_printerDC, pictureRect.left, pictureRect.top, pictureRect.right - pictureRect.left,
                   pictureRect.bottom - pictureRect.top, picture.dc, 0, 0, picture.width, picture.height, SRCCOPY);
        FrameRect(m_printerDC, &pictureRect, black);
        if (caption)
            DrawIn(m_printerDC, fonts.caption, caption, -1, captionRect, BodyFormat);
        DrawIn(m_printerDC, fonts.legend, legend, -1, legendRect, LineFormat);
    }
    EndPage(m_printerDC);
    // Continuation pages carry only the frame and body text; names, title and picture stay on the
    // first page.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        StartPage(m_printerDC);
        FillAndFrame(m_printerDC, page, white, black);
        DrawIn(m_printerDC, fonts.body, pieces[i].start, pieces[i].count, margins, BodyFormat);
        EndPage(m_printerDC);
    }
    DeleteObject(white);
    DeleteObject(black);
    return true;
}

HBITMAP CPrintManager::LoadPicture(const char* file, HDC dc, int& width, int& height, bool grey)
{
    // The sizes are cleared first and set again only on success, so a failed load leaves both at
    // zero.
    width = 0;
    height = 0;
    CCore* core = CCore::GetInstance();
    if (!core || !file || !*file)
        return nullptr;
    CImageBuffer decoded;
    Tarnwel::CSurfaceLocks locks;
    bool whole = false;
    if (!DecodeJpegFile(file, decoded, locks, whole)) {
        DebugLog("CPrintManager \\ LoadPicture : Image %s introuvable ou illisible !\n", file);
        return nullptr;
    }
    if (!whole || !decoded.bits) {
        DebugLog("CPrintManager \\ LoadPicture : Image %s illisible !\n", file);
        return nullptr;
    }
    const int w = static_cast<int>(decoded.width), h = static_cast<int>(decoded.height);
    // Rounds a row up to a multiple of four bytes, as Windows bitmaps require: 5 pixels take 15
    // bytes, and 15 + 3 = 18 with the low two bits cleared gives 16.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * h);
    const auto* source = static_cast<const std::uint8_t*>(decoded.bits);
    // Copied row by row because the two layouts differ: the pitch of the decoded image counts
    // pixels, hence the factor 3, while stride counts bytes and includes padding.
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[static_cast<std::size_t>(y) * stride],
                    source + static_cast<std::size_t>(y) * decoded.pitch * 3, static_cast<std::size_t>(w) * 3);
    if (grey)
        ConvertToGrey(rows.data(), w, h, stride);
    // Top-down rows padded to four bytes: the layout of the decoded picture.
    BITMAPINFO info{};
    // The negative height marks the rows as running from top to bottom; a positive one would turn
    // the picture upside down.
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, static_cast<DWORD>(rows.size()), PicturePixelsPerMetre,
        PicturePixelsPerMetre,    0, 0};
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // Returns the number of rows copied, so zero means failure. The bitmap must not be selected
    // into a device context during this call, which is why the caller selects it only after the
    // return.
    if (SetDIBits(dc, bitmap, 0, static_cast<UINT>(h), rows.data(), &info, DIB_RGB_COLORS) == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    width = w;
    height = h;
    return bitmap;
}

bool CPrintManager::ConvertToGrey(std::uint8_t* pixels, int width, int height, int stride)
{
    if (!pixels)
        return false;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            // The bytes lie in the order blue, green, red, so p[2] takes the red weight. The
            // weights add up to 1 and the result is cut to a whole number: pure red gives 255 *
            // 0.299 = 76.2, stored as 76.
            const float value = p[2] * 0.299f + p[1] * 0.587f + p[0] * 0.114f;
            const auto grey = static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
            p[0] = p[1] = p[2] = grey;
        }
    }
    return true;
}

bool CPrintManager::StripLinkMarkup(std::string& text)
{
    // "See @12[the tower] now" becomes "See the tower now": "@" enters Number, the digits are
    // dropped, "[" enters LinkText, whose characters are kept, and "]" returns to Outside. Digits
    // outside Number are ordinary text.
    enum class State { Outside, Number, LinkText };
    State state = State::Outside;
    int digits = 0;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Double-byte characters are copied whole, since in some code pages the second byte can
        // equal "@", "[" or "]" and would be taken for markup.
        if (MbIsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            out.append(text, i, 2);
            ++i;
            continue;
        }
        if (c == '@') {
            if (state == State::Outside) {
                state = State::Number;
                digits = 0;
            }
            continue;
        }
        if (state == State::Number && c >= '0' && c <= '9') {
            // The result is still in out at this point, so leaving here keeps text as it was.
            // DrawCard ignores the answer and then prints the text with its markup.
            if (++digits > 15)
                return false;
            continue;
        }
        if (c == '[') {
            if (state == State::Number)
                state = State::LinkText;
            continue;
        }
        if (c == ']') {
            if (state == State::LinkText)
                state = State::Outside;
            continue;
        }
        out += c;
    }
    text = std::move(out);
    return true;
}

bool CPrintManager::FitText(const char* text, HDC dc, const RECT& rect, HFONT font, int& count, const char*& rest)
{
    count = 0;
    rest = nullptr;
    if (!text)
        return true;
    const int length = static_cast<int>(std::strlen(text));
    // The places where a piece may end: before each blank that follows some text.
    std::vector<int> breaks;
    // Only the first blank of a run is recorded, so a piece does not end in blanks: "ab  cd e"
    // gives the breaks 2 and 6.
    for (int i = 0; i < length; ++i) {
        if (IsBlank(text[i]) && i > 0 && !IsBlank(text[i - 1]))
            breaks.push_back(i);
        // Steps over the second byte of a double-byte character, so it is not examined as a
        // character of its own.
        if (MbIsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length)
            ++i;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    const auto fits = [&](int bytes) {
        RECT measured = rect;
        DrawTextA(dc, text, bytes, &measured, MeasureFormat);
        return measured.bottom <= rect.bottom;
    };
    // A longer start never takes fewer lines, so the last break that fits is found by halving.
    const bool whole = fits(length);
    // Index of the last break known to fit, or -1 while none does. Halving keeps the costly
    // measuring low: a text with 1000 breaks needs at most ten further calls.
    int fitting = -1;
    if (!whole) {
        int low = 0, high = static_cast<int>(breaks.size()) - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (fits(breaks[middle]))
                fitting = middle, low = middle + 1;
            else
                high = middle - 1;
        }
    }
    SelectObject(dc, previous);
    // A text without breaks is taken whole even if it is too tall, because there is nowhere to cut
    // it; BodyFormat does not clip, so it runs past the rectangle.
    if (whole || breaks.empty()) {
        count = length;
        return true;
    }
    // Not even the first word fits: it is taken alone, so no text is silently lost.
    count = breaks[fitting < 0 ? 0 : fitting];
    // The blanks at the cut are dropped so the next page does not begin with them. If nothing else
    // follows, the text counts as finished and rest stays null.
    const char* after = text + count;
    while (IsBlank(*after))
        ++after;
    if (*after == '\0')
        return true;
    rest = after;
    return false;
}

bool CPrintManager::Screenshot()
{
    if (!CreatePrinter())
        return false;
    CCore* core = CCore::GetInstance();
    if (!core)
        return false;
    const int W = GetDeviceCaps(m_printerDC, HORZRES), H = GetDeviceCaps(m_printerDC, VERTRES);
    HWND window = core->GetWindowHandle();
    HDC windowDC = GetDC(window);
    if (!windowDC)
        return false;
    HDC memory = CreateCompatibleDC(windowDC);
    if (!memory) {
        ReleaseDC(window, windowDC);
        return false;
    }
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    BITMAPINFO info{};
    // The positive height makes this section bottom-up, unlike the one in LoadPicture.
    // StretchDIBits gets the same header, so the picture still comes out upright.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // A window with an empty client area, such as a minimised one, gets no section. The block
    // below is then skipped and no document is started.
    HBITMAP section = w > 0 && h > 0 ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    HGDIOBJ previous = section ? SelectObject(memory, section) : nullptr;
    bool result = false;
    if (previous && BitBlt(memory, 0, 0, w, h, windowDC, 0, 0, SRCCOPY)) {
        if (m_greyscale)
            ConvertToGrey(static_cast<std::uint8_t*>(bits), w, h, (w * 3 + 3) & ~3);
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        // The capture may fill the whole printable area, without margins. A 1600 x 800 window on a
        // 2400 x 3200 page has aspect 2, is limited to 2400 x 1200 and starts at (3200 - 1200) / 2
        // = 1000 from the top.
        int pw = 0, ph = H;
        FitPicture(pw, ph, aspect, W);
        const RECT rect{(W - pw) / 2, (H - ph) / 2, (W - pw) / 2 + pw, (H - ph) / 2 + ph};
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        StartDocument("Screenshot");
        StartPage(m_printerDC);
        if (StretchDIBits(m_printerDC, rect.left, rect.top, pw, ph, 0, 0, w, h, bits, &info, DIB_RGB_COLORS, SRCCOPY) !=
            static_cast<int>(GDI_ERROR)) {
            FrameRect(m_printerDC, &rect, black);
            result = true;
        }
        EndPage(m_printerDC);
        // EndDocument stands first in the condition so that it runs even when drawing failed; the
        // other order would leave the document open.
        result = EndDocument("Screenshot") && result;
        DeleteObject(black);
    }
    // The section has to leave the memory context before it can be deleted. The window's own
    // context is released rather than deleted, because it came from GetDC.
    if (previous)
        SelectObject(memory, previous);
    if (section)
        DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, windowDC);
    return result;
}
