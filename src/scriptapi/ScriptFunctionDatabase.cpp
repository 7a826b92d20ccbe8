// The encyclopedia and printing family: the core's database filled and browsed by handle,
// the documents of the current interface, the string table, the print manager; and the three
// raw functions that push several results.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/database/DataBase.h"
#include "core/ui/Interface.h"
#include "ui/print/PrintManager.h"

#include <lua.hpp>

#include <array>
#include <cstring>
#include <string>

namespace {

// Lets scripts fill, browse, show and print the core's card database. Three raw Lua functions read
// their arguments from the stack and push several results, while the CScriptFunction methods take
// converted arguments and return one value. Both fetch the core, its database and its print
// manager afresh on each call and keep no pointer between calls, so the core must exist before any
// of them runs. RegisterDatabaseCallbacks has to run on a Lua state before its scripts can call
// the raw three. Methods that work through the print manager answer -1 while there is none.
CCore& Core() { return *CCore::GetInstance(); }

CDataBase& Base() { return Core().GetDataBase(); }

const char* Text(std::uint32_t id) { return Core().GetStringManager().GetString(id); }

// Lua treats both 0 and -1 as true, so a script has to compare this value with a number rather
// than test it directly.
ScriptInteger Result(bool done) { return done ? 0 : -1; }

// The core's print manager, the printing service's.
CPrintManager* Printer() { return dynamic_cast<CPrintManager*>(Core().GetPrintManager()); }

// The document kinds, compared exactly, by code.
constexpr std::array<const char*, 4> DocumentKinds = {"INDEX", "CHAPTER", "SUBCHAPTER", "CARD"};

// The position in DocumentKinds is the code handed to the interface, so reordering that array
// changes which document opens. "CHAPTER" gives 1, while "chapter" gives -1 because case counts.
int DocumentKind(const char* kind)
{
    // Testing kind in the loop condition keeps a null away from strcmp and lets it fall through to
    // -1.
    for (std::size_t code = 0; kind && code < DocumentKinds.size(); ++code)
        if (std::strcmp(kind, DocumentKinds[code]) == 0)
            return static_cast<int>(code);
    return -1;
}

// The raw functions read their numbers from the top of the stack, truncated toward zero.
std::uint32_t StackNumber(lua_State* state, int index)
{
    // A value that is not a number reads as 0. A negative one wraps, so -1 becomes 4294967295.
    return static_cast<std::uint32_t>(ScriptToInteger(lua_tonumber(state, index)));
}

// Returns the count of pushed results, so a raw function can return this call directly. A script
// that asked for more values gets nil for the rest.
int PushRefusal(lua_State* state)
{
    lua_pushnumber(state, -1);
    return 1;
}

// The explicit length keeps embedded zero bytes, and an empty text arrives as an empty string, not
// as nil.
void PushText(lua_State* state, const std::string& text) { lua_pushlstring(state, text.data(), text.size()); }

// SetCurChapter(index): the chapter's handle, its subchapters' link text and its current
// subchapter's handle; -1 alone for an index outside the chapters.
int SetCurChapter(lua_State* state)
{
    // Casting back to signed undoes the wrap in StackNumber, so a script's -1 reaches the database
    // as -1 and not as a huge index.
    const auto index = static_cast<std::int32_t>(StackNumber(state, -1));
    CDataBase& base = Base();
    const std::int32_t chapter = base.SetCurChapterByIndex(index);
    if (chapter == -1)
        return PushRefusal(state);
    // Pushed as unsigned so that a handle with its top bit set stays positive: -2147483648 reaches
    // the script as 2147483648. Only a refusal gives -1.
    lua_pushnumber(state, static_cast<std::uint32_t>(chapter));
    std::string links;
    // The link text is built from the index, not from the handle. Without a text, nil fills the
    // place so that the subchapter's handle remains the third result.
    if (base.BuildSubChapterLinkText(index, links))
        PushText(state, links);
    else
        lua_pushnil(state);
    lua_pushnumber(state, base.GetCurSubChapterHandle());
    return 3;
}

// SetCurSubChapter(chapter, subchapter): 0 and the subchapter's card link text; -1 alone.
int SetCurSubChapter(lua_State* state)
{
    // The last argument lies at -1, so both must be read before anything is pushed, or the indices
    // would shift. Extra arguments shift them too: a call with 5, 7, 9 takes 7 as the chapter and
    // 9 as the subchapter.
    const std::uint32_t subChapter = StackNumber(state, -1);
    const std::uint32_t chapter = StackNumber(state, -2);
    CDataBase& base = Base();
    if (!base.SetCurSubChapterByHandle(chapter, subChapter))
        return PushRefusal(state);
    lua_pushnumber(state, 0);
    std::string links;
    // The subchapter is already selected here, so a missing link text gives 0 and nil, not a
    // refusal.
    if (base.BuildCardLinkText(chapter, subChapter, links))
        PushText(state, links);
    else
        lua_pushnil(state);
    return 2;
}

// GetCard(card): 0, the text, the title, the picture and the second and third texts; -1 alone.
int GetCard(lua_State* state)
{
    const CCard* card = Base().GetCardByHandle(StackNumber(state, -1));
    if (!card)
        return PushRefusal(state);
    lua_pushnumber(state, 0);
    // lua_pushstring pushes nil for a null pointer, so a missing text still takes its place and
    // the count of six holds.
    lua_pushstring(state, Text(card->textId));
    lua_pushstring(state, Text(card->titleId));
    PushText(state, card->picture);
    lua_pushstring(state, Text(card->pictureTextId1));
    lua_pushstring(state, Text(card->pictureTextId2));
    return 6;
}

// The order must match the function array in RegisterDatabaseCallbacks, which pairs the two by
// index; a name added here needs its function there.
constexpr const char* RawNames[] = {"SetCurChapter", "SetCurSubChapter", "GetCard"};

} // namespace

