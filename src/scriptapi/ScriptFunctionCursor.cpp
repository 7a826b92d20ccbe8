// The cursor, sprite animation and behaviour family: the core's cursor table, the animations of
// the sprite characters of the calling script's scene and of the current scene, their
// behaviours (the cursorKind mask) and the animation of sprite widgets.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/ui/Interface.h"
#include "core/world/Scene.h"
#include "core/FrameInput.h"
#include "foundation/DebugLog.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptOwner.h"
#include "ui/widgets/SprItem.h"

namespace {

CCore& Core() { return *CCore::GetInstance(); }

// The current scene's sprite character of that name; an item of another kind is none.
CSpwItem* CurrentSprite(const char* name) { return dynamic_cast<CSpwItem*>(CurrentSceneItem(name)); }

// The owning scene's sprite character of that name.
CSpwItem* OwnedSprite(CScene* scene, const char* name) { return dynamic_cast<CSpwItem*>(scene->FindItem(name)); }

// A sprite widget among the core's items, else among the current scene's.
CSprItem* FindWidget(const char* name)
{
    if (!name)
        return nullptr;
    if (auto* widget = dynamic_cast<CSprItem*>(Core().FindCoreItem(name)))
        return widget;
    return dynamic_cast<CSprItem*>(CurrentSceneItem(name));
}

using ScenePlay = bool (CScene::*)(const char*, const char*, std::int32_t);

// The two plays through the owning scene; an offset other than -1 counts from the
// animation's only sequence. sceneLine, when not null, is written for a script without scene.
ScriptInteger PlayInScene(CScript* script, const char* item, const char* anim, ScriptInteger offset, ScenePlay play,
                          const char* sceneLine)
{
    if (!script || !item || !anim)
        return -1;
    CScene* scene = ScriptOwnerScene(script);
    if (!scene) {
        if (offset != -1 && sceneLine)
            DebugLog("%s\n", sceneLine);
        return -1;
    }
    std::int32_t frame = -1;
    if (offset != -1) {
        const ScriptInteger first = CScriptFunction::GetAnimStartIndex(OwnedSprite(scene, item), anim);
        // Wraps as the engine's 32-bit sum does, rather than overflow.
        frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(first));
    }
    return (scene->*play)(item, anim, frame) ? 0 : -1;
}

// Keeps only one sequence of the animation, for good, and plays it from its first frame.
ScriptInteger PlayInMode(CScript* script, const char* item, const char* anim, std::int32_t mode)
{
    if (!script || !item || !anim)
        return -1;
    CScene* scene = ScriptOwnerScene(script);
    CSpwItem* sprite = scene ? OwnedSprite(scene, item) : nullptr;
    if (!sprite)
        return -1;
    sprite->SetAnimMode(anim, mode);
    sprite->PlayAnim(anim, -1, true);
    return 0;
}

// cursorKind = (cursorKind & keep) | set on the current scene's character. function names the
// lines of a refusal; null for the functions that write none.
ScriptInteger WriteCursorKind(const char* item, const char* function, std::uint32_t keep, std::uint32_t set)
{
    if (!Core().GetCurScenePtr()) {
        if (function)
            DebugLog("Erreur ( CScriptFunction \\ %s ) : la scene est invalide !\n", function);
        return -1;
    }
    CSpwItem* sprite = CurrentSprite(item);
    if (!sprite) {
        if (function)
            DebugLog("Erreur ( CScriptFunction \\ %s ) : le sprite est invalide !\n", function);
        return -1;
    }
    sprite->SetMouseSettings(sprite->IsInteractive(), (sprite->GetCursorKind() & keep) | set);
    return 0;
}

// One bit of cursorKind set or cleared, the others kept.
ScriptInteger WriteBehaviourBit(const char* item, const char* function, std::uint32_t bit, ScriptInteger on)
{
    return WriteCursorKind(item, function, ~bit, on != 0 ? bit : 0);
}

constexpr std::uint32_t Takable = 1;
constexpr std::uint32_t Examinable = 2;
constexpr std::uint32_t Actionable = 4;
constexpr std::uint32_t Talkable = 8;

} // namespace

//------------------------------------------------------------------------------------------
// Cursors

