// The 3D item's record, its creation or reuse, its automaton and the sounds and script calls
// of its state changes.

#include "items/Item3D.h"

#include "items/FixedView3DItem.h"
#include "items/LoaderReads.h"
#include "items/NewItem.h"

#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "foundation/BFLoader.h"
#include "foundation/DebugLog.h"
#include "foundation/Path.h"
#include "script/ScriptManager.h"
#include "world3d/WorldFrame.h"

#include <exception>
#include <stdexcept>

namespace {

// The least bytes of a state entry: its name's length and a sound set's fixed head.
constexpr std::size_t StateEntryBytes = 4 + 7 * 4;

// The count passes CheckLoaderCount with 32 bytes (4 + 7 * 4) as the least size of an entry before
// Loader loops on it.
std::uint32_t ReadCount(ByteReader& file)
{
    const std::uint32_t count = ReadLoaderBlock(file, 4).U32();
    CheckLoaderCount(file, count, StateEntryBytes);
    return count;
}

} // namespace

void C3DItemAnimationAutomataState::OnStateChanged(const std::string& oldName, const std::string& newName)
{
    // Create sets owner only when an automaton was read; until then a state change goes nowhere.
    if (owner)
        owner->OnStateChanged(oldName, newName);
}

C3DItem::C3DItem() : CItem(Item3D) {}

// In a destructor the call cannot reach an override, hence the explicit class name. SoundBank
// still works here because the members are destroyed after this body.
C3DItem::~C3DItem() { C3DItem::Reset(); }

//-- The level-file road

bool C3DItem::Register() { return CItem::AddLoader("C3DItem", Loader, Creater, Deleter, ParamsSize); }

bool C3DItem::Loader(ByteReader& file, void** params)
{
    *params = nullptr;
    // The reads follow the order of the record, so none can be moved. Whatever throws, the block
    // and its sets are freed by their owners, and *params stays null beside the false result.
    try {
        auto block = std::make_unique<C3DItemParams>();
        ReadLoaderText(file, block->name);
        ReadLoaderText(file, block->model);
        ReadLoaderText(file, block->third);
        const std::uint32_t count = ReadCount(file);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string state;
            ReadLoaderText(file, state);
            auto sounds = std::make_unique<CItemSoundSet>();
            // A set that fails to load leaves by the same road as a failed read, so no half-read
            // block is handed on.
            if (!sounds->Load(file))
                throw std::length_error("sons du loader");
            // A state named twice keeps the set read last.
            block->stateSounds[state] = std::move(sounds);
        }
        *params = block.release();
        return true;
    } catch (const std::exception&) {
        DebugLog("Erreur( C3DItem \\ Loader ) : Erreur allocation stucture loader  !\n");
        return false;
    }
}

CItem* C3DItem::Creater(void* params, CScene* scene)
{
    auto* block = static_cast<C3DItemParams*>(params);
    if (block == nullptr || scene == nullptr)
        return nullptr;
    CDecor* decor = scene->GetDecor();
    // The kept item is owned from here on. If it is of another class the cast below gives null, a
    // new item is made, and the kept one is deleted on return.
    std::unique_ptr<CItem> kept(decor ? decor->TakeKeptItem(block->name.c_str()) : nullptr);
    std::unique_ptr<C3DItem> item;
    if (auto* reused = dynamic_cast<C3DItem*>(kept.get())) {
        kept.release();
        item.reset(reused);
        item->Reinit();
    } else {
        item = NewItem<C3DItem>("C3DItem");
        if (!item)
            return nullptr;
        // An item whose reader failed has no model to stand for: it is left out.
        if (!item->Create(block->name.c_str(), block->model.c_str())) {
            DebugLog("Erreur( C3DItem \\ Creater ) : Erreur création objet  !\n");
            return nullptr;
        }
    }
    item->SetScriptItem(scene->GetScriptHandle());
    // Null when the scene's view is not a 3D one: the item then draws without scene lighting,
    // follows no ground and meets no triggers.
    item->m_view = dynamic_cast<CFixedView3DItem*>(scene->GetViewItem());
    // This must come before SoundBank, which goes through m_scene: a reused item would still ask
    // its old scene, a new one would get no bank.
    item->SetStateSounds(&block->stateSounds, scene);
    CSoundManagerEx* bank = item->SoundBank();
    for (auto& [state, sounds] : block->stateSounds) {
        sounds->CreateSounds(bank);
        sounds->Set3DParams(bank);
    }
    // Only now does Reset have sounds to destroy in the bank.
    item->m_soundsCreated = true;
    return item.release();
}

// The cast is needed for the block's destructor to run and free its sets. The item points into
// stateSounds, and Reset walks that map while m_soundsCreated is true, so the item's Reset has to
// come first.
void C3DItem::Deleter(void* params, CScene*) { delete static_cast<C3DItemParams*>(params); }

