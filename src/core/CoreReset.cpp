// The display reset: every owner of display resources lets them go in a fixed order, the core
// makes its own surfaces again, and every owner refreshes itself in the matching order.

#include "core/Core.h"

#include "core/CoreServices.h"
#include "core/save/SaveManager.h"
#include "core/ui/Fader.h"
#include "core/ui/Interface.h"
#include "core/ui/MenuBase.h"
#include "core/ui/MsgBox.h"
#include "core/world/Scene.h"
#include "display/sprite/SprLib.h"

bool CCore::ResetDisplay()
{
    const CCoreServices& services = CCoreServices::Get();
    ReleaseItems();
    if (m_transition)
        m_transition->Release();
    if (m_world)
        m_world->ReleaseSurfaces();

    if (m_hardware)
        for (auto entry = m_spritePool.rbegin(); entry != m_spritePool.rend(); ++entry)
            entry->surface.Release();
    m_textTiles.Release();

    // The scene's state goes through the temporary save (slot -1: slot 0 is the player's quick
    // save); only a state this reset kept is brought back, never one a failed write left from
    // an earlier run.
    bool stateKept = false;
    CScene* scene = GetCurScenePtr();
    if (IsLevelCurrent()) {
        stateKept = m_saveManager && m_saveManager->SaveGame(-1, nullptr, 0);
        if (scene) {
            if (scene->GetSceneType() == CScene::TypeWarp && services.releaseWarpFaces)
                services.releaseWarpFaces();
            scene->UnActivate();
        }
    }
    ReleaseModules();
    if (m_saveManager)
        m_saveManager->ReleaseSurfaces();
    if (m_menuScreen)
        m_menuScreen->Release();
    if (m_curInterface)
        m_curInterface->Release();
    CMsgBox::Release();
    ReleaseSprLib();

    // The pools are made in the sprite texture format, as at start-up, so sprites keep their
    // alpha in hardware rendering.
    CreateSpriteTexturePool();
    InitializeSprLib();

    CMsgBox::Refresh();
    if (m_curInterface)
        m_curInterface->Refresh();
    RefreshModules();
    if (m_menuScreen)
        m_menuScreen->Refresh();
    if (m_saveManager)
        m_saveManager->RefreshSurfaces();
    if (IsLevelCurrent()) {
        if (scene)
            scene->Activate();
        if (stateKept)
            m_saveManager->RestoreGame(-1, 0);
    }

    ConfigureScreenCamera();
    if (m_world)
        m_world->RestoreSurfaces();
    if (m_transition)
        m_transition->Refresh();
    RefreshItems();
    return true;
}

// The current module, then the waiting ones from the bottom, each with the interface that
// was current with it.
void CCore::ReleaseModules()
{
    if (m_curModule)
        m_curModule->Release();
    for (CWaitingModule& waiting : m_moduleStack) {
        if (waiting.module)
            waiting.module->Release();
        if (waiting.interface)
            waiting.interface->Release();
    }
}

void CCore::RefreshModules()
{
    if (m_curModule)
        m_curModule->Refresh();
    for (CWaitingModule& waiting : m_moduleStack) {
        if (waiting.module)
            waiting.module->Refresh();
        if (waiting.interface)
            waiting.interface->Refresh();
    }
}
