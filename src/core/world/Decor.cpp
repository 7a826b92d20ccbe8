/*
 * Keeps scenes in a map with an iterator to the current one, and passes updates, camera calls and
 * activation on to it. Activate makes the sound bank, SetCurScene switches scenes, Update serves
 * the current scene and then the sounds, and Deactivate ends the scene, the ambiance and the bank
 * in that order. The iterator and m_sceneActive change together, with m_scenes.end() standing for
 * no current scene. Scenes, frames, cameras and the list of loaded sound names outlast a
 * deactivation.
 */
#include "core/world/Decor.h"

#include "core/Core.h"
#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "world3d/db/DbScene.h"
#include "sound/SoundManagerEx.h"

#include <algorithm>
#include <cstdio>
#include <new>

CDecor::~CDecor() { Destroy(); }

bool CDecor::Init(CLevel* level, const char* name)
{
    m_level = level;
    m_name = name ? name : "";
    return true;
}

bool CDecor::AddScene(const std::string& name, std::unique_ptr<CScene> scene)
{
    // When the key is taken, try_emplace does not move from scene, so the refused scene dies with
    // the parameter and the one in the map stays.
    if (!m_scenes.try_emplace(name, std::move(scene)).second) {
        DebugLog("Erreur( CDecor \\ AddScene ) : Erreur scene %s existant !", name.c_str());
        return false;
    }
    return true;
}

void CDecor::Destroy()
{
    // Deactivate still needs the current scene, so it runs before the map is cleared. Clearing
    // would leave m_curScene on an erased entry, hence the reset to end() first.
    Deactivate();
    DeleteKeptItems();
    m_curScene = m_scenes.end();
    m_scenes.clear();
}

//-- Activity

bool CDecor::SetCurScene(const char* name)
{
    const std::string wanted = name ? name : "";
    // A scene is found by its own name, which its key in the map need not be.
    const auto found = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& entry) {
        return entry.second && entry.second->GetName() == wanted;
    });
    // The search precedes any change, so an unknown name leaves the current scene as it was.
    if (found == m_scenes.end()) {
        DebugLog("Erreur( CDecor \\ SetCurScene ) : Erreur scene %s inexistant !", wanted.c_str());
        return false;
    }
    if (HasActiveCurScene())
        m_curScene->second->UnActivate();
    // The new scene becomes current before its Activate runs, so a call back into the decor during
    // activation reaches it and not the old one.
    m_curScene = found;
    m_sceneActive = true;
    m_curScene->second->Activate();
    return true;
}

void CDecor::Activate()
{
    ReleaseSoundManager();
    try {
        // The pointer is null after ReleaseSoundManager, so a failed allocation leaves the decor
        // without a bank, which the test below and UpdateClock allow for.
        m_soundBank = new CSoundManagerEx;
    } catch (const std::bad_alloc&) {
        DebugLog("Erreur( CDecor \\ Activate ) : Erreur allocation gestinaire de son !\n");
    }
    if (m_soundBank) {
        CCore& core = *CCore::GetInstance();
        core.RegisterSoundManager(m_soundBank);
        // The interface gets the address of the member, not the bank itself; ReleaseSoundManager
        // passes the same address to ClearDecorSoundBank.
        if (CInterface* interface = core.GetCurInterface())
            interface->SetDecorSoundBank(&m_soundBank);
    }
    m_ambiancePlaying = false;
}

void CDecor::Deactivate()
{
    // The scene is unactivated while it is still current and the bank still exists. The ambiance
    // stop below also takes the bank, so the release comes last.
    if (HasActiveCurScene()) {
        m_curScene->second->UnActivate();
        m_sceneActive = false;
        m_curScene = m_scenes.end();
    }
    if (m_ambiancePlaying) {
        m_ambiance.Stop(m_soundBank);
        m_ambiancePlaying = false;
    }
    // The list stays: the next scene of this decor brings it back in line with its needs.
    if (m_soundBank)
        for (const auto& [name, value] : m_loadedSounds)
            m_soundBank->DestroySound(name.c_str());
    ReleaseSoundManager();
}

