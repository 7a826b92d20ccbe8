/*
 * Holds the loaded levels by name and tracks which one is current. The map m_levels owns them;
 * m_curLevel is an iterator into it, used together with m_hasCurLevel, so deleting a level has to
 * reset both when it was the current one. Selecting a level notes the outgoing one in
 * m_previousLevel, and MainLoop deactivates that level's decor in a later frame. Decor, scene and
 * camera requests go on to the current level and fail when there is none.
 */
#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"

// ---------------------------------------------------------------------------------------
// Loading and deleting
// ---------------------------------------------------------------------------------------

bool CCore::LoadLevel(const char* file)
{
    std::string name;
    std::unique_ptr<CLevel> level;
    // The new level is read completely before an old one is touched, so a failed read leaves the
    // loaded levels as they were. The name comes from the load, not from the caller.
    if (!CLevel::Load(file, name, level)) {
        level.reset();
        DebugLog("Erreur( CCore \\ LoadLevel ) : Erreur lecture level %s. !", file);
        return false;
    }
    // An emplace would keep an existing entry, so the level of the same name is deleted first. If
    // that one was current, no level is current afterwards until SetCurLevel is called.
    if (m_levels.count(name)) {
        m_levelToDelete = name;
        DeleteLevels();
    }
    m_levels.emplace(name, std::move(level));
    return true;
}

void CCore::DeleteLevels()
{
    // An empty m_levelToDelete means all levels; otherwise only the level it names goes, and an
    // unknown name changes nothing.
    if (m_levelToDelete.empty()) {
        for (auto& [name, level] : m_levels) {
            if (!level)
                continue;
            level->DeactivateCurDecor();
            level.reset();
        }
        m_levels.clear();
        // Clearing the map invalidates the iterator, so it is set again afterwards.
        m_curLevel = m_levels.end();
        m_hasCurLevel = false;
        m_previousLevel = nullptr;
        return;
    }
    const auto found = m_levels.find(m_levelToDelete);
    if (found == m_levels.end())
        return;
    if (CLevel* level = found->second.get()) {
        if (IsLevelCurrent() && m_curLevel == found) {
            m_curLevel = m_levels.end();
            m_hasCurLevel = false;
        }
        // The next frame must not deactivate a level that is gone; its decor is deactivated here.
        if (m_previousLevel == level)
            m_previousLevel = nullptr;
        level->DeactivateCurDecor();
        level->DestroyDecors();
    }
    // This destroys the level, so the pointers to it are dropped first. A current level other than
    // this one keeps its valid iterator.
    m_levels.erase(found);
}

// ---------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------

bool CCore::SetCurLevel(const char* name)
{
    // An unknown name leaves the current level selected.
    const auto found = m_levels.find(name);
    if (found == m_levels.end()) {
        DebugLog("Erreur( CCore \\ SetCurLevel ) : Erreur Level %s introuvable !", name);
        return false;
    }
    // Read before m_curLevel changes, since afterwards it would give the new level. It is null
    // when no level was current, and MainLoop then has nothing to deactivate.
    m_previousLevel = GetCurLevel();
    m_curLevel = found;
    m_hasCurLevel = true;
    return true;
}

bool CCore::SetCurDecor(const char* name)
{
    if (!IsLevelCurrent()) {
        DebugLog("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !\n");
        return false;
    }
    return GetCurLevel()->SetCurDecor(name);
}

// The level is tested first, so without one the call gives false and no null pointer is followed.
bool CCore::SetCurScene(const char* name) { return IsLevelCurrent() && GetCurLevel()->SetCurScene(name); }

bool CCore::SetCameraView(const char* camera, bool smooth)
{
    // A cut hides behind a transition; a smooth turn is the transition itself.
    if (!smooth)
        StartTransition(20);
    return IsLevelCurrent() && GetCurLevel()->SetCameraView(camera, smooth);
}

// ---------------------------------------------------------------------------------------
// The current names
// ---------------------------------------------------------------------------------------

const char* CCore::GetCurLevelName() const
{
    // Without a current level the name getters log an error and return null, so callers must be
    // ready for null.
    if (const CLevel* level = GetCurLevel())
        return level->GetName();
    DebugLog("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !\n");
    return nullptr;
}

const char* CCore::GetCurLevelFileName() const
{
    if (const CLevel* level = GetCurLevel())
        return level->GetFileName();
    DebugLog("Erreur( CCore \\ GetCurLevelFileName ) : Erreur curlevel invalide !\n");
    return nullptr;
}

const char* CCore::GetCurDecorName() const
{
    if (const CLevel* level = GetCurLevel())
        return level->GetCurDecorName();
    DebugLog("Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !\n");
    return nullptr;
}

const char* CCore::GetCurDecorShortCut() const
{
    if (const CLevel* level = GetCurLevel())
        return level->GetCurDecorShortCut();
    DebugLog("Erreur( CCore \\ GetCurDecorShortCut ) : Erreur curlevel invalide !\n");
    return nullptr;
}

const char* CCore::GetCurSceneName() const
{
    if (const CLevel* level = GetCurLevel())
        return level->GetCurSceneName();
    DebugLog("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !\n");
    return nullptr;
}

// Null without a log entry: the frame asks for the scene and decor constantly, also when no level
// is loaded.
CScene* CCore::GetCurScenePtr() const
{
    const CLevel* level = GetCurLevel();
    return level ? level->GetCurScenePtr() : nullptr;
}

CDecor* CCore::GetCurDecorPtr() const
{
    const CLevel* level = GetCurLevel();
    return level ? level->GetCurDecorPtr() : nullptr;
}

void CCore::UpdateDecorClock()
{
    if (CDecor* decor = GetCurDecorPtr())
        decor->UpdateClock();
}
