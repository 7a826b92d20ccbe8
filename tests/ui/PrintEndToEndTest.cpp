// Printing on the road from the core to the spooler, headless: the core started with the
// program's widget registration over a data folder whose string table strtab wrote, the
// recording spooler in place of CUPS with its one default destination, the encyclopedia
// filled from C++ as the script functions fill it (a chapter of two subchapters, three cards
// with JPEG pictures), the core's own print manager built by BuildPrintManager, and a
// panorama level written by levelpack presented before the screenshot. Every job is read back
// from the spooler: the document's name, its page images and its PDF.

#include "app/PanoramaServices.h"
#include "app/WidgetServices.h"
#include "core/database/DataBase.h"
#include "items/WarpItem.h"
#include "levelpack/LevelDescription.h"
#include "sprconv/SpriteWriter.h"
#include "strtab/StringTableWriter.h"
#include "ui/print/PrintManager.h"

#include "items/ItemEndToEndFolder.h"
#include "items/PanoramaFixture.h"
#include "support/BackBufferPixel.h"
#include "support/JpegFixture.h"
#include "support/PdfBytes.h"
#include "support/RecordingSpooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = GdiRecordedCall::Kind;

constexpr std::uint32_t Chapter = 5;
constexpr std::uint32_t FirstPart = 8;
constexpr std::uint32_t SecondPart = 9;

const char* const PanoScript = "PANO = {}\n"
                               "function PANO.Initialize() end\n"
                               "function PANO.UnInitialize() end\n";

const char* const Description = "level Manor\n"
                                "decor Hall Hall.db\n"
                                "scene 0 Landing Scp\\Pano.scp 1\n"
                                "warp pano Warp\\e0zz0000.tga\n";

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A picture whose top half is red and bottom half blue.
std::vector<std::uint8_t> TwoBandJpeg(int width, int height)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3] = 255;
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + 2] = 255;
    return EncodeJpeg(pixels, width, height, 3);
}

std::uint32_t PageAt(const GdiPageImage& page, long x, long y)
{
    return page.pixels[std::size_t(y) * std::size_t(page.width) + std::size_t(x)];
}

bool HasInk(const GdiPageImage& page, const GdiRecordedCall& rect)
{
    for (long y = rect.top; y < rect.bottom; ++y)
        for (long x = rect.left; x < rect.right; ++x)
            if (PageAt(page, x, y) == 0)
                return true;
    return false;
}

// The calls of each page: each page begins with its white fill of the whole page.
std::vector<std::vector<GdiRecordedCall>> ByPage(const std::vector<GdiRecordedCall>& calls)
{
    std::vector<std::vector<GdiRecordedCall>> pages;
    for (const GdiRecordedCall& call : calls) {
        if (call.kind == Kind::FillRect && call.left == 0 && call.top == 0)
            pages.emplace_back();
        if (!pages.empty())
            pages.back().push_back(call);
    }
    return pages;
}

// What a card page shows, read from its image at the places its calls drew.
struct PageShows {
    std::vector<std::string> texts; // in drawing order, every text with ink where it was drawn
    int pictures = 0;               // pictures upright: red above blue
    bool framed = false;
};

PageShows Read(const GdiPageImage& page, const std::vector<GdiRecordedCall>& calls)
{
    PageShows shows;
    shows.framed = PageAt(page, 0, 0) == 0 && PageAt(page, page.width - 1, page.height - 1) == 0;
    for (const GdiRecordedCall& call : calls) {
        // Measuring calls draw nothing, and may come before their page's fill.
        if (call.kind == Kind::DrawText && (call.format & DT_CALCRECT) == 0 && HasInk(page, call))
            shows.texts.push_back(call.text);
        if (call.kind != Kind::StretchBlt)
            continue;
        const long x = (call.left + call.right) / 2;
        const std::uint32_t top = PageAt(page, x, call.top + (call.bottom - call.top) / 4);
        const std::uint32_t bottom = PageAt(page, x, call.bottom - (call.bottom - call.top) / 4);
        if ((top >> 16 & 0xFF) > 200 && (top & 0xFF) < 50 && (bottom & 0xFF) > 200 && (bottom >> 16 & 0xFF) < 50)
            ++shows.pictures;
    }
    return shows;
}