void CDecor::ReleaseSoundManager()
{
    if (!m_soundBank)
        return;
    // Interface and core are told to let go of the bank before the delete, so that neither is left
    // holding a freed one.
    CCore& core = *CCore::GetInstance();
    if (CInterface* interface = core.GetCurInterface())
        interface->ClearDecorSoundBank(&m_soundBank);
    core.UnRegisterSoundManager(m_soundBank);
    delete m_soundBank;
    m_soundBank = nullptr;
}

void CDecor::Update(std::uint32_t time)
{
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ Update ) : Erreur iterateur de scene invalide !\n");
        return;
    }
    CScene& scene = *m_curScene->second;
    // UnActiveCurScene can leave a scene current but switched off, so its own state is asked too;
    // the sounds are served either way.
    if (scene.IsActive())
        scene.Update(time);
    UpdateClock();
}

void CDecor::UpdateClock()
{
    // The decor's sounds play through its bank, which it holds only while active.
    if (!m_soundBank)
        return;
    // Sounds run on the core's game time, not on the time given to Update.
    const std::uint32_t time = CCore::GetInstance()->GetGameTime();
    m_soundBank->Update(time);
    m_ambiance.Update(m_soundBank, time);
}

void CDecor::ActivateAmbiance()
{
    if (m_ambiancePlaying)
        return;
    m_ambiance.Activate(m_soundBank);
    m_ambiancePlaying = true;
}

//-- Frames and cameras

void CDecor::LoadFrames()
{
    m_frames.clear();
    m_cameras.clear();
    CDbScene scene;
    bool loaded = false;
    // One bad data file must not end the game: an unreadable scene is a failed load.
    try {
        const C3DWorld* world = CCore::GetInstance()->Get3DWorld();
        loaded = world && world->LoadDb(m_dbName, scene);
    } catch (const Tarnwel::CException&) {
        loaded = false;
    }
    if (!loaded) {
        DebugLog("Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n");
        return;
    }
    LoadFrames(scene);
}

void CDecor::LoadFrames(const CDbScene& scene)
{
    m_frames.clear();
    // This ends the life of pointers handed out by FindCamera, so they must be looked up again
    // after a load.
    m_cameras.clear();
    for (const auto& [name, node] : scene.hierarchy)
        m_frames.try_emplace(name, CTransform::Root, node.position, node.rotation, node.scale);

    CCore& core = *CCore::GetInstance();
    const int width = static_cast<int>(core.GetScreenWidth());
    const int height = static_cast<int>(core.GetScreenHeight());
    // The cameras never move in the vector once made: the scenes keep pointers to them.
    m_cameras.reserve(scene.cameras.size());
    for (const auto& [name, record] : scene.cameras) {
        CCamera& camera = m_cameras.emplace_back();
        // On an 800 by 600 screen the centre is (400, 300) and the clip values are 0, 599, 799 and
        // 0, the last pixel being size minus one.
        camera.SetScreenCenter(width * 0.5f, height * 0.5f);
        camera.SetClipRect(0, height - 1, width - 1, 0);
        camera.SetProjection(camera.GetFieldOfView(), width, height, width, height);
        ConvertDbCamera(record, camera);
        // Set after ConvertDbCamera so that these distances replace any the conversion writes.
        camera.SetNear(CameraNear);
        camera.SetFar(CameraFar);
    }
}

bool CDecor::FindFrameTransform(const char* name, CTransform& transform) const
{
    const auto found = m_frames.find(name ? name : "");
    if (found == m_frames.end()) {
        // The caller's transform is overwritten even on failure, which lets SetWarpView ignore the
        // result.
        transform = *CTransform::Root;
        return false;
    }
    transform = found->second;
    return true;
}

