#pragma once

// One decor of a level: its scenes, one of them current, and what the scenes share while the
// player walks from one to the next: the sound bank of the active decor, the names of the
// item sounds loaded into it, the sprite characters' animation states, the 3D items handed
// from one scene to the next, and the frames and cameras of the decor's ".db" data.

#include "core/world/SpwSavedState.h"
#include "foundation/Camera.h"
#include "foundation/Transform.h"
#include "sound/AmbianceSoundSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class CDbScene;
class CItem;
class CLevel;
class CScene;
class CSoundManagerEx;

class CDecor {
public:
    // The near and far distances of the decor's cameras, whatever the data says.
    static constexpr float CameraNear = 50.0f;
    static constexpr float CameraFar = 50000.0f;

    CDecor() = default;
    // Destroy, then the frames and cameras.
    virtual ~CDecor();
    CDecor(const CDecor&) = delete;
    CDecor& operator=(const CDecor&) = delete;

    // Reads one decor record of the level file's bytes into a new decor, handed out even when
    // the read then fails; false, after its line, when a scene or the decor's own fields
    // cannot be read or two scenes share a name.
    static bool Create(ByteReader& file, std::string& name, std::unique_ptr<CDecor>& decor, CLevel* level);
    // Keeps the owning level and the name. Returns true.
    bool Init(CLevel* level, const char* name);
    // Takes the scene; false, after its line, when the name is taken (the scene is deleted).
    bool AddScene(const std::string& name, std::unique_ptr<CScene> scene);
    // Deactivates the decor, deletes the kept items and every scene.
    void Destroy();

    //-- Activity
    // Makes the first scene (in name order) of that own name current and activates it, after
    // deactivating the current one, even when it is the same; false, after its line, when
    // no scene has the name.
    bool SetCurScene(const char* name);
    // Makes the decor's sound bank, registered with the core and known to the current
    // interface, in place of any bank left.
    void Activate();
    // Deactivates the current scene, leaving the decor without one; destroys the loaded item
    // sounds and the bank.
    void Deactivate();
    // Takes the bank from the current interface and the core's registry, and deletes it.
    void ReleaseSoundManager();
    // The current scene's update while it is active, then the decor's sounds.
    void Update(std::uint32_t time);
    // Serves the decor's sounds; long loads call it so that they go on playing.
    void UpdateClock();

    //-- Frames and cameras
    void SetDbName(const std::string& name) { m_dbName = name; }
    const std::string& GetDbName() const { return m_dbName; }
    // Empties the frames and cameras, then makes them from the ".db" scene of the db name,
    // read through the core's 3D world. A scene not found or not readable gives its line
    // and leaves the decor without frames and cameras.
    void LoadFrames();
    // Replaces the frames and cameras by those of the scene's nodes and cameras, each in name
    // order; the cameras are set up for the screen size at this call.
    void LoadFrames(const CDbScene& scene);
    // A copy of the frame's transform and true, else the identity under the root and false.
    bool FindFrameTransform(const char* name, CTransform& transform) const;
    // The frame of the current panorama scene "Warp_n", named "warp" and n in at least three
    // digits; the identity under the root when there is none.
    CTransform SetWarpView() const;
    // The first camera of exactly that name, or null.
    CCamera* FindCamera(const char* name);
    // The scene whose own name is exactly that, or null.
    CScene* FindScene(const char* name) const;
    const std::map<std::string, CTransform>& GetFrames() const { return m_frames; }
    const std::vector<CCamera>& GetCameras() const { return m_cameras; }

    //-- What the scenes leave to each other
    // The 3D items of the scene left last, for the next scene to take back. An empty list
    // keeps those there are; any other deletes those nobody took before replacing them.
    void SetKeptItems(const std::vector<CItem*>& items);
    // The first kept item of exactly that name, which the caller then owns; null for none.
    CItem* TakeKeptItem(const char* name);
    // Deletes what nobody took; the list keeps its length.
    void DeleteKeptItems();
    const std::vector<CItem*>& GetKeptItems() const { return m_keptItems; }
    // The names of the item sounds loaded into the bank, each its own value.
    std::map<std::string, std::string>& GetLoadedSounds() { return m_loadedSounds; }
    // The sprite characters' animation states by sprite key.
    std::map<std::string, SpwSavedState>& GetSpriteStates() { return m_spriteStates; }

    //-- The current scene, each with its line when none is current and active
    CScene* GetCurScenePtr() const;
    bool SetCameraView(const char* view, bool smooth);
    void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    bool ActiveCurScene();
    bool UnActiveCurScene();
    void GetCurCameraState(C3DVector& position, float& fieldOfView, CQuaternion& rotation);
    // Whether a scene is current and active; asks silently.
    bool HasActiveCurScene() const { return m_curScene != m_scenes.end() && m_sceneActive; }

    //-- State
    CLevel* GetLevel() const { return m_level; }
    const std::string& GetName() const { return m_name; }
    CSoundManagerEx* GetSoundBank() const { return m_soundBank; }
    // Where the bank is kept, as the current interface knows it.
    CSoundManagerEx** GetSoundBankPlace() { return &m_soundBank; }
    bool IsAmbiancePlaying() const { return m_ambiancePlaying; }
    // Starts the decor's ambiance in its bank unless a scene of this activation did already.
    void ActivateAmbiance();
    CAmbianceSoundSet& GetAmbiance() { return m_ambiance; }
    const std::map<std::string, std::unique_ptr<CScene>>& GetScenes() const { return m_scenes; }

private:
    using SceneMap = std::map<std::string, std::unique_ptr<CScene>>;

    CAmbianceSoundSet m_ambiance;
    std::vector<CItem*> m_keptItems;
    std::map<std::string, std::string> m_loadedSounds;
    std::map<std::string, SpwSavedState> m_spriteStates;
    CLevel* m_level = nullptr;
    SceneMap m_scenes;
    SceneMap::iterator m_curScene = m_scenes.end();
    bool m_sceneActive = false;
    // Exists only while the decor is active.
    CSoundManagerEx* m_soundBank = nullptr;
    std::string m_name;
    bool m_ambiancePlaying = false;
    std::string m_dbName;
    std::map<std::string, CTransform> m_frames;
    std::vector<CCamera> m_cameras;
};
