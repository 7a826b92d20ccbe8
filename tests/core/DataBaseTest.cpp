// The encyclopedia database over the core's string table and script host: filled through its
// operations and by a database script, walked by handles and positions, and turned into link
// texts.

#include "ItemFolder.h"

#include "base/ByteWriter.h"
#include "core/database/DataBase.h"
#include "script/ScriptManager.h"
#include "strtab/StringTableWriter.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The core instance is looked up again on each call, so the Lua functions below, which carry no
// pointer of their own, and the tests all reach the database of the core now installed.
CDataBase& Base() { return CCore::GetInstance()->GetDataBase(); }

// A missing or non-numeric argument makes luaL_checkinteger raise a Lua error, which leaves the
// calling function at once and may skip C++ destructors. Callers therefore read their arguments
// before they build any object that needs destroying. The cast wraps negative numbers, so -1 from
// a script would arrive as 0xFFFFFFFF.
std::uint32_t Argument(lua_State* state, int index)
{
    return static_cast<std::uint32_t>(luaL_checkinteger(state, index));
}

// The test's stand-ins for the script functions, forwarding to the core's database.
int AddChapterFunction(lua_State* state)
{
    const std::uint32_t chapter = Argument(state, 1);
    const std::uint32_t name = Argument(state, 2);
    // A refused addition reaches the script as false and not as a Lua error, so a script that
    // ignores the answer runs on to its next statement. The 1 returned to Lua is the number of
    // results pushed.
    lua_pushboolean(state, Base().AddChapter(chapter, name));
    return 1;
}

// Works like AddChapterFunction. BaseScript relies on the false answer here: its AddSubChapter(9,
// 5, 21) names a chapter that does not exist, and the cards after it must still be added.
int AddSubChapterFunction(lua_State* state)
{
    const std::uint32_t chapter = Argument(state, 1);
    const std::uint32_t subChapter = Argument(state, 2);
    const std::uint32_t name = Argument(state, 3);
    lua_pushboolean(state, Base().AddSubChapter(chapter, subChapter, name));
    return 1;
}

// AddCard (chapter, subchapter, card, title, text, picture, picture text 1, picture text 2);
// the cards come without their link flag, so that the database's own setting shows.
int AddCardFunction(lua_State* state)
{
    const std::uint32_t chapter = Argument(state, 1);
    const std::uint32_t subChapter = Argument(state, 2);
    const std::uint32_t handle = Argument(state, 3);
    const std::uint32_t title = Argument(state, 4);
    const std::uint32_t text = Argument(state, 5);
    const char* picture = luaL_checkstring(state, 6);
    const std::uint32_t pictureText1 = Argument(state, 7);
    const std::uint32_t pictureText2 = Argument(state, 8);
    // Declared outside the block so that the answer outlives the card. The card itself is gone
    // before control goes back to Lua, and every call that can raise an argument error has already
    // been made.
    bool added = false;
    {
        // The script's argument order is not the field order of the card: the picture is argument
        // 6 but the last field, after the two picture texts. The database must keep its own copy,
        // because this card ends with the block while the tests read the picture back later.
        const CCard card{false, chapter, subChapter, title, text, pictureText1, pictureText2, picture};
        added = Base().AddCard(handle, &card);
    }
    lua_pushboolean(state, added);
    return 1;
}

// Destroys the script of the handle, which makes the database's own destruction fail.
int DestroyScriptFunction(lua_State* state)
{
    // Called by BaseScript from inside its own Initialize, with the handle of the script that is
    // running. It pushes nothing, hence the 0 results.
    const std::uint32_t handle = Argument(state, 1);
    CCore::GetInstance()->GetScriptManager().DestroyScript(handle);
    return 0;
}

// A title longer than any line buffer would hold.
const std::string LongTitle = std::string(600, 'x') + "!";

