#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/world/Level.h"
#include "foundation/DebugLog.h"

// ---------------------------------------------------------------------------------------
// Posting
// ---------------------------------------------------------------------------------------

void CCore::PostStartModule(CScriptObject* module)
{
    m_commands.emplace_back(CCoreCommand::StartModule, std::unique_ptr<CScriptObject>(module));
}

void CCore::PostEndModule()
{
    if (m_curModule)
        m_curModule->SetClosing();
    m_commands.emplace_back(CCoreCommand::EndModule);
}

bool CCore::PostLoadLevel(const char* file)
{
    m_commands.emplace_back(CCoreCommand::LoadLevel, std::initializer_list<const char*>{file});
    return true;
}

void CCore::PostSetCurLevel(const char* level, const char* decor, const char* scene, const char* camera)
{
    m_commands.emplace_back(CCoreCommand::SetCurLevel, std::initializer_list<const char*>{level, decor, scene, camera});
}

bool CCore::PostDestroyLevel(const char* name)
{
    m_commands.emplace_back(CCoreCommand::DestroyLevel, std::initializer_list<const char*>{name});
    return true;
}

void CCore::PostDestroyAllLevel() { m_commands.emplace_back(CCoreCommand::DestroyAllLevel); }

void CCore::RequestCurScene(const char* decor, const char* scene, const char* camera)
{
    m_pendingScene.pending = true;
    m_pendingScene.decor = decor;
    m_pendingScene.scene = scene;
    m_pendingScene.camera = camera;
}

void CCore::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    m_pendingCamera.pending = true;
    m_pendingCamera.rotation = rotation;
    m_pendingCamera.position = position;
    m_pendingCamera.fieldOfView = fieldOfView;
}

// ---------------------------------------------------------------------------------------
// Serving
// ---------------------------------------------------------------------------------------

void CCore::ServeCommands()
{
    // The size is read again for every record: serving may post more (a failed module start
    // posts its end), and those are served in this pass too.
    for (std::size_t i = m_servingPosition; i < m_commands.size(); ++i) {
        const bool goOn = ServeCommand(i);
        ++m_servingPosition;
        // A video that was made ends the pass; the records behind it wait for the next frames.
        if (!goOn)
            return;
    }
    if (m_servingPosition != m_commands.size())
        return;
    m_commands.clear();
    m_servingPosition = 0;
}

// A level that cannot be read does not take the screen that asked for it away: the ends of
// the current module queued behind its load (up to the next module start) are taken back,
// and the current interface's script is told (action "LoadLevelFailed", the file as the
// name) so that it can say so to the player.
void CCore::KeepModuleAfterFailedLoad(std::size_t index, const std::string& file)
{
    bool takenBack = false;
    for (std::size_t i = index + 1; i < m_commands.size() && m_commands[i].type != CCoreCommand::StartModule;) {
        if (m_commands[i].type != CCoreCommand::EndModule) {
            ++i;
            continue;
        }
        m_commands.erase(m_commands.begin() + static_cast<std::ptrdiff_t>(i));
        takenBack = true;
    }
    if (takenBack && m_curModule)
        m_curModule->SetClosing(false);
    if (m_curInterface && m_curInterface->GetScriptHandle() != CScriptObject::NoScript)
        m_scripts.PostActionNotify(m_curInterface->GetScriptHandle(), file.c_str(), "LoadLevelFailed", 0, 0);
}

bool CCore::ServeCommand(std::size_t index)
{
    switch (m_commands[index].type) {
    case CCoreCommand::StartModule:
        StartModule(index);
        return true;
    case CCoreCommand::EndModule:
        EndCurModule();
        return true;
    case CCoreCommand::PlayVideo:
        return PlayVideo(index);
    case CCoreCommand::StopVideo:
        StopVideo();
        return true;
    case CCoreCommand::LoadLevel: {
        // A copy: the scenes' scripts may post records while the level is read.
        const std::string file = Argument(index, 0);
        if (!LoadLevel(file.c_str()))
            KeepModuleAfterFailedLoad(index, file);
        return true;
    }
    case CCoreCommand::SetCurLevel:
        SelectLevel(index);
        return true;
    case CCoreCommand::DestroyLevel:
    case CCoreCommand::DestroyAllLevel:
        DestroyLevel(index);
        return true;
    case CCoreCommand::ResetDisplay:
        ResetDisplay();
        return true;
    default:
        // Other types are skipped.
        return true;
    }
}

