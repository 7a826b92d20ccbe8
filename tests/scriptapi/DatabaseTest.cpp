// The encyclopedia and printing functions through the real host: a database filled by its
// script, the raw functions' several results and link bytes, the cards' wrap-around, the
// document kinds of the current interface, and the print manager's settings and card parts
// against the recording spooler.

#include "ScriptCore.h"

#include "core/CoreServices.h"
#include "strtab/StringTableWriter.h"
#include "support/JpegFixture.h"
#include "support/RecordingSpooler.h"
#include "ui/print/PrintManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cases = std::vector<std::pair<const char*, const char*>>;

// A chapter of two subchapters and three cards, and a chapter without subchapters.
const char* const BaseScript = R"lua(
BASE = {}
function BASE.Initialize()
  AddChapter(10, 100)
  AddSubChapter(10, 20, 101)
  AddSubChapter(10, 21, 102)
  AddCard(10, 20, 30, 103, 104, 'Pic\\hall.jpg', 105, 106)
  AddCard(10, 20, 31, 107, 108, nil, 0, 0)
  AddCard(10, 21, 32, 109, 110, '', 0, 0)
  AddChapter(11, 111)
end
)lua";

// Every result of a call, shown and joined, each CR LF as "/".
const char* const AllScript = R"lua(
function All(...)
  local shown = {}
  for i = 1, select('#', ...) do shown[i] = Show((select(i, ...))) end
  return (string.gsub(table.concat(shown, '|'), '\r\n', '/'))
end
)lua";

// The texts of the database script, with the one every test core loads first.
const std::vector<StringTableEntry> BaseTexts = {
    {1, "Bonjour", ""},      {100, "Manor", ""},  {101, "Hall", ""},    {102, "Garden", ""}, {103, "Stairs", ""},
    {104, "Oak steps.", ""}, {105, "Carved", ""}, {106, "In 1820", ""}, {107, "Clock", ""},  {108, "It ticks.", ""},
    {109, "Porch", ""},      {110, "Stone.", ""}, {111, "Attic", ""}};

// Matches the newPrintManager hook of CCoreServices, where SetUp installs it; the real manager
// therefore runs behind the script functions.
CPrintManagerBase* NewPrintManager() { return new CPrintManager; }

// The framework builds a fresh fixture object for each test, so the files, texts and script
// functions that SetUp prepares are laid down anew every time.
class Database : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // host that was not created.
        ASSERT_TRUE(created) << TakeLog();
        const std::vector<std::uint8_t> texts = WriteStringTable(BaseTexts);
        // The file has to be on disk before Load asks for it; Load's path is the part below
        // Datas/CMN/CMN, written with a backslash.
        root.Write("Datas/CMN/CMN/Txt/Fendral.bin", std::string(texts.begin(), texts.end()));
        ASSERT_TRUE(core->GetStringManager().Load("Txt\\Fendral.bin"));
        root.Write("Datas/CMN/CMN/Scp/Base.scp", BaseScript);
        const std::vector<std::uint8_t> picture = FlatJpeg(32, 24, 200, 120, 40);
        root.Write("Datas/CMN/CMN/Pic/hall.jpg", std::string(picture.begin(), picture.end()));
        CCoreServices::Get().newPrintManager = NewPrintManager;
        // Defines All as a global for the later RunLua calls. The chunk returns nothing, which
        // RunLua shows as "nil".
        ASSERT_EQ(RunLua(AllScript), "nil");
    }
    // Runs the cases in order against the same core, so a case sees what the earlier ones left
    // behind, such as the current card. A mismatch does not stop the loop, and the failing body is
    // printed beside the values.
    void Check(const Cases& cases)
    {
        for (const auto& [body, expected] : cases)
            EXPECT_EQ(RunLua(body), expected) << body;
    }
};

