// The frame's middle: the pending changes applied, then the module, the menu screen or the
// world updated and drawn, with the interface over them.

#include "core/Core.h"
#include "core/save/SaveManager.h"

#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/ui/MenuBase.h"
#include "core/ui/MsgBox.h"
#include "core/ui/TgaItemBase.h"
#include "core/world/Decor.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "foundation/DebugLog.h"

namespace {

// The transitions of the pending changes and of a module left for the world.
constexpr int SceneChangeTransition = 1;
constexpr int CameraChangeTransition = 5;
constexpr int ModuleLeftTransition = 10;

} // namespace

std::uint32_t CCore::MainLoop()
{
    if (m_previousLevel) {
        m_previousLevel->DeactivateCurDecor();
        m_previousLevel = nullptr;
        return EndFrame;
    }
    if (m_worldUnloaded) {
        if (const auto restaure = CCoreServices::Get().restaureWarpState)
            restaure();
        m_worldUnloaded = false;
        return EndFrame;
    }
    const bool scenePending = m_pendingScene.pending;
    const bool cameraPending = m_pendingCamera.pending;
    if (scenePending) {
        SetCurDecor(m_pendingScene.decor.c_str());
        SetCurScene(m_pendingScene.scene.c_str());
        if (m_restoreOrientation) {
            if (const auto restaure = CCoreServices::Get().restaureOrientation)
                restaure();
            m_pendingCamera.pending = false;
            ApplyPendingCamera();
        } else if (!m_pendingScene.camera.empty()) {
            SetCameraView(m_pendingScene.camera.c_str(), false);
        }
        m_restoreOrientation = false;
        StartTransition(SceneChangeTransition);
        PlaceWarpCamera();
    }
    if (m_pendingCamera.pending) {
        StartTransition(CameraChangeTransition);
        ApplyPendingCamera();
    }
    if (!scenePending && !cameraPending)
        return 0;
    m_pendingScene.pending = false;
    m_pendingCamera.pending = false;
    return EndFrame;
}

void CCore::ApplyPendingCamera()
{
    CLevel* level = GetCurLevel();
    if (!level) {
        DebugLog("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n");
        return;
    }
    level->SetCurCamera(m_pendingCamera.rotation, m_pendingCamera.position, m_pendingCamera.fieldOfView);
}

void CCore::PlaceWarpCamera()
{
    CScene* scene = GetCurScenePtr();
    CDecor* decor = GetCurDecorPtr();
    if (!scene || !decor || scene->GetSceneType() == CScene::TypeFixedView)
        return;
    // The panorama's camera stands where the decor's frame of this panorama stands.
    CTransform view = decor->SetWarpView();
    scene->GetViewTransform().SetPosition(CTransform::Root, view.GetPosition(CTransform::Root));
}

std::uint32_t CCore::UpdateFrame()
{
    CMsgBox::Update(ReadFrameTime());
    if (!m_paused) {
        std::uint32_t result = 0;
        if (m_moduleRunning && m_curModule && !m_modulePaused)
            result = UpdateModule();
        else if (m_menuScreenMode)
            result = UpdateScreen();
        else
            result = UpdateWorld();
        if (result == EndFrame)
            return EndFrame;
    }
    CMsgBox::Draw();
    return 0;
}

std::uint32_t CCore::UpdateModule()
{
    const std::uint32_t time = ReadFrameTime();
    if (m_curModule) {
        // A module that its script ends in its update is retired and deleted once the update
        // has returned; the module drawn is the one current then.
        const CRetiredObjects::CScope scope(m_retired);
        m_curModule->Update(time);
    }
    if (m_curModule)
        m_curModule->Draw();
    if (IsChangePending() || m_videoPlaying) {
        StartTransition(ModuleLeftTransition);
        return EndFrame;
    }
    DrawInterface();
    return 0;
}

std::uint32_t CCore::UpdateScreen()
{
    const std::uint32_t time = ReadFrameTime();
    if (m_menuScreen && !(m_curInterface && m_curInterface->IsMessageBoxOpen()))
        m_menuScreen->Update(time);
    if (!m_menuScreen || m_videoPlaying)
        return EndFrame;
    m_menuScreen->Draw();
    return IsChangePending() || m_videoPlaying ? EndFrame : 0;
}

std::uint32_t CCore::UpdateWorld()
{
    CLevel* level = GetCurLevel();
    if (!level) {
        ClearScreen(CColor(0xFF000000));
        DrawInterface();
        return 0;
    }
    if (m_moduleRunning) {
        // The module is paused or gone: the world is put away, to be rebuilt from the saved
        // warp state once the module has ended.
        SaveWarpState();
        if (m_saveManager)
            m_saveManager->UpdateGameSav();
        DeleteLevels();
        m_worldUnloaded = true;
        return EndFrame;
    }
    if (!IsTransitionRunning() || m_worldUpdateDuringTransition) {
        m_worldUpdateDuringTransition = false;
        if (CDecor* decor = level->GetCurDecorPtr())
            decor->Update(ReadFrameTime());
        if (IsChangePending() || m_videoPlaying)
            return EndFrame;
    }
    if (IsLevelCurrent()) {
        OnPreDrawWorld();
        if (CScene* scene = GetCurScenePtr(); scene && scene->IsActive())
            scene->Draw();
        OnPostDrawWorld();
        if (m_mask)
            m_mask->OnPaint();
    }
    DrawInterface();
    return 0;
}

void CCore::DrawInterface()
{
    OnPreDrawInterface();
    if (m_curInterface)
        m_curInterface->Draw();
    OnPostDrawInterface();
}

void CCore::SaveWarpState()
{
    CLevel* level = GetCurLevel();
    if (!level || !level->GetCurDecorPtr())
        return;
    if (const auto save = CCoreServices::Get().saveWarpState)
        save();
}
