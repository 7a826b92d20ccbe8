/*
 * Holds a scene's item records and runs the items made from them. AddItem collects the records,
 * Activate makes their items through the creaters, Update advances them each frame, Draw repeats
 * the creation when the core reports changed items, and UnActivate takes the items down while the
 * records stay for the next activation. The records own the items; m_sprites, m_3dItems,
 * m_viewItem and the other lists hold bare pointers to the same objects and must change together
 * with them. The decor supplies the sound bank and receives the 3D items kept between scenes.
 */
#include "core/world/Scene.h"

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/world/Decor.h"
#include "core/world/FixedView3DItemBase.h"
#include "core/world/SpwItemBase.h"
#include "foundation/Camera.h"
#include "foundation/DebugLog.h"
#include "sound/SoundManagerEx.h"
#include "platform/spr/Spr.h"
#include "script/ScriptManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// What the base scene answers for its view: nothing moves it.
CTransform SharedIdentity;

// Tells the current interface the progress of the item creation.
void Progress(const char* command, const char* argument)
{
    if (CInterface* interface = CCore::GetInstance()->GetCurInterface())
        interface->OnCommand(command, argument);
}

// The first match in list order wins. SortSpritesFrom reorders m_sprites by distance, so among
// sprites sharing a name this finds the nearest as of the last sort.
template <typename T>
T* FirstNamed(const std::vector<T*>& items, const char* name)
{
    for (T* item : items)
        if (item->GetName() == name)
            return item;
    return nullptr;
}

} // namespace

CScene::~CScene() { Destroy(); }

//-- Building and ending

bool CScene::Create(CDecor* decor, const char* name, const char* scriptFile, float ambianceVolume)
{
    if (!CScriptObject::Create(name, scriptFile, ambianceVolume)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur appel fonction de base !\n");
        return false;
    }
    // -1 stands for "not updated yet"; Update then gives the script an elapsed time of 0.
    m_lastUpdateTime = -1;
    m_decor = decor;
    return true;
}