CTransform CDecor::SetWarpView() const
{
    CTransform transform;
    if (m_curScene == m_scenes.end() || !m_curScene->second)
        return transform;
    int number = 0;
    // Warp_7 gives 7 and the frame warp007; Warp_1234 gives warp1234, as three digits is only a
    // minimum. Text after the number is ignored, so Warp_12b looks up warp012. Without a number
    // the default transform is returned.
    if (std::sscanf(m_curScene->second->GetName().c_str(), "Warp_%d", &number) != 1)
        return transform;
    char frame[32];
    std::snprintf(frame, sizeof frame, "warp%03d", number);
    FindFrameTransform(frame, transform);
    return transform;
}

CCamera* CDecor::FindCamera(const char* name)
{
    const std::string wanted = name ? name : "";
    const auto found = std::find_if(m_cameras.begin(), m_cameras.end(),
                                    [&](const CCamera& camera) { return camera.GetName() == wanted; });
    return found == m_cameras.end() ? nullptr : &*found;
}

CScene* CDecor::FindScene(const char* name) const
{
    const std::string wanted = name ? name : "";
    for (const auto& [key, scene] : m_scenes)
        if (scene && scene->GetName() == wanted)
            return scene.get();
    return nullptr;
}

//-- What the scenes leave to each other

void CDecor::SetKeptItems(const std::vector<CItem*>& items)
{
    if (items.empty())
        return;
    // Items still kept from an earlier scene, which an activation that stopped early left
    // untaken, would be lost with the list.
    for (CItem* kept : m_keptItems)
        if (kept && std::find(items.begin(), items.end(), kept) == items.end())
            delete kept;
    // With A and B kept and B and C coming in, A is deleted, B survives and the list becomes B and
    // C. The decor owns them until TakeKeptItem hands them out.
    m_keptItems = items;
}

CItem* CDecor::TakeKeptItem(const char* name)
{
    const std::string wanted = name ? name : "";
    for (CItem*& kept : m_keptItems) {
        if (kept && kept->GetName() == wanted) {
            CItem* taken = kept;
            // Emptying the slot passes on the ownership: SetKeptItems and DeleteKeptItems then no
            // longer delete the item.
            kept = nullptr;
            return taken;
        }
    }
    return nullptr;
}

void CDecor::DeleteKeptItems()
{
    for (CItem*& kept : m_keptItems) {
        delete kept;
        kept = nullptr;
    }
}

//-- The current scene

CScene* CDecor::GetCurScenePtr() const
{
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n");
        return nullptr;
    }
    return m_curScene->second.get();
}

bool CDecor::SetCameraView(const char* view, bool smooth)
{
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ CDecor ) : Erreur iterateur de scene invalide !\n");
        return false;
    }
    return m_curScene->second->View(view, smooth);
}

void CDecor::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ SetCurCamera ) : Erreur iterateur de scene invalide !\n");
        return;
    }
    m_curScene->second->SetCamera(rotation, position, fieldOfView);
}

bool CDecor::ActiveCurScene()
{
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ ActiveCurScene ) : Erreur iterateur de scene invalide !\n");
        return false;
    }
    // Unlike SetCurScene with the same name, this does not unactivate the scene first.
    m_curScene->second->Activate();
    return true;
}

bool CDecor::UnActiveCurScene()
{
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ UnActiveCurScene ) : Erreur iterateur de scene invalide !\n");
        return false;
    }
    // The scene stays current and m_sceneActive stays set, so camera calls still reach it and
    // ActiveCurScene can activate it again.
    m_curScene->second->UnActivate();
    return true;
}

void CDecor::GetCurCameraState(C3DVector& position, float& fieldOfView, CQuaternion& rotation)
{
    // Without a current scene the three outputs keep the caller's values.
    if (!HasActiveCurScene()) {
        DebugLog("Erreur( CDecor \\ GetCurSceneName ) : Erreur iterateur de scene invalide !\n");
        return;
    }
    m_curScene->second->GetCamera(position, fieldOfView, rotation);
}
