// The game, levels and utilities family: logging, commands to the game and the interface, the
// level commands, the names of the current and last places, memo variables, paths, random
// numbers, conversions, transitions, the version and the mode flags.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/ScriptObject.h"
#include "core/save/SaveManager.h"
#include "core/ui/Interface.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"
#include "items/SpwItem.h"
#include "items/TicManager.h"
#include "platform/win32/AsciiCase.h"
#include "platform/win32/Confine.h"
#include "platform/win32/Random.h"
#include "platform/win32/Time.h"
#include "script/Script.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptOwner.h"

#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// Made on first use: the program hands the tables over during static initialisation.
CScriptGameTables& Tables()
{
    static CScriptGameTables tables;
    return tables;
}

CCore& Core() { return *CCore::GetInstance(); }

// The engine's C texts may be null where a script passed nil.
const char* OrEmpty(const char* text) { return text ? text : ""; }

bool HasSizes(const CScriptGameTables& tables)
{
    const bool dragOk = tables.dragObjects.empty() || tables.dragObjects.size() == CScriptGameTables::DragObjectCount;
    if (tables.levelGroups.empty())
        return dragOk;
    if (tables.levelGroups.size() != std::size(CScriptGameTables::LevelGroupSizes))
        return false;
    for (std::size_t i = 0; i < tables.levelGroups.size(); ++i)
        if (tables.levelGroups[i].size() != CScriptGameTables::LevelGroupSizes[i])
            return false;
    return dragOk;
}

// The memo functions' failure: the key on a line of its own, then the function's line.
void LogMemoFailure(const char* key, const char* line)
{
    DebugLog("%s\n", OrEmpty(key));
    if (line)
        DebugLog("%s", line);
}

constexpr const char* GetMemoVarLine = "\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable mémo !\n";
constexpr const char* SetMemoVarLine = "\nErreur ( CScriptFunction \\ SetMemoVar ) : Erreur ecriture variable mémo !\n";

ScriptOptionalString ReadMemo(const char* section, const char* key, const char* line)
{
    std::string value;
    // A null key would list the section's keys: it is as missing as an empty value.
    if (section && key && Core().GetSectionMemoVar(section, key, value))
        return value;
    LogMemoFailure(key, line);
    return std::nullopt;
}

ScriptInteger WriteMemo(const char* section, const char* key, const char* value, const char* line)
{
    // A null key or value would delete a section or a key rather than write one.
    if (section && key && value && Core().SetSectionMemoVar(section, key, value))
        return 0;
    LogMemoFailure(key, line);
    return -1;
}

// The frame period of a rate's low byte: 1 to 127 frames a second, else none.
std::int32_t FramePeriod(ScriptInteger rate)
{
    const auto perSecond = static_cast<std::uint8_t>(rate);
    if (perSecond == 0 || perSecond > 127)
        return 0;
    return 1000 / perSecond;
}

bool IsDragObject(const std::string& name)
{
    const auto& objects = Tables().dragObjects;
    return std::any_of(objects.begin(), objects.end(),
                       [&](const std::string& object) { return EqualsNoCase(object, name); });
}

// The integer part of a number as atof reads the text Lua writes for it, without writing it
// where that cannot matter: the text's significant digits move a number below 10^9 by less
// than 10^-4, which changes its integer part only right next to an integer.
ScriptInteger TruncateAsText(double number)
{
    const double fraction = std::fabs(number - std::trunc(number));
    if (std::fabs(number) < 1e9 && (fraction == 0.0 || (fraction > 1e-3 && fraction < 1.0 - 1e-3)))
        return ScriptToInteger(number);
    char text[LUAI_MAXNUMBER2STR];
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, number);
    return ScriptToInteger(std::atof(text));
}

} // namespace

bool CScriptFunction::SetGameTables(CScriptGameTables tables)
{
    if (!HasSizes(tables)) {
        DebugLog("Erreur ( CScriptFunction \\ SetGameTables ) : Erreur tailles des tables du jeu !\n");
        return false;
    }
    Tables() = std::move(tables);
    return true;
}

const CScriptGameTables& CScriptFunction::GetGameTables() { return Tables(); }

//------------------------------------------------------------------------------------------
// Game control and commands

void CScriptFunction::Log(ScriptText text)
{
    if (text)
        DebugLog("%s", text);
}

void CScriptFunction::ExitGame() { Core().ExitGame(); }

ScriptText CScriptFunction::SendCommand(ScriptText command, ScriptText arguments)
{
    return Core().OnCommand(command, arguments);
}

