// Runs the input as the encyclopedia's database script, whose AddChapter, AddSubChapter and
// AddCard fill the core's database, then walks what it filled as the encyclopedia screen
// does: every chapter's and subchapter's link text, every card made current and stepped from.
#include "FuzzCore.h"
#include "SmallQuarantine.h"

#include "core/database/DataBase.h"

#include <lua.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace {

CDataBase& Base() { return CCore::GetInstance()->GetDataBase(); }

std::uint32_t Argument(lua_State* state, int index)
{
    return static_cast<std::uint32_t>(luaL_checkinteger(state, index));
}

int AddChapter(lua_State* state)
{
    lua_pushboolean(state, Base().AddChapter(Argument(state, 1), Argument(state, 2)));
    return 1;
}

int AddSubChapter(lua_State* state)
{
    lua_pushboolean(state, Base().AddSubChapter(Argument(state, 1), Argument(state, 2), Argument(state, 3)));
    return 1;
}

// AddCard (chapter, subchapter, card, title, text, picture, picture text 1, picture text 2).
// Every argument is read before the card holds its string, and the answer is pushed once the
// card is gone: a Lua error raised meanwhile would jump over the string's destructor.
int AddCard(lua_State* state)
{
    const std::uint32_t chapter = Argument(state, 1);
    const std::uint32_t subChapter = Argument(state, 2);
    const std::uint32_t handle = Argument(state, 3);
    const std::uint32_t title = Argument(state, 4);
    const std::uint32_t text = Argument(state, 5);
    const char* picture = luaL_checkstring(state, 6);
    const std::uint32_t pictureText1 = Argument(state, 7);
    const std::uint32_t pictureText2 = Argument(state, 8);
    bool added = false;
    {
        CCard card{false, chapter, subChapter, title, text, pictureText1, pictureText2, picture};
        added = Base().AddCard(handle, &card);
    }
    lua_pushboolean(state, added);
    return 1;
}

struct DataBaseSetup : FuzzCoreSetup {
    DataBaseSetup()
    {
        lua_State* state = core->GetScriptManager().GetLuaState();
        lua_register(state, "AddChapter", AddChapter);
        lua_register(state, "AddSubChapter", AddSubChapter);
        lua_register(state, "AddCard", AddCard);
    }
};

void Walk(CDataBase& base)
{
    std::string text;
    const std::vector<std::uint32_t> chapters = base.GetChapterList();
    for (std::size_t position = 0; position < chapters.size(); ++position) {
        base.BuildSubChapterLinkText(static_cast<std::int32_t>(position), text);
        const CChapter* chapter = base.GetChapterByHandle(chapters[position]);
        if (!chapter)
            continue;
        for (std::uint32_t subChapter : chapter->subChapterIndex)
            base.BuildCardLinkText(chapters[position], subChapter, text);
    }
    std::vector<std::uint32_t> cards;
    for (const auto& [handle, card] : base.GetCards())
        cards.push_back(handle);
    for (std::uint32_t handle : cards) {
        if (!base.SetCurCardByHandle(handle))
            continue;
        base.GetNextCardByHandle();
        base.GetPrevCardByHandle();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DataBaseSetup setup;
    setup.StartScriptBudget(size);
    setup.Store("Scp\\Base.scp", std::span(data, size));
    CDataBase& base = setup.core->GetDataBase();
    if (base.Create("Scp\\Base.scp"))
        Walk(base);
    base.Destroy();
    setup.CollectGarbage();
    return 0;
}
