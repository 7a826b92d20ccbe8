#pragma once

// One place of a decor: a panorama or a fixed view with the items that live in it, its own
// script and its sounds. The scene keeps the item records read from its level file and
// builds the items from them while it is active; when it is left its items are deleted,
// except the 3D items, which pass to the decor until one of its scenes is entered again.

#include "core/Item.h"
#include "core/ScriptObject.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"
#include "sound/AmbianceSoundSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class CCamera;
class CDecor;
class CSpwItemBase;
struct Sound3DParams;

class CScene : public CScriptObject {
public:
    // The scene types of level files: a panorama, a panorama-kind scene that draws nothing,
    // and a fixed view.
    static constexpr std::uint32_t TypeWarp = 0;
    static constexpr std::uint32_t TypeEmpty = 1;
    static constexpr std::uint32_t TypeFixedView = 2;

    // Inactive, without items, decor or sound bank.
    CScene() = default;
    // Runs Destroy.
    ~CScene() override;

    //-- Building and ending
    // Reads one scene record of the level file's bytes into a new scene of the kind its type
    // names, handed out even when the read then fails; false, after its line, when the file
    // cannot be read past the record.
    static bool Create(ByteReader& file, std::string& name, std::unique_ptr<CScene>& scene, CDecor* decor);
    using CScriptObject::Create;
    // The scripted-object part with the ambiance volume as depth, then the owning decor;
    // false, after its line, when the script cannot be made.
    virtual bool Create(CDecor* decor, const char* name, const char* scriptFile, float ambianceVolume);
    // Takes the record, whose item is made at activation. False, after its line, for null.
    bool AddItem(std::unique_ptr<CItemRecord> record);
    // The script, the items and the records, whose load records go back to their classes.
    void Destroy() override;

    //-- Activation
    // Builds the items, takes over what the decor kept from the scene before, runs the
    // scene script's Initialize. Returns true.
    virtual bool Activate();
    // Hands the sprite states and the 3D items to the decor and deletes the other items.
    virtual bool UnActivate();
    // Makes the items that are missing and not ignored, and deletes the ignored ones but the
    // view item, which the zones and sprite characters hold.
    bool CreateItems();
    // Deletes every item; with keep3DItems the 3D items pass to the decor instead. True.
    bool DestroyItems(bool keep3DItems);

    //-- Once a frame
    // time: game time in milliseconds.
    void Update(std::uint32_t time) override;
    // Re-makes the items when the core's ignored names have changed; the kinds draw.
    void Draw() override;
    // After a display reset: every item makes its display resources again.
    void Refresh() override;
    void ReCreate() override {}
    // Serves the scene's sounds while the world is not updated.
    void UpdateClock();

    //-- Sprite animations for the scripts, by the sprite's item name
    bool PlayAnimSpriteNoTimeReset(const char* sprite, const char* animation, std::int32_t startFrame) override;
    bool PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame) override;
    // The sprite's StopAnim, -1 for an unknown sprite.
    std::int32_t StopAnimSprite(const char* sprite) override;
    bool PauseAnimSprite(const char* sprite, bool pause) override;

    //-- Views and the camera; the scene kinds give them their meaning
    virtual bool View(const char* view, bool smooth);
    virtual CTransform& GetViewTransform();
    virtual bool IsViewSettled() { return true; }
    virtual void SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    virtual void GetCameraPosition(C3DVector& position);
    virtual float GetCameraFov() { return 0.0f; }
    virtual void GetCameraRotation(CQuaternion& rotation);
    virtual void GetCamera(C3DVector& position, float& fieldOfView, CQuaternion& rotation);

    //-- Lookups
    // The first item of exactly that name among the 3D items, the sprite characters, the
    // view item and the other items; views are not searched.
    CItem* FindItem(const char* name) const;
    // The entity of the first sprite character whose sprite key is key, or null.
    Sound3DParams* FindSpwEntity(const char* key, const char* entity) const;
    // The camera the scene is seen through, looked up once an activation; null for none.
    CCamera* GetFrame();
    // Forgets the camera found, so that the next request looks again (a view that loads
    // its cameras asks it).
    void DropCamera();

    //-- State
    void SetSceneType(std::uint32_t type) { m_sceneType = type; }
    std::uint32_t GetSceneType() const { return m_sceneType; }
    CDecor* GetDecor() const { return m_decor; }
    bool IsActive() const { return m_active; }
    CItem* GetViewItem() const { return m_viewItem; }
    const std::vector<std::unique_ptr<CItemRecord>>& GetItemRecords() const { return m_records; }
    const std::vector<CSpwItemBase*>& GetSprites() const { return m_sprites; }
    const std::vector<CItem*>& GetOtherItems() const { return m_otherItems; }
    const std::map<std::string, CItem*>& GetViews() const { return m_views; }
    const std::vector<CItem*>& Get3DItems() const { return m_3dItems; }
    // The item sounds the scene's items need; their sound sets write it while they are made.
    std::map<std::string, std::string>& GetSoundsInUse() { return m_soundsInUse; }
    std::uint32_t GetSpriteMemory() const { return m_spriteMemory; }
    std::uint32_t GetSceneMemory() const { return m_sceneMemory; }
    CAmbianceSoundSet& GetAmbiance() { return m_ambiance; }

protected:
    // Orders the sprite characters nearest first by their distance to eye.
    void SortSpritesFrom(const C3DVector& eye);

private:
    // Puts a new item where its kind belongs.
    void Place(CItem* item);
    // Drops every reference to the item, which the caller then deletes.
    void Forget(CItem* item);
    void SortSprites();
    void ResetFocus();
    CSpwItemBase* FindSprite(const char* name) const;

    CAmbianceSoundSet m_ambiance;
    std::uint32_t m_spriteMemory = 0;
    std::uint32_t m_sceneMemory = 0;
    // The records own their items.
    std::vector<std::unique_ptr<CItemRecord>> m_records;
    std::vector<CSpwItemBase*> m_sprites;
    std::vector<CItem*> m_otherItems;
    std::map<std::string, CItem*> m_views;
    std::vector<CItem*> m_3dItems;
    std::map<std::string, std::string> m_soundsInUse;
    std::uint32_t m_sceneType = TypeWarp;
    CDecor* m_decor = nullptr;
    CItem* m_viewItem = nullptr;
    CCamera* m_camera = nullptr;
    bool m_cameraLookedUp = false;
    std::int32_t m_lastUpdateTime = -1;
    bool m_active = false;
    // What Update walks every frame, made when the items change: the panoramas and the
    // items of the records that are none of sprite, panorama and 3D item, in record order,
    // and the sprites with their distances to the camera.
    struct SortEntry {
        float distance;
        bool plain;
        CSpwItemBase* sprite;
    };
    void ListUpdates();
    std::vector<CItem*> m_panoramas;
    std::vector<CItem*> m_recordUpdates;
    std::vector<SortEntry> m_sortScratch;
};
