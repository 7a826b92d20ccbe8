/*
 * Drives the GDI printing and drawing calls as an application would and checks the pixels,
 * settings and PDF bytes that come out. Most tests put up a RecordingSpooler, open a printer
 * context on it, draw between StartPage and EndPage, and read the result from Documents() after
 * EndDoc. Ended documents pass through a print thread, so a job's refusal arrives by a report
 * callback and not from EndDoc. The last tests leave printing aside and copy pixels between memory
 * bitmaps and the frame presented for a window.
 */
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/PrintWorker.h"
#include "platform/gdi/WinSpool.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/ProfileStrings.h"

#include "support/PdfBytes.h"
#include "support/PdfPictures.h"
#include "support/RecordingSpooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An open printer context of the recording spooler's destination, with its document settings.
struct PrinterDC {
    // The tests create this after their RecordingSpooler, so the destructor gives the context back
    // while the spooler still exists. dc is null when the spooler refuses a context.
    explicit PrinterDC(const char* device = "Recorder", const DEVMODEA* mode = nullptr)
        : dc(CreateDCA("cups", device, "Recorder", mode))
    {
    }
    ~PrinterDC() { DeleteDC(dc); }
    HDC dc;
};

// Only the pointer to the name is stored, so the string has to outlive the result; the tests pass
// literals.
DOCINFOA DocInfo(const char* name) { return {20, name, nullptr, nullptr, 0}; }

// Pages are stored row by row from the top without padding, each pixel as 0xRRGGBB. On a 590 x 826
// page, (589, 825) is index 825 * 590 + 589 = 487339, the last one. Nothing is checked here, so x
// and y must lie on the page.
std::uint32_t PageAt(const GdiPageImage& page, int x, int y)
{
    return page.pixels[static_cast<std::size_t>(y) * page.width + x];
}

TEST(PrintProfileTest, DeviceEntryNamesTheDefaultDestination)
{
    char buffer[120];
    {
        RecordingSpooler spooler("Office");
        // The count leaves out the terminating null: 6 + 1 + 4 + 1 + 6 = 18. The destination's
        // name fills both the first and the third part.
        EXPECT_EQ(GetProfileStringA("windows", "device", ",,,", buffer, sizeof buffer), 18u);
        EXPECT_STREQ(buffer, "Office,cups,Office");
        GetProfileStringA("windows", "other", "x", buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "x");
    }
    RecordingSpooler none("");
    GetProfileStringA("windows", "device", ",,,", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, ",,,");
}