TEST_F(Database, TheScriptFillsTheDatabaseAndTheRawFunctionsGiveItsLinks)
{
    // Chapters are picked by position from zero, not by id: 0 gives chapter 10, 1 gives chapter
    // 11, and 2 is past the end. The results are the id, one link line per subchapter and the
    // first subchapter's id, which is 0 when there is none. With no card chosen, GetNextCard shows
    // -1 as an unsigned 32-bit number, 4294967295. GetCard gives the text before the title, the
    // reverse of AddCard's order, and card 31's nil picture and zero text ids come back as empty
    // strings.
    Check({{"return CreateDatabase('Scp\\\\Missing.scp')", "-1"},
           {"return CreateDatabase('Scp\\\\Base.scp')", "0"},
           {"return GetNextCard()", "4294967295"},
           {"return All(SetCurChapter(0))", "10|@20[Hall]/@21[Garden]/|20"},
           {"return All(SetCurChapter(1))", "11||0"},
           {"return All(SetCurChapter(2))", "-1"},
           {"return All(SetCurChapter(0))", "10|@20[Hall]/@21[Garden]/|20"},
           {"return All(SetCurSubChapter(10, 20))", "0|@30[Stairs]/@31[Clock]/"},
           {"return All(SetCurSubChapter(10, 99))", "-1"},
           {"return All(GetCard(30))", "0|Oak steps.|Stairs|Pic\\hall.jpg|Carved|In 1820"},
           {"return All(GetCard(31))", "0|It ticks.|Clock|||"},
           {"return All(GetCard(99))", "-1"},
           {"return GetString(104)", "Oak steps."},
           {"return GetString(0) .. GetString(9999)", ""}});
}

TEST_F(Database, CardsWrapAroundTheirSubchapterAndRefusalsAreMinusOne)
{
    ASSERT_EQ(RunLua("return CreateDatabase('Scp\\\\Base.scp')"), "0");
    // Asking for a neighbour does not move the current card. After SetCard(31) the next card wraps
    // to 30, and the previous one is 30 as well; had GetNextCard moved to 30, GetPrevCard would
    // wrap to 31. An unknown parent id is refused with -1, while AddChapter(12, 112) succeeds
    // although the table holds no text 112.
    Check({{"return SetCard(31)", "0"},
           {"return GetNextCard()", "30"},
           {"return GetPrevCard()", "30"},
           {"return SetCard(30)", "0"},
           {"return GetNextCard()", "31"},
           // A subchapter of one card gives that card.
           {"return SetCard(32)", "0"},
           {"return GetNextCard() .. ' ' .. GetPrevCard()", "32 32"},
           {"return SetCard(99)", "-1"},
           {"return AddSubChapter(99, 1, 1)", "-1"},
           {"return AddCard(99, 1, 2, 3, 4, nil, 5, 6)", "-1"},
           {"return AddChapter(12, 112)", "0"},
           {"return DestroyDatabase()", "0"},
           {"return All(SetCurChapter(0))", "-1"}});
}

TEST_F(Database, DocumentKindsAreComparedExactly)
{
    // Kept for the whole test, because the core's current interface is taken away further down and
    // put back from this pointer.
    CInterface* ui = core->GetCurInterface();
    ASSERT_NE(ui, nullptr);
    Check({{"return ShowBaseDoc('CARD', 30)", "0"}});
    EXPECT_EQ(ui->GetDocumentKind(), 3);
    EXPECT_EQ(ui->GetDocumentId(), 30);
    Check({{"return ShowBaseDoc('SUBCHAPTER', 20)", "0"}});
    EXPECT_EQ(ui->GetDocumentKind(), 2);
    // A kind must match in full and in case: 'card', 'CHAPTERS' and nil are refused, while 'INDEX'
    // is accepted with id 0.
    Check({{"return ShowBaseDoc('INDEX', 0)", "0"},
           {"return ShowBaseDoc('card', 30)", "-1"},
           {"return ShowBaseDoc(nil, 30)", "-1"},
           {"return ShowBaseDoc('CHAPTERS', 1)", "-1"},
           {"return CloseBaseDoc()", "0"}});
    // Closing brings the kind back to 0, where a subchapter gave 2 and a card 3.
    EXPECT_EQ(ui->GetDocumentKind(), 0);
    EXPECT_FALSE(ui->IsDocumentShown());
    // Without a current interface both calls answer -1, even for a kind and id that were accepted
    // above.
    core->SetCurInterface(nullptr);
    Check({{"return ShowBaseDoc('CARD', 30)", "-1"}, {"return CloseBaseDoc()", "-1"}});
    core->SetCurInterface(ui);
}