ScriptInteger CScriptFunction::SetCursor(ScriptInteger number, ScriptText file)
{
    return Core().Cursor(number, file) ? 0 : -1;
}

void CScriptFunction::ReleaseCursor() { Core().ReleaseCursor(); }

ScriptInteger CScriptFunction::ChangeCursor(ScriptInteger number)
{
    if (!Core().GetCurInterface())
        return -1;
    // The main interface's script hears of it, not the caller; the core's hook selects it.
    const CInterface* main = Core().GetMainInterface();
    const std::uint32_t handle = main ? main->GetScriptHandle() : CItem::NoScript;
    Core().GetScriptManager().PostActionNotify(handle, "dummy", "SetCursor", 0, static_cast<std::uint32_t>(number));
    return 0;
}

ScriptInteger CScriptFunction::ShowCursor(ScriptInteger flag)
{
    Core().ShowCursor(flag != 0);
    return 0;
}

//------------------------------------------------------------------------------------------
// Animations of the owning scene's sprite characters

ScriptInteger CScriptFunction::GetAnimStartIndex(const CSpwItem* sprite, ScriptText anim)
{
    const SpwAnimRecord* record = sprite && anim ? sprite->FindAnim(anim) : nullptr;
    if (!record)
        return -1;
    const int present = int(record->hasStart) + int(record->hasLoop) + int(record->hasEnd);
    if (present == 0)
        return -1;
    if (present > 1) {
        DebugLog("Problème dans GetAnimStartIndex() anim : plusieurs sequence actives sur %s\n", anim);
        return -1;
    }
    return record->hasStart ? record->startFirst : record->hasLoop ? record->loopFirst : record->endFirst;
}

ScriptInteger CScriptFunction::PlayAnimSprite(CScript* script, ScriptText item, ScriptText anim, ScriptInteger offset)
{
    return PlayInScene(script, item, anim, offset, &CScene::PlayAnimSprite,
                       "Erreur ( CScriptFunction \\ PlayAnimSprite ) :  scene est invalide !");
}

ScriptInteger CScriptFunction::PlayAnimSpriteNoTimeReset(CScript* script, ScriptText item, ScriptText anim,
                                                         ScriptInteger offset)
{
    return PlayInScene(script, item, anim, offset, &CScene::PlayAnimSpriteNoTimeReset, nullptr);
}

ScriptInteger CScriptFunction::PlayAnimStart(CScript* script, ScriptText item, ScriptText anim)
{
    return PlayInMode(script, item, anim, SpwAnimRecord::ModeStart);
}

ScriptInteger CScriptFunction::PlayAnimLoop(CScript* script, ScriptText item, ScriptText anim)
{
    return PlayInMode(script, item, anim, SpwAnimRecord::ModeLoop);
}

ScriptInteger CScriptFunction::PlayAnimEnd(CScript* script, ScriptText item, ScriptText anim)
{
    return PlayInMode(script, item, anim, SpwAnimRecord::ModeEnd);
}

ScriptInteger CScriptFunction::StopAnimSprite(CScript* script, ScriptText item)
{
    CScene* scene = item ? ScriptOwnerScene(script) : nullptr;
    return scene ? scene->StopAnimSprite(item) : -1;
}

ScriptInteger CScriptFunction::PauseAnimSprite(CScript* script, ScriptText item, ScriptInteger flag)
{
    CScene* scene = item ? ScriptOwnerScene(script) : nullptr;
    return scene && scene->PauseAnimSprite(item, flag != 0) ? 0 : -1;
}

//------------------------------------------------------------------------------------------
// Sprite characters of the current scene

ScriptString CScriptFunction::GetEntityCurrentAnim(ScriptText item)
{
    constexpr const char* Failed = "failed";
    if (!Core().GetCurScenePtr()) {
        DebugLog("Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !\n");
        return Failed;
    }
    const CSpwItem* sprite = CurrentSprite(item);
    if (!sprite || !sprite->HasCurrentAnim())
        return Failed;
    return sprite->GetCurrentAnimName();
}

ScriptInteger CScriptFunction::GetEntityCurrentAnimFrame(ScriptText item)
{
    const CSpwItem* sprite = CurrentSprite(item);
    return sprite ? sprite->GetCurrentAnimFrame() : -1;
}