TEST(PrintSpoolerTest, DocumentPropertiesReportAndMergeTheDeviceMode)
{
    RecordingSpooler spooler;
    // Without a quality setting the destination reports just colour and orientation, which is what
    // dmFields is compared with below.
    spooler.settings.hasQuality = false;
    HANDLE printer = nullptr;
    char unknown[] = "Elsewhere";
    EXPECT_FALSE(OpenPrinterA(unknown, &printer, nullptr));
    char name[] = "Recorder";
    ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
    // With a size of 0 the call returns the bytes a caller must provide for the device mode, and
    // needs no buffer.
    EXPECT_EQ(DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0), static_cast<LONG>(sizeof(DEVMODEA)));
    DEVMODEA mode{};
    ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, &mode, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(mode.dmFields, DM_COLOR | DM_ORIENTATION);
    EXPECT_EQ(mode.dmColor, DMCOLOR_COLOR);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_PORTRAIT);
    mode.dmColor = DMCOLOR_MONOCHROME;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    // dmFields still has just the colour and orientation bits read above, so this DMRES_HIGH (-4)
    // is not marked as valid and the accepted quality remains -3.
    mode.dmPrintQuality = DMRES_HIGH;
    ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, &mode, &mode, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    ASSERT_EQ(spooler.accepted.size(), 1u);
    EXPECT_FALSE(spooler.accepted[0].color);
    EXPECT_TRUE(spooler.accepted[0].landscape);
    EXPECT_EQ(spooler.accepted[0].quality, -3) << "a field the destination lacks stays as it was";
    spooler.refuseChange = true;
    EXPECT_NE(DocumentPropertiesA(nullptr, printer, name, &mode, &mode, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    // The next call passes no DM_IN_BUFFER, so it covers a failure while reading, apart from the
    // refused change before it.
    spooler.refuseRead = true;
    EXPECT_NE(DocumentPropertiesA(nullptr, printer, name, &mode, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_TRUE(ClosePrinter(printer));
    // The first close ends the handle, so a second one has to report failure.
    EXPECT_FALSE(ClosePrinter(printer));
}

TEST(PrintSpoolerTest, PageSizeIsThePrintableAreaAt300Dpi)
{
    RecordingSpooler spooler;
    struct Case {
        GdiDeviceInfo device;
        bool landscape;
        int width, height;
    };
    // Sizes and margins are in hundredths of a millimetre, and pixels are cut off, not rounded:
    // 5000 is 50 mm, 50 / 25.4 * 300 = 590.55, so 590. The margins come off first: 21000 - 500 -
    // 500 leaves 200 mm, or 2362 pixels. Landscape swaps the two results. In the last case the
    // side margins add up to more than the paper's width, which falls back to A4 as well.
    const Case cases[] = {
        {{5000, 7000, 0, 0, 0, 0, true}, false, 590, 826},
        {{21000, 29700, 500, 500, 1000, 1000, true}, false, 2362, 3271},
        {{21000, 29700, 500, 500, 1000, 1000, true}, true, 3271, 2362},
        {{0, 0, 0, 0, 0, 0, true}, false, 2480, 3507},          // no media: A4
        {{900000, 29700, 0, 0, 0, 0, true}, false, 2480, 3507}, // absurd: A4
        {{21000, 29700, 12000, 12000, 0, 0, true}, false, 2480, 3507},
    };
    for (const Case& c : cases) {
        spooler.device = c.device;
        DEVMODEA mode{};
        // The rest of the mode is zero, so the orientation bit alone is set and no other field is
        // offered as a setting.
        mode.dmFields = DM_ORIENTATION;
        mode.dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        PrinterDC printer("Recorder", &mode);
        ASSERT_NE(printer.dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(printer.dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(printer.dc, VERTRES), c.height);
        EXPECT_TRUE(GetDeviceCaps(printer.dc, RASTERCAPS) & RC_BITBLT);
    }
    // RC_BITBLT follows the device's bitmaps flag at the time the context is made, hence a new
    // context after the change. A refused context is a different outcome: no handle at all.
    spooler.device.bitmaps = false;
    PrinterDC noBitmaps;
    EXPECT_FALSE(GetDeviceCaps(noBitmaps.dc, RASTERCAPS) & RC_BITBLT);
    spooler.refuseContext = true;
    PrinterDC refused;
    EXPECT_EQ(refused.dc, nullptr);
}

TEST(PrintSpoolerTest, DocumentReachesTheSpoolerWithItsPagesAndPdf)
{
    RecordingSpooler spooler;
    DEVMODEA mode{};
    mode.dmFields = DM_COLOR;
    mode.dmColor = DMCOLOR_MONOCHROME;
    PrinterDC printer("Recorder", &mode);
    const DOCINFOA info = DocInfo("PrintCard");
    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_GT(StartPage(printer.dc), 0);
    // The rectangle covers the whole page. The frame is one pixel thick, so (0, 0) and (589, 825)
    // turn black while (1, 1) stays white.
    const RECT page{0, 0, 590, 826};
    FrameRect(printer.dc, &page, black);
    const RECT box{10, 20, 30, 40};
    FillRect(printer.dc, &box, red);
    ASSERT_GT(EndPage(printer.dc), 0);
    ASSERT_GT(StartPage(printer.dc), 0);
    ASSERT_GT(EndPage(printer.dc), 0);
    ASSERT_GT(EndDoc(printer.dc), 0);
    // The print thread may still be at work here; the pages must not depend on the brushes that
    // drew them.
    DeleteObject(black);
    DeleteObject(red);

    ASSERT_EQ(spooler.Documents().size(), 1u);
    const GdiPrintDocument& doc = spooler.Documents()[0];
    EXPECT_EQ(doc.name, "PrintCard");
    EXPECT_EQ(doc.destination, "Recorder");
    // The monochrome choice travels with the document as a setting. The page image itself is not
    // converted: the box below is still expected as pure red.
    EXPECT_FALSE(doc.settings.color);
    ASSERT_EQ(doc.pages.size(), 2u);
    const GdiPageImage& first = doc.pages[0];
    EXPECT_EQ(PageAt(first, 0, 0), 0u);
    EXPECT_EQ(PageAt(first, 589, 825), 0u);
    EXPECT_EQ(PageAt(first, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(PageAt(first, 10, 20), 0xFF0000u);
    EXPECT_EQ(PageAt(first, 29, 39), 0xFF0000u);
    EXPECT_EQ(PageAt(first, 30, 40), 0xFFFFFFu) << "right and bottom are exclusive";
    EXPECT_EQ(PageAt(doc.pages[1], 0, 0), 0xFFFFFFu) << "every page starts white";
    EXPECT_TRUE(IsPdf(doc.pdf));
    EXPECT_EQ(PdfPageCount(doc.pdf), 2);
}

// What the print thread reported, read once its jobs are done.
std::vector<std::string>& Reports()
{
    // A static list, because the report callback is a plain function with no place for state. It
    // has no lock, so the tests ask the spooler for Documents() before they read it.
    static std::vector<std::string> reports;
    return reports;
}

void HearReport(const std::string& document, const std::string& error) { Reports().push_back(document + ": " + error); }

// Hears the print thread's reports for its lifetime.
struct ReportListener {
    // Setting the callback returns the one in place before, which the destructor puts back. The
    // list outlives each test, so it is emptied here, or reports from an earlier test would be
    // counted in this one.
    ReportListener() : previous(GdiSetPrintReport(HearReport)) { Reports().clear(); }
    ~ReportListener() { GdiSetPrintReport(previous); }
    GdiPrintReport previous;
};

TEST(PrintSpoolerTest, RefusedJobIsReportedAndLeavesNoDocument)
{
    RecordingSpooler spooler;
    ReportListener listener;
    spooler.refuseJob = true;
    PrinterDC printer;
    const DOCINFOA info = DocInfo("PrintChapter");
    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    StartPage(printer.dc);
    EndPage(printer.dc);
    EXPECT_GT(EndDoc(printer.dc), 0) << "the document is queued; the spooler answers on the print thread";
    EXPECT_EQ(StartPage(printer.dc), SP_ERROR) << "no document is open any more";
    // Asked before Reports(), so that the job has been answered by the time the list is read.
    EXPECT_TRUE(spooler.Documents().empty());
    EXPECT_EQ(Reports(), std::vector<std::string>{"PrintChapter: the recording spooler refused the job"});

    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    // An empty document fails within the call itself, so its reason is found in GdiPrintError()
    // and the list of reports does not grow. The same context could start this document after the
    // refused one.
    EXPECT_EQ(EndDoc(printer.dc), SP_ERROR);
    EXPECT_EQ(GdiPrintError(), "the document has no page");
    EXPECT_TRUE(spooler.Documents().empty());
    EXPECT_EQ(Reports().size(), 1u) << "a document refused at once is not reported again";
}

// Pages of the recording spooler's 590 x 826 with a box of a colour of their own, drawn each
// while the page before it may still be assembled.
void DrawBoxPages(HDC dc, const std::vector<COLORREF>& colours)
{
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_GT(StartPage(dc), 0);
        HBRUSH brush = CreateSolidBrush(colours[i]);
        // Each page's box sits 20 pixels further right: page 0 covers x 10 to 199, page 2 covers
        // 50 to 239, all of them y 20 to 699. The point (50, 30) is thus inside the box on each of
        // the first three pages. The count starts again at 0 on every call.
        const RECT box{LONG(10 + 20 * i), 20, LONG(200 + 20 * i), 700};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        ASSERT_GT(EndPage(dc), 0);
    }
}

TEST(PrintSpoolerTest, PdfPicturesAreThePagesAsDrawn)
{
    RecordingSpooler spooler;
    PrinterDC printer;
    const DOCINFOA info = DocInfo("PrintCard");
    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    DrawBoxPages(printer.dc, {RGB(255, 0, 0), RGB(0, 128, 0), RGB(1, 2, 3)});
    // Antialiased text is asked for so that the comparison with the PDF can cover shades between
    // black and white, not just flat boxes.
    HFONT font = CreateFontA(60, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                             "Times New Roman");
    HGDIOBJ old = SelectObject(printer.dc, font);
    RECT text{40, 600, 550, 800};
    ASSERT_GT(StartPage(printer.dc), 0);
    DrawTextA(printer.dc, "Le heron cendre", -1, &text, DT_WORDBREAK);
    ASSERT_GT(EndPage(printer.dc), 0);
    SelectObject(printer.dc, old);
    DeleteObject(font);
    ASSERT_GT(EndDoc(printer.dc), 0);

    ASSERT_EQ(spooler.Documents().size(), 1u);
    const GdiPrintDocument& doc = spooler.Documents()[0];
    ASSERT_EQ(doc.pages.size(), 4u);
    // A COLORREF keeps red in its low byte, so RGB(1, 2, 3) is 0x030201, while the page holds
    // 0x010203. Three different components would show up any swap.
    EXPECT_EQ(PageAt(doc.pages[2], 50, 30), 0x010203u) << "each page keeps its own drawing";
    // x = 15 is inside the box of page 0 but left of the one on page 2, so white here means that
    // nothing remained from an earlier page.
    EXPECT_EQ(PageAt(doc.pages[2], 15, 30), 0xFFFFFFu);
    const std::vector<PdfPicture> pictures = PdfPictures(doc.pdf);
    ASSERT_EQ(pictures.size(), doc.pages.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].width, doc.pages[i].width) << i;
        EXPECT_EQ(pictures[i].height, doc.pages[i].height) << i;
        EXPECT_TRUE(pictures[i].pixels == doc.pages[i].pixels) << "page " << i << " as drawn";
    }
    // The size comes from the paper, not from the cut-off pixel count: 50 / 25.4 * 72 = 141.732283
    // points, whereas 590 pixels at 300 dpi would give 141.6.
    EXPECT_EQ(PdfPageSizes(doc.pdf), std::vector<std::string>(4, "0 0 141.732283 198.425197")) << "5 x 7 cm in points";
}

TEST(PrintSpoolerTest, DocumentsReachTheSpoolerInTheOrderTheyEnded)
{
    RecordingSpooler spooler;
    PrinterDC first;
    PrinterDC second;
    const DOCINFOA a = DocInfo("A");
    const DOCINFOA b = DocInfo("B");
    ASSERT_GT(StartDocA(first.dc, &a), 0);
    DrawBoxPages(first.dc, {RGB(255, 0, 0)});
    ASSERT_GT(StartDocA(second.dc, &b), 0);
    DrawBoxPages(second.dc, {RGB(0, 0, 255), RGB(0, 255, 0)});
    // B was started later but ends first, while A still has a page to draw. The pages of the two
    // must not mix, and the order of EndDoc decides the order of arrival.
    ASSERT_GT(EndDoc(second.dc), 0);
    DrawBoxPages(first.dc, {RGB(0, 0, 0)});
    ASSERT_GT(EndDoc(first.dc), 0);

    const std::vector<GdiPrintDocument>& docs = spooler.Documents();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].name, "B");
    EXPECT_EQ(docs[1].name, "A");
    ASSERT_EQ(docs[0].pages.size(), 2u);
    ASSERT_EQ(docs[1].pages.size(), 2u);
    EXPECT_EQ(PageAt(docs[0].pages[0], 50, 30), 0x0000FFu);
    EXPECT_EQ(PageAt(docs[0].pages[1], 50, 30), 0x00FF00u);
    EXPECT_EQ(PageAt(docs[1].pages[0], 50, 30), 0xFF0000u);
    EXPECT_EQ(PageAt(docs[1].pages[1], 50, 30), 0x000000u);
    EXPECT_EQ(PdfPageCount(docs[0].pdf), 2);
    EXPECT_EQ(PdfPageCount(docs[1].pdf), 2);
}

TEST(PrintSpoolerTest, DroppedDocumentsNeverReachTheSpooler)
{
    RecordingSpooler spooler;
    const DOCINFOA info = DocInfo("PrintDatabase");
    {
        PrinterDC printer;
        ASSERT_GT(StartDocA(printer.dc, &info), 0);
        DrawBoxPages(printer.dc, {RGB(255, 0, 0), RGB(0, 255, 0)});
        // Aborting drops both pages but leaves the context usable for the next StartDocA. Of the
        // three documents begun here only the middle one is ended, so its single blue page is all
        // that may arrive.
        ASSERT_GT(AbortDoc(printer.dc), 0);
        ASSERT_GT(StartDocA(printer.dc, &info), 0);
        DrawBoxPages(printer.dc, {RGB(0, 0, 255)});
        ASSERT_GT(EndDoc(printer.dc), 0);
        ASSERT_GT(StartDocA(printer.dc, &info), 0);
        DrawBoxPages(printer.dc, {RGB(0, 0, 0)});
    } // the context goes with its document open
    const std::vector<GdiPrintDocument>& docs = spooler.Documents();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    EXPECT_EQ(PageAt(docs[0].pages[0], 50, 30), 0x0000FFu);
}

TEST(PrintWorkerTest, StoppingHandsOverEndedDocumentsWholeAndDropsOpenOnes)
{
    RecordingSpooler spooler;
    const GdiPrinterDocument::Geometry page = GdiPrinterDocument::GeometryOf(spooler.device, false);
    const std::vector<std::uint32_t> white(std::size_t(page.width) * page.height, 0xFFFFFFu);
    {
        // The scope closes right after Finish, when pages may still be waiting. The destructor
        // then has to complete "Ended" with its three pages and discard "Open", which was never
        // finished. The spooler is declared outside so that it outlives the worker.
        GdiPrintWorker worker;
        const std::uint64_t ended = worker.Open("Ended", "Recorder", spooler.settings, page);
        const std::uint64_t open = worker.Open("Open", "Recorder", spooler.settings, page);
        for (int i = 0; i < 3; ++i) {
            worker.AddPage(ended, white, true);
            worker.AddPage(open, white, true);
        }
        worker.Finish(ended, spooler);
    }
    const std::vector<GdiPrintDocument>& docs = spooler.Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "Ended");
    EXPECT_EQ(docs[0].pages.size(), 3u);
    EXPECT_TRUE(IsPdf(docs[0].pdf));
    EXPECT_EQ(PdfPageCount(docs[0].pdf), 3);
}

