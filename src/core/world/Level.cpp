/*
 * Keeps a level's decors and passes requests on to the current one. These requests go through
 * ActiveDecor, so the iterator m_curDecor and the flag m_decorActive decide together whether there
 * is a decor to ask; without one the answer is false, null or nothing done. SetCurDecor and
 * DeactivateCurDecor change both, and deactivate the old decor before the iterator leaves it.
 */
#include "core/world/Level.h"

#include "core/CoreServices.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"

CLevel::~CLevel() { DestroyDecors(); }

bool CLevel::Create(const char* name, const char* fileName)
{
    m_name = name ? name : "";
    m_fileName = fileName ? fileName : "";
    return true;
}

bool CLevel::AddDecor(const std::string& name, std::unique_ptr<CDecor> decor)
{
    // try_emplace leaves the decor in the parameter when the name is taken, so the stored one
    // stays and the refused one is deleted on return.
    return m_decors.try_emplace(name, std::move(decor)).second;
}

bool CLevel::SetCurDecor(const char* name)
{
    const auto found = m_decors.find(name ? name : "");
    if (found == m_decors.end())
        return false;
    if (found == m_curDecor)
        return true;
    if (CDecor* old = ActiveDecor())
        old->Deactivate();
    m_curDecor = found;
    m_decorActive = true;
    m_curDecor->second->Activate();
    return true;
}

bool CLevel::DeactivateCurDecor()
{
    if (CDecor* decor = ActiveDecor())
        decor->Deactivate();
    m_curDecor = m_decors.end();
    m_decorActive = false;
    return true;
}

void CLevel::DestroyDecors()
{
    // Each decor deactivates itself as it goes.
    m_curDecor = m_decors.end();
    // Iterator and flag are reset before the map is emptied, so a question put to the level while
    // a decor is being destroyed finds no current one.
    m_decorActive = false;
    m_decors.clear();
}

CDecor* CLevel::ActiveDecor() const
{
    if (m_curDecor == m_decors.end() || !m_decorActive)
        return nullptr;
    return m_curDecor->second.get();
}

bool CLevel::SetCurScene(const char* name)
{
    CDecor* decor = ActiveDecor();
    return decor && decor->SetCurScene(name);
}

bool CLevel::SetCameraView(const char* view, bool smooth)
{
    CDecor* decor = ActiveDecor();
    return decor && decor->SetCameraView(view, smooth);
}

void CLevel::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    if (CDecor* decor = ActiveDecor())
        decor->SetCurCamera(rotation, position, fieldOfView);
}

bool CLevel::ActiveCurScene()
{
    CDecor* decor = ActiveDecor();
    return decor && decor->ActiveCurScene();
}

bool CLevel::UnActiveCurScene()
{
    CDecor* decor = ActiveDecor();
    return decor && decor->UnActiveCurScene();
}

void CLevel::SaveWarpState()
{
    const auto save = CCoreServices::Get().saveWarpState;
    if (ActiveDecor() && save)
        save();
}

CDecor* CLevel::GetCurDecorPtr() const { return ActiveDecor(); }

CScene* CLevel::GetCurScenePtr() const
{
    CDecor* decor = ActiveDecor();
    return decor ? decor->GetCurScenePtr() : nullptr;
}

const char* CLevel::GetCurDecorName() const
{
    CDecor* decor = ActiveDecor();
    return decor ? decor->GetName().c_str() : nullptr;
}

const char* CLevel::GetCurDecorShortCut() const
{
    CDecor* decor = ActiveDecor();
    return decor ? decor->GetDbName().c_str() : nullptr;
}

const char* CLevel::GetCurSceneName() const
{
    CDecor* decor = ActiveDecor();
    // A decor can be current without an active scene; the check comes before the scene pointer is
    // dereferenced.
    if (!decor || !decor->HasActiveCurScene())
        return nullptr;
    return decor->GetCurScenePtr()->GetName().c_str();
}
