// The saved-game family: the core's save-game manager by slot, the script variables a save
// records, and the six primitives of the save arrays, which read and write only the save
// file of the save-array call the host is running.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/save/SaveManager.h"
#include "core/save/SaveStream.h"
#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

#include <cstring>

namespace {

CCore& Core() { return *CCore::GetInstance(); }

CSaveManager* Saves() { return Core().GetSaveManager(); }

ScriptInteger Result(bool done) { return done ? 0 : -1; }

// Type bytes of the save-array entries.
constexpr std::uint8_t NumberType = 'n';
constexpr std::uint8_t StringType = 's';
constexpr std::uint8_t TableType = 't';

// The stream of the running save-array call when file is it; null, with a line, for any
// other value and outside such a call.
std::FILE* SaveArrayStream(const void* file, const char* function)
{
    std::FILE* stream = Core().GetScriptManager().GetSaveArrayStream();
    if (stream && file == stream)
        return stream;
    DebugLog("Erreur ( CScriptFunction \\ %s ) : Fichier de sauvegarde invalide !\n", function);
    return nullptr;
}

// A field that did not go through fails the save or the restore under way.
void Check(bool done)
{
    if (!done)
        Core().GetScriptManager().FailSaveArray();
}

void LogAddVariable(const char* name, const char* reason)
{
    DebugLog("%s", name ? name : "");
    DebugLog("\nErreur ( CScriptFunction \\ AddVariableSav ) : %s !\n", reason);
}

// The saved kind of the global of that name: number 1, string 2, table 5; 0 for any other.
int GlobalKind(const char* name)
{
    lua_State* state = Core().GetScriptManager().GetLuaState();
    if (!state || !name)
        return 0;
    lua_pushstring(state, name);
    lua_rawget(state, LUA_GLOBALSINDEX);
    const int type = lua_type(state, -1);
    lua_pop(state, 1);
    switch (type) {
    case LUA_TNUMBER:
        return CSaveManager::NumberEntry;
    case LUA_TSTRING:
        return CSaveManager::TextEntry;
    case LUA_TTABLE:
        return CSaveManager::ArrayEntry;
    default:
        return 0;
    }
}

} // namespace

//-- Saved games

ScriptInteger CScriptFunction::SaveGameSav(ScriptInteger slot, ScriptText text)
{
    return SaveGameSavUserdata(slot, text, 0);
}

ScriptInteger CScriptFunction::SaveGameSavUserdata(ScriptInteger slot, ScriptText text, ScriptInteger value)
{
    CSaveManager* saves = Saves();
    return Result(saves && saves->SaveGame(slot, text, value));
}

ScriptInteger CScriptFunction::QuickSaveSav() { return SaveGameSavUserdata(0, nullptr, 0); }

ScriptInteger CScriptFunction::RestaureGameSav(ScriptInteger slot) { return RestaureGameSavUserdata(slot, 0); }

ScriptInteger CScriptFunction::RestaureGameSavUserdata(ScriptInteger slot, ScriptInteger value)
{
    CSaveManager* saves = Saves();
    return Result(saves && saves->RestoreGame(slot, value));
}

ScriptInteger CScriptFunction::QuickLoadSav() { return RestaureGameSavUserdata(0, 0); }

ScriptInteger CScriptFunction::SelectGameSav(ScriptInteger slot)
{
    CSaveManager* saves = Saves();
    if (!saves)
        return -1;
    saves->SelectGameSav(slot);
    return 0;
}

ScriptInteger CScriptFunction::IsEmptySav(ScriptInteger slot)
{
    CSaveManager* saves = Saves();
    if (!saves)
        return -1;
    return saves->IsEmptySav(slot) ? 1 : 0;
}

ScriptInteger CScriptFunction::UpdateGameSav()
{
    CSaveManager* saves = Saves();
    return Result(saves && saves->UpdateGameSav());
}

ScriptInteger CScriptFunction::UpdateTextSav(ScriptText text)
{
    CSaveManager* saves = Saves();
    if (!saves)
        return -1;
    saves->UpdateTextSav(text);
    return 0;
}

ScriptOptionalString CScriptFunction::GetTextSav(ScriptInteger slot)
{
    const CSaveManager* saves = Saves();
    const char* text = saves ? saves->GetTextSav(slot) : nullptr;
    if (!text)
        return std::nullopt;
    return std::string(text);
}

ScriptInteger CScriptFunction::GetUserdataSav(ScriptInteger slot)
{
    CSaveManager* saves = Saves();
    if (!saves)
        return 0;
    int value = 0;
    if (saves->GetUserdataSav(slot, value))
        return value;
    DebugLog("Erreur ( CScriptFunction \\ GetUserdataSav ) : erreur de récupération data !\n");
    return -1;
}

ScriptOptionalString CScriptFunction::GetSaveTime()
{
    CSaveManager* saves = Saves();
    if (!saves)
        return std::nullopt;
    return std::string(saves->GetSaveTime());
}

ScriptInteger CScriptFunction::AddVariableSav(ScriptText name)
{
    CSaveManager* saves = Saves();
    if (!saves) {
        LogAddVariable(name, "pointeur de sauvegarde invalide");
        return -1;
    }
    const bool inventory = name && std::strcmp(name, "Inventory") == 0;
    const int kind = inventory ? CSaveManager::ItemNameEntry : GlobalKind(name);
    if (kind == 0) {
        LogAddVariable(name, "type invalide");
        return -1;
    }
    if (!saves->AddVariableSav(name, kind)) {
        LogAddVariable(name, "Erreur add variable");
        return -1;
    }
    return 0;
}

//-- The save-array primitives

void CScriptFunction::WriteNumber(void* file, ScriptNumber value)
{
    if (std::FILE* stream = SaveArrayStream(file, "WriteNumber"))
        Check(SaveStream::WriteU8(stream, NumberType) && SaveStream::WriteF32(stream, value));
}

void CScriptFunction::WriteString(void* file, ScriptText text)
{
    if (std::FILE* stream = SaveArrayStream(file, "WriteString"))
        Check(SaveStream::WriteU8(stream, StringType) && SaveStream::WriteText(stream, text ? text : ""));
}

void CScriptFunction::WriteTableHeader(void* file)
{
    if (std::FILE* stream = SaveArrayStream(file, "WriteTableHeader"))
        Check(SaveStream::WriteU8(stream, TableType));
}

ScriptString CScriptFunction::ReadType(void* file)
{
    std::FILE* stream = SaveArrayStream(file, "ReadType");
    std::uint8_t type = 0;
    // The end of the file reads as no type, which ends the script's reading loop.
    if (!stream || !SaveStream::ReadU8(stream, type) || type == 0)
        return {};
    return std::string(1, static_cast<char>(type));
}

ScriptOptionalNumber CScriptFunction::ReadNumber(void* file)
{
    std::FILE* stream = SaveArrayStream(file, "ReadNumber");
    if (!stream)
        return std::nullopt;
    float value = 0;
    if (SaveStream::ReadF32(stream, value))
        return value;
    Check(false);
    return 0.0f;
}

ScriptString CScriptFunction::ReadString(void* file)
{
    std::FILE* stream = SaveArrayStream(file, "ReadString");
    if (!stream)
        return {};
    // The whole stored length is read, so that the next entry is read where it starts; a
    // length beyond the end of the file fails the restore.
    std::string text;
    if (!SaveStream::ReadText(stream, text)) {
        Check(false);
        return {};
    }
    // The text ends at its first zero byte, as a C text would.
    text.resize(std::strlen(text.c_str()));
    return text;
}