bool C3DItem::Create(const char* name, const char* modelPath)
{
    const std::string path = modelPath ? modelPath : "";
    // For "models/hero.db" the loader stands on the folder, the model is read as "hero.db" and the
    // automaton as "hero.aut".
    const std::string file = GetFileName(path);
    m_loader = std::make_unique<CBFLoader>(GetFileDirectory(path));
    try {
        m_model.Load(file, m_loader.get());
        m_hasAutomaton = m_automaton.ParseAnimationAutomata(RemoveExtension(file) + ".aut", m_loader.get(), false);
    } catch (const std::exception& error) {
        DebugLog("Erreur( C3DItem \\ Create ) : %s %s !\n", error.what(), path.c_str());
        return false;
    }
    if (m_hasAutomaton) {
        // With owner set before Bind, any state entered from then on is passed to this item. A new
        // item has no sets attached yet, so SoundSetOf answers null.
        m_state.owner = this;
        m_state.Bind(&m_automaton, &m_model.visibleTree, &m_model.skeletonTree);
    }
    return Init(name, 0, 0, 0, 0);
}

void C3DItem::Reinit()
{
    // With -1 the next UpdateTime takes its own time as the start and gets a step of 0, not the
    // whole gap since the last scene. The animation state and m_playing are kept.
    m_lastUpdate = -1;
    m_moving = false;
    m_turning = false;
    m_path.clear();
}

void C3DItem::Reset()
{
    // Once: the scene resets its items before it deletes them, and deleting resets again.
    if (m_stateSounds && m_soundsCreated)
        for (auto& [state, sounds] : *m_stateSounds)
            sounds->DestroySounds(SoundBank());
    // The sets stay in the block; only their sounds in the bank are gone, and a second Reset finds
    // nothing to do.
    m_soundsCreated = false;
}

void C3DItem::SetStateSounds(C3DItemParams::StateSounds* sounds, CScene* scene)
{
    // The old pointer is only compared with null, not followed, and this is read before the new
    // block replaces the map that SoundSetOf searches.
    const bool playing = m_currentSoundSet != nullptr;
    m_stateSounds = sounds;
    m_scene = scene;
    // A kept item's set belonged to its old scene's block: the new block's set of the same
    // state takes its place.
    m_currentSoundSet = playing && m_hasAutomaton ? SoundSetOf(m_state.currentStateName) : nullptr;
}

CItemSoundSet* C3DItem::SoundSetOf(const std::string& state) const
{
    if (!m_stateSounds)
        return nullptr;
    const auto found = m_stateSounds->find(state);
    return found == m_stateSounds->end() ? nullptr : found->second.get();
}

CSoundManagerEx* C3DItem::SoundBank() const
{
    // Looked up on each call, so the bank follows m_scene when a kept item changes scene.
    CDecor* decor = m_scene ? m_scene->GetDecor() : nullptr;
    return decor ? decor->GetSoundBank() : nullptr;
}

//-- Where it stands

CTransform& C3DItem::ItemNode()
{
    if (m_hasAutomaton && m_state.pivot)
        return *m_state.pivot;
    return m_model.GetActiveNodes()->root;
}

C3DVector C3DItem::GetPosition3D() { return WorldFrame(ItemNode()).position; }

CBoundingSphere C3DItem::GetBoundingSphere()
{
    // With a skeleton, the sphere is placed by the visible root and then shifted by the gap
    // between top node and root. Unrotated and unscaled, with the root at (10, 0, 0), a local
    // centre (0, -90, 0) and the top node at (15, 0, 0), the centre goes from (10, -90, 0) to (15,
    // -90, 0).
    const bool skinned = !m_model.skeletonTree.nodes.empty();
    CTransform& root = skinned ? m_model.visibleTree.root : m_model.GetActiveNodes()->root;
    const WorldFrame frame(root);
    C3DVector centre = frame.ToWorld(m_model.bounds.centre);
    // The skin follows the skeleton's top node wherever the animation takes it.
    if (skinned)
        centre = centre + WorldFrame(m_model.skeletonTree.nodes.front().transform).position - frame.position;
    return {centre, m_model.bounds.radius};
}

//-- Its automaton and its scripts

bool C3DItem::NotifyAnim3D(const char* event, const std::string& name)
{
    CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
    const char* item = GetName().c_str();
    // The default handler is called only when the item has no script or its script's Notify
    // returned false.
    if (GetScriptItem() != NoScript &&
        scripts.Notify(GetScriptItem(), "Anim3DNotify", "sss", item, event, name.c_str()))
        return true;
    return scripts.Notify("DefaultAnim3DNotify", "sss", item, event, name.c_str());
}

void C3DItem::OnStateChanged(const std::string& oldName, const std::string& newName)
{
    CItemSoundSet* old = SoundSetOf(oldName);
    // A one-shot set plays on to its end.
    if (old && oldName != newName && !old->IsRestartedOnPlay())
        old->StopAll(SoundBank(), 0);
    // Null for a state without sounds, and UpdateTime then skips the sound update.
    m_currentSoundSet = SoundSetOf(newName);
    if (m_currentSoundSet && m_currentSoundSet->IsRestartedOnPlay())
        m_currentSoundSet->ClearCurrent();
    // The sets are switched before the script hears of it, so GetCurrentSoundSet already gives the
    // new state's set in both handlers. Entering the same state again also sends both.
    NotifyAnim3D("End", oldName);
    NotifyAnim3D("Start", newName);
}
