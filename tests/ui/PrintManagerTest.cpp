/*
 * Prints cards, chapters, a whole database and screenshots through a print manager whose printer
 * is a recording spooler, then checks what came out. PrintFixture ties the pieces together: the
 * manager draws, the GDI calls land in the fixture's list, and finished jobs become documents with
 * page images and PDF bytes in the spooler. The tests compare rectangles and texts from the calls
 * with pixels and page counts from the documents. Both stores keep growing from print to print, so
 * a test that prints several times must clear them or look at the newest document.
 */
#include "ui/print/PrintManager.h"

#include "core/Core.h"
#include "core/database/DataBase.h"
#include "platform/gdi/PrintSpooler.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/Window.h"
#include "strtab/StringTableWriter.h"

#include "WidgetCore.h"

#include "support/JpegFixture.h"
#include "support/PdfBytes.h"
#include "support/RecordingSpooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = GdiRecordedCall::Kind;

// A picture whose top half is red and bottom half blue.
std::vector<std::uint8_t> TwoBandJpeg(int width, int height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Integer division gives the blue half the extra row of an odd height: with 75 rows, 0
            // to 36 are red and 37 to 74 blue.
            const bool top = y < height / 2;
            p[0] = top ? 255 : 0;
            p[2] = top ? 0 : 255;
        }
    return EncodeJpeg(pixels, width, height, 3);
}

// A started core with the recording spooler and a print manager; every printer context's
// calls recorded.
struct PrintFixture {
    PrintFixture() : folder({1, true})
    {
        GdiRecordPrinterCalls(&calls);
        manager.Create();
    }
    // The recorder holds a bare pointer into this object. The destructor body runs before the
    // members go, so the pointer is dropped while calls still exists.
    ~PrintFixture() { GdiRecordPrinterCalls(nullptr); }

    // Format 0 matches any format; otherwise the whole value must be equal, not just some bits.
    // The tests tell texts apart this way: 0x25 picks chapter and subchapter names, 0x24 the title
    // and then the legend, 0x110 the body or the caption. The result holds copies in call order.
    std::vector<GdiRecordedCall> Calls(Kind kind, unsigned format = 0) const
    {
        std::vector<GdiRecordedCall> found;
        for (const GdiRecordedCall& call : calls)
            if (call.kind == kind && (format == 0 || call.format == format))
                found.push_back(call);
        return found;
    }

    RecordingSpooler spooler;
    WidgetCore folder;
    CPrintManager manager;
    std::vector<GdiRecordedCall> calls;
};

// Pixels run row by row as 0xRRGGBB. There is no range check, so x and y must lie on the page.
std::uint32_t PageAt(const GdiPageImage& page, int x, int y)
{
    return page.pixels[static_cast<std::size_t>(y) * page.width + x];
}

// Right and bottom are exclusive, so the sides of a recorded call can be passed as they are. Ink
// means exactly 0: a grey pixel at the edge of a glyph does not count, and an empty area gives
// false.
bool HasInk(const GdiPageImage& page, long left, long top, long right, long bottom)
{
    for (long y = top; y < bottom; ++y)
        for (long x = left; x < right; ++x)
            if (PageAt(page, int(x), int(y)) == 0)
                return true;
    return false;
}

void ExpectRect(const GdiRecordedCall& call, long left, long top, long right, long bottom, const char* what)
{
    EXPECT_EQ(call.left, left) << what;
    EXPECT_EQ(call.top, top) << what;
    EXPECT_EQ(call.right, right) << what;
    EXPECT_EQ(call.bottom, bottom) << what;
}