bool CScene::AddItem(std::unique_ptr<CItemRecord> record)
{
    if (!record) {
        DebugLog("Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
        return false;
    }
    m_records.push_back(std::move(record));
    return true;
}

void CScene::Destroy()
{
    CScriptObject::Destroy();
    m_sprites.clear();
    m_otherItems.clear();
    m_3dItems.clear();
    for (const std::unique_ptr<CItemRecord>& record : m_records) {
        if (record->item) {
            record->item->Reset();
            delete record->item;
            record->item = nullptr;
        }
        // The load record is released after the item created from it, so an item that still refers
        // to its record never outlives it.
        CItem::Destroyer(record->className.c_str(), record->loadRecord, this);
        record->loadRecord = nullptr;
    }
    m_records.clear();
    m_viewItem = nullptr;
    m_views.clear();
    m_panoramas.clear();
    m_recordUpdates.clear();
    m_sortScratch.clear();
    m_camera = nullptr;
    m_cameraLookedUp = false;
}

//-- Activation

bool CScene::Activate()
{
    // Forgets the last activation's time, so the script is not handed the whole pause as one step.
    m_lastUpdateTime = -1;
    if (m_decor) {
        // The scene's sounds and its script's notifications go through its decor's bank.
        m_soundBank = m_decor->GetSoundBank();
        // Fails before any item is made, so there is nothing to take down.
        if (!m_soundBank) {
            DebugLog("Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !\n");
            return false;
        }
        m_soundBank->SetNotifyScript(GetScriptHandle());
    }
    // Emptied right before the items are made, so what it holds afterwards was named during this
    // activation.
    m_soundsInUse.clear();
    CreateItems();
    if (m_decor) {
        // The creaters have taken back the kept 3D items they wanted.
        m_decor->DeleteKeptItems();
        // Sounds the scene before also used stay loaded.
        std::map<std::string, std::string>& loaded = m_decor->GetLoadedSounds();
        // With a and b loaded and b and c in use, a is destroyed here, b stays loaded, and the
        // loop below adds c without touching b's entry.
        std::erase_if(loaded, [&](const auto& entry) {
            if (m_soundsInUse.contains(entry.first))
                return false;
            if (m_soundBank)
                m_soundBank->DestroySound(entry.first.c_str());
            return true;
        });
        for (const auto& [name, value] : m_soundsInUse)
            loaded.try_emplace(name, name);

        // Saved animation states survive only for sprite keys present in this scene; the rest are
        // dropped before the sprites restore theirs.
        std::set<std::string> keys;
        for (const CSpwItemBase* sprite : m_sprites)
            keys.insert(sprite->GetSpriteKey());
        std::erase_if(m_decor->GetSpriteStates(), [&](const auto& entry) { return !keys.contains(entry.first); });
        for (CSpwItemBase* sprite : m_sprites)
            sprite->RestoreAnimState(*m_decor);
        m_decor->ActivateAmbiance();
    }
    m_ambiance.Activate(m_soundBank);
    m_active = true;
    // The scripts start last, when items, sounds and ambiance are in place and the scene already
    // counts as active.
    CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
    scripts.Notify("DefaultInitialize", "");
    scripts.InitializeScript(GetScriptHandle());
    return true;
}

bool CScene::UnActivate()
{
    // The states are read from the sprites, so this has to happen before DestroyItems deletes
    // them.
    if (m_decor)
        for (CSpwItemBase* sprite : m_sprites)
            sprite->StoreAnimState(*m_decor);
    m_ambiance.Stop(m_soundBank);
    CCore::GetInstance()->GetScriptManager().UnInitializeScript(GetScriptHandle());
    if (m_soundBank)
        m_soundBank->SetNotifyScript(CSoundManagerEx::NoScript);
    // Passing true leaves the 3D items alive for the decor, where the next scene's creaters can
    // take them back.
    const bool result = DestroyItems(true);
    m_soundBank = nullptr;
    m_camera = nullptr;
    m_cameraLookedUp = false;
    m_active = false;
    return result;
}

// Brings the items in line with the core's ignored names and can be run again at any time: an
// existing item that is not ignored is left alone, an ignored one is deleted, and a missing one is
// created. Progress advances once per record, whatever happened to it, so the steps add up to the
// announced range.
bool CScene::CreateItems()
{
    CCore& core = *CCore::GetInstance();
    const std::string count = std::to_string(m_records.size());
    Progress("SetProgressBarRange", count.c_str());
    m_spriteMemory = 0;
    m_sceneMemory = 0;
    for (const std::unique_ptr<CItemRecord>& record : m_records) {
        const bool ignored = core.IsIgnoredItem(record->itemName.c_str());
        if (ignored && record->item && record->item == m_viewItem) {
            // The zones and sprite characters were made on the view and keep it.
            DebugLog("Erreur( CScene \\ CreateItems ) : La vue %s de la scene ne peut etre ignoree !\n",
                     record->itemName.c_str());
        } else if (ignored && record->item) {
            // Taken out of the lists first, so that none of them keeps a pointer to the deleted
            // item.
            Forget(record->item);
            delete record->item;
            record->item = nullptr;
        } else if (!ignored && !record->item && record->creater) {
            // A creater may return null; the record then stays without an item and is tried again
            // on the next run.
            record->item = record->creater(record->loadRecord, this);
            if (record->item)
                Place(record->item);
        }
        Progress("UpdateProgressBar", "1");
    }
    Progress("CloseProgressBar", count.c_str());
    ListUpdates();
    return true;
}

// Rebuilds the two update lists in record order. Sprites and 3D items are left out because Update
// reaches them through m_sortScratch and m_3dItems.
void CScene::ListUpdates()
{
    m_panoramas.clear();
    m_recordUpdates.clear();
    for (const std::unique_ptr<CItemRecord>& record : m_records) {
        if (!record->item)
            continue;
        const std::uint32_t kind = record->item->GetKind();
        if (kind == ItemWarp)
            m_panoramas.push_back(record->item);
        else if (kind != ItemSpw && kind != Item3D)
            m_recordUpdates.push_back(record->item);
    }
}

// Puts the item in exactly one place by its kind. A later view item, or a later ItemView of the
// same name, replaces the earlier pointer only; the earlier item still belongs to its record.
void CScene::Place(CItem* item)
{
    switch (item->GetKind()) {
    case ItemSpw:
        // A kind the class does not stand behind goes with the other items.
        if (auto* sprite = dynamic_cast<CSpwItemBase*>(item)) {
            m_sprites.push_back(sprite);
            return;
        }
        break;
    case ItemView:
        m_views[item->GetName()] = item;
        return;
    case ItemWarp:
    case ItemFixedView:
        m_viewItem = item;
        return;
    case Item3D:
        m_3dItems.push_back(item);
        return;
    default:
        break;
    }
    m_otherItems.push_back(item);
}

// Does not touch m_panoramas and m_recordUpdates, so the caller must run ListUpdates afterwards,
// as CreateItems does.
void CScene::Forget(CItem* item)
{
    std::erase_if(m_sprites, [&](const CSpwItemBase* sprite) { return sprite == item; });
    std::erase(m_otherItems, item);
    std::erase(m_3dItems, item);
    std::erase_if(m_views, [&](const auto& entry) { return entry.second == item; });
    if (m_viewItem == item) {
        m_viewItem = nullptr;
        // The fixed view owns the camera it may have given.
        DropCamera();
    }
}

void CScene::DropCamera()
{
    m_camera = nullptr;
    m_cameraLookedUp = false;
}

// Empties every record's item pointer and all the lists. A kept 3D item is not deleted: its record
// lets go of it and the decor receives it.
bool CScene::DestroyItems(bool keep3DItems)
{
    for (const std::unique_ptr<CItemRecord>& record : m_records) {
        if (!record->item)
            continue;
        const bool kept = keep3DItems && std::find(m_3dItems.begin(), m_3dItems.end(), record->item) != m_3dItems.end();
        if (!kept)
            delete record->item;
        record->item = nullptr;
    }
    m_sprites.clear();
    // Has to come before m_3dItems is cleared, as the list is what tells the decor which items it
    // now holds.
    if (keep3DItems && m_decor)
        m_decor->SetKeptItems(m_3dItems);
    m_3dItems.clear();
    m_otherItems.clear();
    m_views.clear();
    m_viewItem = nullptr;
    m_panoramas.clear();
    m_recordUpdates.clear();
    m_sortScratch.clear();
    Spw_FlushComp();
    return true;
}

//-- Once a frame

void CScene::SortSprites()
{
    C3DVector eye;
    if (const auto camera = CCoreServices::Get().warpCamera)
        if (CCamera* warp = camera())
            eye = warp->GetTransform().GetPosition(CTransform::Root);
    SortSpritesFrom(eye);
}

// Measures each distance once, sorts the entries nearest first and writes that order back to
// m_sprites: distances 5, 2, 9 become 2, 5, 9. Sprites at equal distance come in no fixed order,
// as std::sort is not stable. The entries also keep the plain flag that Update reads.
void CScene::SortSpritesFrom(const C3DVector& eye)
{
    m_sortScratch.resize(m_sprites.size());
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        CSpwItemBase* sprite = m_sprites[i];
        const float distance = (sprite->GetTransform().GetPosition(CTransform::Root) - eye).Length();
        m_sortScratch[i] = {distance, sprite->IsPlainSprite(), sprite};
    }
    std::sort(m_sortScratch.begin(), m_sortScratch.end(),
              [](const SortEntry& a, const SortEntry& b) { return a.distance < b.distance; });
    for (std::size_t i = 0; i < m_sortScratch.size(); ++i)
        m_sprites[i] = m_sortScratch[i].sprite;
}