const char* CCore::Argument(std::size_t index, std::size_t argument) const
{
    const std::vector<std::string>& args = m_commands[index].args;
    return argument < args.size() ? args[argument].c_str() : "";
}

void CCore::SelectLevel(std::size_t index)
{
    const CLevel* level = GetCurLevel();
    const char* decor = level ? level->GetCurDecorName() : nullptr;
    const char* shortCut = level ? level->GetCurDecorShortCut() : nullptr;
    const char* scene = level ? level->GetCurSceneName() : nullptr;
    m_lastDecorName = decor ? decor : "";
    m_lastDecorShortCut = shortCut ? shortCut : "";
    m_lastSceneName = scene ? scene : "";
    if (!SetCurLevel(Argument(index, 0)))
        return;
    RequestCurScene(Argument(index, 1), Argument(index, 2), Argument(index, 3));
}

void CCore::DestroyLevel(std::size_t index)
{
    if (m_commands[index].type == CCoreCommand::DestroyAllLevel) {
        m_levelToDelete.clear();
    } else {
        const char* name = Argument(index, 0);
        if (!m_levels.count(name)) {
            DebugLog("Erreur( CCore \\ DestroyLevel ) : Erreur Level %s introuvable !", name);
            return;
        }
        m_levelToDelete = name;
    }
    // Without a current level nothing is deleted.
    if (IsLevelCurrent())
        DeleteLevels();
}

// ---------------------------------------------------------------------------------------
// The module stack
// ---------------------------------------------------------------------------------------

void CCore::StartModule(std::size_t index)
{
    ReleaseCursor();
    // The menu's cursor goes with the menu: a screen that wants it switches it on as it opens.
    m_menuScreenMode = false;
    m_menuCursorMode = false;
    m_waitCursorOn = false;
    std::unique_ptr<CScriptObject> module = std::move(m_commands[index].module);
    if (!module)
        return;
    if (m_curModule)
        m_moduleStack.push_back({std::move(m_curModule), m_curInterface});
    m_moduleStack.push_back({std::move(module), nullptr});
    ActivateCurModule();
}

void CCore::ActivateCurModule()
{
    if (m_moduleStack.empty())
        return;
    m_curModule = std::move(m_moduleStack.back().module);
    m_moduleStack.pop_back();
    // Its script may end the module from Start (StopPuzzleIm): it is then retired until Start
    // has returned, and nothing more is done for it.
    const CRetiredObjects::CScope scope(m_retired);
    CScriptObject* module = m_curModule.get();
    const bool started = module->Start();
    const bool ended = m_curModule.get() != module;
    if (!ended && started) {
        ResumeModule();
        m_moduleRunning = true;
    } else if (!ended) {
        PostEndModule();
    }
    if (m_curInterface)
        m_curInterface->ClearHoveredArea();
    if (ended)
        return;
    m_moduleViewFlags[module] = m_centeredView;
    CenterView(false);
}

void CCore::RestoreModuleView(const CScriptObject* module)
{
    const auto saved = m_moduleViewFlags.find(module);
    if (saved == m_moduleViewFlags.end())
        return;
    CenterView(saved->second);
    m_moduleViewFlags.erase(saved);
}

void CCore::DeleteCurModule()
{
    RestoreModuleView(m_curModule.get());
    // Ended from its own update or Start, the module is retired until that call is over.
    m_retired.Retire(std::move(m_curModule));
    // The click that closed the module is consumed.
    CFrameInput::Get().TakeClick();
}

void CCore::EndCurModule()
{
    if (m_curModule && !m_moduleStack.empty()) {
        // The module under it resumes as it was: running and paused flags stay.
        DeleteCurModule();
        CWaitingModule& waiting = m_moduleStack.back();
        m_curModule = std::move(waiting.module);
        SetCurInterface(waiting.interface);
        m_moduleStack.pop_back();
        return;
    }
    if (IsLevelCurrent())
        m_worldUnloaded = false;
    if (m_worldUnloaded) {
        if (const auto restaure = CCoreServices::Get().restaureWarpState)
            restaure();
        m_worldUnloaded = false;
    }
    if (m_curModule)
        DeleteCurModule();
    m_moduleRunning = false;
    m_modulePaused = false;
}