// A DIB of width 5 (15 bytes a row, padded to 16) whose rows are told apart by colour.
std::vector<std::uint8_t> OddRows(int height, bool topDown)
{
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(16) * height, 0);
    for (int y = 0; y < height; ++y) {
        // A bottom-up DIB stores the last row first: with a height of 4, picture row 0 goes to
        // stored row 3. The colours follow y, the row as seen, so both orders describe the same
        // picture. Green, y * 40, fits a byte for heights up to 7.
        const int stored = topDown ? y : height - 1 - y;
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* p = &rows[static_cast<std::size_t>(stored) * 16 + x * 3];
            p[0] = static_cast<std::uint8_t>(x * 10); // blue
            p[1] = static_cast<std::uint8_t>(y * 40); // green
            p[2] = 200;                               // red
        }
    }
    return rows;
}

// A positive height means bottom-up rows and a negative one top-down rows. biSizeImage stays 0,
// which BI_RGB allows. Tests that need another depth overwrite biBitCount afterwards.
BITMAPINFO Info24(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

TEST(PrintDrawTest, OddWidthPicturesPrintUprightFromEitherRowOrder)
{
    RecordingSpooler spooler;
    PrinterDC printer;
    const DOCINFOA info = DocInfo("PrintCard");
    StartDocA(printer.dc, &info);
    StartPage(printer.dc);
    for (bool topDown : {true, false}) {
        HDC memory = CreateCompatibleDC(printer.dc);
        const BITMAPINFO header = Info24(5, topDown ? -4 : 4);
        HBITMAP bitmap = CreateDIBSection(memory, &header, DIB_RGB_COLORS, nullptr, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        const std::vector<std::uint8_t> rows = OddRows(4, topDown);
        // The bitmap is filled before it is selected into a context, as SetDIBits requires, and
        // the result is the number of rows copied.
        ASSERT_EQ(SetDIBits(memory, bitmap, 0, 4, rows.data(), &header, DIB_RGB_COLORS), 4);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const int x = topDown ? 0 : 100;
        // 5x4 stretched to 10x8 doubles each pixel exactly, so the check below can read source
        // pixel (x, y) at (left + 2 * x, 2 * y). The top-down picture lands at 0 and the bottom-up
        // one at 100, with the same pixels expected from both.
        ASSERT_TRUE(StretchBlt(printer.dc, x, 0, 10, 8, memory, 0, 0, 5, 4, SRCCOPY));
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    const BITMAPINFO header = Info24(5, 4);
    const std::vector<std::uint8_t> rows = OddRows(4, false);
    EXPECT_EQ(StretchDIBits(printer.dc, 200, 0, 5, 4, 0, 0, 5, 4, rows.data(), &header, DIB_RGB_COLORS, SRCCOPY), 4);
    EndPage(printer.dc);
    EndDoc(printer.dc);
    ASSERT_EQ(spooler.Documents().size(), 1u);
    const GdiPageImage& page = spooler.Documents()[0].pages[0];
    for (int left : {0, 100}) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PageAt(page, left + 2 * x, 2 * y), 200u << 16 | (y * 40u) << 8 | x * 10u)
                    << "at " << left << ": " << x << "," << y;
    }
    // The unstretched picture starts at x = 200, so this is its pixel (4, 3), the bottom right
    // corner: green 3 * 40 = 120, blue 4 * 10 = 40. Row 3 would have green 0 if the picture were
    // upside down.
    EXPECT_EQ(PageAt(page, 204, 3), 200u << 16 | 120u << 8 | 40u);
}

TEST(PrintDrawTest, DrawTextBreaksMeasuresAndIsRecorded)
{
    RecordingSpooler spooler;
    PrinterDC printer;
    // A positive height sets the height of the character cell, so each line of text takes 40
    // pixels and the measured heights are multiples of it.
    HFONT font = CreateFontA(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                             VARIABLE_PITCH, "Arial");
    HGDIOBJ old = SelectObject(printer.dc, font);
    std::vector<GdiRecordedCall> calls;
    ASSERT_TRUE(GdiRecordCalls(printer.dc, &calls));
    RECT measure{10, 10, 200, 10};
    const char* text = "one two three four five six";
    // DT_CALCRECT only measures, which works before any document is started. Lines break within
    // the 190 pixels from 10 to 200, and bottom is moved to fit the lines.
    const int height = DrawTextA(printer.dc, text, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOCLIP);
    EXPECT_GT(height, 40) << "the text takes more than one line";
    EXPECT_EQ(height % 40, 0);
    EXPECT_EQ(measure.bottom, 10 + height);
    EXPECT_LE(measure.right, 200);
    // A single line cannot break, so the rectangle grows to the right past 200 instead of
    // downwards.
    RECT single{10, 10, 200, 10};
    EXPECT_EQ(DrawTextA(printer.dc, text, -1, &single, DT_CALCRECT | DT_SINGLELINE), 40);
    EXPECT_GT(single.right, 200);

    const DOCINFOA info = DocInfo("PrintCard");
    StartDocA(printer.dc, &info);
    StartPage(printer.dc);
    RECT band{0, 0, 590, 100};
    DrawTextA(printer.dc, "Chapter", -1, &band, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    EndPage(printer.dc);
    EndDoc(printer.dc);
    SelectObject(printer.dc, old);
    DeleteObject(font);

    // The two measuring calls are recorded along with the drawn one, which is why "Chapter" is at
    // index 2. Starting the document and the page adds no entry.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].kind, GdiRecordedCall::Kind::DrawText);
    // DT_SINGLELINE 0x20, DT_VCENTER 0x4 and DT_CENTER 0x1 make 0x25.
    EXPECT_EQ(calls[2].format, 0x25u);
    EXPECT_EQ(calls[2].fontHeight, 40);
    EXPECT_EQ(calls[2].text, "Chapter");
    EXPECT_EQ(calls[2].right, 590);
    // Centred in the band, drawn in two colours only.
    const GdiPageImage& page = spooler.Documents().at(0).pages.at(0);
    // The bounds start inside out, so the first black pixel sets all four. With no black pixel the
    // horizontal middle would still be 295, but the vertical one would be 826 / 2 = 413 and fail
    // the check.
    int left = page.width, right = 0, top = page.height, bottom = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < page.width; ++x) {
            const std::uint32_t p = PageAt(page, x, y);
            ASSERT_TRUE(p == 0 || p == 0xFFFFFFu) << "no antialiasing";
            if (p == 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    // The middle of the band is (295, 50). The vertical tolerance is wider because the inked part
    // of the letters need not be centred within the text line.
    EXPECT_NEAR((left + right) / 2, 295, 4);
    EXPECT_NEAR((top + bottom) / 2, 50, 8);
}

TEST(PrintDrawTest, WindowContextReadsThePresentedFrame)
{
    // No window is created; the value serves as a key under which a frame is presented and looked
    // up.
    auto* window = reinterpret_cast<HWND>(0x5150);
    EXPECT_EQ(GetDC(window), nullptr) << "nothing presented yet";
    std::vector<std::uint32_t> frame(8 * 6, 0x00336699u);
    frame[1 * 8 + 2] = 0x00FF0000u;
    SetPresentedFrame(window, frame.data(), 8 * 4, 8, 6);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO header = Info24(8, 6);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(memory, bitmap);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 8, 6, dc, 0, 0, SRCCOPY));
    // Bottom-up rows of 24 bytes: the window's row 1 is stored fifth.
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // Offset 4 * 24 + 2 * 3 is the pixel at column 2 of the window's row 1, and + 2 is its red
    // byte, as the order is blue, green, red. bytes[0] is the blue of the bottom left pixel, 0x99
    // from 0x336699.
    EXPECT_EQ(bytes[4 * 24 + 2 * 3 + 2], 0xFF);
    EXPECT_EQ(bytes[4 * 24 + 2 * 3 + 0], 0x00);
    EXPECT_EQ(bytes[0], 0x99);
    // The bitmap is still selected, so the context goes first and the bitmap is deleted once
    // nothing holds it.
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, dc);
    // Frames are kept by window beyond the test, so this one is removed.
    ForgetPresentedFrame(window);
}