void CScene::ResetFocus()
{
    CCore& core = *CCore::GetInstance();
    // Cleared before the early returns, so one request is tried once, even if it finds nothing to
    // notify.
    core.SetFocusReset(false);
    const std::string& key = core.GetOverKey();
    const bool sprite = key.starts_with("SPW");
    if (!sprite && !key.starts_with("ZCN"))
        return;
    // The name runs to the first white space.
    char name[256];
    // The key is a three-letter prefix followed by the item's name: "SPWdoor" gives "door". The
    // width 255 leaves room for the terminator in name, and a bare prefix yields no match and
    // returns.
    if (std::sscanf(key.c_str(), sprite ? "SPW%255s" : "ZCN%255s", name) != 1)
        return;
    CItem* item = FindItem(name);
    if (!item || item->GetScriptItem() == CItem::NoScript)
        return;
    CScriptManager& scripts = core.GetScriptManager();
    if (sprite)
        scripts.SpriteNotifyScript(item->GetScriptItem(), name, false, false);
    else
        scripts.ZoneClicNotifyScript(item->GetScriptItem(), name, false, false);
    core.SetOverKey("");
}

// The order matters: sorting fills m_sortScratch for the sprite passes, a pending focus reset
// works on the over key of the frame before, and the script runs after all items have been
// updated.
void CScene::Update(std::uint32_t time)
{
    CCore& core = *CCore::GetInstance();
    const auto now = static_cast<std::int32_t>(time);
    SortSprites();
    for (CItem* panorama : m_panoramas)
        panorama->UpdateTime(now);
    if (core.IsFocusReset())
        ResetFocus();
    // Blanked before the items are updated and copied to the over key after the script has run, so
    // a key that nothing sets again is gone by the end of the frame.
    core.SetNewOverKey("");

    for (CItem* item : m_3dItems)
        item->UpdateTime(now);
    // Sprites are updated in two passes, nearest first in each: those that are not plain before
    // the record items, the plain ones after. Plain sprites at 2 and 7 and another at 5 run as 5,
    // record items, 2, 7.
    for (const SortEntry& entry : m_sortScratch)
        if (!entry.plain)
            entry.sprite->UpdateTime(now);
    for (CItem* item : m_recordUpdates)
        item->UpdateTime(now);
    for (const SortEntry& entry : m_sortScratch)
        if (entry.plain)
            entry.sprite->UpdateTime(now);

    // The elapsed time is an unsigned difference: 1000 then 1016 gives 16, and it stays right when
    // the clock wraps past its maximum.
    if (GetScriptManager() && GetScriptHandle() != NoScript)
        GetScriptManager()->ScriptUpdate(
            GetScriptHandle(), m_lastUpdateTime == -1 ? 0 : time - static_cast<std::uint32_t>(m_lastUpdateTime));
    m_lastUpdateTime = now;
    core.SetOverKey(core.GetNewOverKey());
    m_ambiance.Update(m_soundBank, time);
}