ScriptText CScriptFunction::SendCommandInterface(ScriptText command, ScriptText arguments)
{
    CInterface* interface = Core().GetCurInterface();
    return interface ? interface->OnCommand(command, arguments) : nullptr;
}

void CScriptFunction::ClearInputEvent() { CFrameInput::Get().TakeClick(); }

ScriptInteger CScriptFunction::ExecuteScript(ScriptText file)
{
    // The script has no owner and stays loaded: nothing destroys it.
    CScriptManager& scripts = Core().GetScriptManager();
    const std::uint32_t handle = CScriptManager::NewHandle();
    if (!scripts.CreateScript(nullptr, handle, file))
        return -1;
    scripts.InitializeScript(handle);
    return 0;
}

ScriptInteger CScriptFunction::ReInitGame()
{
    CCore& core = Core();
    CInterface* main = core.GetMainInterface();
    if (!main || !main->Reload())
        return -1;
    if (CSaveManager* saves = core.GetSaveManager())
        saves->ReInitGame();
    if (!core.GetScriptManager().ReInit())
        return -1;
    CTicManager::Shared().Reset();
    core.OnResetGame();
    return 0;
}

ScriptInteger CScriptFunction::GfxEngineUpdate(ScriptInteger hardware, ScriptInteger sprites32, ScriptInteger screen32,
                                               ScriptInteger resolution, ScriptInteger fifth)
{
    (void)fifth;
    Core().GfxEngineUpdate(hardware, sprites32, screen32, resolution);
    return 1;
}

void CScriptFunction::SkipFlips(ScriptInteger count) { Core().SkipFlips(static_cast<std::uint32_t>(count)); }

ScriptUnsigned CScriptFunction::GetTime() { return Core().GetGameTime(); }

//------------------------------------------------------------------------------------------
// Levels, decors and scenes

ScriptInteger CScriptFunction::LoadLevel(ScriptText file)
{
    CCore& core = Core();
    if (!file || !core.PostLoadLevel(file))
        return -1;
    CInterface* interface = core.GetCurInterface();
    if (!interface)
        return 0;
    // A listed object would otherwise be dragged into the next level.
    if (CItem* dragged = interface->GetDraggedItem(); dragged && IsDragObject(dragged->GetName()))
        interface->UndoDrag();
    return 0;
}

ScriptInteger CScriptFunction::SetStateLevel(ScriptText level, ScriptText decor, ScriptText scene, ScriptText camera)
{
    CCore& core = Core();
    if (CInterface* interface = core.GetCurInterface())
        interface->OnCommand("SetHandleIsolatedZone", "1");
    if (level && decor && scene)
        core.PostSetCurLevel(level, decor, scene, OrEmpty(camera));
    return 0;
}

ScriptInteger CScriptFunction::DestroyLevel(ScriptText level)
{
    if (!level || !Core().PostDestroyLevel(level))
        return -1;
    return 0;
}

ScriptInteger CScriptFunction::DestroyAllLevel()
{
    Core().PostDestroyAllLevel();
    return 0;
}

ScriptInteger CScriptFunction::DestroyAllLevelIm() { return -1; }

ScriptText CScriptFunction::GetCurLevelName() { return Core().GetCurLevelName(); }

ScriptText CScriptFunction::GetCurLevelFileName() { return Core().GetCurLevelFileName(); }

ScriptText CScriptFunction::GetCurDecorName() { return Core().GetCurDecorName(); }

ScriptText CScriptFunction::GetCurDecorShortCut() { return Core().GetCurDecorShortCut(); }

ScriptText CScriptFunction::GetCurSceneName() { return Core().GetCurSceneName(); }

ScriptText CScriptFunction::GetLastDecorName() { return Core().GetLastDecorName().c_str(); }

ScriptText CScriptFunction::GetLastSceneName() { return Core().GetLastSceneName().c_str(); }

ScriptText CScriptFunction::GetLastDecorShortCut() { return Core().GetLastDecorShortCut().c_str(); }

ScriptText CScriptFunction::GetLevelName()
{
    CCore& core = Core();
    const char* level = core.GetCurLevelName();
    if (!level)
        return nullptr;
    for (std::size_t group = 0; group < Tables().levelGroups.size(); ++group)
        for (const std::string& name : Tables().levelGroups[group])
            if (EqualsNoCase(name, level))
                return OrEmpty(core.GetStringManager().GetString(CScriptGameTables::FirstLevelTextId +
                                                                 static_cast<std::uint32_t>(group)));
    return nullptr;
}