ScriptInteger CScriptFunction::IsMouseCollision(ScriptText item)
{
    CItem* found = CurrentSceneItem(item);
    if (!found)
        return -1;
    const auto x = static_cast<float>(CFrameInput::Get().GetX());
    const auto y = static_cast<float>(CFrameInput::Get().GetY());
    if (auto* sprite = dynamic_cast<CSpwItem*>(found))
        return sprite->HitTest(x, y) ? 1 : 0;
    if (const auto* zone = dynamic_cast<const CZoneItem*>(found))
        return zone->HitTest(x, y) ? 1 : 0;
    return 0;
}

ScriptInteger CScriptFunction::IsSpwInScene(ScriptText item)
{
    if (!Core().GetCurScenePtr())
        return -1;
    const CItem* found = CurrentSceneItem(item);
    return found && found->GetKind() == ItemSpw ? 1 : 0;
}

void CScriptFunction::SetAnimEvent(ScriptText item, ScriptText event)
{
    CSpwItem* sprite = event ? CurrentSprite(item) : nullptr;
    if (sprite)
        sprite->SetAnimEvent(event);
}

void CScriptFunction::SetTransparence(ScriptText item, ScriptInteger level)
{
    if (CSpwItem* sprite = CurrentSprite(item))
        sprite->SetTransparence(level);
}

ScriptInteger CScriptFunction::GetTransparence(ScriptText item)
{
    const CSpwItem* sprite = CurrentSprite(item);
    return sprite ? sprite->GetTransparence() : 0;
}

void CScriptFunction::SetSpwFPS(ScriptInteger rate)
{
    // The low byte, as a signed rate; the characters keep their rate for 0 and below.
    CSpwItem::SetSpwFPS(static_cast<std::int8_t>(static_cast<std::uint8_t>(rate)));
}

//------------------------------------------------------------------------------------------
// Behaviours of the current scene's sprite characters

ScriptInteger CScriptFunction::SetNoBehaviour(ScriptText item) { return WriteCursorKind(item, "SetNoBehaviour", 0, 0); }

ScriptInteger CScriptFunction::SetExaminable(ScriptText item)
{
    return WriteCursorKind(item, "SetExaminable", 0, Examinable);
}

ScriptInteger CScriptFunction::SetActionable(ScriptText item)
{
    return WriteCursorKind(item, "SetActionable", 0, Actionable);
}

ScriptInteger CScriptFunction::TakableBehaviour(ScriptText item, ScriptInteger on)
{
    return WriteBehaviourBit(item, "TakableBehaviour", Takable, on);
}

ScriptInteger CScriptFunction::ExaminableBehaviour(ScriptText item, ScriptInteger on)
{
    return WriteBehaviourBit(item, nullptr, Examinable, on);
}

ScriptInteger CScriptFunction::ActionableBehaviour(ScriptText item, ScriptInteger on)
{
    return WriteBehaviourBit(item, nullptr, Actionable, on);
}

ScriptInteger CScriptFunction::TalkableBehaviour(ScriptText item, ScriptInteger on)
{
    return WriteBehaviourBit(item, "TalkableBehaviour", Talkable, on);
}

//------------------------------------------------------------------------------------------
// Sprite widgets

ScriptInteger CScriptFunction::AnimSprite(ScriptText item, ScriptInteger on)
{
    CSprItem* widget = FindWidget(item);
    if (!widget)
        return -1;
    widget->AnimSprite(on != 0);
    return 0;
}

ScriptInteger CScriptFunction::AnimPos(ScriptText item, ScriptInteger image)
{
    CSprItem* widget = FindWidget(item);
    if (!widget)
        return -1;
    // Compared as unsigned: a negative image is past the count too.
    if (static_cast<std::uint32_t>(image) < static_cast<std::uint32_t>(widget->GetFrameCount()))
        widget->SetCurFrame(image);
    return 0;
}

ScriptInteger CScriptFunction::GetAnimPos(ScriptText item)
{
    const CSprItem* widget = FindWidget(item);
    return widget ? widget->GetCurFrame() : -1;
}

ScriptInteger CScriptFunction::GetAnimNbFrames(ScriptText item)
{
    const CSprItem* widget = FindWidget(item);
    return widget ? widget->GetFrameCount() : -1;
}