TEST(PrintManager, QualityLevelsAndGreyConversion)
{
    CPrintManager manager;
    EXPECT_EQ(manager.GetQuality(), 1) << "medium after construction";
    const int levels[][2] = {{0, 0}, {1, 1}, {2, 2}, {7, 3}};
    for (const auto& level : levels) {
        manager.SetQuality(level[0]);
        EXPECT_EQ(manager.GetQuality(), level[1]);
    }
    // Two rows of two pixels, padded to eight bytes: the padding stays as it was.
    std::uint8_t pixels[16] = {255, 255, 255, 0, 0, 0, 7, 7, 0, 0, 255, 10, 20, 30, 7, 7};
    // The bytes of a pixel run blue, green, red. Pure red, 0 0 255, becomes 0.299 x 255 = 76.2,
    // stored as 76. The pixel 10 20 30 becomes 1.14 + 11.74 + 8.97 = 21.85, stored as 21, so the
    // fraction is dropped rather than rounded. The last argument is the row length, six bytes of
    // pixels and two of padding.
    ASSERT_TRUE(CPrintManager::ConvertToGrey(pixels, 2, 2, 8));
    const std::uint8_t expected[16] = {255, 255, 255, 0, 0, 0, 7, 7, 76, 76, 76, 21, 21, 21, 7, 7};
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 16), std::vector<std::uint8_t>(expected, expected + 16));
    EXPECT_FALSE(CPrintManager::ConvertToGrey(nullptr, 1, 1, 4));
}

