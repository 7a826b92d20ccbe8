// The sprite character's road from the level file: its record read field by field, the item
// made from it in a scene, and the record freed.

#include "items/SpwItem.h"

#include "items/LoaderReads.h"
#include "items/NewItem.h"
#include "items/TicManager.h"

#include "base/ByteReader.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"

#include <memory>
#include <string>

namespace {

// The least bytes of an animation entry and of a tic entry in a record.
constexpr std::size_t AnimEntryBytes = 4 + 4 + 7 * 4 + 3 + 7 * 4 + 4;
// At least four bytes for the text, then the two 32-bit numbers that ReadAnimEntry takes as a
// block of 8.
constexpr std::size_t TicEntryBytes = 4 + 4 + 4;

// Only the byte 1 counts as true; 0, 2 or 255 all give false.
bool Flag(ByteReader& reader) { return reader.U8() == 1; }

// Reads one animation and its tics in the order the file stores them: name, fixed block, sounds,
// tic list. A failure has to leave by an exception, which Loader catches to discard the whole
// record.
void ReadAnimEntry(ByteReader& file, SpwItemParams& block)
{
    std::string name;
    ReadLoaderText(file, name);
    SpwAnimRecord anim;
    // Four flags, seven 32-bit numbers and three more flags make 35 bytes.
    ByteReader reader = ReadLoaderBlock(file, 4 + 7 * 4 + 3);
    anim.isDefault = Flag(reader);
    anim.hasStart = Flag(reader);
    anim.hasLoop = Flag(reader);
    anim.hasEnd = Flag(reader);
    // The order of this list is the order in the file, with loopCount between the loop's last
    // frame and the end's first. Reordering it would put numbers into the wrong fields.
    for (std::int32_t SpwAnimRecord::*field :
         {&SpwAnimRecord::startFirst, &SpwAnimRecord::startLast, &SpwAnimRecord::loopFirst, &SpwAnimRecord::loopLast,
          &SpwAnimRecord::loopCount, &SpwAnimRecord::endFirst, &SpwAnimRecord::endLast})
        anim.*field = reader.I32();
    anim.notifyStart = Flag(reader);
    anim.notifyLoop = Flag(reader);
    anim.notifyEnd = Flag(reader);
    if (!anim.sounds->Load(file))
        throw std::length_error("sons du loader");
    const std::uint32_t ticCount = ReadLoaderBlock(file, 4).U32();
    CheckLoaderCount(file, ticCount, TicEntryBytes);
    for (std::uint32_t i = 0; i < ticCount; ++i) {
        SpwTicEntry tic;
        ReadLoaderText(file, tic.tic);
        ByteReader ticReader = ReadLoaderBlock(file, 8);
        // TryStartTic compares this name with the current animation to find the tics that may
        // interrupt it.
        tic.anim = name;
        tic.probability = ticReader.U32();
        tic.interval = ticReader.U32();
        block.tics.push_back(std::move(tic));
    }
    // A repeated name replaces the earlier animation, while the tics read for both stay in the
    // list.
    block.anims[name] = std::move(anim);
}

} // namespace

bool CSpwItem::Register() { return CItem::AddLoader("CSpwItem", Loader, Creater, Deleter, ParamsSize); }

// Builds an item around the block without handing over ownership: the item gets the addresses of
// the animations and tics, so the block must outlive it. Until the release at the end, an early
// return destroys the half-made item.
CItem* CSpwItem::Creater(void* params, CScene* scene)
{
    auto* block = static_cast<SpwItemParams*>(params);
    if (block == nullptr || scene == nullptr)
        return nullptr;
    std::unique_ptr<CSpwItem> item = NewItem<CSpwItem>("CSpwItem");
    if (!item)
        return nullptr;
    item->LoadAutomaton(*block);
    CItem* background = scene->GetViewItem();
    if (background == nullptr)
        return nullptr;
    item->SetBackground(background);
    item->m_scene = scene;
    item->m_decor = scene->GetDecor();
    if (!item->Create(block->name.c_str(), block->file.c_str(), GetFramePeriod()))
        return nullptr;
    item->SetScriptItem(scene->GetScriptHandle());
    item->SetAnimations(&block->anims);
    item->SetTics(&block->tics);
    // An unknown default name is no failure: the item is created without a current animation.
    const auto first = block->anims.find(block->defaultName);
    if (first != block->anims.end()) {
        SpwAnimRecord& anim = first->second;
        // The same preference as in Play: start, then loop, then end.
        anim.mode = anim.hasStart  ? SpwAnimRecord::ModeStart
                    : anim.hasLoop ? SpwAnimRecord::ModeLoop
                    : anim.hasEnd  ? SpwAnimRecord::ModeEnd
                                   : SpwAnimRecord::ModeNone;
        // The lookup goes through the item's own table, so SetAnimations has to come first.
        anim.frame = item->GetAnimFirstFrame(first->first, anim.mode);
        item->m_current = first;
        item->m_hasCurrent = true;
    }
    item->SetMouseSettings(block->interactive, block->cursorKind);
    // Needed before the loop below, which passes it to each animation's sounds; it is null when
    // the scene has no decor.
    item->m_soundBank = item->m_decor ? item->m_decor->GetSoundBank() : nullptr;
    for (auto& [name, anim] : block->anims) {
        anim.sounds->CreateSounds(item->m_soundBank);
        anim.sounds->Set3DParams(item->m_soundBank);
    }
    item->m_soundsCreated = true;
    // A loopLast of -1 stands for the rest of the sprite. With 20 frames it becomes 20; frame 19
    // still plays, and IsPast ends the loop at 20 through its frame count test.
    for (auto& [name, anim] : block->anims)
        if (anim.loopLast == -1)
            anim.loopLast = item->m_frameCount;
    item->AnchorInScene();
    if (item->m_cursorKind != 0)
        item->SetNotifyItem(true, scene->GetScriptHandle());
    if (item->m_hasCurrent)
        item->UpdatePlace();
    return item.release();
}

// On success the caller receives the block through params and must later give it to Deleter. On
// failure params stays null, and the unique_ptr frees whatever had been read.
bool CSpwItem::Loader(ByteReader& file, void** params)
{
    *params = nullptr;
    try {
        auto block = std::make_unique<SpwItemParams>();
        ReadLoaderText(file, block->name);
        ReadLoaderText(file, block->file);
        ByteReader reader = ReadLoaderBlock(file, 4 + 1 + 4);
        const std::uint32_t animCount = reader.U32();
        block->interactive = Flag(reader);
        block->cursorKind = reader.U32();
        CheckLoaderCount(file, animCount, AnimEntryBytes);
        for (std::uint32_t i = 0; i < animCount; ++i)
            ReadAnimEntry(file, *block);
        // The default name follows the animations and is not checked against them here; Creater
        // looks it up.
        ReadLoaderText(file, block->defaultName);
        *params = block.release();
        return true;
    } catch (const std::exception&) {
        DebugLog("Erreur( CSpwItem \\ Loader ) : Erreur allocation stucture loader  !\n");
        return false;
    }
}

void CSpwItem::Deleter(void* params, CScene*)
{
    auto* block = static_cast<SpwItemParams*>(params);
    if (block == nullptr)
        return;
    // Running tics must not stamp entries of a freed block.
    CTicManager::Shared().ForgetEntries(block->tics);
    delete block;
}