int RegisterDatabaseCallbacks(lua_State* state)
{
    const lua_CFunction functions[] = {SetCurChapter, SetCurSubChapter, GetCard};
    for (std::size_t i = 0; i < std::size(RawNames); ++i) {
        lua_pushcfunction(state, functions[i]);
        // Pops the function just pushed, leaving the stack as it was.
        lua_setglobal(state, RawNames[i]);
    }
    return 0;
}

// Setting a global to nil removes the name only; a script that copied the function into another
// variable can still call it.
void UnregisterDatabaseCallbacks(lua_State* state)
{
    for (const char* name : RawNames) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

//-- Filling and browsing the database

ScriptInteger CScriptFunction::CreateDatabase(ScriptText file) { return Result(Base().Create(file)); }

ScriptInteger CScriptFunction::DestroyDatabase()
{
    Base().Destroy();
    return 0;
}

ScriptInteger CScriptFunction::AddChapter(ScriptInteger chapter, ScriptInteger nameId)
{
    return Result(Base().AddChapter(static_cast<std::uint32_t>(chapter), static_cast<std::uint32_t>(nameId)));
}

ScriptInteger CScriptFunction::AddSubChapter(ScriptInteger chapter, ScriptInteger subChapter, ScriptInteger nameId)
{
    return Result(Base().AddSubChapter(static_cast<std::uint32_t>(chapter), static_cast<std::uint32_t>(subChapter),
                                       static_cast<std::uint32_t>(nameId)));
}

ScriptInteger CScriptFunction::AddCard(ScriptInteger chapter, ScriptInteger subChapter, ScriptInteger card,
                                       ScriptInteger titleId, ScriptInteger textId, ScriptText picture,
                                       ScriptInteger secondId, ScriptInteger thirdId)
{
    // This record lives only until the method returns.
    CCard record;
    record.link = true;
    record.chapter = static_cast<std::uint32_t>(chapter);
    record.subChapter = static_cast<std::uint32_t>(subChapter);
    record.titleId = static_cast<std::uint32_t>(titleId);
    record.textId = static_cast<std::uint32_t>(textId);
    // These two texts come back as the last two results of GetCard.
    record.pictureTextId1 = static_cast<std::uint32_t>(secondId);
    record.pictureTextId2 = static_cast<std::uint32_t>(thirdId);
    // A std::string cannot be assigned from a null pointer, so a missing picture becomes an empty
    // name.
    record.picture = picture ? picture : "";
    return Result(Base().AddCard(static_cast<std::uint32_t>(card), &record));
}

ScriptInteger CScriptFunction::SetCard(ScriptInteger card)
{
    return Result(Base().SetCurCardByHandle(static_cast<std::uint32_t>(card)));
}

ScriptUnsigned CScriptFunction::GetNextCard() { return static_cast<ScriptUnsigned>(Base().GetNextCardByHandle()); }

ScriptUnsigned CScriptFunction::GetPrevCard() { return static_cast<ScriptUnsigned>(Base().GetPrevCardByHandle()); }

ScriptString CScriptFunction::GetString(ScriptInteger id) { return Text(static_cast<std::uint32_t>(id)); }

//-- Documents of the current interface

ScriptInteger CScriptFunction::ShowBaseDoc(ScriptText kind, ScriptInteger handle)
{
    CInterface* ui = Core().GetCurInterface();
    const int code = DocumentKind(kind);
    if (!ui || code < 0)
        return -1;
    return Result(ui->ShowBaseDoc(code, handle));
}

ScriptInteger CScriptFunction::CloseBaseDoc()
{
    CInterface* ui = Core().GetCurInterface();
    // With no current interface the && stops before the call and the script gets -1.
    return Result(ui && ui->CloseBaseDoc());
}

//-- Printing

ScriptInteger CScriptFunction::CreatePrintManager()
{
    // The script gets 0 whatever happens here; a later -1 from the printing methods is what shows
    // that no manager is available.
    Core().BuildPrintManager();
    return 0;
}

ScriptInteger CScriptFunction::DestroyPrintManager()
{
    Core().DestroyPrintManager();
    return 0;
}

ScriptInteger CScriptFunction::PrintCard(ScriptInteger card, ScriptInteger part)
{
    CPrintManager* printer = Printer();
    CDataBase& base = Base();
    // Without a printer the card is not looked up, so one null test covers both a missing manager
    // and an unknown card.
    const CCard* found = printer ? base.GetCardByHandle(static_cast<std::uint32_t>(card)) : nullptr;
    if (!found)
        return -1;
    // The names and texts stay where they are while the card prints: printing runs no script.
    const char* texts[] = {base.GetChapterName(found->chapter),
                           base.GetSubChapterName(found->chapter, found->subChapter),
                           Text(found->titleId),
                           Text(found->textId),
                           Text(found->pictureTextId1),
                           Text(found->pictureTextId2),
                           found->picture.c_str()};
    // Part 0 fills the first page's four places, 1 the second page's three, any other all.
    const std::size_t firstPage = 4;
    // Part 0 clears places 4 to 6 (the two picture texts and the picture), part 1 clears 0 to 3
    // (chapter, subchapter, title and text), and part 2 clears nothing. A null marks a place left
    // out, and the order of the array is the order of PrintCard's parameters.
    for (std::size_t i = 0; i < std::size(texts); ++i)
        if ((part == 0 && i >= firstPage) || (part == 1 && i < firstPage))
            texts[i] = nullptr;
    return Result(printer->PrintCard(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]));
}