class PrintEndToEndTest : public testing::Test, public ItemEndToEndFolder {
protected:
    PrintEndToEndTest()
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterWidgetServices(services);
        RegisterPanoramaServices(services);
        SkipRegisteredLoader(services, "CWarpItem", CCoreServices::WarpLoader);
        GdiRecordPrinterCalls(&calls);
    }
    ~PrintEndToEndTest() override
    {
        GdiRecordPrinterCalls(nullptr);
        CWarpItem::ReleaseFaces();
    }

    void SetUp() override
    {
        Set("bUse32BitsScreen", "1");
        Store("Txt\\Fendral.bin", Text(WriteStringTable({{1, "Bestiary", ""},
                                                         {2, "Birds", ""},
                                                         {3, "Fishes", ""},
                                                         {10, "Heron", ""},
                                                         {11, "Owl", ""},
                                                         {12, "Pike", ""},
                                                         {20, "Wades in the reeds.", ""},
                                                         {21, "Hunts at night.", ""},
                                                         {22, "Lurks under the weeds.", ""},
                                                         {30, "Seen by the lake", ""},
                                                         {31, "Drawn from life", ""}})));
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Pano.scp", PanoScript);
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga", FlatTga(64, 64, FaceColors[std::size_t(k)]));
        LevelPack::Level level;
        std::string error;
        ASSERT_TRUE(LevelPack::ParseDescription(Description, level, error)) << error;
        Store("Lvl\\manor.lvl", Text(LevelPack::WriteLevel(level)));
        Store("Pic\\Heron.jpg", Text(TwoBandJpeg(64, 48)));
        // 303 bytes a row: the rows are padded.
        Store("Pic\\Owl.jpg", Text(TwoBandJpeg(101, 75)));
        Store("Pic\\Pike.jpg", Text(TwoBandJpeg(80, 60)));
        // The core over its interface, the panorama's cursors real sprites for the real widgets.
        ui = new CInterface(640, 480);
        CCoreCreateInfo info = MakeInfo(ui);
        ASSERT_TRUE(frameCore->Create(&info)) << Log();
        for (RecordingFader& fader : frameCore->faders)
            fader.finished = true;
        for (const int k : {7, 8}) {
            const std::string file = "Cur\\c" + std::to_string(k) + ".spr";
            Store(file, Text(SprConv::BuildSprite({{{4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF)}, 0, 0}})));
            ASSERT_TRUE(frameCore->Cursor(k, file.c_str())) << Log();
        }
        ASSERT_STREQ(frameCore->GetStringManager().GetString(1), "Bestiary") << "the data folder's table";

        CDataBase& db = frameCore->GetDataBase();
        ASSERT_TRUE(db.AddChapter(Chapter, 1));
        // The second subchapter first: the chapter prints them by handle.
        ASSERT_TRUE(db.AddSubChapter(Chapter, SecondPart, 3));
        ASSERT_TRUE(db.AddSubChapter(Chapter, FirstPart, 2));
        const auto card = [](std::uint32_t sub, std::uint32_t title, const char* picture) {
            CCard c;
            c.chapter = Chapter;
            c.subChapter = sub;
            c.titleId = title;
            c.textId = title + 10;
            c.pictureTextId1 = 30;
            c.pictureTextId2 = 31;
            c.picture = picture;
            return c;
        };
        const CCard pike = card(SecondPart, 12, "Pic\\Pike.jpg");
        const CCard heron = card(FirstPart, 10, "Pic\\Heron.jpg");
        const CCard owl = card(FirstPart, 11, "Pic\\Owl.jpg");
        ASSERT_TRUE(db.AddCard(100, &pike));
        ASSERT_TRUE(db.AddCard(101, &heron));
        ASSERT_TRUE(db.AddCard(102, &owl));

        ASSERT_TRUE(frameCore->BuildPrintManager()) << Log();
        manager = dynamic_cast<CPrintManager*>(frameCore->GetPrintManager());
        ASSERT_NE(manager, nullptr) << "the program's print manager";
    }

    // The one document handed over since the last call, its PDF checked against its pages.
    GdiPrintDocument TakeDocument(const char* name)
    {
        EXPECT_EQ(spooler.Documents().size(), 1u);
        if (spooler.Documents().empty())
            return {};
        GdiPrintDocument document = spooler.Documents().back();
        spooler.Documents().clear();
        EXPECT_EQ(document.name, name);
        EXPECT_EQ(document.destination, "Recorder");
        EXPECT_TRUE(IsPdf(document.pdf)) << name;
        EXPECT_EQ(PdfPageCount(document.pdf), int(document.pages.size())) << name;
        return document;
    }
    // Each page's showing, the calls drawn taken.
    std::vector<PageShows> Pages(const GdiPrintDocument& document)
    {
        const std::vector<std::vector<GdiRecordedCall>> drawn = ByPage(calls);
        calls.clear();
        EXPECT_EQ(drawn.size(), document.pages.size());
        std::vector<PageShows> pages;
        for (std::size_t i = 0; i < std::min(drawn.size(), document.pages.size()); ++i)
            pages.push_back(Read(document.pages[i], drawn[i]));
        return pages;
    }
    const char* String(std::uint32_t id) { return frameCore->GetStringManager().GetString(id); }

    RecordingSpooler spooler;
    std::vector<GdiRecordedCall> calls;
    CPrintManager* manager = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(PrintEndToEndTest, ACardAChapterAndTheDatabaseReachTheSpoolerAsTheirDocuments)
{
    // A card as the script function hands it over: its texts from the database and the table.
    const CCard* heron = frameCore->GetDataBase().GetCardByHandle(101);
    ASSERT_NE(heron, nullptr);
    ASSERT_TRUE(manager->PrintCard(frameCore->GetDataBase().GetChapterName(Chapter),
                                   frameCore->GetDataBase().GetSubChapterName(Chapter, FirstPart),
                                   String(heron->titleId), String(heron->textId), String(heron->pictureTextId1),
                                   String(heron->pictureTextId2), heron->picture.c_str()))
        << Log();
    GdiPrintDocument document = TakeDocument("PrintCard");
    std::vector<PageShows> pages = Pages(document);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].framed);
    EXPECT_EQ(pages[0].texts,
              (Texts{"Bestiary", "Birds", "Heron", "Wades in the reeds.", "Seen by the lake", "Drawn from life"}));
    EXPECT_EQ(pages[0].pictures, 1);

    // The chapter: the first subchapter by handle, its cards in the order they were added.
    ASSERT_TRUE(manager->PrintChapter(Chapter, true)) << Log();
    document = TakeDocument("PrintChapter");
    pages = Pages(document);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].texts,
              (Texts{"Bestiary", "Birds", "Heron", "Wades in the reeds.", "Seen by the lake", "Drawn from life"}));
    EXPECT_EQ(pages[1].texts, (Texts{"Owl", "Hunts at night.", "Seen by the lake", "Drawn from life"}));
    EXPECT_EQ(pages[2].texts,
              (Texts{"Bestiary", "Fishes", "Pike", "Lurks under the weeds.", "Seen by the lake", "Drawn from life"}));
    for (const PageShows& page : pages) {
        EXPECT_TRUE(page.framed);
        EXPECT_EQ(page.pictures, 1) << "upright whatever the picture's width";
    }

    // The database without pictures: the same cards, text only.
    ASSERT_TRUE(manager->PrintDatabase(false)) << Log();
    document = TakeDocument("PrintDatabase");
    pages = Pages(document);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].texts, (Texts{"Owl", "Hunts at night."}));
    for (const PageShows& page : pages)
        EXPECT_EQ(page.pictures, 0);
    EXPECT_EQ(Log().find("CPrintManager"), std::string::npos) << Log();
}