TEST(PrintManager, StripLinkMarkupKeepsTheLinkTexts)
{
    struct Case {
        const char* in;
        const char* out;
        bool result;
    };
    // A link is @, digits, then its text in brackets; the text stays and the rest goes. Fifteen
    // digits still make a link, but with sixteen the call returns false and leaves the string as
    // it was, brackets included. Stray brackets are removed too, while digits and underscores in
    // ordinary text survive.
    const Case cases[] = {
        {"@12[two words] more", "two words more", true},
        {"see @123456789012345[card] now", "see card now", true},
        {"see @1234567890123456[card] now", "see @1234567890123456[card] now", false},
        {"[a] b]", "a b", true},
        {"snake_case 42 [x]", "snake_case 42 x", true},
        {"@7[links 99]", "links 99", true},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(CPrintManager::StripLinkMarkup(text), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(PrintManager, CreatePrinterFailuresSayWhy)
{
    struct Case {
        void (*refuse)(RecordingSpooler&);
        const char* line; // null: no line
    };
    const Case cases[] = {
        {[](RecordingSpooler& s) { s.destination = ""; }, "Aucune imprimante par défaut !"},
        {[](RecordingSpooler& s) { s.refuseOpen = true; }, "Impossible d'ouvrir l'imprimante par défaut !"},
        {[](RecordingSpooler& s) { s.refuseRead = true; },
         "Impossible de récupérer les propriétés de l'imprimante par défaut !"},
        {[](RecordingSpooler& s) { s.refuseChange = true; },
         "Impossible de modifier les propriétés de l'imprimante par défaut !"},
        {[](RecordingSpooler& s) { s.refuseContext = true; }, nullptr},
        {[](RecordingSpooler& s) { s.device.bitmaps = false; },
         "L'imprimante par défaut n'est pas capable d'imprimer une image !"},
    };
    PrintFixture f;
    for (const Case& c : cases) {
        // The manager is not handed this spooler: constructing it is enough to make it the one in
        // use. It is destroyed at the end of the pass, and the success expected after the loop
        // depends on the fixture's own spooler answering again.
        RecordingSpooler spooler;
        c.refuse(spooler);
        f.folder.TakeLog();
        EXPECT_FALSE(f.manager.CreatePrinter());
        EXPECT_EQ(f.manager.GetPrinterDC(), nullptr);
        // Taken before the print attempts, so that their messages cannot mix with those of
        // CreatePrinter.
        const std::string log = f.folder.TakeLog();
        if (c.line) {
            EXPECT_NE(log.find(std::string("CPrintManager \\ CreatePrinter : ") + c.line), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("CreatePrinter"), std::string::npos) << log;
        }
        EXPECT_FALSE(f.manager.PrintCard("C", "S", "T", "B", nullptr, nullptr, nullptr));
        EXPECT_FALSE(f.manager.Screenshot());
        EXPECT_TRUE(spooler.Documents().empty());
    }
    EXPECT_TRUE(f.manager.CreatePrinter());
    EXPECT_NE(f.manager.GetPrinterDC(), nullptr);
}

// On the recording spooler's page of 590 x 826: mx 11, my 16, chapter line 29, subchapter
// line 24, title line 21, L 13, picture height 261.
TEST(PrintManager, CardGeometryFollowsThePage)
{
    PrintFixture f;
    f.folder.Store("Pic\\Card.jpg", TwoBandJpeg(640, 480));
    f.folder.Store("Pic\\Wide.jpg", TwoBandJpeg(1000, 100));
    f.folder.Store("Pic\\Tall.jpg", TwoBandJpeg(100, 1000));
    struct TitleCase {
        const char* chapter;
        const char* subChapter;
        long titleTop;
        std::size_t names;
    };
    // The title starts two margins of 16 below the names: 16 + 29 + 24 + 32 = 101 with both, 16 +
    // 29 + 32 = 77 with the chapter alone. A subchapter without a chapter is not drawn, so the
    // title moves up to 16.
    for (const TitleCase& c : {TitleCase{"Chapter", "Sub", 101, 2}, TitleCase{"Chapter", nullptr, 77, 1},
                               TitleCase{nullptr, "Sub", 16, 0}}) {
        f.calls.clear();
        ASSERT_TRUE(f.manager.PrintCard(c.chapter, c.subChapter, "Title", "Body", nullptr, "Legend", "Pic\\Card.jpg"));
        const auto names = f.Calls(Kind::DrawText, 0x25);
        ASSERT_EQ(names.size(), c.names);
        if (c.names > 0)
            ExpectRect(names[0], 11, 16, 579, 45, "chapter");
        if (c.names > 1)
            ExpectRect(names[1], 11, 45, 579, 69, "subchapter");
        const auto lines = f.Calls(Kind::DrawText, 0x24);
        ASSERT_EQ(lines.size(), 2u);
        ExpectRect(lines[0], 11, c.titleTop, 579, c.titleTop + 21, "title");
        const long pictureTop = c.titleTop + 21 + 16;
        // A height of 261 at 640:480 gives a width of 348, centred on the page: (590 - 348) / 2 =
        // 121, and 121 + 348 = 469.
        ExpectRect(f.Calls(Kind::StretchBlt).at(0), 121, pictureTop, 469, pictureTop + 261, "picture");
        ExpectRect(lines[1], 121, pictureTop + 261, 469, pictureTop + 274, "legend");
        ExpectRect(f.Calls(Kind::DrawText, 0x110).at(0), 11, pictureTop + 274 + 16, 579, 810, "body");
        EXPECT_EQ(f.Calls(Kind::DrawText, 0x110).at(0).fontHeight, 16);
        EXPECT_EQ(names.empty() ? 0 : names[0].fontHeight, names.empty() ? 0 : 29);
    }

    // Pages without text: a width-limited picture centred with its legend, a height-limited one
    // at my, and with a caption of k lines moved down by (4 - k) x L / 2.
    struct PictureCase {
        const char* file;
        const char* caption;
        long left, top, right, bottom;
        long captionBottom;
    };
    // Wide: the width 590 - 22 = 568 gives a height of 56, and picture plus legend, 69, is
    // centred: (826 - 69) / 2 = 378. Tall: the height is 826 - 32 - 13 = 781 and the width 78. A
    // caption reserves four lines, 52, whatever its length, which leaves a height of 729 and a
    // width of 72. One line moves the picture down by 3 x 13 / 2 = 19; five lines keep the box of
    // four.
    const PictureCase pictures[] = {
        {"Pic\\Wide.jpg", nullptr, 11, 378, 579, 434, 0},
        {"Pic\\Tall.jpg", nullptr, 256, 16, 334, 797, 0},
        {"Pic\\Tall.jpg", "one", 259, 16 + 19, 331, 16 + 19 + 729, 16 + 19 + 729 + 13},
        {"Pic\\Tall.jpg", "one\r\ntwo", 259, 16 + 13, 331, 16 + 13 + 729, 16 + 13 + 729 + 26},
        {"Pic\\Tall.jpg", "1\r\n2\r\n3", 259, 16 + 6, 331, 16 + 6 + 729, 16 + 6 + 729 + 39},
        {"Pic\\Tall.jpg", "1\r\n2\r\n3\r\n4", 259, 16, 331, 16 + 729, 16 + 729 + 52},
        {"Pic\\Tall.jpg", "1\r\n2\r\n3\r\n4\r\n5", 259, 16, 331, 16 + 729, 16 + 729 + 52},
    };
    for (const PictureCase& c : pictures) {
        f.calls.clear();
        ASSERT_TRUE(f.manager.PrintCard(nullptr, nullptr, nullptr, nullptr, c.caption, "Legend", c.file));
        ExpectRect(f.Calls(Kind::StretchBlt).at(0), c.left, c.top, c.right, c.bottom, c.file);
        const long legendTop = c.caption ? c.captionBottom : c.bottom;
        ExpectRect(f.Calls(Kind::DrawText, 0x24).at(0), c.left, legendTop, c.right, legendTop + 13, "legend");
        if (c.caption)
            ExpectRect(f.Calls(Kind::DrawText, 0x110).at(0), c.left, c.bottom, c.right, c.captionBottom, c.caption);
        EXPECT_EQ(f.Calls(Kind::FrameRect).size(), 2u) << "the page and the picture";
    }
}

TEST(PrintManager, BodiesArePaginatedWithoutLosingWords)
{
    PrintFixture f;
    f.spooler.device = GdiDeviceInfo{3000, 4000, 0, 0, 0, 0, true}; // 354 x 472
    // 600 lines: more than ten pages of about 50.
    std::string many;
    // The blank before each line end gives the text a place to be split; the last part of the test
    // leaves it out.
    for (int i = 0; i < 600; ++i)
        many += "line \r\n";
    const std::string longWord(400, 'x');
    struct Case {
        std::string body;
        std::size_t pages;
        std::string firstPiece; // empty: not checked
    };
    // The 600 lines would need about twelve pages, but printing stops at ten and logs that the
    // text is too long. Words of 400 and 3000 characters stay in one piece, so a word too wide for
    // the line does not by itself start a new page.
    const Case cases[] = {
        {"A short body of a few words.", 1, "A short body of a few words."},
        {many, 10, ""},
        {longWord + " and more", 1, longWord + " and more"},
        {std::string(3000, 'y'), 1, std::string(3000, 'y')},
    };
    for (const Case& c : cases) {
        f.spooler.Documents().clear();
        f.calls.clear();
        f.folder.TakeLog();
        ASSERT_TRUE(f.manager.PrintCard(nullptr, nullptr, "Title", c.body.c_str(), nullptr, nullptr, nullptr));
        ASSERT_EQ(f.spooler.Documents().size(), 1u);
        EXPECT_EQ(f.spooler.Documents()[0].pages.size(), c.pages);
        EXPECT_EQ(PdfPageCount(f.spooler.Documents()[0].pdf), static_cast<int>(c.pages));
        const auto pieces = f.Calls(Kind::DrawText, 0x110);
        ASSERT_EQ(pieces.size(), c.pages);
        if (!c.firstPiece.empty()) {
            EXPECT_EQ(pieces[0].text, c.firstPiece);
        }
        if (c.pages == 10) {
            EXPECT_NE(f.folder.TakeLog().find("CPrintManager \\ DrawCard : Texte trop long"), std::string::npos);
        }
    }

    // The first word (line ends hold no blank) alone overflows the first page: it is taken
    // alone, the rest follows on the next page.
    f.spooler.Documents().clear();
    f.calls.clear();
    std::string wide;
    for (int i = 0; i < 80; ++i)
        wide += "w\r\n";
    // The first blank comes after 80 lines, more than the roughly 50 a page holds, so there is no
    // earlier place to end the first piece. The blank itself is dropped at the break, which is why
    // the second piece begins with "next" and the first still ends with its line end.
    ASSERT_TRUE(
        f.manager.PrintCard(nullptr, nullptr, "Title", (wide + " next words").c_str(), nullptr, nullptr, nullptr));
    const auto pieces = f.Calls(Kind::DrawText, 0x110);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, wide);
    EXPECT_EQ(pieces[1].text, "next words");
}

TEST(PrintManager, CardPrintsItsNamesPictureAndLegendUpright)
{
    PrintFixture f;
    // Bitmap rows are rounded up to four bytes, here from 303 to 304; drawing with the unpadded
    // length would slant the picture.
    f.folder.Store("Pic\\Odd.jpg", TwoBandJpeg(101, 75)); // 303 bytes a row: padded
    ASSERT_TRUE(f.manager.PrintCard("Chapter", "Sub", "Title", "Body text", nullptr, "Legend", "Pic\\Odd.jpg"));
    ASSERT_EQ(f.spooler.Documents().size(), 1u);
    const GdiPrintDocument& doc = f.spooler.Documents()[0];
    EXPECT_EQ(doc.name, "PrintCard");
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(IsPdf(doc.pdf));
    EXPECT_EQ(PdfPageCount(doc.pdf), 1);
    const GdiPageImage& page = doc.pages[0];
    EXPECT_EQ(PageAt(page, 0, 0), 0u) << "the page is framed";
    // The chapter name centred in its band.
    long left = 590, right = 0;
    // Finds the leftmost and rightmost black pixels in the chapter's band. Columns 0 and 589 are
    // left out because the page frame is black there. The middle should be 590 / 2 = 295, and the
    // tolerance of 4 allows for uneven space beside the glyphs.
    for (int y = 16; y < 45; ++y)
        for (int x = 0; x < 590; ++x)
            if (PageAt(page, x, y) == 0 && x > 0 && x < 589)
                left = std::min<long>(left, x), right = std::max<long>(right, x);
    EXPECT_NEAR((left + right) / 2.0, 295, 4);
    const GdiRecordedCall picture = f.Calls(Kind::StretchBlt).at(0);
    EXPECT_EQ(PageAt(page, int(picture.left), int(picture.top)), 0u) << "framed";
    const int midX = int(picture.left + picture.right) / 2;
    // Ten pixels inside the picture keeps both samples clear of the frame and far from the seam;
    // the wide limits allow for JPEG loss.
    const std::uint32_t top = PageAt(page, midX, int(picture.top) + 10);
    const std::uint32_t bottom = PageAt(page, midX, int(picture.bottom) - 10);
    EXPECT_GT(top >> 16 & 0xFF, 200u) << "red on top: upright";
    EXPECT_LT(top & 0xFF, 50u);
    EXPECT_GT(bottom & 0xFF, 200u) << "blue below";
    EXPECT_LT(bottom >> 16 & 0xFF, 50u);
    const GdiRecordedCall legend = f.Calls(Kind::DrawText, 0x24).at(1);
    EXPECT_EQ(legend.top, picture.bottom);
    EXPECT_TRUE(HasInk(page, legend.left, legend.top, legend.right, legend.bottom)) << "the legend under it";
}

// Chapter 5 is named by string 1, its subchapters 8 and 9 by strings 2 and 3. Subchapter 9 is
// added first, so the order expected in print, First part before Second part, is not the order of
// adding.
void FillDatabase(CCore& core)
{
    core.GetStringManager().LoadFromMemory(WriteStringTable({{1, "Chapter One", ""},
                                                             {2, "First part", ""},
                                                             {3, "Second part", ""},
                                                             {10, "Card A", ""},
                                                             {11, "Body A", ""},
                                                             {12, "Caption", ""},
                                                             {13, "Legend", ""},
                                                             {20, "Card B", ""},
                                                             {30, "Card C", ""}}));
    CDataBase& db = core.GetDataBase();
    db.AddChapter(5, 1);
    db.AddSubChapter(5, 9, 3);
    db.AddSubChapter(5, 8, 2);
    const auto card = [](std::uint32_t sub, std::uint32_t title, const char* picture) {
        CCard c;
        c.chapter = 5;
        c.subChapter = sub;
        c.titleId = title;
        c.textId = 11;
        c.pictureTextId1 = 12;
        c.pictureTextId2 = 13;
        c.picture = picture;
        return c;
    };
    const CCard a = card(8, 10, "Pic\\A.jpg"), b = card(8, 20, "Pic\\Missing.jpg"), c = card(9, 30, "Pic\\A.jpg");
    db.AddCard(100, &a);
    db.AddCard(101, &b);
    db.AddCard(102, &c);
}

TEST(PrintManager, ChapterPrintsItsCardsInOrderAndSkipsAMissingPicture)
{
    PrintFixture f;
    f.folder.Store("Pic\\A.jpg", TwoBandJpeg(64, 48));
    FillDatabase(*f.folder.core);
    f.folder.TakeLog();
    // Succeeds although card B is left out: a picture that cannot be found costs the card its
    // page, not the chapter its job.
    ASSERT_TRUE(f.manager.PrintChapter(5, true));
    EXPECT_NE(f.folder.TakeLog().find("Pic\\Missing.jpg"), std::string::npos);
    ASSERT_EQ(f.spooler.Documents().size(), 1u);
    EXPECT_EQ(f.spooler.Documents()[0].name, "PrintChapter");
    EXPECT_EQ(f.spooler.Documents()[0].pages.size(), 2u);
    std::vector<std::string> titles, names;
    // The legend shares the title's format, so it is filtered out by its text.
    for (const GdiRecordedCall& call : f.Calls(Kind::DrawText, 0x24))
        if (call.text != "Legend")
            titles.push_back(call.text);
    for (const GdiRecordedCall& call : f.Calls(Kind::DrawText, 0x25))
        names.push_back(call.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"Card A", "Card C"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Chapter One", "First part", "Chapter One", "Second part"}));

    // The calls are cleared but the documents are not, so from here on the newest document is read
    // with back().
    f.calls.clear();
    ASSERT_TRUE(f.manager.PrintChapter(5, false));
    EXPECT_EQ(f.spooler.Documents().back().pages.size(), 3u) << "without pictures every card prints";
    EXPECT_TRUE(f.Calls(Kind::StretchBlt).empty());

    ASSERT_TRUE(f.manager.PrintDatabase(false));
    EXPECT_EQ(f.spooler.Documents().back().name, "PrintDatabase");
    EXPECT_EQ(f.spooler.Documents().back().pages.size(), 3u);

    const std::size_t before = f.spooler.Documents().size();
    EXPECT_FALSE(f.manager.PrintChapter(77, true)) << "an unknown chapter";
    EXPECT_EQ(f.spooler.Documents().size(), before);
}

// Two failures told apart by the return value: when the spooler refuses the job, PrintCard still
// returns true and the reason appears in the log alone, whereas a card with nothing to draw
// returns false because its document has no page.
TEST(PrintManager, RefusedJobIsLoggedWithTheSpoolersReason)
{
    PrintFixture f;
    f.spooler.refuseJob = true;
    f.folder.TakeLog();
    EXPECT_TRUE(f.manager.PrintCard(nullptr, nullptr, "Title", "Body", nullptr, nullptr, nullptr))
        << "the card was drawn; the spooler answers on the print thread";
    EXPECT_TRUE(f.spooler.Documents().empty());
    EXPECT_NE(f.folder.TakeLog().find("CPrintManager \\ PrintCard : Le document n'a pas pu être imprimé (the "
                                      "recording spooler refused the job) !\n"),
              std::string::npos);

    f.spooler.refuseJob = false;
    EXPECT_FALSE(f.manager.PrintCard(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(f.spooler.Documents().empty());
    EXPECT_NE(f.folder.TakeLog().find("CPrintManager \\ PrintCard : Le document n'a pas pu être imprimé (the "
                                      "document has no page) !\n"),
              std::string::npos);
}

TEST(PrintManager, ScreenshotPrintsThePresentedFrameFramed)
{
    PrintFixture f;
    HWND window = f.folder.core->GetWindowHandle();
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    const int w = client.right, h = client.bottom;
    ASSERT_GT(w, 0);
    // Left half green, right half blue.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[static_cast<std::size_t>(y) * w + x] = x < w / 2 ? 0x00FF00u : 0x0000FFu;
    SetPresentedFrame(window, frame.data(), w * 4, w, h);
    ASSERT_TRUE(f.manager.Screenshot());
    // The pixels live in a local vector, and the last check of the test needs a window without a
    // frame, so it is forgotten once printed.
    ForgetPresentedFrame(window);
    ASSERT_EQ(f.spooler.Documents().size(), 1u);
    EXPECT_EQ(f.spooler.Documents()[0].name, "Screenshot");
    const GdiPageImage& page = f.spooler.Documents()[0].pages.at(0);
    const GdiRecordedCall placed = f.Calls(Kind::StretchDIBits).at(0);
    // The picture takes the full page width and its height follows in integer arithmetic: an 800 x
    // 600 client would give 590 x 600 / 800 = 442.
    EXPECT_EQ(placed.right - placed.left, 590);
    EXPECT_EQ(placed.bottom - placed.top, 590 * h / w);
    EXPECT_EQ(PageAt(page, int(placed.left), int(placed.top)), 0u) << "framed";
    const int y = int(placed.top + placed.bottom) / 2;
    EXPECT_EQ(PageAt(page, 100, y), 0x00FF00u);
    EXPECT_EQ(PageAt(page, 490, y), 0x0000FFu);
    f.manager.SetGreyscale(true);
    ASSERT_FALSE(f.manager.Screenshot()) << "no frame presented any more";
}

} // namespace