class DataBaseTest : public testing::Test, public ItemFolder {
protected:
    void SetUp() override
    {
        // Texts 10 and 11 name chapters, 20 and 21 subchapters, 30 to 32 are card titles and 33 is
        // the card text. Accented letters are single bytes here; the \xE8 escape ends by itself
        // because the r after it is not a hexadecimal digit. Number 99 is left out on purpose for
        // the link text test.
        const std::vector<std::uint8_t> texts = WriteStringTable({{10, "Faune", ""},
                                                                  {11, "Flore", ""},
                                                                  {20, "Oiseaux", ""},
                                                                  {21, "Mammif\xE8res", ""},
                                                                  {30, "Merle", ""},
                                                                  {31, "Renard", ""},
                                                                  {32, LongTitle, ""},
                                                                  {33, "Texte", ""}});
        Store("Txt\\Base.bin", std::string(texts.begin(), texts.end()));
        ASSERT_TRUE(itemCore->GetStringManager().Load("Txt\\Base.bin"));
        lua_State* state = Scripts().GetLuaState();
        // The functions become globals of the core's own Lua state, so they must be registered
        // before a test hands a script to Create.
        lua_register(state, "AddChapter", AddChapterFunction);
        lua_register(state, "AddSubChapter", AddSubChapterFunction);
        lua_register(state, "AddCard", AddCardFunction);
        lua_register(state, "DestroyScript", DestroyScriptFunction);
        // Start-up and loading may have written to the log. Emptying it here lets the tests
        // compare the log with exactly the lines their own calls produce.
        TakeLog();
    }

    // Chapter 5 "Faune" with subchapters 7 "Oiseaux" (cards 100, 101, 102) and 2
    // "Mammiferes" (no cards); chapter 3 "Flore" without subchapters.
    void Fill()
    {
        // The order matters twice. A subchapter is refused without its chapter and a card without
        // its subchapter, so parents come first. The handles also go in descending, 5 before 3 and
        // 7 before 2, so that a list kept in order of adding can be told from a map sorted by
        // handle.
        Base().AddChapter(5, 10);
        Base().AddChapter(3, 11);
        Base().AddSubChapter(5, 7, 20);
        Base().AddSubChapter(5, 2, 21);
        for (const auto& [handle, title] : {std::pair{100u, 30u}, {101u, 31u}, {102u, 32u}}) {
            // The leading true sets the link flag, so all three cards start as links. A failed
            // assertion below leaves only this helper, not the test that called it.
            const CCard card{true, 5, 7, title, 33, 0, 0, "pic.tga"};
            ASSERT_TRUE(Base().AddCard(handle, &card));
        }
        TakeLog();
    }
};

// The handles of a subchapter's cards, in list order.
std::vector<std::uint32_t> Handles(const CSubChapter& subChapter)
{
    // The list holds pointers to handle and card entries and may name one entry twice, so a handle
    // added again shows up twice in the result.
    std::vector<std::uint32_t> handles;
    for (const CCardEntry* entry : subChapter.cards)
        handles.push_back(entry->first);
    return handles;
}

std::string Line(const char* function, const char* message)
{
    return std::string("Erreur ( CDataBase \\ ") + function + " ) : " + message + "\n";
}

TEST_F(DataBaseTest, TheFirstChapterAndSubchapterAddedAreCurrent)
{
    Fill();
    // Chapter 3 came second and did not take over the selection: only the first chapter and its
    // first subchapter become current while the database is being filled.
    EXPECT_EQ(Base().GetChapterList(), (std::vector<std::uint32_t>{5, 3}));
    ASSERT_NE(Base().GetCurChapter(), nullptr);
    EXPECT_EQ(Base().GetCurChapterHandle(), 5u);
    EXPECT_EQ(Base().GetCurSubChapterHandle(), 7u);
    CChapter* chapter = Base().GetChapterByHandle(5);
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->subChapterIndex, (std::vector<std::uint32_t>{7, 2}));
    // The print manager walks the map in handle order.
    EXPECT_EQ(chapter->subChapters.begin()->first, 2u);
    EXPECT_EQ(Handles(chapter->subChapters.at(7)), (std::vector<std::uint32_t>{100, 101, 102}));
    EXPECT_EQ(TakeLog(), "");

    // A chapter added again is emptied and listed twice; its first place counts.
    Base().AddChapter(5, 11);
    EXPECT_EQ(Base().GetChapterList(), (std::vector<std::uint32_t>{5, 3, 5}));
    EXPECT_EQ(Base().GetChapterIndex(5), 0);
    EXPECT_STREQ(Base().GetChapterName(5), "Flore");
    // A chapter without subchapters gets the same null and the same log line as an unknown handle.
    // Null from this lookup therefore does not mean that the handle is unused: the name of chapter
    // 5 was found just above.
    EXPECT_EQ(Base().GetChapterByHandle(5), nullptr);
    EXPECT_EQ(TakeLog(), Line("GetChapterByHandle", "Erreur chapitre introuvable !"));
}