TEST_F(Database, ThePrintManagerPrintsTheCardsPartsAndKeepsItsSettings)
{
    RecordingSpooler spooler;
    ASSERT_EQ(RunLua("return CreateDatabase('Scp\\\\Base.scp')"), "0");
    // Until CreatePrintManager runs, every print call and setting answers -1, even though the
    // database already exists. A new manager starts with quality 1 and greyscale 0. Values above
    // the range are accepted but stored at its top: quality 7 reads back as 3 and greyscale 2 as
    // 1.
    Check({{"return PrintCard(30, 5)", "-1"},
           {"return PrintChapter(10, 1)", "-1"},
           {"return SetGreyscale(1)", "-1"},
           {"return GetGreyscale()", "-1"},
           {"return SetQuality(0)", "-1"},
           {"return GetQuality()", "-1"},
           {"return CreatePrintManager()", "0"},
           {"return GetQuality() .. ' ' .. GetGreyscale()", "1 0"},
           {"return SetQuality(7)", "0"},
           {"return GetQuality()", "3"},
           {"return SetQuality(0)", "0"},
           {"return GetQuality()", "0"},
           {"return SetGreyscale(2)", "0"},
           {"return GetGreyscale()", "1"},
           {"return PrintCard(99, 5)", "-1"}});
    // The refused calls so far, with no manager or with the unknown card 99, must not have started
    // a document.
    EXPECT_TRUE(spooler.Documents().empty());
    // The first page alone, the second alone, then both.
    Check({{"return PrintCard(30, 0)", "0"}, {"return PrintCard(30, 1)", "0"}, {"return PrintCard(30, 5)", "0"}});
    // Each accepted call makes one document, so printing both pages with 5 adds a single one:
    // three calls, three documents. The fatal check also guards the index used below.
    ASSERT_EQ(spooler.Documents().size(), 3u);
    for (const GdiPrintDocument& document : spooler.Documents())
        EXPECT_EQ(document.name, "PrintCard");
    EXPECT_FALSE(spooler.Documents()[0].pages.empty());
    // A card without picture has no second page to print.
    Check({{"return PrintCard(31, 1)", "-1"},
           {"return PrintChapter(10, 0)", "0"},
           {"return DestroyPrintManager()", "0"},
           {"return GetQuality()", "-1"}});
    // Destroying the manager leaves the recorded documents readable. The check comes first because
    // back() on an empty list is undefined.
    ASSERT_FALSE(spooler.Documents().empty());
    EXPECT_EQ(spooler.Documents().back().name, "PrintChapter");
}

// The demo's encyclopedia script over the demo's text database, both read from the source tree.
TEST_F(Database, TheDemosEncyclopediaHoldsTheHallAndItsTwoCards)
{
    // Built from this source file's own path: two folders up from tests/scriptapi, then data. The
    // test therefore needs the source tree at the place where it was compiled.
    const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "../../data";
    // Binary mode keeps the bytes, line ends included, as they are on disk. A file that cannot be
    // opened reads as an empty string, so a missing file shows up only in the checks that follow.
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<StringTableEntry> entries;
    int badLine = 0;
    // On a parse failure badLine is printed with the assertion to help find the place in the
    // source text.
    ASSERT_TRUE(ParseStringTableSource(read(data / "Fendral.txt"), entries, badLine)) << badLine;
    // The texts already loaded stay in the table.
    entries.insert(entries.end(), BaseTexts.begin(), BaseTexts.end());
    const std::vector<std::uint8_t> texts = WriteStringTable(entries);
    // Overwrites the table SetUp wrote, so the second Load of the same path reads the merged
    // entries.
    root.Write("Datas/CMN/CMN/Txt/Fendral.bin", std::string(texts.begin(), texts.end()));
    ASSERT_TRUE(core->GetStringManager().Load("Txt\\Fendral.bin"));
    root.Write("Datas/CMN/CMN/Scp/Encyclopedia.scp", read(data / "CMN/CMN/Scp/Encyclopedia.scp"));
    // The expected ids and titles repeat the demo's data, so a change there has to be made here
    // too. The third result of GetCard is the title, and the refusal of position 1 shows that the
    // demo has a single chapter.
    Check({{"return CreateDatabase('Scp\\\\Encyclopedia.scp')", "0"},
           {"return All(SetCurChapter(0))", "1|@10[The hall]/|10"},
           {"return All(SetCurSubChapter(1, 10))", "0|@100[The great stairs]/@101[The long-case clock]/"},
           {"return select(3, GetCard(101))", "The long-case clock"},
           {"return All(SetCurChapter(1))", "-1"}});
}

} // namespace