TEST(PrintDrawTest, DibSectionsOfEachDepthCopyToAndFromAWindow)
{
    auto* window = reinterpret_cast<HWND>(0x5151);
    const std::uint32_t colours[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    struct Case {
        WORD bits;
        // The three pixels of the row as stored: 5-5-5 words, blue-green-red bytes or words.
        std::vector<std::uint8_t> row;
    };
    // The 16-bit words are little-endian: 0x7C00 is red, 0x03E0 green and 0x001F blue. Padding
    // brings 6 bytes to 8 and 9 bytes to 12; the 32-bit row is 12 already.
    const Case cases[] = {{16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}},
                          {24, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}},
                          {32, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // The window starts black so that the three colours can come only from the copy.
        const std::vector<std::uint32_t> black(3, 0);
        SetPresentedFrame(window, black.data(), 3 * 4, 3, 1);
        HDC dc = GetDC(window);
        ASSERT_NE(dc, nullptr);
        HDC memory = CreateCompatibleDC(dc);
        BITMAPINFO header = Info24(3, -1);
        header.bmiHeader.biBitCount = c.bits;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        // Rows padded to four bytes.
        std::memcpy(bits, c.row.data(), c.row.size());
        HGDIOBJ old = SelectObject(memory, bitmap);
        ASSERT_TRUE(BitBlt(dc, 0, 0, 3, 1, memory, 0, 0, SRCCOPY));
        ReleaseDC(window, dc);
        std::vector<std::uint32_t> shown;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(CopyPresentedFrame(window, shown, width, height));
        EXPECT_EQ(shown, std::vector<std::uint32_t>(colours, colours + 3));
        // And back from the window into a cleared section.
        std::memset(bits, 0, c.row.size());
        dc = GetDC(window);
        ASSERT_TRUE(BitBlt(memory, 0, 0, 3, 1, dc, 0, 0, SRCCOPY));
        ReleaseDC(window, dc);
        // The whole row is compared, including the padding and the fourth byte of each 32-bit
        // pixel, which must come out zero. Full-strength colours survive the trip through five
        // bits: 0x1F becomes 0xFF and returns as 0x1F.
        EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(bits),
                                            static_cast<std::uint8_t*>(bits) + c.row.size()),
                  c.row);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    ForgetPresentedFrame(window);
    // Sections of other depths are refused.
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO header = Info24(3, 1);
    // Only the depth is changed from what Info24 sets up, so the null result is down to the 8
    // bits.
    header.bmiHeader.biBitCount = 8;
    EXPECT_EQ(CreateDIBSection(memory, &header, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    DeleteDC(memory);
}

} // namespace