TEST_F(PrintEndToEndTest, TheScreenshotPrintsThePresentedPanoramaFramed)
{
    frameCore->PostLoadLevel("Lvl\\manor.lvl");
    frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
    for (int i = 0; i < 4; ++i)
        Pass();
    ASSERT_STREQ(frameCore->GetCurSceneName(), "Landing") << Log();
    const std::uint32_t front = FaceColors[0].Rgb();
    ASSERT_EQ(BackBufferPixel(320, 240) & 0xFFFFFF, front) << "the panorama looks at its front face";

    ASSERT_TRUE(manager->Screenshot()) << Log();
    const GdiPrintDocument document = TakeDocument("Screenshot");
    ASSERT_EQ(document.pages.size(), 1u);
    const GdiPageImage& page = document.pages[0];
    const auto placed = std::find_if(calls.begin(), calls.end(),
                                     [](const GdiRecordedCall& call) { return call.kind == Kind::StretchDIBits; });
    ASSERT_NE(placed, calls.end());
    // The 640 x 480 frame across the page's width, framed.
    EXPECT_EQ(placed->right - placed->left, page.width);
    EXPECT_EQ(placed->bottom - placed->top, page.width * 480 / 640);
    EXPECT_EQ(PageAt(page, placed->left, placed->top), 0u) << "framed";
    EXPECT_EQ(PageAt(page, (placed->left + placed->right) / 2, (placed->top + placed->bottom) / 2), front);
}

TEST_F(PrintEndToEndTest, WithoutADefaultDestinationEveryJobFailsWithItsLine)
{
    spooler.destination = "";
    TakeLog();
    EXPECT_FALSE(manager->PrintCard("Bestiary", "Birds", "Heron", "Body", nullptr, nullptr, nullptr));
    EXPECT_FALSE(manager->PrintChapter(Chapter, true));
    EXPECT_FALSE(manager->PrintDatabase(true));
    EXPECT_FALSE(manager->Screenshot());
    EXPECT_TRUE(spooler.Documents().empty());
    const std::string log = TakeLog();
    std::size_t lines = 0;
    const std::string line = "CPrintManager \\ CreatePrinter : Aucune imprimante par défaut !\n";
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << log;
}

} // namespace