ScriptInteger CScriptFunction::PrintChapter(ScriptInteger chapter, ScriptInteger option)
{
    CPrintManager* printer = Printer();
    // Any option other than 0, negative ones included, counts as on.
    return Result(printer && printer->PrintChapter(static_cast<std::uint32_t>(chapter), option != 0));
}

ScriptInteger CScriptFunction::PrintDatabase(ScriptInteger option)
{
    CPrintManager* printer = Printer();
    return Result(printer && printer->PrintDatabase(option != 0));
}

ScriptInteger CScriptFunction::PrintScreenshot()
{
    CPrintManager* printer = Printer();
    return Result(printer && printer->Screenshot());
}

ScriptInteger CScriptFunction::SetGreyscale(ScriptInteger on)
{
    CPrintManager* printer = Printer();
    if (!printer)
        return -1;
    printer->SetGreyscale(on != 0);
    return 0;
}

// Three answers are possible: 1 for on, 0 for off and -1 without a print manager.
ScriptInteger CScriptFunction::GetGreyscale()
{
    const CPrintManager* printer = Printer();
    if (!printer)
        return -1;
    return printer->GetGreyscale() ? 1 : 0;
}

ScriptInteger CScriptFunction::SetQuality(ScriptInteger quality)
{
    CPrintManager* printer = Printer();
    if (!printer)
        return -1;
    // The value goes to the manager as given, with no range check here.
    printer->SetQuality(quality);
    return 0;
}

ScriptInteger CScriptFunction::GetQuality()
{
    const CPrintManager* printer = Printer();
    if (!printer)
        return -1;
    return printer->GetQuality();
}