TEST_F(DataBaseTest, LookupsAndSelectionsAnswerOrLogTheirLine)
{
    Fill();
    struct Case {
        const char* call;
        // A signed 64-bit result lets handles, positions, booleans and the -1 of a failed call
        // share one column without a 32-bit handle turning negative. Pointers are reduced to
        // whether they are null.
        std::function<std::int64_t()> run;
        std::int64_t result;
        std::string log;
    };
    // The cases run in order on one database and depend on each other's selections. Position 1
    // selects chapter 3, and the bad positions 2 and -1 leave it selected. The unknown handle 9
    // clears the selection, which the two "none" cases need, and handle 5 restores it for the
    // subchapter cases. Moving or inserting a selecting call changes what later cases expect.
    const Case cases[] = {
        {"GetChapterByHandle 3", [] { return Base().GetChapterByHandle(3) != nullptr; }, 0,
         Line("GetChapterByHandle", "Erreur chapitre introuvable !")},
        {"GetChapterByHandle 9", [] { return Base().GetChapterByHandle(9) != nullptr; }, 0,
         Line("GetChapterByHandle", "Erreur chapitre introuvable !")},
        {"SetCurChapterByIndex 1", [] { return Base().SetCurChapterByIndex(1); }, 3, ""},
        {"GetCurSubChapterHandle in 3", [] { return Base().GetCurSubChapterHandle(); }, 0,
         Line("GetCurSubChapterHandle", "Erreur sous-chapitre invalide !")},
        {"SetCurChapterByIndex 2", [] { return Base().SetCurChapterByIndex(2); }, -1,
         Line("SetCurChapterByIndex", "Erreur chapitre introuvable !")},
        {"SetCurChapterByIndex -1", [] { return Base().SetCurChapterByIndex(-1); }, -1,
         Line("SetCurChapterByIndex", "Erreur chapitre introuvable !")},
        {"current after a bad position", [] { return Base().GetCurChapterHandle(); }, 3, ""},
        {"SetCurChapterByHandle 9", [] { return Base().SetCurChapterByHandle(9); }, 0,
         Line("SetCurChapterByHandle", "Erreur chapitre introuvable !")},
        {"GetCurSubChapterHandle none", [] { return Base().GetCurSubChapterHandle(); }, 0,
         Line("GetCurSubChapterHandle", "Erreur iterateur de chapitre invalide !")},
        {"SetCurSubChapterByHandle none", [] { return Base().SetCurSubChapterByHandle(5, 2); }, 0,
         Line("SetCurSubChapterByHandle", "Erreur iterateur de chapitre invalide !")},
        {"SetCurChapterByHandle 5", [] { return Base().SetCurChapterByHandle(5); }, 1, ""},
        {"SetCurSubChapterByHandle 9", [] { return Base().SetCurSubChapterByHandle(5, 9); }, 0,
         Line("SetCurSubChapterByHandle", "Erreur sous-chapitre invalide !")},
        // The chapter argument is not consulted.
        {"SetCurSubChapterByHandle 2", [] { return Base().SetCurSubChapterByHandle(77, 2); }, 1, ""},
        {"GetCurSubChapterHandle", [] { return Base().GetCurSubChapterHandle(); }, 2, ""},
        {"GetChapterIndex 3", [] { return Base().GetChapterIndex(3); }, 1, ""},
        {"GetChapterIndex 9", [] { return Base().GetChapterIndex(9); }, -1, ""},
        {"GetSubChapterIndex 5 2", [] { return Base().GetSubChapterIndex(5, 2); }, 1, ""},
        {"GetSubChapterIndex 9 2", [] { return Base().GetSubChapterIndex(9, 2); }, -1, ""},
        {"GetSubChapterHandle 0 1", [] { return Base().GetSubChapterHandle(0, 1); }, 2, ""},
        {"GetSubChapterHandle 2 0", [] { return Base().GetSubChapterHandle(2, 0); }, -1,
         Line("GetSubChapterHandle", "Erreur chapitre introuvable !")},
        {"GetSubChapterHandle 1 0", [] { return Base().GetSubChapterHandle(1, 0); }, -1,
         Line("GetSubChapterHandle", "Erreur sous-chapitre introuvable !")},
        {"GetChapterName 9", [] { return Base().GetChapterName(9) != nullptr; }, 0,
         Line("GetChapterName", "Erreur chapitre introuvable !")},
        {"GetSubChapterName 9 7", [] { return Base().GetSubChapterName(9, 7) != nullptr; }, 0,
         Line("GetSubChapterName", "Erreur chapitre introuvable !")},
        {"GetSubChapterName 5 9", [] { return Base().GetSubChapterName(5, 9) != nullptr; }, 0,
         Line("GetSubChapterName", "Erreur sous-chapitre introuvable !")},
        {"GetCardByHandle 9", [] { return Base().GetCardByHandle(9) != nullptr; }, 0,
         Line("GetCardByHandle", "Erreur card introuvable !")},
        {"IsCardLink 9", [] { return Base().IsCardLink(9); }, 0, ""},
        {"SetCurCardByHandle 9", [] { return Base().SetCurCardByHandle(9); }, 0,
         Line("SetCurCardByHandle", "Erreur Card introuvable !")},
        {"no current card", [] { return Base().GetNextCardByHandle(); }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(TakeLog(), c.log);
    }
    // The table sees only whether a name was null, so the text of names that are found is compared
    // here. Neither lookup needs its chapter or subchapter to be the current one.
    EXPECT_STREQ(Base().GetChapterName(5), "Faune");
    EXPECT_STREQ(Base().GetSubChapterName(5, 2), "Mammif\xE8res");
}

TEST_F(DataBaseTest, NextAndPreviousCardsWrapAroundTheCurrentSubchapter)
{
    Fill();
    struct Case {
        std::uint32_t current;
        std::int32_t next;
        std::int32_t previous;
    };
    // With the list 100, 101, 102, the next card after 102 is 100 and the one before 100 is 102.
    const Case cases[] = {{100, 101, 102}, {101, 102, 100}, {102, 100, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // Chapter 3 is made current first, so the checks below prove that selecting a card also
        // moves the chapter and subchapter to the card's own.
        Base().SetCurChapterByIndex(1);
        ASSERT_TRUE(Base().SetCurCardByHandle(c.current));
        EXPECT_EQ(Base().GetCurChapterHandle(), 5u);
        EXPECT_EQ(Base().GetCurSubChapterHandle(), 7u);
        EXPECT_EQ(Base().GetNextCardByHandle(), c.next);
        // Asking for a neighbour does not move the current card. From 100 the next is 101 and the
        // previous is still 102; had the first call moved on to 101, the previous would be 100.
        EXPECT_EQ(Base().GetPrevCardByHandle(), c.previous);
        EXPECT_EQ(Base().GetCurCardHandle(), static_cast<std::int32_t>(c.current));
    }
    // The current card outside the current subchapter's list.
    ASSERT_TRUE(Base().SetCurSubChapterByHandle(5, 2));
    // Card 102 is still current from the last round, but subchapter 2 has no cards, so there is no
    // place to step from.
    EXPECT_EQ(Base().GetNextCardByHandle(), -1);
    EXPECT_EQ(Base().GetPrevCardByHandle(), -1);
    // Both functions log the same message and only the function name differs. Nothing was taken
    // from the log since Fill, so this also shows that the loop logged nothing.
    EXPECT_EQ(TakeLog(), Line("GetNextCardByHandle", "Erreur sous-chapitre suivant introuvable !") +
                             Line("GetPrevCardByHandle", "Erreur sous-chapitre suivant introuvable !"));
}

TEST_F(DataBaseTest, CardsNeedTheirSubchapterExceptCardZero)
{
    Fill();
    struct Case {
        std::uint32_t handle;
        std::uint32_t chapter;
        std::uint32_t subChapter;
        bool added;
        std::string log;
    };
    // Card 103 has a valid chapter but no such subchapter, and card 104 has no such chapter; both
    // get the chapter message. Card 0 names neither and is still accepted.
    const Case cases[] = {
        {103, 5, 9, false, Line("AddCard", "Erreur chapitre introuvable !")},
        {104, 9, 7, false, Line("AddCard", "Erreur chapitre introuvable !")},
        {0, 9, 9, true, ""},
        // A handle added again is replaced and listed once more.
        {101, 5, 7, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const CCard card{false, c.chapter, c.subChapter, 31, 33, 0, 0, ""};
        EXPECT_EQ(Base().AddCard(c.handle, &card), c.added);
        EXPECT_EQ(TakeLog(), c.log);
    }
    EXPECT_FALSE(Base().AddCard(105, nullptr));
    EXPECT_EQ(TakeLog(), Line("AddCard", "Erreur pointeur de fiche invalide !"));
    EXPECT_FALSE(Base().GetCards().contains(103));
    EXPECT_EQ(Handles(Base().GetChapters().at(5).subChapters.at(7)), (std::vector<std::uint32_t>{100, 101, 102, 101}));
    // The replacement came with a clear link flag, which took the place of the set flag from Fill.
    // The old entry in the list and the new one lead to the same card.
    EXPECT_FALSE(Base().IsCardLink(101));

    // Card 0 is read but walks nowhere: its chapter does not exist.
    ASSERT_NE(Base().GetCardByHandle(0), nullptr);
    EXPECT_EQ(Base().GetCardByHandle(0)->chapter, 9u);
    // A failed selection is not rolled back: card 0 stays as the current card handle, while
    // chapter 5, current since Fill, no longer is.
    EXPECT_FALSE(Base().SetCurCardByHandle(0));
    EXPECT_EQ(TakeLog(), Line("SetCurCardByHandle", "Erreur chapitre introuvable !"));
    EXPECT_EQ(Base().GetCurCardHandle(), 0);
    EXPECT_EQ(Base().GetCurChapter(), nullptr);
}

TEST_F(DataBaseTest, DestroyKeepsTheCurrentCardHandleOnly)
{
    Fill();
    ASSERT_TRUE(Base().SetCurCardByHandle(101));
    Base().Destroy();
    EXPECT_TRUE(Base().GetChapterList().empty());
    EXPECT_TRUE(Base().GetCards().empty());
    EXPECT_TRUE(Base().GetChapters().empty());
    EXPECT_EQ(Base().GetCurChapter(), nullptr);
    EXPECT_EQ(Base().GetCurCardHandle(), 101);
    // The handle 101 that was kept now names no card. Stepping fails earlier than that, on the
    // missing current chapter, as the log line shows.
    EXPECT_EQ(Base().GetNextCardByHandle(), -1);
    EXPECT_EQ(TakeLog(), Line("GetNextCardByHandle", "Erreur iterateur de chapitre invalide !"));
    EXPECT_FALSE(Base().AddSubChapter(5, 7, 20));
    EXPECT_EQ(TakeLog(), Line("AddSubChapter", "Erreur chapitre introuvable !"));
}

TEST_F(DataBaseTest, LinkTextsListEveryEntryWholeOnItsOwnLine)
{
    Fill();
    // Makes the middle card plain, so one text shows both forms: a linked card reads
    // "@100[Merle]", an unlinked one is its bare title. Both end with a carriage return and a line
    // feed.
    Base().SetCardLink(101, false);
    // Text 99 has no entry: its link holds the empty text.
    Base().AddSubChapter(5, 8, 99);
    const std::string subChapters = "@7[Oiseaux]\r\n@2[Mammif\xE8res]\r\n@8[]\r\n";
    const std::string cards = "@100[Merle]\r\nRenard\r\n@102[" + LongTitle + "]\r\n";
    struct Case {
        const char* call;
        std::function<bool(std::string&)> build;
        bool result;
        std::string text;
        std::string log;
    };
    // Position 0 and handle 5 are the same chapter and must give the same text. An existing
    // chapter or subchapter with nothing in it succeeds with an empty text; only an unknown one
    // fails, so callers must look at the result to tell the two apart.
    const Case cases[] = {
        {"by position", [](std::string& t) { return Base().BuildSubChapterLinkText(0, t); }, true, subChapters, ""},
        {"by handle", [](std::string& t) { return Base().BuildSubChapterLinkTextByHandle(5, t); }, true, subChapters,
         ""},
        {"cards", [](std::string& t) { return Base().BuildCardLinkText(5, 7, t); }, true, cards, ""},
        {"no subchapters", [](std::string& t) { return Base().BuildSubChapterLinkText(1, t); }, true, "", ""},
        {"no cards", [](std::string& t) { return Base().BuildCardLinkText(5, 2, t); }, true, "", ""},
        {"position out", [](std::string& t) { return Base().BuildSubChapterLinkText(2, t); }, false, "",
         Line("BuildSubChapterLinkText", "Erreur chapitre introuvable !")},
        {"handle out", [](std::string& t) { return Base().BuildSubChapterLinkTextByHandle(42, t); }, false, "",
         Line("BuildSubChapterLinkTextByHandle", "Le chapitre 42 n'existe pas !")},
        {"card chapter out", [](std::string& t) { return Base().BuildCardLinkText(9, 7, t); }, false, "",
         Line("BuildCardLinkText", "Erreur chapitre introuvable !")},
        {"card subchapter out", [](std::string& t) { return Base().BuildCardLinkText(5, 9, t); }, false, "",
         Line("BuildCardLinkText", "Erreur sous-chapitre introuvable !")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string text;
        EXPECT_EQ(c.build(text), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(TakeLog(), c.log);
    }
    Base().SetAllCardLinks(false);
    std::string text;
    ASSERT_TRUE(Base().BuildCardLinkText(5, 7, text));
    EXPECT_EQ(text, "Merle\r\nRenard\r\n" + LongTitle + "\r\n");
}

// The link file of pairs (handle, flag) behind a count of its own.
std::string LinkFile(std::uint32_t count, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& pairs)
{
    // The count takes four bytes and a pair five, so two pairs make a file of 14 bytes. The count
    // is passed separately from the pairs so that a test can write one that does not match.
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(count);
    for (const auto& [handle, flag] : pairs) {
        out.U32(handle);
        out.U8(flag);
    }
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(DataBaseTest, TheLinkFlagsSavedAreTheFlagsLoaded)
{
    Fill();
    Base().SetCardLink(101, false);
    const std::string engineFile = DataFolder() + "\\Links.bin";
    ASSERT_TRUE(Base().SaveCardLinks(engineFile.c_str()));
    // Only the set flags go, behind the number of pairs written.
    EXPECT_EQ(root.Read("Datas/Links.bin"), LinkFile(2, {{100, 1}, {102, 1}}));

    // With all flags set beforehand, a clear flag on card 101 can only come from loading. The file
    // names just 100 and 102, so a load must clear the cards the file leaves out.
    Base().SetAllCardLinks(true);
    ASSERT_TRUE(Base().LoadCardLinks(engineFile.c_str()));
    EXPECT_TRUE(Base().IsCardLink(100));
    EXPECT_FALSE(Base().IsCardLink(101));
    EXPECT_TRUE(Base().IsCardLink(102));

    // A clear flag in the file clears its card; a handle the database lacks is passed over.
    root.Write("Datas/Links.bin", LinkFile(2, {{102, 0}, {555, 1}}));
    ASSERT_TRUE(Base().LoadCardLinks(engineFile.c_str()));
    // Card 100 was set and is not in the file, 102 is listed with a clear flag, and 555 must not
    // be created by the load.
    for (std::uint32_t handle : {100u, 101u, 102u, 555u})
        EXPECT_FALSE(Base().IsCardLink(handle)) << handle;
    EXPECT_EQ(TakeLog(), "");

    // No flag set: the count alone.
    ASSERT_TRUE(Base().SaveCardLinks(engineFile.c_str()));
    // The earlier 14-byte file shrinks to its four-byte count, so saving replaces the content and
    // leaves no old pairs behind.
    EXPECT_EQ(root.Read("Datas/Links.bin"), LinkFile(0, {}));
}

TEST_F(DataBaseTest, ACutOrOverlongLinkFileChangesNoFlag)
{
    Fill();
    // Card 100 is now set and 101 clear, while the file below holds the opposite for both. Had a
    // rejected file been applied even in part, one of the two checks in the loop would fail.
    Base().SetCardLink(101, false);
    const std::string whole = LinkFile(2, {{100, 0}, {101, 1}});
    const std::string engineFile = DataFolder() + "\\Links.bin";
    const std::string corrupt = Line("LoadCardLinks", ("Erreur fichier " + engineFile + " corrompu !").c_str());
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A valid file is exactly four bytes plus five for each counted pair. The cases give 0, 3, 4,
    // 13 and 15 bytes where 14 are due, then 14 bytes where a count of 1 calls for 9. In the last
    // case the count times five no longer fits in 32 bits, so the size has to be checked without
    // wrapping.
    const Case cases[] = {
        {"empty", ""},
        {"cut in the count", whole.substr(0, 3)},
        {"count alone", whole.substr(0, 4)},
        {"cut in a pair", whole.substr(0, whole.size() - 1)},
        {"a byte too many", whole + '\x01'},
        {"more pairs than counted", LinkFile(1, {{100, 0}, {101, 1}})},
        {"a count past the file", LinkFile(0xFFFFFFFF, {{100, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.Write("Datas/Links.bin", c.bytes);
        EXPECT_FALSE(Base().LoadCardLinks(engineFile.c_str()));
        EXPECT_EQ(TakeLog(), corrupt);
        EXPECT_TRUE(Base().IsCardLink(100));
        EXPECT_FALSE(Base().IsCardLink(101));
    }
    // A file that cannot be read has its own message, apart from the one for a corrupt file.
    const std::string missing = DataFolder() + "\\Absent.bin";
    EXPECT_FALSE(Base().LoadCardLinks(missing.c_str()));
    EXPECT_EQ(TakeLog(), Line("LoadCardLinks", ("Erreur lecture fichier " + missing + " !").c_str()));
    // A file that cannot be written leaves what was there.
    root.Write("Datas/Links.bin", whole);
    const std::string unwritable = DataFolder() + "\\NoFolder\\Links.bin";
    EXPECT_FALSE(Base().SaveCardLinks(unwritable.c_str()));
    EXPECT_EQ(TakeLog(), Line("SaveCardLinks", ("Erreur ecriture fichier " + unwritable + " !").c_str()));
    EXPECT_EQ(root.Read("Datas/Links.bin"), whole);
}

// Chapters 1 "Faune" (subchapter 4 "Oiseaux" with cards 40 and 41) and 2 "Flore", the
// database's script handle in DbHandle.
const char* const BaseScript = "BASE = {}\n"
                               "function BASE.Initialize()\n"
                               "  AddChapter(1, 10)\n"
                               "  AddChapter(2, 11)\n"
                               "  AddSubChapter(1, 4, 20)\n"
                               "  AddSubChapter(9, 5, 21)\n"
                               "  AddCard(1, 4, 40, 30, 33, 'merle.tga', 0, 0)\n"
                               "  AddCard(1, 4, 41, 31, 33, 'renard.tga', 0, 0)\n"
                               "  AddCard(1, 5, 42, 31, 33, '', 0, 0)\n"
                               "  if Kill then DestroyScript(DbHandle) end\n"
                               "end\n";

TEST_F(DataBaseTest, ADatabaseScriptFillsItOnceAndGoes)
{
    Store("Scp\\Base.scp", BaseScript);
    Fill();
    // Takes one handle to learn where the numbering stands. The script made by Create gets the one
    // after it, which is how its absence can be checked afterwards.
    const std::uint32_t before = CScriptManager::NewHandle();
    ASSERT_TRUE(Base().Create("Scp\\Base.scp"));
    // The records of before are gone; what the script could not add is logged.
    EXPECT_EQ(TakeLog(), Line("AddSubChapter", "Erreur chapitre introuvable !") +
                             Line("AddCard", "Erreur chapitre introuvable !"));
    EXPECT_EQ(Scripts().FindScript(CScriptManager::HandleAfter(before)), nullptr);
    EXPECT_EQ(Base().GetChapterList(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(Base().GetCards().size(), 2u);
    // AddCardFunction passes a clear flag, so the set flags here come from Create itself, after
    // the script has filled the database.
    EXPECT_TRUE(Base().IsCardLink(40));
    EXPECT_TRUE(Base().IsCardLink(41));
    EXPECT_EQ(Base().GetCardByHandle(41)->picture, "renard.tga");
    EXPECT_EQ(Base().SetCurChapterByIndex(0), 1);
    EXPECT_EQ(Base().GetCurSubChapterHandle(), 4u);
    std::string text;
    ASSERT_TRUE(Base().BuildSubChapterLinkText(0, text));
    EXPECT_EQ(text, "@4[Oiseaux]\r\n");
    // The string still holds the subchapter links from the call before; the result shows that
    // building replaces the text and does not append to it.
    ASSERT_TRUE(Base().BuildCardLinkText(1, 4, text));
    EXPECT_EQ(text, "@40[Merle]\r\n@41[Renard]\r\n");
    ASSERT_TRUE(Base().SetCurCardByHandle(41));
    EXPECT_EQ(Base().GetNextCardByHandle(), 40);
    Base().Destroy();
    EXPECT_EQ(Base().GetNextCardByHandle(), -1);
    EXPECT_EQ(TakeLog(), Line("GetNextCardByHandle", "Erreur iterateur de chapitre invalide !"));
}

TEST_F(DataBaseTest, AScriptThatCannotBeMadeOrDestroyedFailsCreate)
{
    Store("Scp\\Base.scp", BaseScript);
    Store("Scp\\Broken.scp", "BROKEN = {\n");
    for (const char* file : {"Scp\\Missing.scp", "Scp\\Broken.scp", "..\\..\\Bin\\items.log"}) {
        SCOPED_TRACE(file);
        // Filling again before each file makes the empty list below meaningful: Create drops the
        // old records even when its script cannot be made.
        Fill();
        EXPECT_FALSE(Base().Create(file));
        EXPECT_TRUE(Base().GetChapterList().empty());
        // Reading the log empties it, so it is kept in a variable for the two searches. They look
        // for parts of it because the script manager adds lines of its own.
        const std::string log = TakeLog();
        EXPECT_NE(log.find("CScriptManager \\ CreateScript"), std::string::npos) << log;
        // The literal is split because a hexadecimal escape takes in all the hexadecimal digits
        // that follow, and the a of "ation" would become part of \xA9. This message has its accent
        // in two bytes, unlike the one-byte accents of the string table.
        EXPECT_NE(log.find(Line("Create", "Erreur cr\xC3\xA9"
                                          "ation script !")),
                  std::string::npos)
            << log;
    }

    // The script goes while it runs: what it added stays, without the link flags.
    const std::uint32_t handle = CScriptManager::HandleAfter(CScriptManager::NewHandle());
    // Kill and DbHandle are globals that BaseScript reads at the end of Initialize. The handle has
    // to be predicted, since the script does not exist until Create makes it; creating another
    // script in between would make the prediction wrong.
    Scripts().ExecuteString(("Kill = 1\nDbHandle = " + std::to_string(handle)).c_str());
    EXPECT_FALSE(Base().Create("Scp\\Base.scp"));
    const std::string log = TakeLog();
    EXPECT_NE(log.find(Line("Create", "Erreur destruction script !")), std::string::npos) << log;
    // The script destroys itself in its last statement, when cards 40 and 41 are already in.
    // Create then fails on its own destruction step and stops before setting the link flags, so a
    // false result does not mean an empty database.
    EXPECT_EQ(Base().GetCards().size(), 2u);
    EXPECT_FALSE(Base().IsCardLink(40));
}

} // namespace