void CScene::Draw()
{
    CCore& core = *CCore::GetInstance();
    if (!core.AreSceneItemsChanged())
        return;
    // Item changes take effect here, so an overriding Draw must call this before it reads the item
    // lists.
    CreateItems();
    core.SetSceneItemsChanged(false);
}

void CScene::Refresh()
{
    for (const std::unique_ptr<CItemRecord>& record : m_records) {
        // An ignored record has no item either; it is logged and skipped, and the others are still
        // refreshed.
        if (!record->item) {
            DebugLog("Erreur( CScene \\ Refresh ):Erreur pointeur de warp invalide !\n");
            continue;
        }
        record->item->Refresh();
    }
}

void CScene::UpdateClock()
{
    // The scene's sounds play through the decor's bank while the scene is active.
    if (!m_soundBank)
        return;
    // Advances the sounds and ambiance only. m_lastUpdateTime is left alone, so the script's next
    // elapsed time still counts from the last Update.
    const std::uint32_t time = CCore::GetInstance()->GetGameTime();
    m_soundBank->Update(time);
    m_ambiance.Update(m_soundBank, time);
}

//-- Sprite animations

CSpwItemBase* CScene::FindSprite(const char* name) const { return FirstNamed(m_sprites, name ? name : ""); }

bool CScene::PlayAnimSpriteNoTimeReset(const char* sprite, const char* animation, std::int32_t startFrame)
{
    CSpwItemBase* found = FindSprite(sprite);
    if (!found) {
        DebugLog("Erreur( CScene \\ PlayAnimSpriteNoTimeReset ):Erreur Animation introuvable (%s %s) !\n",
                 sprite ? sprite : "", animation ? animation : "");
        return false;
    }
    found->PlayAnimNoTimeReset(animation ? animation : "", startFrame, true);
    return true;
}