//------------------------------------------------------------------------------------------
// Configuration values, paths and files

ScriptOptionalString CScriptFunction::GetMemoVar(ScriptText key) { return ReadMemo("OPTION", key, GetMemoVarLine); }

ScriptInteger CScriptFunction::SetMemoVar(ScriptText key, ScriptText value)
{
    return WriteMemo("OPTION", key, value, SetMemoVarLine);
}

ScriptOptionalString CScriptFunction::GetSectionMemoVar(ScriptText section, ScriptText key)
{
    return ReadMemo(section, key, nullptr);
}

ScriptInteger CScriptFunction::SetSectionMemoVar(ScriptText section, ScriptText key, ScriptText value)
{
    return WriteMemo(section, key, value, nullptr);
}

ScriptString CScriptFunction::BuildCmnPath(ScriptText name)
{
    return Core().GetFileManager().GetDataPath() + "CMN\\CMN\\" + OrEmpty(name);
}

ScriptInteger CScriptFunction::IsFileExist(ScriptText name)
{
    if (!name)
        return 0;
    // Only names below the data folder are tested.
    const ConfinedPath confined = ConfinePath(Core().GetFileManager().GetDataPath(), name);
    return confined && access(confined.hostPath.c_str(), F_OK) == 0 ? 1 : 0;
}

//------------------------------------------------------------------------------------------
// Numbers and texts

ScriptUnsigned CScriptFunction::Random(ScriptInteger bound)
{
    return static_cast<ScriptUnsigned>(Core().Random(bound));
}

ScriptInteger CScriptFunction::SeedRandom(ScriptInteger seed)
{
    if (seed == -1)
        seed = static_cast<ScriptInteger>(timeGetTime());
    Crt::srand(static_cast<unsigned>(seed));
    return seed;
}

ScriptInteger CScriptFunction::tonumber(ScriptNumberText text)
{
    if (text.isNumber)
        return TruncateAsText(text.number);
    return text.text ? ScriptToInteger(std::atof(text.text)) : 0;
}

ScriptString CScriptFunction::tostring(ScriptNumber number)
{
    // A number whose integer part does not fit 32 bits has no defined conversion.
    constexpr float Limit = 2147483648.0f; // 2^31
    if (!(number >= -Limit && number < Limit))
        return "0";
    return std::to_string(static_cast<std::int32_t>(number));
}

ScriptInteger CScriptFunction::And(ScriptInteger a, ScriptInteger b) { return a & b; }

ScriptInteger CScriptFunction::Or(ScriptInteger a, ScriptInteger b) { return a | b; }

//------------------------------------------------------------------------------------------
// Transitions, version and modes

void CScriptFunction::StartTransition(ScriptInteger number) { Core().StartTransition(number); }

ScriptInteger CScriptFunction::SetStateTransition(ScriptInteger state)
{
    Core().SetStateTransition(state == 1 ? 1 : 0);
    return 0;
}

ScriptInteger CScriptFunction::IsTransitionRunning() { return Core().IsTransitionRunning() ? 1 : 0; }

void CScriptFunction::SetGameVersion(ScriptInteger major, ScriptInteger minor, ScriptInteger patch)
{
    Core().SetGameVersion(major, minor, patch);
}

ScriptString CScriptFunction::GetGameVersion()
{
    const auto& version = Core().GetGameVersion();
    char text[40];
    std::snprintf(text, sizeof text, "%1d.%1d.%1d", static_cast<int>(version[0]), static_cast<int>(version[1]),
                  static_cast<int>(version[2]));
    return text;
}

ScriptInteger CScriptFunction::IsDevMode() { return Core().IsDeveloperMode() ? 1 : 0; }

ScriptInteger CScriptFunction::IsDemoMode() { return Core().IsDemoMode() ? 1 : 0; }

ScriptInteger CScriptFunction::IsRenderHardware() { return Core().IsHardwareRendering() ? 1 : 0; }

ScriptInteger CScriptFunction::SetFPS(CScript* script, ScriptText item, ScriptInteger rate)
{
    if (!script || !script->GetOwner())
        return -1;
    // Only a scene holds items.
    CScene* scene = ScriptOwnerScene(script);
    if (!scene || !item)
        return 0;
    if (auto* sprite = dynamic_cast<CSpwItem*>(scene->FindItem(item)))
        sprite->SetFramePeriod(FramePeriod(rate));
    return 0;
}