bool CScene::PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame)
{
    CSpwItemBase* found = FindSprite(sprite);
    if (!found) {
        DebugLog("Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (%s %s) !\n", sprite ? sprite : "",
                 animation ? animation : "");
        return false;
    }
    found->PlayAnim(animation ? animation : "", startFrame, true);
    return true;
}

std::int32_t CScene::StopAnimSprite(const char* sprite)
{
    CSpwItemBase* found = FindSprite(sprite);
    if (!found) {
        DebugLog("Erreur( CScene \\ StopAnimSprite ):Erreur Animation introuvable !\n");
        // -1 reports an unknown sprite; otherwise the result is what the sprite's StopAnim
        // returns.
        return -1;
    }
    return found->StopAnim();
}

bool CScene::PauseAnimSprite(const char* sprite, bool pause)
{
    CSpwItemBase* found = FindSprite(sprite);
    if (!found) {
        DebugLog("Erreur( CScene \\ PauseAnimSprite ):Erreur Animation introuvable !\n");
        return false;
    }
    found->SetPaused(pause);
    return true;
}

//-- Views and the camera

bool CScene::View(const char* view, bool smooth)
{
    (void)view;
    (void)smooth;
    return true;
}

// One object serves every scene that does not override this, so a caller writing through the
// reference would move the view of them all.
CTransform& CScene::GetViewTransform() { return SharedIdentity; }

void CScene::SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    (void)rotation;
    (void)position;
    (void)fieldOfView;
}

// The base getters leave their arguments as they were, so callers must set them beforehand.
void CScene::GetCameraPosition(C3DVector& position) { (void)position; }

void CScene::GetCameraRotation(CQuaternion& rotation) { (void)rotation; }

void CScene::GetCamera(C3DVector& position, float& fieldOfView, CQuaternion& rotation)
{
    (void)position;
    (void)fieldOfView;
    (void)rotation;
}

//-- Lookups

CItem* CScene::FindItem(const char* name) const
{
    // Searches 3D items, sprites, the view item and then the others, so a name used twice goes to
    // the earlier group. Items in m_views are not searched.
    const char* wanted = name ? name : "";
    if (CItem* item = FirstNamed(m_3dItems, wanted))
        return item;
    if (CItem* item = FirstNamed(m_sprites, wanted))
        return item;
    if (m_viewItem && m_viewItem->GetName() == wanted)
        return m_viewItem;
    return FirstNamed(m_otherItems, wanted);
}

Sound3DParams* CScene::FindSpwEntity(const char* key, const char* entity) const
{
    const std::string wanted = key ? key : "";
    // Stops at the first sprite with the key, even when that sprite lacks the entity; later
    // sprites with the same key are not asked.
    for (CSpwItemBase* sprite : m_sprites)
        if (sprite->GetSpriteKey() == wanted)
            return sprite->HasEntity(entity);
    return nullptr;
}

CCamera* CScene::GetFrame()
{
    // A failed search is remembered as well: null is returned until DropCamera, UnActivate or
    // Destroy clears the flag.
    if (m_cameraLookedUp)
        return m_camera;
    m_camera = nullptr;
    m_cameraLookedUp = true;
    if (m_sceneType == TypeFixedView)
        if (auto* view = dynamic_cast<CFixedView3DItemBase*>(m_viewItem)) {
            // For a scene "Hall" in a decor with db name "Castle", the view is asked for "Hall",
            // then "CastleHall", and at last the decor itself for "Hall".
            m_camera = view->FindCamera(GetName());
            if (!m_camera && m_decor)
                m_camera = view->FindCamera(m_decor->GetDbName() + GetName());
        }
    if (!m_camera && m_decor)
        m_camera = m_decor->FindCamera(GetName().c_str());
    return m_camera;
}
